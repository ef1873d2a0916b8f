/*
 * Reads HEIF files through libheif. Each public call opens the primary image afresh with
 * openPrimary, which runs initialize() first. It then decodes that image or one of its thumbnail
 * items into an 8-bit RGB or RGBA QImage, or reads its EXIF block for properties. The unique_ptr
 * aliases release every libheif object on each return path, and a Primary keeps the context beside
 * its handle so the two are released together.
 */
#include "platform/imaging/HeifReader.h"

#include "platform/ImageLoader.h"
#include "platform/imaging/ExifReader.h"
#include "platform/imaging/ImageOrientation.h"

#include <QFile>

#include <libheif/heif.h>

#include <algorithm>
#include <memory>
#include <mutex>
#include <vector>

namespace {

// This is how far, relative to the primary's aspect ratio, a thumbnail's ratio may differ and
// still be used. For a 4:3 primary, a 1.30 thumbnail passes, since 0.033 is within 0.03 × 1.333.
constexpr double kThumbnailAspectTolerance = 0.03;

struct ContextDeleter
{
    void operator()(heif_context *context) const { heif_context_free(context); }
};
struct HandleDeleter
{
    void operator()(heif_image_handle *handle) const { heif_image_handle_release(handle); }
};
struct ImageDeleter
{
    void operator()(heif_image *image) const { heif_image_release(image); }
};
using Context = std::unique_ptr<heif_context, ContextDeleter>;
using Handle = std::unique_ptr<heif_image_handle, HandleDeleter>;
using HeifImage = std::unique_ptr<heif_image, ImageDeleter>;

struct Primary
{
    Context context;
    Handle handle;
};

// Returns nothing when the context cannot be made, the file cannot be read as HEIF, or no primary
// image handle comes back.
std::optional<Primary> openPrimary(const QString &path)
{
    HeifReader::initialize();
    Context context(heif_context_alloc());
    if (!context)
        return std::nullopt;
    if (heif_context_read_from_file(context.get(), QFile::encodeName(path).constData(), nullptr).code != heif_error_Ok)
        return std::nullopt;
    heif_image_handle *handle = nullptr;
    if (heif_context_get_primary_image_handle(context.get(), &handle).code != heif_error_Ok || !handle)
        return std::nullopt;
    return Primary{std::move(context), Handle(handle)};
}

QSize sizeOf(const heif_image_handle *handle)
{
    return QSize(heif_image_handle_get_width(handle), heif_image_handle_get_height(handle));
}

QImage decode(const heif_image_handle *handle)
{
    const bool alpha = heif_image_handle_has_alpha_channel(handle);
    heif_image *decoded = nullptr;
    // No decoding options: libheif's defaults apply the transformations.
    const heif_error error =
        heif_decode_image(handle, &decoded, heif_colorspace_RGB,
                          alpha ? heif_chroma_interleaved_RGBA : heif_chroma_interleaved_RGB, nullptr);
    HeifImage image(decoded);
    if (error.code != heif_error_Ok || !image)
        return {};
    const int width = heif_image_get_width(image.get(), heif_channel_interleaved);
    const int height = heif_image_get_height(image.get(), heif_channel_interleaved);
    int stride = 0;
    const uint8_t *data = heif_image_get_plane_readonly(image.get(), heif_channel_interleaved, &stride);
    if (!data || width <= 0 || height <= 0)
        return {};
    QImage result(width, height, alpha ? QImage::Format_RGBA8888 : QImage::Format_RGB888);
    if (result.isNull())
        return {};
    // Only the packed width × 3 (or × 4 with alpha) bytes of each row are copied, since libheif's
    // stride and QImage's bytesPerLine may each include padding. For example, an RGB image 101
    // wide copies 303 bytes per row.
    const int rowBytes = width * (alpha ? 4 : 3);
    for (int y = 0; y < height; ++y)
        std::copy_n(data + qsizetype(y) * stride, rowBytes, result.scanLine(y));
    return result;
}

// The thumbnail item to use for a request: the smallest one that covers the
// requested size, else the largest one that is still useful.
Handle chooseThumbnail(const heif_image_handle *primary, int maxPixelSize)
{
    const int count = heif_image_handle_get_number_of_thumbnails(primary);
    if (count <= 0)
        return {};
    std::vector<heif_item_id> ids(static_cast<size_t>(count));
    heif_image_handle_get_list_of_thumbnail_IDs(primary, ids.data(), count);
    const QSize primarySize = sizeOf(primary);
    Handle best;
    int bestSide = 0;
    for (heif_item_id id : ids) {
        heif_image_handle *candidate = nullptr;
        if (heif_image_handle_get_thumbnail(primary, id, &candidate).code != heif_error_Ok || !candidate)
            continue;
        Handle handle(candidate);
        const QSize size = sizeOf(candidate);
        const int side = std::max(size.width(), size.height());
        if (side < ImageLoader::kMinimumEmbeddedThumbnailSide ||
            !ImageOrientation::sameAspect(size, primarySize, kThumbnailAspectTolerance))
            continue;
        const bool covers = side >= maxPixelSize;
        const bool bestCovers = bestSide >= maxPixelSize;
        // The first usable candidate is always taken. After that, a covering one replaces a best
        // that does not cover or a larger covering one, and among candidates that do not cover,
        // the larger wins. For a request of 500 with usable sides 400, 640 and 1024, 640 is kept.
        if (!best || (covers && (!bestCovers || side < bestSide)) || (!covers && !bestCovers && side > bestSide)) {
            best = std::move(handle);
            bestSide = side;
        }
    }
    return best;
}

} // namespace

