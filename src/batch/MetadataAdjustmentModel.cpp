/*
 * Holds the state behind the metadata-editing sheet: field edits keyed by metadata name, at most
 * one of four date modes, and the summary, offsets and Apply check derived from them. Setters
 * compare before storing and emit `changed` (plus `fieldsChanged` for edits), so views re-read
 * only on real changes. Two asynchronous reads of the first selected image go through the ExifTool
 * service: its date for the relative mode, and a sample of its fields when the sheet appears.
 * `applyChanges` copies the current values into a `MetadataRun` plan and hands the run to `m_run`,
 * whose signals are relayed as `runChanged` and `changed`.
 */
#include "batch/MetadataAdjustmentModel.h"

#include "batch/MetadataRun.h"
#include "batch/ResizeOptions.h"
#include "platform/NotificationHub.h"
#include "platform/NotificationNames.h"
#include "services/ExifDateText.h"
#include "services/ExifToolService.h"
#include "state/AppState.h"
#include "state/SelectionState.h"
#include "state/UIModalState.h"
#include "utilities/ContinueOn.h"

#include <QCoreApplication>

#include <cmath>

namespace {
// Compared by text against catalogue names: `fieldCategories` drops the category with this name,
// and `m_expandedCategories` starts out holding the same text.
const QString dateTimeCategory = QStringLiteral("Date/Time");
// U+2212, the typographic minus, is used for negative offsets in `formatOffset` and the time-shift
// summary line instead of the ASCII hyphen.
constexpr QChar minusSign(0x2212);
} // namespace

MetadataAdjustmentModel::MetadataAdjustmentModel(AppState &appState, QObject *parent)
    : QObject(parent), m_appState(appState)
{
    // Selection changes only re-emit `changed`; nothing here caches the selection, so
    // `selectedImageFiles` is recomputed on every call.
    connect(&appState.selectionState(), &SelectionState::changed, this, &MetadataAdjustmentModel::changed);
    connect(&m_run, &SheetRun::runChanged, this, &MetadataAdjustmentModel::runChanged);
    connect(&m_run, &SheetRun::stateChanged, this, &MetadataAdjustmentModel::changed);
}

QString MetadataAdjustmentModel::noFirstDateMessage()
{
    return QStringLiteral("The first image has no readable date to shift from");
}

QList<FileItem> MetadataAdjustmentModel::selectedImageFiles() const
{
    return ResizeOptions::selectedImageFiles(m_appState.selectionState().currentSelection());
}

void MetadataAdjustmentModel::setFieldEdit(const QString &key, const QString &value)
{
    // The `contains` test comes first because `value` of a missing key is an empty string: without
    // it, setting "" on a key not yet present would return early and never insert the entry.
    if (m_fieldEdits.contains(key) && m_fieldEdits.value(key) == value)
        return;
    m_fieldEdits.insert(key, value);
    Q_EMIT fieldsChanged();
    Q_EMIT changed();
}

void MetadataAdjustmentModel::toggleCategory(const QString &category)
{
    // `remove` returns false when the name was absent, so a single call flips the state: absent
    // becomes present, present becomes absent.
    if (!m_expandedCategories.remove(category))
        m_expandedCategories.insert(category);
    Q_EMIT changed();
}

int MetadataAdjustmentModel::editCount(const MetadataFieldCategory &category) const
{
    int count = 0;
    for (const MetadataField &field : category.fields)
        count += m_fieldEdits.value(field.key).isEmpty() ? 0 : 1;
    return count;
}

QList<MetadataFieldCategory> MetadataAdjustmentModel::fieldCategories()
{
    QList<MetadataFieldCategory> result;
    for (const MetadataFieldCategory &category : MetadataFieldCategory::defaultCategories()) {
        if (category.name != dateTimeCategory)
            result.append(category);
    }
    return result;
}

bool MetadataAdjustmentModel::isModeOn(DateMode mode) const
{
    switch (mode) {
    case DateMode::shiftByOffset:
        return m_adjustTimeEnabled;
    case DateMode::setDateOnly:
        return m_setDateOnly;
    case DateMode::setDateAndTime:
        return m_setSpecificDateTime;
    case DateMode::relativeToFirst:
        return m_adjustRelativeToFirst;
    }
    return false;
}

bool MetadataAdjustmentModel::anyModeOn() const
{
    return m_adjustTimeEnabled || m_setDateOnly || m_setSpecificDateTime || m_adjustRelativeToFirst;
}

