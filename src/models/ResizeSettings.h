#pragma once

#include "models/ImageFormat.h"

#include <QHashFunctions>

#include <optional>

// The resize and conversion step of a template (and of the resize sheet).
struct ResizeSettings
{
    bool enabled = false;
    // Pixels; absent: no limit. 64 bits wide, as the stored form allows: a
    // typed size is kept whatever its magnitude.
    std::optional<qint64> maxWidth;
    std::optional<qint64> maxHeight;
    double quality = 0.85; // JPEG (and HEIC) quality as a fraction of 1
    ImageFormat format = ImageFormat::original;
    // RAW files are not re-encoded: the template copies them unchanged.
    bool excludeRawFiles = true;

    // Enabled with a maximum width or height: what counts as "Resize" in the
    // summaries (format and quality alone do not).
    bool resizes() const { return enabled && (maxWidth.has_value() || maxHeight.has_value()); }

    bool operator==(const ResizeSettings &) const = default;
};

inline size_t qHash(const ResizeSettings &settings, size_t seed = 0)
{
    return qHashMulti(seed, settings.enabled, settings.maxWidth.value_or(-1), settings.maxWidth.has_value(),
                      settings.maxHeight.value_or(-1), settings.maxHeight.has_value(), settings.quality,
                      int(settings.format), settings.excludeRawFiles);
}
