#include "platform/imaging/JpegBandReader.h"

#include "platform/ImageLoader.h"
#include "platform/imaging/DeclaredSize.h"

#include <QFile>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <jpeglib.h>

namespace {
constexpr unsigned int kExifMarker = JPEG_APP0 + 1;

// libjpeg reports a fatal error by calling error_exit, which must not return:
// it jumps back to the reader, which gives up on the file.
struct ErrorManager
{
    jpeg_error_mgr base;
    std::jmp_buf jump;
};

[[noreturn]] void leave(j_common_ptr info)
{
    std::longjmp(reinterpret_cast<ErrorManager *>(info->err)->jump, 1);
}

void quiet(j_common_ptr, int) {}

quint32 readNumber(const uchar *at, int bytes, bool bigEndian)
{
    quint32 value = 0;
    for (int i = 0; i < bytes; ++i)
        value |= quint32(at[bigEndian ? i : bytes - 1 - i]) << (8 * (bytes - 1 - i));
    return value;
}

// The EXIF orientation in an APP1 segment; 1 (upright) when it holds none.
int exifOrientation(const jpeg_saved_marker_ptr marker)
{
    const uchar *data = marker->data;
    const quint32 length = marker->data_length;
    if (length < 14 || memcmp(data, "Exif\0\0", 6) != 0)
        return 1;
    const uchar *tiff = data + 6;
    const quint32 size = length - 6;
    bool bigEndian;
    if (memcmp(tiff, "MM", 2) == 0)
        bigEndian = true;
    else if (memcmp(tiff, "II", 2) == 0)
        bigEndian = false;
    else
        return 0;
    const quint32 directory = readNumber(tiff + 4, 4, bigEndian);
    if (directory > size - 2)
        return 0;
    const quint32 entries = readNumber(tiff + directory, 2, bigEndian);
    for (quint32 i = 0; i < entries; ++i) {
        const quint32 entry = directory + 2 + 12 * i;
        if (entry + 12 > size)
            return 0;
        if (readNumber(tiff + entry, 2, bigEndian) == 0x0112)
            return int(readNumber(tiff + entry + 8, 2, bigEndian));
    }
    return 1;
}

// Whether the picture needs no turning: every Exif segment says upright or
// says nothing. A segment that cannot be read counts as not upright, so the
// general path decides.
bool isUpright(j_decompress_ptr info)
{
    for (jpeg_saved_marker_ptr marker = info->marker_list; marker; marker = marker->next)
        if (marker->marker == kExifMarker && exifOrientation(marker) != 1)
            return false;
    return true;
}

// Everything libjpeg holds, released on every way out, including the jump.
// The functions that call into libjpeg set their jump target first and change
// no local of their own after it: only this state (not in registers) survives
// the jump.
struct Decompressor
{
    jpeg_decompress_struct info{};
    ErrorManager errors{};
    bool created = false;
    ~Decompressor()
    {
        if (created)
            jpeg_destroy_decompress(&info);
    }
};

// Reads the header and chooses the output: false when the file is broken or
// is not one this reader takes.
bool start(Decompressor &jpeg, const uchar *bytes, qint64 size)
{
    if (setjmp(jpeg.errors.jump))
        return false;
    jpeg_create_decompress(&jpeg.info);
    jpeg.created = true;
    jpeg_mem_src(&jpeg.info, bytes, static_cast<unsigned long>(size));
    jpeg_save_markers(&jpeg.info, kExifMarker, 0xFFFF);
    if (jpeg_read_header(&jpeg.info, TRUE) != JPEG_HEADER_OK)
        return false;
    const bool colour = jpeg.info.num_components == 3 &&
                        (jpeg.info.jpeg_color_space == JCS_YCbCr || jpeg.info.jpeg_color_space == JCS_RGB);
    const bool grey = jpeg.info.num_components == 1 && jpeg.info.jpeg_color_space == JCS_GRAYSCALE;
    if (!(colour || grey) || !isUpright(&jpeg.info))
        return false;
    // Blue, green, red and 0xff in memory: Format_RGB32 on this platform, as
    // Qt's own JPEG reader decodes it.
    jpeg.info.out_color_space = JCS_EXT_BGRX;
    return true;
}

struct Progress
{
    int reported = 0; // rows handed to `decoded` so far
};

// Decodes every row into `bits`, reporting whole bands as they complete.
bool decodeRows(Decompressor &jpeg, uchar *bits, qsizetype stride, int bandRows, Progress &progress,
                const std::function<void(int, int)> &decoded)
{
    if (setjmp(jpeg.errors.jump))
        return false;
    jpeg_start_decompress(&jpeg.info);
    const int height = int(jpeg.info.output_height);
    while (int(jpeg.info.output_scanline) < height) {
        JSAMPROW rows[16];
        const int next = int(jpeg.info.output_scanline);
        const int count = std::min(16, height - next);
        for (int i = 0; i < count; ++i)
            rows[i] = bits + stride * (next + i);
        if (jpeg_read_scanlines(&jpeg.info, rows, JDIMENSION(count)) == 0)
            return false;
        // Bands start at multiples of bandRows, whatever number of rows each call gave.
        const int done = int(jpeg.info.output_scanline);
        while (done - progress.reported >= bandRows || (done == height && progress.reported < height)) {
            const int end = std::min(progress.reported + bandRows, done);
            decoded(progress.reported, end);
            progress.reported = end;
        }
    }
    jpeg_finish_decompress(&jpeg.info);
    return true;
}
} // namespace

namespace JpegBandReader {

QImage read(const QString &path, int bandRows, const std::function<void(const QImage &)> &started,
            const std::function<void(int, int)> &decoded)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // The whole file mapped: libjpeg reads from memory.
    const qint64 fileSize = file.size();
    if (fileSize < 4 || fileSize > qint64(ImageLoader::kAllocationLimitMegabytes) * 1024 * 1024)
        return {};
    const uchar *bytes = file.map(0, fileSize);
    if (!bytes || bytes[0] != 0xFF || bytes[1] != 0xD8 || bytes[2] != 0xFF)
        return {};

    Decompressor jpeg;
    jpeg.info.err = jpeg_std_error(&jpeg.errors.base);
    jpeg.errors.base.error_exit = leave;
    jpeg.errors.base.emit_message = quiet;
    if (!start(jpeg, bytes, fileSize))
        return {};
    const qint64 pixels = qint64(jpeg.info.image_width) * qint64(jpeg.info.image_height);
    if (pixels <= 0 || pixels > DeclaredSize::maximumPixels())
        return {};
    QImage image(int(jpeg.info.image_width), int(jpeg.info.image_height), QImage::Format_RGB32);
    if (image.isNull())
        return {};
    // Rows are written through the buffer, never through the image, so
    // readers of finished rows on other threads see no change to the image itself.
    uchar *const bits = image.bits();
    started(image);
    Progress progress;
    if (!decodeRows(jpeg, bits, image.bytesPerLine(), std::max(1, bandRows), progress, decoded))
        return {};
    return image;
}

} // namespace JpegBandReader