void MetadataAdjustmentModel::setModeOn(DateMode mode, bool on)
{
    // Asking for the state a mode already has returns before anything else, so it neither clears
    // the other modes nor emits.
    if (isModeOn(mode) == on)
        return;
    // Turning a mode on first clears all four flags, which keeps at most one mode on. Turning a
    // mode off leaves the other three as they are.
    if (on) {
        m_adjustTimeEnabled = false;
        m_setDateOnly = false;
        m_setSpecificDateTime = false;
        m_adjustRelativeToFirst = false;
    }
    switch (mode) {
    case DateMode::shiftByOffset:
        m_adjustTimeEnabled = on;
        break;
    case DateMode::setDateOnly:
        m_setDateOnly = on;
        break;
    case DateMode::setDateAndTime:
        m_setSpecificDateTime = on;
        break;
    case DateMode::relativeToFirst:
        m_adjustRelativeToFirst = on;
        break;
    }
    Q_EMIT changed();
    // Only switching "relative to first" on starts the date read. Until that read finishes, the
    // previously loaded dates stay in place.
    if (on && mode == DateMode::relativeToFirst)
        loadFirstImageDate();
}

void MetadataAdjustmentModel::setTimeDirection(TimeAdjustmentDirection direction)
{
    if (direction == m_timeDirection)
        return;
    m_timeDirection = direction;
    Q_EMIT changed();
}

// Takes the member by reference so the three component setters share one compare, store and emit
// path.
void MetadataAdjustmentModel::setComponent(qint64 &component, qint64 value)
{
    if (component == value)
        return;
    component = value;
    Q_EMIT changed();
}

void MetadataAdjustmentModel::setHours(qint64 value)
{
    setComponent(m_hours, value);
}

void MetadataAdjustmentModel::setMinutes(qint64 value)
{
    setComponent(m_minutes, value);
}

void MetadataAdjustmentModel::setSeconds(qint64 value)
{
    setComponent(m_seconds, value);
}

QList<MetadataTimePreset> MetadataAdjustmentModel::quickPresets()
{
    // `mid(0, 4)` yields fewer than four presets when the catalogue holds fewer.
    return MetadataTimePreset::presets().mid(0, 4);
}

void MetadataAdjustmentModel::applyPreset(const MetadataTimePreset &preset)
{
    // A negative value in any component makes the whole preset a subtraction, and only the
    // magnitudes are stored. Example: hours −1, minutes 30 gives subtract with 1h 30m. Unlike the
    // setters, this always emits.
    m_timeDirection = preset.hours < 0 || preset.minutes < 0 || preset.seconds < 0 ? TimeAdjustmentDirection::subtract
                                                                                   : TimeAdjustmentDirection::add;
    m_hours = std::abs(preset.hours);
    m_minutes = std::abs(preset.minutes);
    m_seconds = std::abs(preset.seconds);
    Q_EMIT changed();
}

void MetadataAdjustmentModel::setSpecificDate(const QDateTime &date)
{
    m_specificDate = date;
    Q_EMIT changed();
}

void MetadataAdjustmentModel::setSpecificDateTime(const QDateTime &date)
{
    m_specificDateTime = date;
    Q_EMIT changed();
}

void MetadataAdjustmentModel::setFirstImageNewDateTime(const QDateTime &date)
{
    m_firstImageNewDateTime = date;
    Q_EMIT changed();
}

void MetadataAdjustmentModel::loadFirstImageDate()
{
    const QList<FileItem> files = selectedImageFiles();
    // With no image selected nothing is read, and `m_firstImageCurrentDateTime` keeps whatever it
    // held before, possibly nothing.
    if (files.isEmpty())
        return;
    continueOn(m_appState.exifToolService().readMetadataFields(files.first().path), this,
               [this](const QMap<QString, QString> &fields) {
                   QString text;
                   // DateTimeOriginal is preferred and CreateDate is the fallback. When neither
                   // tag is present, or the text does not parse, both dates stay untouched and
                   // nothing is emitted.
                   if (fields.contains(QStringLiteral("EXIF:DateTimeOriginal")))
                       text = fields.value(QStringLiteral("EXIF:DateTimeOriginal"));
                   else if (fields.contains(QStringLiteral("EXIF:CreateDate")))
                       text = fields.value(QStringLiteral("EXIF:CreateDate"));
                   else
                       return;
                   const std::optional<QDateTime> date = ExifDateText::parse(text);
                   if (!date)
                       return;
                   // Both dates are set to the read value, so the relative offset is 0 until the
                   // user changes the new date.
                   m_firstImageCurrentDateTime = *date;
                   m_firstImageNewDateTime = *date;
                   Q_EMIT changed();
               });
}

