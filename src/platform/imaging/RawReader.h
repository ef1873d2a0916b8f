#pragma once

#include "platform/ImageProperties.h"

#include <QImage>
#include <QString>

#include <optional>

// Camera RAW files through LibRaw (the thread-safe libraw_r build; each call
// has its own LibRaw instance). The embedded preview is used first, turned
// upright by the orientation LibRaw reports; only a file without a usable
// preview has its raw data developed (at half size when that is enough).
namespace RawReader {

QImage thumbnail(const QString &path, int maxPixelSize);
QImage image(const QString &path, int maxPixelSize);
// The sensor data developed, never the embedded preview (at half size when the
// result still reaches maxPixelSize).
QImage developed(const QString &path, int maxPixelSize);
// Size of the developed image; facts from the EXIF data (exiv2), or from
// LibRaw's own parse when exiv2 cannot read the container.
std::optional<ImageProperties> properties(const QString &path);

} // namespace RawReader
