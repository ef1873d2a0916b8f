/*
 * Turns RAW files into images and properties through LibRaw. thumbnail and image first try the
 * camera's embedded preview, accepted only when its longer side reaches a minimum, and otherwise
 * develop the raw data; developed always develops. Each call opens its own LibRaw instance, and
 * exceptions from LibRaw become a null image. properties takes the EXIF reader's facts when it has
 * any and LibRaw's own fields otherwise, always taking orientation and size from LibRaw.
 */
#include "platform/imaging/RawReader.h"

#include "platform/ImageLoader.h"
#include "platform/imaging/ExifReader.h"
#include "platform/imaging/ImageOrientation.h"
#include "platform/imaging/RasterReader.h"

#include <QBuffer>
#include <QDateTime>
#include <QFile>
#include <QImageReader>

#include <libraw/libraw.h>

#include <algorithm>
#include <memory>

namespace {

// Frees images LibRaw allocated through its own call, on every way out through Processed.
struct ProcessedDeleter
{
    void operator()(libraw_processed_image_t *image) const { LibRaw::dcraw_clear_mem(image); }
};
using Processed = std::unique_ptr<libraw_processed_image_t, ProcessedDeleter>;

std::unique_ptr<LibRaw> openRaw(const QString &path)
{
    try {
        auto raw = std::make_unique<LibRaw>(0);
        if (raw->open_file(QFile::encodeName(path).constData()) != LIBRAW_SUCCESS)
            return nullptr;
        return raw;
    } catch (...) {
        return nullptr;
    }
}

// LibRaw's flip codes as EXIF orientations.
int exifOrientation(int flip)
{
    // Flip 3 is a half turn, 5 a quarter turn anticlockwise (EXIF 8) and 6 clockwise; 0 and any
    // other value give 1.
    switch (flip) {
    case 3:
        return 3;
    case 5:
        return 8;
    case 6:
        return 6;
    default:
        return 1;
    }
}

// The pixels of a LibRaw output image (an embedded JPEG or an RGB bitmap),
// bounded by maxPixelSize, or null when it is smaller than minimumSide or
// cannot be decoded.
QImage fromProcessed(const libraw_processed_image_t *processed, int maxPixelSize, int minimumSide)
{
    if (!processed)
        return {};
    if (processed->type == LIBRAW_IMAGE_JPEG) {
        // fromRawData does not copy, so the bytes are decoded here while the processed image is
        // still alive.
        const QByteArray bytes =
            QByteArray::fromRawData(reinterpret_cast<const char *>(processed->data), int(processed->data_size));
        QBuffer buffer;
        buffer.setData(bytes);
        // Only the header is read, so a preview too small is rejected before any decoding.
        const QSize size = QImageReader(&buffer, "jpeg").size();
        if (!size.isValid() || std::max(size.width(), size.height()) < minimumSide)
            return {};
        return RasterReader::decodeBytes(bytes, maxPixelSize);
    }
    // Only 3-channel, 8-bit bitmaps; develop asks for 8 bits so its output passes.
    if (processed->type != LIBRAW_IMAGE_BITMAP || processed->colors != 3 || processed->bits != 8)
        return {};
    const int width = processed->width;
    const int height = processed->height;
    // The rows are packed at width * 3 bytes, so 6000 x 4000 needs at least 72,000,000 bytes of
    // data.
    if (width <= 0 || height <= 0 || std::max(width, height) < minimumSide ||
        qint64(processed->data_size) < qint64(width) * height * 3)
        return {};
    // Deep copy: the buffer goes away with the processed image.
    const QImage view(processed->data, width, height, width * 3, QImage::Format_RGB888);
    return ImageOrientation::scaledToFit(view.copy(), maxPixelSize);
}

// The embedded preview, upright, or null when there is none worth using.
QImage preview(LibRaw &raw, int maxPixelSize, int minimumSide)
{
    try {
        if (raw.unpack_thumb() != LIBRAW_SUCCESS)
            return {};
        int error = 0;
        Processed processed(raw.dcraw_make_mem_thumb(&error));
        if (error != LIBRAW_SUCCESS)
            return {};
        const QImage image = fromProcessed(processed.get(), maxPixelSize, minimumSide);
        return ImageOrientation::apply(image, exifOrientation(raw.imgdata.sizes.flip));
    } catch (...) {
        return {};
    }
}

// Develops the raw data; half size (one pixel per Bayer quad, four times less
// work) when the result is still at least maxPixelSize.
QImage develop(LibRaw &raw, int maxPixelSize)
{
    try {
        const int longSide = std::max<int>(raw.imgdata.sizes.width, raw.imgdata.sizes.height);
        // A 6000-pixel side with maxPixelSize 2048 gives 3000 >= 2048, half size; with 4000 it
        // develops in full; 0 always means full size.
        raw.imgdata.params.half_size = maxPixelSize > 0 && longSide / 2 >= maxPixelSize;
        raw.imgdata.params.output_bps = 8;
        if (raw.unpack() != LIBRAW_SUCCESS || raw.dcraw_process() != LIBRAW_SUCCESS)
            return {};
        int error = 0;
        Processed processed(raw.dcraw_make_mem_image(&error));
        if (error != LIBRAW_SUCCESS)
            return {};
        // The developed image is already turned by LibRaw.
        return fromProcessed(processed.get(), maxPixelSize, 1);
    } catch (...) {
        return {};
    }
}

std::optional<QString> nonEmpty(const char *text)
{
    // Names that are blank after trimming stay unset rather than set to an empty string.
    const QString value = QString::fromUtf8(text).trimmed();
    return value.isEmpty() ? std::nullopt : std::optional<QString>(value);
}

void fillFromLibRaw(const LibRaw &raw, ImageProperties &properties)
{
    const libraw_data_t &data = raw.imgdata;
    properties.make = nonEmpty(data.idata.make);
    properties.model = nonEmpty(data.idata.model);
    if (data.other.iso_speed > 0)
        properties.isoSpeedRatings = QList<qint64>{qint64(data.other.iso_speed)};
    if (data.other.aperture > 0)
        properties.fNumber = data.other.aperture;
    if (data.other.focal_len > 0)
        properties.focalLength = data.other.focal_len;
    if (data.other.shutter > 0)
        properties.exposureTime = data.other.shutter;
    // Converted in local time and written in EXIF's date format.
    if (data.other.timestamp > 0)
        properties.dateTimeOriginal =
            QDateTime::fromSecsSinceEpoch(qint64(data.other.timestamp)).toString(QStringLiteral("yyyy:MM:dd HH:mm:ss"));
}

} // namespace