bool MetadataAdjustmentModel::hasChanges() const
{
    // Field entries count only through `nonEmptyFieldEdits`, the same filter that builds the
    // plan's edits.
    if (!nonEmptyFieldEdits(m_fieldEdits).isEmpty())
        return true;
    // Shift mode counts only with a nonzero component. The other three modes count as soon as they
    // are on, even "relative to first" with a zero offset or no date read.
    if (m_adjustTimeEnabled && (m_hours != 0 || m_minutes != 0 || m_seconds != 0))
        return true;
    return m_setSpecificDateTime || m_setDateOnly || m_adjustRelativeToFirst;
}

std::optional<qint64> MetadataAdjustmentModel::timeOffsetSeconds() const
{
    // Returns 0 rather than an empty optional when the mode is off, so `offsetOutOfRange` is false
    // and does not block Apply.
    if (!m_adjustTimeEnabled)
        return 0;
    MetadataAdjustmentSettings settings;
    settings.timeAdjustmentHours = m_hours;
    settings.timeAdjustmentMinutes = m_minutes;
    settings.timeAdjustmentSeconds = m_seconds;
    settings.timeAdjustmentDirection = m_timeDirection;
    // The settings object computes the signed total. An empty optional from it makes
    // `offsetOutOfRange` true, and `canApply` then false.
    return settings.totalAdjustmentSeconds();
}

std::optional<qint64> MetadataAdjustmentModel::relativeOffsetSeconds() const
{
    if (!m_adjustRelativeToFirst || !m_firstImageCurrentDateTime)
        return std::nullopt;
    // Milliseconds, truncated toward zero to whole seconds.
    const qint64 milliseconds = m_firstImageCurrentDateTime->msecsTo(m_firstImageNewDateTime);
    // Integer division truncates toward zero: 1500 ms gives 1, −1500 ms gives −1.
    return milliseconds / 1000;
}

QString MetadataAdjustmentModel::formatOffset(double seconds)
{
    // NaN and infinities yield the same text as a zero offset.
    if (!std::isfinite(seconds))
        return QStringLiteral("no change");
    const QString sign = seconds >= 0 ? QStringLiteral("+") : QString(minusSign);
    // `abs` is applied before `trunc`, so −90.7 gives a magnitude of 90 and the sign is kept
    // separately.
    const double magnitude = std::trunc(std::abs(seconds));
    // Beyond 64 bits no date can be shifted anyway; cap instead of overflowing.
    const qint64 t = magnitude >= 9.2e18 ? std::numeric_limits<qint64>::max() : qint64(magnitude);
    QStringList parts;
    // Days, hours and minutes each show only when nonzero, and seconds are dropped. Example: 93780
    // gives 1d with 7380 left, which gives 2h with 180 left, which gives 3m, so the result is "+1d
    // 2h 3m". An input of 45 produces no parts and returns "no change" without a sign.
    if (t >= 86400)
        parts.append(QString::number(t / 86400) + u'd');
    if (t % 86400 >= 3600)
        parts.append(QString::number((t % 86400) / 3600) + u'h');
    if (t % 3600 >= 60)
        parts.append(QString::number((t % 3600) / 60) + u'm');
    if (parts.isEmpty())
        return QStringLiteral("no change");
    return sign + parts.join(u' ');
}

QStringList MetadataAdjustmentModel::changeSummary() const
{
    // When nothing would be written, the result is this one line and nothing else.
    if (!hasChanges())
        return {QStringLiteral("No changes to apply")};
    QStringList lines;
    const qsizetype n = nonEmptyFieldEdits(m_fieldEdits).size();
    if (n >= 1)
        lines.append(QString::number(n) + (n == 1 ? QStringLiteral(" field") : QStringLiteral(" fields")) +
                     QStringLiteral(" will be updated"));
    // Uses the same condition as `hasChanges`. The line shows the stored magnitudes with the
    // direction as its sign.
    if (m_adjustTimeEnabled && (m_hours != 0 || m_minutes != 0 || m_seconds != 0)) {
        const QString sign = m_timeDirection == TimeAdjustmentDirection::add ? QStringLiteral("+") : QString(minusSign);
        lines.append(QStringLiteral("Time shift: %1%2h %3m %4s")
                         .arg(sign, QString::number(m_hours), QString::number(m_minutes), QString::number(m_seconds)));
    }
    if (m_setDateOnly)
        lines.append(QStringLiteral("Set date: ") + m_specificDate.toString(QStringLiteral("yyyy-MM-dd")));
    if (m_setSpecificDateTime)
        lines.append(QStringLiteral("Set to: ") + m_specificDateTime.toString(QStringLiteral("yyyy-MM-dd HH:mm")));
    // Without a read first date, "relative to first" adds no line here even though `hasChanges`
    // counts it, so the list can come back empty.
    if (m_adjustRelativeToFirst && m_firstImageCurrentDateTime) {
        // Divided as a double and passed to `formatOffset`, which truncates it. This is computed
        // separately from `relativeOffsetSeconds`.
        const double seconds = m_firstImageCurrentDateTime->msecsTo(m_firstImageNewDateTime) / 1000.0;
        lines.append(QStringLiteral("Shift all: ") + formatOffset(seconds));
    }
    return lines;
}

