/*
 * Computes the signed total of a time shift with overflow checks and builds the one-line summary
 * of the enabled edits. It also drops empty field edits and converts the time direction to and
 * from its stored name.
 */
#include "models/MetadataAdjustmentSettings.h"

#include <QStringList>

std::optional<qint64> MetadataAdjustmentSettings::totalAdjustmentSeconds() const
{
    qint64 hours = 0, minutes = 0, total = 0;
    // Each step uses checked arithmetic and gives none at the first overflow. For example, 2 h, 30
    // m and 15 s is 7200 + 1800 + 15 = 9015 seconds, while hours near the qint64 maximum already
    // overflow at the multiplication.
    if (__builtin_mul_overflow(timeAdjustmentHours, qint64(3600), &hours) ||
        __builtin_mul_overflow(timeAdjustmentMinutes, qint64(60), &minutes) ||
        __builtin_add_overflow(hours, minutes, &total) || __builtin_add_overflow(total, timeAdjustmentSeconds, &total))
        return std::nullopt;
    // Negating from zero turns 9015 into -9015 and gives none for a total equal to the qint64
    // minimum, whose negation does not fit.
    if (timeAdjustmentDirection == TimeAdjustmentDirection::subtract) {
        if (__builtin_sub_overflow(qint64(0), total, &total))
            return std::nullopt;
    }
    return total;
}

QString MetadataAdjustmentSettings::summary() const
{
    if (!enabled)
        return QStringLiteral("Disabled");
    QStringList parts;
    if (!fieldEdits.isEmpty())
        parts.append(QString::number(fieldEdits.size()) + QStringLiteral(" field(s)"));
    // The time part shows only when adjustTime is on and some amount is non-zero. Zero amounts are
    // left out, so 1 h, 0 m and 5 s shows "Time: +1h5s".
    if (adjustTime && (timeAdjustmentHours != 0 || timeAdjustmentMinutes != 0 || timeAdjustmentSeconds != 0)) {
        QString text = QStringLiteral("Time: ");
        text += timeAdjustmentDirection == TimeAdjustmentDirection::add ? u'+' : u'-';
        if (timeAdjustmentHours != 0)
            text += QString::number(timeAdjustmentHours) + u'h';
        if (timeAdjustmentMinutes != 0)
            text += QString::number(timeAdjustmentMinutes) + u'm';
        if (timeAdjustmentSeconds != 0)
            text += QString::number(timeAdjustmentSeconds) + u's';
        parts.append(text);
    }
    if (setSpecificDateTime)
        parts.append(QStringLiteral("Set specific date/time"));
    if (setDateOnly)
        parts.append(QStringLiteral("Set date (keep time)"));
    // Enabled settings with nothing to report give "No adjustments" instead of an empty text.
    return parts.isEmpty() ? QStringLiteral("No adjustments") : parts.join(QStringLiteral(", "));
}

QMap<QString, QString> nonEmptyFieldEdits(const QMap<QString, QString> &edits)
{
    QMap<QString, QString> kept;
    for (auto it = edits.cbegin(); it != edits.cend(); ++it) {
        // Only values of length zero are dropped; the kept keys stay in QMap's sorted order.
        if (!it.value().isEmpty())
            kept.insert(it.key(), it.value());
    }
    return kept;
}

QString timeAdjustmentDirectionName(TimeAdjustmentDirection direction)
{
    // Any value other than add is named "subtract", so there are only two stored names.
    return direction == TimeAdjustmentDirection::add ? QStringLiteral("add") : QStringLiteral("subtract");
}

std::optional<TimeAdjustmentDirection> timeAdjustmentDirectionFromName(const QString &name)
{
    // The names are exact and case-sensitive; "Add" gives none.
    if (name == QLatin1String("add"))
        return TimeAdjustmentDirection::add;
    if (name == QLatin1String("subtract"))
        return TimeAdjustmentDirection::subtract;
    return std::nullopt;
}
