#pragma once

#include "models/ExpandedGroups.h"

#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QObject>
#include <QSet>
#include <QString>

#include <functional>
#include <optional>

class ExifToolService;

// The logic of the "Edit All Metadata" sheet: one row per tag of the current
// read, the edited text of each editable row, the search, which groups are
// open, and the save that writes every changed tag (one exiftool run each)
// and removes every emptied one, then asks the information sheet to read the
// tags again.
class MetadataEditorModel : public QObject
{
    Q_OBJECT
public:
    struct Row
    {
        QString field; // the key as read, e.g. "EXIF:Artist"
        QString currentValue;
        QString group;
        bool isReadOnly = false;
    };
    struct RowGroup
    {
        QString group;
        QList<Row> items;
    };
    // Re-reads the tags; calls its argument when the read has ended.
    using Refresh = std::function<void(std::function<void()> done)>;

    MetadataEditorModel(ExifToolService &exifTool, const QString &path, Refresh refresh, QObject *parent = nullptr);

    // The tags as last read by the information sheet.
    void setCurrentMetadata(const QJsonObject &metadata);
    const QJsonObject &currentMetadata() const { return m_currentMetadata; }

    QList<Row> allRows() const;
    QList<Row> filteredRows() const;
    QList<RowGroup> groupedRows() const;
    int modifiedCount() const;
    bool hasChanges() const { return modifiedCount() > 0; }

    // Fills the edited texts from the current values and opens the first
    // three groups, once per presentation.
    void loadInitialValues();
    // The text a row's field shows.
    QString editedText(const Row &row) const;
    // Typing into a field; read-only rows ignore it.
    void setEditedValue(const QString &field, const QString &text);
    const QMap<QString, QString> &editedValues() const { return m_editedValues; }

    const QString &searchText() const { return m_searchText; }
    void setSearchText(const QString &text);
    const QSet<QString> &expandedGroups() const { return m_expandedGroups.names(); }
    void setGroupExpanded(const QString &group, bool expanded);

    bool isSaving() const { return m_isSaving; }
    const std::optional<QString> &saveError() const { return m_saveError; }
    // "Save Changes": writes every changed editable tag one after another.
    void saveChanges();

    // The text of the error box for `failures` (each "key: description").
    static QString failureMessage(const QStringList &failures);

Q_SIGNALS:
    // Rows, edited texts, search or open groups changed.
    void changed();
    void savingChanged(bool saving);
    void saveErrorChanged();
    // Everything was saved: the sheet closes.
    void finished();

private:
    struct SaveRun
    {
        QList<QPair<QString, QString>> entries;
        qsizetype next = 0;
        int successes = 0;
        QStringList failures;
    };
    void saveNext(std::shared_ptr<SaveRun> run);
    void finishSave(std::shared_ptr<SaveRun> run);

    ExifToolService &m_exifTool;
    const QString m_path;
    Refresh m_refresh;
    QJsonObject m_currentMetadata;
    QMap<QString, QString> m_editedValues;
    bool m_initialValuesLoaded = false;
    QString m_searchText;
    ExpandedGroups m_expandedGroups;
    bool m_isSaving = false;
    std::optional<QString> m_saveError;
};
