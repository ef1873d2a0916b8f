#include "models/MetadataAdjustmentSettings.h"

std::optional<qint64> MetadataAdjustmentSettings::totalAdjustmentSeconds() const
{
    qint64 hours = 0, minutes = 0, total = 0;
    if (__builtin_mul_overflow(timeAdjustmentHours, qint64(3600), &hours) ||
        __builtin_mul_overflow(timeAdjustmentMinutes, qint64(60), &minutes) ||
        __builtin_add_overflow(hours, minutes, &total) || __builtin_add_overflow(total, timeAdjustmentSeconds, &total))
        return std::nullopt;
    if (timeAdjustmentDirection == TimeAdjustmentDirection::subtract) {
        if (__builtin_sub_overflow(qint64(0), total, &total))
            return std::nullopt;
    }
    return total;
}
