#pragma once

#include <QDateTime>
#include <QHashFunctions>
#include <QMap>
#include <QString>

#include <optional>

enum class TimeAdjustmentDirection
{
    add,
    subtract
};

// Metadata edits and one date change, applied to a photo by
// ExifToolService::applyAdjustments: tag edits keyed by group-qualified
// exiftool tag name ("IPTC:Caption-Abstract"; an empty text clears the tag),
// a shift of the dates, or a new date-time, or a new calendar day keeping the
// time of day. Dates: an invalid QDateTime means none.
struct MetadataAdjustmentSettings
{
    bool enabled = false;
    QMap<QString, QString> fieldEdits;
    bool adjustTime = false;
    // Not normalised: 90 minutes stays 90 minutes; the sign is the direction.
    qint64 timeAdjustmentHours = 0;
    qint64 timeAdjustmentMinutes = 0;
    qint64 timeAdjustmentSeconds = 0;
    TimeAdjustmentDirection timeAdjustmentDirection = TimeAdjustmentDirection::add;
    bool setSpecificDateTime = false;
    QDateTime specificDateTime;
    bool setDateOnly = false;
    QDateTime specificDate;

    // hours x 3600 + minutes x 60 + seconds, negated for `subtract`; absent
    // when the total does not fit in 64 bits.
    std::optional<qint64> totalAdjustmentSeconds() const;

    // "Disabled"; or the parts that apply joined by ", " ("3 field(s)",
    // "Time: +1h30m", "Set specific date/time", "Set date (keep time)");
    // or "No adjustments".
    QString summary() const;

    bool operator==(const MetadataAdjustmentSettings &) const = default;
};

// The edits whose value is not the empty text (a value of blanks stays).
QMap<QString, QString> nonEmptyFieldEdits(const QMap<QString, QString> &edits);

QString timeAdjustmentDirectionName(TimeAdjustmentDirection direction);
std::optional<TimeAdjustmentDirection> timeAdjustmentDirectionFromName(const QString &name);

inline size_t qHash(const MetadataAdjustmentSettings &settings, size_t seed = 0)
{
    size_t edits = seed;
    for (auto it = settings.fieldEdits.cbegin(); it != settings.fieldEdits.cend(); ++it)
        edits = qHashMulti(edits, it.key(), it.value());
    return qHashMulti(seed, settings.enabled, edits, settings.adjustTime, settings.timeAdjustmentHours,
                      settings.timeAdjustmentMinutes, settings.timeAdjustmentSeconds,
                      int(settings.timeAdjustmentDirection), settings.setSpecificDateTime, settings.specificDateTime,
                      settings.setDateOnly, settings.specificDate);
}
