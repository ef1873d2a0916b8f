#include "platform/imaging/RasterReader.h"

#include "platform/ImageLoader.h"
#include "platform/imaging/ExifReader.h"
#include "platform/imaging/ImageOrientation.h"
#include "platform/imaging/JpegReader.h"

#include <QBuffer>
#include <QImageReader>

#include <algorithm>

namespace {

// An embedded thumbnail whose aspect ratio differs from the picture's by more
// than this is letterboxed (black bars, as many cameras store 160x120 for 3:2
// pictures) or stale (the picture was cropped or rotated by a program that
// left the old thumbnail): either way it is not the picture, so it is skipped.
constexpr double kEmbeddedAspectTolerance = 0.03;

QImage readScaled(QImageReader &reader, int maxPixelSize)
{
    const QSize size = reader.size();
    if (maxPixelSize > 0 && size.isValid())
        reader.setScaledSize(ImageOrientation::fitWithin(size, maxPixelSize));
    QImage image = reader.read();
    // Formats without scaled decoding may still hand back the full size.
    return ImageOrientation::scaledToFit(image, maxPixelSize);
}

bool mayHoldExifThumbnail(const QByteArray &format)
{
    return format == "jpeg" || format == "jpg" || format == "tiff" || format == "tif";
}

QImage embeddedThumbnail(const QString &path, const QSize &pictureSize, int maxPixelSize)
{
    const std::optional<ExifReader::Contents> exif = ExifReader::readFile(path, true);
    if (!exif || exif->jpegThumbnail.isEmpty())
        return {};
    QBuffer buffer;
    buffer.setData(exif->jpegThumbnail);
    QImageReader reader(&buffer, "jpeg");
    const QSize thumbnailSize = reader.size();
    if (!thumbnailSize.isValid() ||
        std::max(thumbnailSize.width(), thumbnailSize.height()) < ImageLoader::kMinimumEmbeddedThumbnailSide ||
        !ImageOrientation::sameAspect(thumbnailSize, pictureSize, kEmbeddedAspectTolerance))
        return {};
    // The thumbnail is stored like the picture, so the picture's orientation
    // turns it upright. One cut short is no thumbnail of the picture.
    const QImage thumbnail = JpegReader::decode(exif->jpegThumbnail, maxPixelSize).image;
    if (thumbnail.isNull() || !ImageOrientation::sameAspect(thumbnail.size(), pictureSize, kEmbeddedAspectTolerance))
        return {};
    return ImageOrientation::apply(thumbnail, exif->facts.orientation);
}

// A JPEG file through the JPEG reader (which stops where a cut-off file's
// data ends), upright; absent for other formats.
std::optional<QImage> readJpegFile(const QString &path, int maxPixelSize)
{
    std::optional<JpegReader::Decoded> decoded = JpegReader::readFile(path, maxPixelSize);
    if (!decoded)
        return std::nullopt;
    return ImageOrientation::apply(decoded->image, decoded->orientation);
}

} // namespace

namespace RasterReader {

QImage thumbnail(const QString &path, int maxPixelSize)
{
    QImageReader reader(path);
    if (!reader.canRead())
        return {};
    const QSize pictureSize = reader.size();
    if (mayHoldExifThumbnail(reader.format()) && pictureSize.isValid()) {
        const QImage embedded = embeddedThumbnail(path, pictureSize, maxPixelSize);
        if (!embedded.isNull())
            return embedded;
    }
    if (std::optional<QImage> jpeg = readJpegFile(path, maxPixelSize))
        return *jpeg;
    reader.setAutoTransform(true);
    return readScaled(reader, maxPixelSize);
}

QImage image(const QString &path, int maxPixelSize)
{
    if (std::optional<QImage> jpeg = readJpegFile(path, maxPixelSize))
        return *jpeg;
    QImageReader reader(path);
    reader.setAutoTransform(true);
    if (!reader.canRead())
        return {};
    return readScaled(reader, maxPixelSize);
}

std::optional<ImageProperties> properties(const QString &path)
{
    QImageReader reader(path);
    if (!reader.canRead())
        return std::nullopt;
    const QSize size = reader.size();
    if (!size.isValid())
        return std::nullopt;
    ImageProperties properties;
    if (const std::optional<ExifReader::Contents> exif = ExifReader::readFile(path, false))
        properties = exif->facts;
    properties.pixelSize = size;
    return properties;
}

QImage decodeBytes(const QByteArray &bytes, int maxPixelSize)
{
    if (JpegReader::looksLikeJpeg(bytes))
        return JpegReader::decode(bytes, maxPixelSize).image;
    QBuffer buffer;
    buffer.setData(bytes);
    QImageReader reader(&buffer);
    reader.setAutoTransform(false);
    if (!reader.canRead())
        return {};
    return readScaled(reader, maxPixelSize);
}

} // namespace RasterReader
