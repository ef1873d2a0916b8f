#include "platform/imaging/PngBandReader.h"

#include "platform/imaging/DeclaredSize.h"

#include <QFile>

#include <png.h>

#include <algorithm>
#include <cstdio>

namespace {

// One open file and libpng's state for it, released in every case.
struct PngFile
{
    std::FILE *file = nullptr;
    png_structp png = nullptr;
    png_infop info = nullptr;

    ~PngFile()
    {
        if (png)
            png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
        if (file)
            std::fclose(file);
    }
};

// libpng reports a broken file through the error handler's long jump; its
// warnings (an unknown chunk, a bad checksum in a chunk it skips) say nothing
// the caller acts on.
void ignoreWarning(png_structp, png_const_charp) {}

// Reads the header and sets the transformations to `format`: false when the
// file is broken or is not one this reader takes.
bool start(PngFile &png, QSize &size, const std::function<QImage::Format(const QSize &)> &chooseFormat,
           QImage::Format &format)
{
    if (setjmp(png_jmpbuf(png.png)))
        return false;
    png_init_io(png.png, png.file);
    png_set_sig_bytes(png.png, 8);
    png_read_info(png.png, png.info);
    png_uint_32 width = 0;
    png_uint_32 height = 0;
    int depth = 0;
    int colourType = 0;
    int interlace = 0;
    png_get_IHDR(png.png, png.info, &width, &height, &depth, &colourType, &interlace, nullptr, nullptr);
    const bool opaque =
        colourType == PNG_COLOR_TYPE_RGB || colourType == PNG_COLOR_TYPE_GRAY || colourType == PNG_COLOR_TYPE_PALETTE;
    if (depth != 8 || !opaque || interlace != PNG_INTERLACE_NONE || png_get_valid(png.png, png.info, PNG_INFO_tRNS) ||
        png_get_valid(png.png, png.info, PNG_INFO_eXIf))
        return false;
    size = QSize(int(width), int(height));
    if (colourType == PNG_COLOR_TYPE_PALETTE)
        png_set_palette_to_rgb(png.png);
    else if (colourType == PNG_COLOR_TYPE_GRAY)
        png_set_gray_to_rgb(png.png);
    format = chooseFormat(size) == QImage::Format_RGB888 ? QImage::Format_RGB888 : QImage::Format_RGB32;
    if (format == QImage::Format_RGB32) {
        // Blue, green, red and 0xff in memory: Format_RGB32 on this platform.
        png_set_bgr(png.png);
        png_set_filler(png.png, 0xff, PNG_FILLER_AFTER);
    }
    png_read_update_info(png.png, png.info);
    const png_size_t rowBytes = png_get_rowbytes(png.png, png.info);
    return rowBytes == png_size_t(width) * (format == QImage::Format_RGB888 ? 3 : 4);
}

// Decodes every row into `bits`, reporting whole bands as they complete;
// false when the file's data breaks off or is broken.
bool decodeRows(PngFile &png, uchar *bits, qsizetype stride, int height, int bandRows,
                const std::function<void(int, int)> &decoded)
{
    if (setjmp(png_jmpbuf(png.png)))
        return false;
    int reported = 0;
    for (int row = 0; row < height; ++row) {
        png_read_row(png.png, bits + stride * row, nullptr);
        const int done = row + 1;
        if (done - reported == bandRows || done == height) {
            decoded(reported, done);
            reported = done;
        }
    }
    return true;
}

} // namespace

namespace PngBandReader {

QImage read(const QString &path, int bandRows, const std::function<QImage::Format(const QSize &)> &chooseFormat,
            const std::function<void(const QImage &)> &started, const std::function<void(int, int)> &decoded)
{
    PngFile png;
    png.file = std::fopen(QFile::encodeName(path).constData(), "rb");
    if (!png.file)
        return {};
    png_byte signature[8];
    if (std::fread(signature, 1, sizeof signature, png.file) != sizeof signature ||
        png_sig_cmp(signature, 0, sizeof signature) != 0 || !DeclaredSize::isPlausible(path))
        return {};
    png.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, ignoreWarning);
    if (!png.png)
        return {};
    png.info = png_create_info_struct(png.png);
    if (!png.info)
        return {};

    QSize size;
    QImage::Format format = QImage::Format_RGB32;
    if (!start(png, size, chooseFormat, format))
        return {};
    QImage image(size, format);
    if (image.isNull())
        return {};
    // Rows are written through the buffer, never through the image, so
    // readers of finished rows on other threads see no change to the image itself.
    uchar *const bits = image.bits();
    started(image);
    if (!decodeRows(png, bits, image.bytesPerLine(), size.height(), std::max(1, bandRows), decoded))
        return {};
    return image;
}

} // namespace PngBandReader