QString MetadataAdjustmentModel::fieldsModifiedText() const
{
    const qsizetype m = nonEmptyFieldEdits(m_fieldEdits).size();
    if (m < 1)
        return {};
    return QString::number(m) + (m == 1 ? QStringLiteral(" field") : QStringLiteral(" fields")) +
           QStringLiteral(" modified");
}

void MetadataAdjustmentModel::handleAppear()
{
    // Availability starts false and changes only when the lookup completes. Any found path enables
    // Apply, provided the other conditions hold.
    continueOn(m_appState.exifToolService().findExifTool(), this, [this](const std::optional<QString> &path) {
        m_isExifToolAvailable = path.has_value();
        Q_EMIT changed();
    });
    const QList<FileItem> files = selectedImageFiles();
    if (files.isEmpty())
        return;
    // Set before the read starts and cleared only by the queued lambda below, whether the read
    // succeeded or failed.
    m_isLoadingSample = true;
    // One continuation for both outcomes: a failed read only ends the spinner.
    QPointer<MetadataAdjustmentModel> guard(this);
    m_appState.exifToolService()
        .readMetadataFields(files.first().path)
        .then(QtFuture::Launch::Sync, [guard](QFuture<QMap<QString, QString>> done) {
            std::optional<QMap<QString, QString>> fields;
            try {
                // `result()` on a failed future rethrows its stored exception. Catching everything
                // leaves `fields` empty, and the sample is then not replaced.
                if (done.resultCount() > 0)
                    fields = done.result();
            } catch (...) {
            }
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [guard, fields] {
                    if (!guard)
                        return;
                    // A failed read keeps the previous sample and only ends loading.
                    if (fields)
                        guard->m_sampleMetadata = *fields;
                    guard->m_isLoadingSample = false;
                    Q_EMIT guard->fieldsChanged();
                    Q_EMIT guard->changed();
                },
                Qt::QueuedConnection);
        });
}

bool MetadataAdjustmentModel::canApply() const
{
    // A stopped run still finishing its file keeps the button disabled: two
    // runs must never write the same files at once.
    return !m_run.isInHand() && !selectedImageFiles().isEmpty() && m_isExifToolAvailable && hasChanges() &&
           !offsetOutOfRange();
}

void MetadataAdjustmentModel::applyChanges()
{
    // Checked again so that a direct call cannot bypass the conditions that keep the Apply button
    // disabled.
    if (!canApply())
        return;
    MetadataRun::Plan plan;
    plan.edits = nonEmptyFieldEdits(m_fieldEdits);
    plan.setSpecificDateTime = m_setSpecificDateTime;
    plan.specificDateTime = m_specificDateTime;
    plan.setDateOnly = m_setDateOnly;
    plan.specificDate = m_specificDate;
    plan.adjustRelativeToFirst = m_adjustRelativeToFirst;
    // Empty when no first date was read. `MetadataRun` then fails every file with
    // `noFirstDateMessage`, because the set modes cannot also be on.
    plan.relativeOffset = relativeOffsetSeconds();
    plan.adjustTimeEnabled = m_adjustTimeEnabled;
    // `canApply` has already rejected an empty offset, so `value_or` only satisfies the plan's
    // plain `qint64` field.
    plan.timeOffset = timeOffsetSeconds().value_or(0);

    // The run belongs to the application, not to the sheet: closing the sheet
    // mid-run lets it finish its files and report to no one.
    m_run.start(new MetadataRun(selectedImageFiles(), plan, m_appState.exifToolService(), &m_appState));
}

void MetadataAdjustmentModel::stop()
{
    m_run.stop();
}

void MetadataAdjustmentModel::close()
{
    // Clearing the active modal closes the sheet; it does not stop a run.
    m_appState.modalState().setActiveModal(std::nullopt);
}

void MetadataAdjustmentModel::done()
{
    // Explorers are told to refresh before the sheet closes, so they re-read the written files.
    NotificationHub::instance().post(NotificationNames::refreshFileExplorers);
    close();
}
