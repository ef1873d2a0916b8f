/*
 * Turns the last tag read into sorted rows, keeps the edited text per tag, filters and groups rows
 * for display, and saves the changes. Rows are rebuilt from the JSON object on every call, so
 * setCurrentMetadata is the only source of current values. The edited texts live in a map keyed by
 * tag name and are compared with those rows to count and pick changes. saveChanges snapshots the
 * changed tags into a shared run, and saveNext writes them one at a time through exiftool. After
 * the last one it refreshes the tags and then finishSave reports the outcome.
 */
#include "metadata/MetadataEditorModel.h"

#include "metadata/ExifTagRules.h"
#include "platform/LogError.h"
#include "services/ExifToolService.h"
#include "utilities/ContinueOn.h"

#include <algorithm>
#include <memory>

MetadataEditorModel::MetadataEditorModel(ExifToolService &exifTool, const QString &path, Refresh refresh,
                                         QObject *parent)
    : QObject(parent), m_exifTool(exifTool), m_path(path), m_refresh(std::move(refresh))
{
}

void MetadataEditorModel::setCurrentMetadata(const QJsonObject &metadata)
{
    m_currentMetadata = metadata;
    Q_EMIT changed();
}

QList<MetadataEditorModel::Row> MetadataEditorModel::allRows() const
{
    QList<Row> rows;
    for (auto it = m_currentMetadata.constBegin(); it != m_currentMetadata.constEnd(); ++it) {
        // SourceFile is exiftool's path entry, not a tag, so it never becomes a row.
        if (it.key() == QLatin1String("SourceFile"))
            continue;
        rows.append({it.key(), ExifTagRules::valueText(it.value()), ExifTagRules::splitKey(it.key()).group,
                     ExifTagRules::isReadOnly(it.key())});
    }
    // Sorting by group and then by field gives a stable code-point order that groupedRows and the
    // first-three-groups choice depend on.
    std::sort(rows.begin(), rows.end(), [](const Row &a, const Row &b) {
        if (a.group != b.group)
            return ExifTagRules::codePointLess(a.group, b.group);
        return ExifTagRules::codePointLess(a.field, b.field);
    });
    return rows;
}

QList<MetadataEditorModel::Row> MetadataEditorModel::filteredRows() const
{
    const QList<Row> rows = allRows();
    if (m_searchText.isEmpty())
        return rows;
    // Matching is case-insensitive by lowercasing both sides: "canon" matches a value "Canon EOS"
    // or a group "EXIF".
    const QString needle = m_searchText.toLower();
    QList<Row> result;
    for (const Row &row : rows) {
        if (row.field.toLower().contains(needle) || row.currentValue.toLower().contains(needle) ||
            row.group.toLower().contains(needle))
            result.append(row);
    }
    return result;
}

QList<MetadataEditorModel::RowGroup> MetadataEditorModel::groupedRows() const
{
    QList<RowGroup> groups;
    for (const Row &row : filteredRows()) {
        // The linear search is enough because rows arrive sorted by group; each group's items keep
        // the field order of allRows.
        auto it = std::find_if(groups.begin(), groups.end(), [&](const RowGroup &g) { return g.group == row.group; });
        if (it == groups.end())
            groups.append({row.group, {row}});
        else
            it->items.append(row);
    }
    std::sort(groups.begin(), groups.end(),
              [](const RowGroup &a, const RowGroup &b) { return ExifTagRules::codePointLess(a.group, b.group); });
    return groups;
}

int MetadataEditorModel::modifiedCount() const
{
    int count = 0;
    for (const Row &row : allRows()) {
        if (row.isReadOnly)
            continue;
        // A row with no edited entry counts as unchanged, as does one whose edit equals its
        // current value again.
        const auto edited = m_editedValues.constFind(row.field);
        if (edited != m_editedValues.constEnd() && *edited != row.currentValue)
            ++count;
    }
    return count;
}

void MetadataEditorModel::loadInitialValues()
{
    // Runs once per model: later calls, or calls after any typing, keep the user's edits and open
    // groups.
    if (!m_editedValues.isEmpty() || m_initialValuesLoaded)
        return;
    m_initialValuesLoaded = true;
    for (const Row &row : allRows()) {
        if (!row.isReadOnly)
            m_editedValues.insert(row.field, row.currentValue);
    }
    const QList<RowGroup> groups = groupedRows();
    // The groups come from groupedRows, so the search in force decides which three open; with two
    // groups only those two open.
    for (qsizetype i = 0; i < std::min<qsizetype>(3, groups.size()); ++i)
        m_expandedGroups.insert(groups.at(i).group);
    Q_EMIT changed();
}

