/*
 * Builds the time-shift presets once in a function-local static and returns a reference to that
 * list; each preset shifts by whole hours only, with minutes and seconds zero and a day given as
 * 24 hours.
 */
#include "models/MetadataTimePreset.h"

#include "utilities/Uuid.h"

const QList<MetadataTimePreset> &MetadataTimePreset::presets()
{
    static const QList<MetadataTimePreset> list = [] {
        auto preset = [](const char *name, int hours) {
            return MetadataTimePreset{makeUuid(), QString::fromLatin1(name), hours, 0, 0};
        };
        return QList<MetadataTimePreset>{preset("No adjustment", 0), preset("+1 hour", 1),   preset("-1 hour", -1),
                                         preset("+6 hours", 6),      preset("-6 hours", -6), preset("+12 hours", 12),
                                         preset("-12 hours", -12),   preset("+1 day", 24),   preset("-1 day", -24)};
    }();
    return list;
}
