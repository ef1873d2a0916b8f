#include "platform/imaging/JpegBandReader.h"

#include "platform/imaging/DeclaredSize.h"
#include "platform/imaging/JpegReader.h"
#include "platform/imaging/JpegSession.h"

#include <QFile>

#include <algorithm>

using JpegSession::Decompressor;

namespace {

// Reads the header and chooses the output: false when the file is broken or
// is not one this reader takes.
bool start(Decompressor &jpeg, std::span<const uchar> bytes,
           const std::function<QImage::Format(const QSize &)> &chooseFormat, QImage::Format &format)
{
    if (setjmp(jpeg.errors.jump))
        return false;
    JpegSession::create(jpeg, bytes);
    if (!JpegSession::readHeader(jpeg))
        return false;
    const bool colour = jpeg.info.num_components == 3 &&
                        (jpeg.info.jpeg_color_space == JCS_YCbCr || jpeg.info.jpeg_color_space == JCS_RGB);
    const bool grey = jpeg.info.num_components == 1 && jpeg.info.jpeg_color_space == JCS_GRAYSCALE;
    // A segment that cannot be read counts as not upright, so the general path decides.
    if (!(colour || grey) || JpegSession::exifOrientation(&jpeg.info) != 1)
        return false;
    // Blue, green, red and 0xff in memory: Format_RGB32 on this platform, as
    // Qt's own JPEG reader decodes it; or red, green and blue: Format_RGB888.
    format = chooseFormat(QSize(int(jpeg.info.image_width), int(jpeg.info.image_height))) == QImage::Format_RGB888
                 ? QImage::Format_RGB888
                 : QImage::Format_RGB32;
    jpeg.info.out_color_space = format == QImage::Format_RGB888 ? JCS_EXT_RGB : JCS_EXT_BGRX;
    return true;
}

struct Progress
{
    int reported = 0; // rows handed to `decoded` so far
    int kept = 0;     // rows that hold the file's data, once done
};

// Decodes the rows into `bits`, reporting whole bands as they complete, until
// the picture or the file's data ends; the last band reported ends there.
bool decodeRows(Decompressor &jpeg, uchar *bits, qsizetype stride, int bandRows, Progress &progress,
                const std::function<void(int, int)> &decoded)
{
    if (setjmp(jpeg.errors.jump))
        return false;
    jpeg_start_decompress(&jpeg.info);
    const int height = int(jpeg.info.output_height);
    while (int(jpeg.info.output_scanline) < height) {
        if (jpeg.errors.dataEnded && jpeg.info.output_scanline >= JpegSession::rowsWithData(jpeg))
            break;
        JSAMPROW rows[16];
        const int next = int(jpeg.info.output_scanline);
        const int count = std::min(16, height - next);
        for (int i = 0; i < count; ++i)
            rows[i] = bits + stride * (next + i);
        if (jpeg_read_scanlines(&jpeg.info, rows, JDIMENSION(count)) == 0)
            return false;
        JpegSession::noteEndOfData(jpeg);
        // Bands start at multiples of bandRows, whatever number of rows each call gave.
        const int done = int(jpeg.info.output_scanline);
        while (done - progress.reported >= bandRows || (done == height && progress.reported < height)) {
            const int end = std::min(progress.reported + bandRows, done);
            decoded(progress.reported, end);
            progress.reported = end;
        }
    }
    const int last = int(std::min(jpeg.info.output_scanline, JpegSession::rowsWithData(jpeg)));
    if (progress.reported < last)
        decoded(progress.reported, last);
    progress.reported = std::max(progress.reported, last);
    progress.kept = last;
    return true;
}
} // namespace

namespace JpegBandReader {

QImage read(const QString &path, int bandRows, const std::function<QImage::Format(const QSize &)> &chooseFormat,
            const std::function<void(const QImage &)> &started, const std::function<void(int, int)> &decoded)
{
    // Other formats go to the general path before their headers are read.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || !JpegReader::looksLikeJpeg(file.peek(3)) || !DeclaredSize::isPlausible(path))
        return {};
    const QByteArray whole = JpegSession::readWhole(file);
    const std::span<const uchar> bytes(reinterpret_cast<const uchar *>(whole.constData()), std::size_t(whole.size()));
    if (bytes.empty())
        return {};

    Decompressor jpeg;
    QImage::Format format = QImage::Format_RGB32;
    if (!start(jpeg, bytes, chooseFormat, format))
        return {};
    QImage image(int(jpeg.info.image_width), int(jpeg.info.image_height), format);
    if (image.isNull())
        return {};
    // Rows are written through the buffer, never through the image, so
    // readers of finished rows on other threads see no change to the image itself.
    uchar *const bits = image.bits();
    started(image);
    Progress progress;
    if (!decodeRows(jpeg, bits, image.bytesPerLine(), std::max(1, bandRows), progress, decoded) || progress.kept == 0)
        return {};
    // A file cut short: the rows its data holds (the rest were never written).
    if (progress.kept < image.height())
        return image.copy(0, 0, image.width(), progress.kept);
    return image;
}

} // namespace JpegBandReader