QString MetadataEditorModel::editedText(const Row &row) const
{
    return m_editedValues.value(row.field, row.currentValue);
}

void MetadataEditorModel::setEditedValue(const QString &field, const QString &text)
{
    if (ExifTagRules::isReadOnly(field))
        return;
    // The contains check is needed because value() yields an empty string for a missing key, so
    // typing an empty text into an untouched field still records it.
    if (m_editedValues.value(field) == text && m_editedValues.contains(field))
        return;
    m_editedValues.insert(field, text);
    Q_EMIT changed();
}

void MetadataEditorModel::setSearchText(const QString &text)
{
    if (text == m_searchText)
        return;
    m_searchText = text;
    Q_EMIT changed();
}

void MetadataEditorModel::setGroupExpanded(const QString &group, bool expanded)
{
    if (expanded == m_expandedGroups.contains(group))
        return;
    if (expanded)
        m_expandedGroups.insert(group);
    else
        m_expandedGroups.remove(group);
    Q_EMIT changed();
}

QString MetadataEditorModel::failureMessage(const QStringList &failures)
{
    // With seven failures the text is the count line, the first five entries one per line, then
    // "... and 2 more".
    QString message = QStringLiteral("Failed to save ") + QString::number(failures.size()) +
                      QStringLiteral(" field(s):\n") + failures.mid(0, 5).join(QLatin1Char('\n'));
    if (failures.size() > 5)
        message += QStringLiteral("\n... and ") + QString::number(failures.size() - 5) + QStringLiteral(" more");
    return message;
}

void MetadataEditorModel::saveChanges()
{
    // A second press while a save runs is ignored; m_isSaving is cleared only in finishSave.
    if (m_isSaving)
        return;
    m_isSaving = true;
    Q_EMIT savingChanged(true);
    if (m_saveError) {
        m_saveError.reset();
        Q_EMIT saveErrorChanged();
    }
    // The texts as they are at the press; typing meanwhile changes only the live map.
    auto run = std::make_shared<SaveRun>();
    const QList<Row> rows = allRows();
    for (auto it = m_editedValues.constBegin(); it != m_editedValues.constEnd(); ++it) {
        if (ExifTagRules::isReadOnly(it.key()))
            continue;
        const auto row = std::find_if(rows.cbegin(), rows.cend(), [&](const Row &r) { return r.field == it.key(); });
        // A tag no longer in the current read is compared with an empty string, so an emptied edit
        // of it is skipped and any other text is written.
        const QString current = row == rows.cend() ? QString() : row->currentValue;
        if (it.value() == current)
            continue;
        run->entries.append({it.key(), it.value()});
    }
    // The shared run keeps the entries, position and tallies alive across the asynchronous
    // callbacks of each step.
    saveNext(run);
}

void MetadataEditorModel::saveNext(std::shared_ptr<SaveRun> run)
{
    if (run->next >= run->entries.size()) {
        if (m_refresh)
            m_refresh([this, run] { finishSave(run); });
        else
            finishSave(run);
        return;
    }
    const auto [key, text] = run->entries.at(run->next++);
    QFuture<void> write =
        text.isEmpty() ? m_exifTool.deleteField(m_path, key) : m_exifTool.writeField(m_path, key, text);
    continueOn(
        write, this,
        [this, run] {
            ++run->successes;
            saveNext(run);
        },
        [this, run, key = key](const FutureFailure &failure) {
            const QString error = failure.text();
            run->failures.append(key + QStringLiteral(": ") + error);
            QV_LOG_ERROR(QStringLiteral("Failed to save ") + key + QStringLiteral(": ") + error, LogCategory::ExifTool);
            // A failed tag is logged and the run goes on with the next one, so every changed tag
            // gets its attempt.
            saveNext(run);
        });
}

void MetadataEditorModel::finishSave(std::shared_ptr<SaveRun> run)
{
    m_isSaving = false;
    Q_EMIT savingChanged(false);
    // Any failure wins over successes; with no failures and no successes the run had no entries,
    // which becomes "No changes detected".
    if (!run->failures.isEmpty()) {
        m_saveError = failureMessage(run->failures);
        Q_EMIT saveErrorChanged();
    } else if (run->successes > 0) {
        Q_EMIT finished();
    } else {
        m_saveError = QStringLiteral("No changes detected");
        Q_EMIT saveErrorChanged();
    }
    Q_EMIT changed();
}