namespace HeifReader {

void initialize()
{
    // call_once runs heif_init exactly once, even when several threads get here at the same time.
    static std::once_flag once;
    std::call_once(once, [] { heif_init(nullptr); });
}

bool hasHeifSignature(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // Bytes 4–7 must name the ftyp box and bytes 8–11 hold its major brand. Only the major brand
    // is checked against the list, so a file that has a HEIF brand only among its compatible
    // brands returns false.
    const QByteArray head = file.read(12);
    if (head.size() < 12 || head.mid(4, 4) != "ftyp")
        return false;
    static const QByteArrayList brands = {"heic", "heix", "heim", "heis", "hevc", "hevx", "mif1", "msf1", "avif"};
    return brands.contains(head.mid(8, 4));
}

QImage thumbnail(const QString &path, int maxPixelSize)
{
    std::optional<Primary> primary = openPrimary(path);
    if (!primary)
        return {};
    // A thumbnail that fails to decode falls back to the primary image, and either result is
    // scaled down to maxPixelSize.
    if (Handle thumb = chooseThumbnail(primary->handle.get(), maxPixelSize)) {
        const QImage image = decode(thumb.get());
        if (!image.isNull())
            return ImageOrientation::scaledToFit(image, maxPixelSize);
    }
    return ImageOrientation::scaledToFit(decode(primary->handle.get()), maxPixelSize);
}

QImage image(const QString &path, int maxPixelSize)
{
    std::optional<Primary> primary = openPrimary(path);
    if (!primary)
        return {};
    return ImageOrientation::scaledToFit(decode(primary->handle.get()), maxPixelSize);
}

std::optional<ImageProperties> properties(const QString &path)
{
    std::optional<Primary> primary = openPrimary(path);
    if (!primary)
        return std::nullopt;
    const heif_image_handle *handle = primary->handle.get();
    ImageProperties properties;
    heif_item_id exifId = 0;
    // Only the first EXIF block is read. Without one, or when it cannot be parsed, the facts stay
    // default, and only the orientation and pixel size are filled in.
    if (heif_image_handle_get_list_of_metadata_block_IDs(handle, "Exif", &exifId, 1) == 1) {
        const size_t size = heif_image_handle_get_metadata_size(handle, exifId);
        QByteArray block(qsizetype(size), Qt::Uninitialized);
        // The check size > 4 ensures the four-byte offset prefix exists before it is read. An
        // offset of 6, for example, puts the TIFF header at byte 10 of the block.
        if (size > 4 && heif_image_handle_get_metadata(handle, exifId, block.data()).code == heif_error_Ok) {
            // The block starts with the big-endian offset of the TIFF header
            // counted from the end of these four bytes.
            const quint32 offset = (quint32(uchar(block[0])) << 24) | (quint32(uchar(block[1])) << 16) |
                                   (quint32(uchar(block[2])) << 8) | quint32(uchar(block[3]));
            if (offset < size - 4) {
                if (auto exif = ExifReader::readTiffBlock(block.mid(4 + qsizetype(offset))))
                    properties = exif->facts;
            }
        }
    }
    // The orientation is 1 because decode already applies the container's transformations.
    properties.orientation = 1;
    properties.pixelSize = sizeOf(handle);
    return properties;
}

} // namespace HeifReader
