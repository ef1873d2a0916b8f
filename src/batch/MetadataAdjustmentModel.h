#pragma once

#include "models/FileItem.h"
#include "models/MetadataAdjustmentSettings.h"
#include "models/MetadataFieldCategory.h"
#include "models/MetadataTimePreset.h"

#include <QDateTime>
#include <QMap>
#include <QObject>
#include <QSet>
#include <QStringList>

#include <optional>

class AppState;
#include "batch/MetadataRun.h"
#include "batch/SheetRun.h"

// The state and rules of the Edit Metadata sheet, without widgets: field
// edits, the four exclusive date modes and their values, what would be
// written (`hasChanges`, the summary), the offsets, the tool check, the first
// image's current values and date, and starting, stopping and following a
// run. The run itself is a MetadataRun, which outlives the sheet.
//
// Offsets are range-checked: a shift whose total does not fit in 64 bits is
// an error of the shift fields and blocks Apply Changes. "Adjust Relative to
// First" without a readable date on the first image fails every file with a
// message instead of reporting a success that changed nothing.
//
// Used on the UI thread only.
class MetadataAdjustmentModel : public QObject
{
    Q_OBJECT
public:
    enum class DateMode
    {
        shiftByOffset,
        setDateOnly,
        setDateAndTime,
        relativeToFirst
    };

    explicit MetadataAdjustmentModel(AppState &appState, QObject *parent = nullptr);

    QList<FileItem> selectedImageFiles() const;

    // --- Field edits and sections ---
    const QMap<QString, QString> &fieldEdits() const { return m_fieldEdits; }
    QString fieldEdit(const QString &key) const { return m_fieldEdits.value(key); }
    // An emptied field keeps its entry with an empty value.
    void setFieldEdit(const QString &key, const QString &value);
    bool isExpanded(const QString &category) const { return m_expandedCategories.contains(category); }
    void toggleCategory(const QString &category);
    // The fields of the category with a non-empty edit.
    int editCount(const MetadataFieldCategory &category) const;
    // Every category but "Date/Time", in catalogue order.
    static QList<MetadataFieldCategory> fieldCategories();

    // --- Date modes ---
    bool isModeOn(DateMode mode) const;
    // Switching one on switches the other three off; "relative to first"
    // then reads the first image's date.
    void setModeOn(DateMode mode, bool on);
    bool anyModeOn() const;
    TimeAdjustmentDirection timeDirection() const { return m_timeDirection; }
    void setTimeDirection(TimeAdjustmentDirection direction);
    qint64 hours() const { return m_hours; }
    qint64 minutes() const { return m_minutes; }
    qint64 seconds() const { return m_seconds; }
    void setHours(qint64 value);
    void setMinutes(qint64 value);
    void setSeconds(qint64 value);
    void applyPreset(const MetadataTimePreset &preset);
    static QList<MetadataTimePreset> quickPresets(); // the first four
    QDateTime specificDate() const { return m_specificDate; }
    void setSpecificDate(const QDateTime &date);
    QDateTime specificDateTime() const { return m_specificDateTime; }
    void setSpecificDateTime(const QDateTime &date);
    QDateTime firstImageNewDateTime() const { return m_firstImageNewDateTime; }
    void setFirstImageNewDateTime(const QDateTime &date);
    std::optional<QDateTime> firstImageCurrentDateTime() const { return m_firstImageCurrentDateTime; }
    void loadFirstImageDate();

    // --- What would be written ---
    bool hasChanges() const;
    // 0 when the mode is off; absent when the total does not fit in 64 bits.
    std::optional<qint64> timeOffsetSeconds() const;
    bool offsetOutOfRange() const { return !timeOffsetSeconds(); }
    std::optional<qint64> relativeOffsetSeconds() const;
    // The summary lines, or "No changes to apply" alone.
    QStringList changeSummary() const;
    // "+1d 2h 5m", "−3h" (U+2212), "no change".
    static QString formatOffset(double seconds);
    // "4 fields modified"; empty when none.
    QString fieldsModifiedText() const;

    // --- The tool and the first image ---
    bool isExifToolAvailable() const { return m_isExifToolAvailable; }
    const QMap<QString, QString> &sampleMetadata() const { return m_sampleMetadata; }
    bool isLoadingSample() const { return m_isLoadingSample; }
    // The tool check and the sample read.
    void handleAppear();

    // --- The run ---
    bool canApply() const;
    void applyChanges();
    void stop();
    MetadataRun *run() const { return qobject_cast<MetadataRun *>(m_run.get()); }
    bool isProcessing() const { return m_run.isProcessing(); }
    bool isComplete() const { return m_run.isComplete(); }
    int processedCount() const { return m_run.processedCount(); }
    int failedCount() const { return m_run.failedCount(); }
    void close();
    void done();

    static QString noFirstDateMessage();

Q_SIGNALS:
    void changed();
    void fieldsChanged();
    void runChanged();

private:
    void setComponent(qint64 &component, qint64 value);

    AppState &m_appState;
    QMap<QString, QString> m_fieldEdits;
    QSet<QString> m_expandedCategories{QStringLiteral("Date/Time")};
    bool m_adjustTimeEnabled = false;
    TimeAdjustmentDirection m_timeDirection = TimeAdjustmentDirection::add;
    qint64 m_hours = 0;
    qint64 m_minutes = 0;
    qint64 m_seconds = 0;
    bool m_setSpecificDateTime = false;
    QDateTime m_specificDateTime = QDateTime::currentDateTime();
    bool m_setDateOnly = false;
    QDateTime m_specificDate = QDateTime::currentDateTime();
    bool m_adjustRelativeToFirst = false;
    QDateTime m_firstImageNewDateTime = QDateTime::currentDateTime();
    std::optional<QDateTime> m_firstImageCurrentDateTime;
    bool m_isExifToolAvailable = false;
    QMap<QString, QString> m_sampleMetadata;
    bool m_isLoadingSample = false;
    SheetRun m_run; // a run still going on when the sheet goes is left to finish on its own
};
