/*
 * Routes every image read through one set of checks and then to a decoder. Each entry point first
 * refuses paths that RegularFile deems unopenable, runs the process-wide setup once, and then
 * refuses files whose declared size DeclaredSize finds implausible. After that it dispatches on
 * decoderFor() to the RAW, HEIF or raster reader. Thumbnails are also passed through
 * ImageOrientation::scaledToFit and converted to a fast painting format.
 */
#include "platform/ImageLoader.h"

#include "models/FileType.h"
#include "platform/RegularFile.h"
#include "platform/imaging/DeclaredSize.h"
#include "platform/imaging/ExifReader.h"
#include "platform/imaging/HeifReader.h"
#include "platform/imaging/ImageOrientation.h"
#include "platform/imaging/RasterReader.h"
#include "platform/imaging/RawReader.h"

#include <QFileInfo>
#include <QImageReader>

#include <algorithm>
#include <mutex>

namespace {

void initializeOnce()
{
    // call_once makes the allocation limit and the readers' setup happen exactly once, even when
    // several threads load their first image together.
    static std::once_flag once;
    std::call_once(once, [] {
        QImageReader::setAllocationLimit(ImageLoader::kAllocationLimitMegabytes);
        ExifReader::initialize();
        HeifReader::initialize();
    });
}

bool isHeifExtension(const QString &suffix)
{
    // The caller passes the suffix already lower-cased.
    return suffix == QLatin1String("heic") || suffix == QLatin1String("heif") || suffix == QLatin1String("hif") ||
           suffix == QLatin1String("avif");
}

// Thumbnails are painted often and cached by the thousand: hand them out in
// the formats Qt paints fastest.
QImage forPainting(const QImage &image)
{
    if (image.isNull())
        return image;
    // Images with alpha become premultiplied ARGB32 and the rest RGB32; an image already in the
    // right format is returned as it is.
    const QImage::Format format = image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32;
    return image.format() == format ? image : image.convertToFormat(format);
}

} // namespace

namespace ImageLoader {

Decoder decoderFor(const QString &path)
{
    // Only the text after the last dot counts, lower-cased, so "IMG.HEIC" gives "heic".
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (isRawExtension(suffix))
        return Decoder::raw;
    // Sniffing opens the file: never a pipe (see RegularFile).
    if (isHeifExtension(suffix) || (RegularFile::isRegular(path) && HeifReader::hasHeifSignature(path)))
        return Decoder::heif;
    return Decoder::raster;
}

QImage loadThumbnail(const QString &path, int maxPixelSize)
{
    // A bound below 1 returns null before the file is even checked.
    if (maxPixelSize < 1 || !RegularFile::isOpenable(path))
        return {};
    initializeOnce();
    if (!DeclaredSize::isPlausible(path))
        return {};
    QImage image;
    switch (decoderFor(path)) {
    case Decoder::raw:
        image = RawReader::thumbnail(path, maxPixelSize);
        break;
    case Decoder::heif:
        image = HeifReader::thumbnail(path, maxPixelSize);
        break;
    case Decoder::raster:
        image = RasterReader::thumbnail(path, maxPixelSize);
        break;
    }
    return forPainting(ImageOrientation::scaledToFit(image, maxPixelSize));
}

QImage loadImage(const QString &path, int maxPixelSize)
{
    if (!RegularFile::isOpenable(path))
        return {};
    initializeOnce();
    if (!DeclaredSize::isPlausible(path))
        return {};
    // A negative bound is clamped to 0, which asks for the full size.
    const int bound = std::max(maxPixelSize, 0);
    switch (decoderFor(path)) {
    case Decoder::raw:
        return RawReader::image(path, bound);
    case Decoder::heif:
        return HeifReader::image(path, bound);
    case Decoder::raster:
        return RasterReader::image(path, bound);
    }
    // Reached only for a Decoder value outside the three handled.
    return {};
}

QImage loadFullPicture(const QString &path, int maxPixelSize)
{
    if (!RegularFile::isOpenable(path))
        return {};
    initializeOnce();
    if (!DeclaredSize::isPlausible(path))
        return {};
    const int bound = std::max(maxPixelSize, 0);
    switch (decoderFor(path)) {
    case Decoder::raw:
        // Differs from loadImage() only here: RAW files are developed rather than taken from their
        // preview.
        return RawReader::developed(path, bound);
    case Decoder::heif:
        return HeifReader::image(path, bound);
    case Decoder::raster:
        return RasterReader::image(path, bound);
    }
    return {};
}

std::optional<ImageProperties> readProperties(const QString &path)
{
    if (!RegularFile::isOpenable(path))
        return std::nullopt;
    initializeOnce();
    if (!DeclaredSize::isPlausible(path))
        return std::nullopt;
    switch (decoderFor(path)) {
    case Decoder::raw:
        return RawReader::properties(path);
    case Decoder::heif:
        return HeifReader::properties(path);
    case Decoder::raster:
        return RasterReader::properties(path);
    }
    return std::nullopt;
}

} // namespace ImageLoader
