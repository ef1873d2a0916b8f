/*
 * Builds the resize presets once in a function-local static and returns a reference to that list;
 * each has a fresh id and at most a width, with height always absent and "Original" carrying no
 * size at all.
 */
#include "models/ResizePreset.h"

#include "utilities/Uuid.h"

const QList<ResizePreset> &ResizePreset::presets()
{
    static const QList<ResizePreset> list = [] {
        auto preset = [](const char *name, std::optional<int> width) {
            return ResizePreset{makeUuid(), QString::fromLatin1(name), width, std::nullopt};
        };
        return QList<ResizePreset>{preset("Original", std::nullopt), preset("4K (3840px)", 3840),
                                   preset("2K (2560px)", 2560),      preset("Full HD (1920px)", 1920),
                                   preset("HD (1280px)", 1280),      preset("Web (800px)", 800),
                                   preset("Thumbnail (400px)", 400)};
    }();
    return list;
}
