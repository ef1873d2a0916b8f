/*
 * Encodes a QImage as HEIC in memory. The pixels are converted to 8-bit interleaved RGB or RGBA
 * and copied into a libheif image carrying the source's ICC profile, then encoded with the HEVC
 * encoder. The EXIF and XMP blocks are attached to the resulting handle, and the context is
 * written into a QByteArray through appendToByteArray. Each libheif object is held by a
 * unique_ptr, so every early return releases what was made so far.
 */
#include "platform/imaging/HeifWriter.h"

#include "platform/imaging/HeifReader.h"

#include <libheif/heif.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

namespace {

struct ContextDeleter
{
    void operator()(heif_context *context) const { heif_context_free(context); }
};
struct EncoderDeleter
{
    void operator()(heif_encoder *encoder) const { heif_encoder_release(encoder); }
};
struct ImageDeleter
{
    void operator()(heif_image *image) const { heif_image_release(image); }
};
struct HandleDeleter
{
    void operator()(heif_image_handle *handle) const { heif_image_handle_release(handle); }
};

// This writer callback appends each chunk libheif hands over to the QByteArray passed as userdata,
// and always reports success.
heif_error appendToByteArray(heif_context *, const void *data, size_t size, void *userdata)
{
    static_cast<QByteArray *>(userdata)->append(static_cast<const char *>(data), qsizetype(size));
    return heif_error{heif_error_Ok, heif_suberror_Unspecified, "ok"};
}

} // namespace

namespace HeifWriter {

bool hasEncoder()
{
    HeifReader::initialize();
    const heif_encoder_descriptor *descriptor = nullptr;
    // Asks for at most one HEVC encoder descriptor; a count above 0 means at least one encoder is
    // available.
    return heif_context_get_encoder_descriptors(nullptr, heif_compression_HEVC, nullptr, &descriptor, 1) > 0;
}

std::variant<QByteArray, FileImageEncoderError> encode(const QImage &source, double quality,
                                                       const MetadataTransfer::Blocks &metadata)
{
    HeifReader::initialize();
    std::unique_ptr<heif_context, ContextDeleter> context(heif_context_alloc());
    if (!context)
        return FileImageEncoderError::encodeFailed();
    heif_encoder *rawEncoder = nullptr;
    if (heif_context_get_encoder_for_format(context.get(), heif_compression_HEVC, &rawEncoder).code != heif_error_Ok ||
        !rawEncoder)
        return FileImageEncoderError::noHeicEncoder();
    std::unique_ptr<heif_encoder, EncoderDeleter> encoder(rawEncoder);
    // Maps the fraction onto libheif's 0–100 quality: 0.85 gives 85, and 1.2 is clamped to 100.
    heif_encoder_set_lossy_quality(encoder.get(), std::clamp(int(std::lround(quality * 100)), 0, 100));

    const bool alpha = source.hasAlphaChannel();
    // Converting makes each scanline hold its bytes in exactly the interleaved order the libheif
    // chroma names, so rows can be copied unchanged.
    const QImage pixels = source.convertToFormat(alpha ? QImage::Format_RGBA8888 : QImage::Format_RGB888);
    const int width = pixels.width();
    const int height = pixels.height();
    heif_image *rawImage = nullptr;
    if (heif_image_create(width, height, heif_colorspace_RGB,
                          alpha ? heif_chroma_interleaved_RGBA : heif_chroma_interleaved_RGB, &rawImage)
            .code != heif_error_Ok)
        return FileImageEncoderError::encodeFailed();
    std::unique_ptr<heif_image, ImageDeleter> image(rawImage);
    if (heif_image_add_plane(image.get(), heif_channel_interleaved, width, height, 8).code != heif_error_Ok)
        return FileImageEncoderError::encodeFailed();
    int stride = 0;
    uint8_t *plane = heif_image_get_plane(image.get(), heif_channel_interleaved, &stride);
    // Only width × channels bytes per row are copied, because the plane's stride may be wider than
    // the packed row.
    const size_t rowBytes = size_t(width) * (alpha ? 4 : 3);
    for (int y = 0; y < height; ++y)
        std::memcpy(plane + size_t(y) * size_t(stride), pixels.constScanLine(y), rowBytes);
    if (!metadata.icc.isEmpty())
        heif_image_set_raw_color_profile(image.get(), "prof", metadata.icc.constData(), size_t(metadata.icc.size()));

    heif_image_handle *rawHandle = nullptr;
    if (heif_context_encode_image(context.get(), image.get(), encoder.get(), nullptr, &rawHandle).code !=
            heif_error_Ok ||
        !rawHandle)
        return FileImageEncoderError::encodeFailed();
    std::unique_ptr<heif_image_handle, HandleDeleter> handle(rawHandle);
    // EXIF and XMP attach to the handle that encoding returns, so they can only be added after
    // encoding.
    if (!metadata.exif.isEmpty())
        heif_context_add_exif_metadata(context.get(), handle.get(), metadata.exif.constData(),
                                       int(metadata.exif.size()));
    if (!metadata.xmp.isEmpty())
        heif_context_add_XMP_metadata(context.get(), handle.get(), metadata.xmp.constData(), int(metadata.xmp.size()));

    QByteArray bytes;
    heif_writer writer{1, &appendToByteArray};
    if (heif_context_write(context.get(), &writer, &bytes).code != heif_error_Ok || bytes.isEmpty())
        return FileImageEncoderError::encodeFailed();
    return bytes;
}

} // namespace HeifWriter
