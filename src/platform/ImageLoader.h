#pragma once

#include "platform/ImageProperties.h"

#include <QImage>
#include <QString>

#include <optional>

// The one place where the application opens image files. Every consumer
// (thumbnails, image facts, the preview, the template and resize engines, the
// model request encoder) calls these functions instead of touching a decoder.
//
// Which decoder reads a file:
//  - camera RAW (by extension, see isRawExtension): LibRaw. Its embedded
//    preview is used first; RAW files never reach QImageReader, which would
//    return the tiny TIFF thumbnail in IFD0 of a DNG.
//  - HEIC/HEIF (by extension, or by an ISO-BMFF "ftyp" HEIF brand whatever the
//    name): libheif, with its default transformations (rotation, mirroring,
//    cropping) applied.
//  - JPEG (by its first bytes): libjpeg through JpegReader, DCT-scaled, with
//    the EXIF orientation applied.
//  - everything else (PNG, TIFF, WebP, GIF, BMP): QImageReader with the EXIF
//    orientation applied.
//  - EXIF facts and the embedded EXIF thumbnail: exiv2 (libheif's Exif block
//    for HEIC).
//
// Every returned image is upright (orientation applied). All functions are
// pure, reentrant and safe to call from any number of threads at once. They
// never throw: an unreadable, truncated or missing file gives a null image or
// no properties; a JPEG cut off after its first rows gives those rows (the
// picture's top part). So does a file whose header declares what cannot be a
// real photo within the memory budget, or far more than its data can hold
// (see DeclaredSize): it is refused before any decoder reads it. So is a path that is no regular file (a named pipe
// would block the open) or whose name is not valid UTF-8 (encoded, it names
// another file): see RegularFile::isOpenable.
namespace ImageLoader {

enum class Decoder
{
    raster,
    heif,
    raw
};

// The decoder a path goes to (by extension, then by the file's first bytes).
Decoder decoderFor(const QString &path);

// A small upright image whose longer side is at most maxPixelSize (and never
// enlarged). Uses the thumbnail embedded in the file when there is one that is
// large enough (kMinimumEmbeddedThumbnailSide) and has the picture's aspect
// ratio; otherwise decodes the picture at reduced size. Null when the file
// cannot be read or maxPixelSize < 1.
QImage loadThumbnail(const QString &path, int maxPixelSize);

// The picture itself, upright. maxPixelSize 0 gives the full size; a positive
// value bounds the longer side (decoding at reduced size where the format
// allows). For RAW files the embedded preview is used when it is large enough
// (at least maxPixelSize, or kMinimumRawPreviewSide for a full-size request);
// otherwise the raw data is developed. Null when the file cannot be read.
QImage loadImage(const QString &path, int maxPixelSize = 0);

// The picture decoded from its full image data, upright: never an embedded
// preview or EXIF thumbnail (RAW files are developed from the sensor data).
// maxPixelSize bounds the longer side as for loadImage. Null when the file
// cannot be read.
QImage loadFullPicture(const QString &path, int maxPixelSize);

// Pixel size and EXIF facts, without decoding pixels. Absent when the file
// cannot be opened as an image (missing, empty, not an image, unknown format).
std::optional<ImageProperties> readProperties(const QString &path);

// An embedded thumbnail or RAW preview whose longer side is below this is not
// used: EXIF thumbnails are 160x120 by convention, and the few cameras that
// store 80x60 ones would look blurred even in the 120-point grid cells.
inline constexpr int kMinimumEmbeddedThumbnailSide = 160;

// A full-size request on a RAW file takes the embedded preview when its longer
// side reaches this (cameras embed full-size or 1-2 megapixel previews); a
// smaller one is not worth showing as "the picture" and the raw is developed.
inline constexpr int kMinimumRawPreviewSide = 1024;

// The largest picture QImageReader may allocate: a 100-megapixel photo at 8
// bytes per pixel (16-bit TIFF) is 800 MB; Qt's default of 128 MB silently
// refuses anything above about 32 megapixels.
inline constexpr int kAllocationLimitMegabytes = 1024;

} // namespace ImageLoader
