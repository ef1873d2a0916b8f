#pragma once

#include "platform/ImageProperties.h"

#include <QByteArray>
#include <QImage>
#include <QString>

#include <optional>

// The raster formats of the image layer (JPEG, PNG, TIFF, WebP, GIF, BMP):
// QImageReader with the EXIF orientation applied, except JPEG, which goes to
// JpegReader: it decodes at 1/2, 1/4 or 1/8 size straight from the DCT data
// and stops where a cut-off file's data ends.
namespace RasterReader {

QImage thumbnail(const QString &path, int maxPixelSize);
QImage image(const QString &path, int maxPixelSize);
std::optional<ImageProperties> properties(const QString &path);

// Decodes an in-memory JPEG (an EXIF thumbnail or a RAW preview) bounded by
// maxPixelSize (0: full size), without applying any orientation of its own.
QImage decodeBytes(const QByteArray &bytes, int maxPixelSize);

} // namespace RasterReader