namespace RawReader {

QImage thumbnail(const QString &path, int maxPixelSize)
{
    std::unique_ptr<LibRaw> raw = openRaw(path);
    if (!raw)
        return {};
    const QImage embedded = preview(*raw, maxPixelSize, ImageLoader::kMinimumEmbeddedThumbnailSide);
    if (!embedded.isNull())
        return embedded;
    return develop(*raw, maxPixelSize);
}

QImage image(const QString &path, int maxPixelSize)
{
    std::unique_ptr<LibRaw> raw = openRaw(path);
    if (!raw)
        return {};
    // For a bounded request the preview must reach the bound, so it is never scaled up: with 2048
    // a 1620-pixel preview is refused and the file is developed.
    const int minimumSide = maxPixelSize > 0 ? maxPixelSize : ImageLoader::kMinimumRawPreviewSide;
    const QImage embedded = preview(*raw, maxPixelSize, minimumSide);
    if (!embedded.isNull())
        return embedded;
    return develop(*raw, maxPixelSize);
}

QImage developed(const QString &path, int maxPixelSize)
{
    std::unique_ptr<LibRaw> raw = openRaw(path);
    if (!raw)
        return {};
    return develop(*raw, maxPixelSize);
}

std::optional<ImageProperties> properties(const QString &path)
{
    std::unique_ptr<LibRaw> raw = openRaw(path);
    if (!raw)
        return std::nullopt;
    ImageProperties properties;
    // EXIF facts replace the whole set; LibRaw's fields are used only when the EXIF reader returns
    // nothing.
    if (const std::optional<ExifReader::Contents> exif = ExifReader::readFile(path, false))
        properties = exif->facts;
    else
        fillFromLibRaw(*raw, properties);
    // LibRaw's flip and size win over any EXIF values; the size is as LibRaw's sizes report it,
    // not turned by the flip.
    properties.orientation = exifOrientation(raw->imgdata.sizes.flip);
    properties.pixelSize = QSize(raw->imgdata.sizes.width, raw->imgdata.sizes.height);
    return properties;
}

} // namespace RawReader
