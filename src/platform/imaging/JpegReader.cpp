/*
 * Decodes JPEG files or memory into QImage with libjpeg. start reads the header and picks the
 * output colour space and a DCT scale, readRows fills the image, and decodeMemory trims rows the
 * data never reached, sets density and ICC profile, and scales to the bound. Each function that
 * calls libjpeg sets its own setjmp target, so a libjpeg error jumps back into a live frame and
 * that function returns false. The EXIF orientation is returned beside the pixels, not applied to
 * them.
 */
#include "platform/imaging/JpegReader.h"

#include "platform/imaging/ImageOrientation.h"
#include "platform/imaging/JpegSession.h"

#include <QColorSpace>
#include <QFile>

#include <algorithm>
#include <cstdlib>

using JpegSession::Decompressor;

namespace {

enum class Output
{
    rgb,
    grey,
    cmyk
};

// What the header tells, filled in under the jump target.
struct Header
{
    Output output = Output::rgb;
    QByteArray iccProfile;
};

// The largest DCT scale (1/8, 1/4, 1/2) whose output still reaches the bound.
unsigned int scaleDenominator(const jpeg_decompress_struct &info, int maxPixelSize)
{
    if (maxPixelSize <= 0)
        return 1;
    const QSize size(int(info.image_width), int(info.image_height));
    const QSize fit = ImageOrientation::fitWithin(size, maxPixelSize);
    const qint64 longer = std::max(size.width(), size.height());
    const qint64 wanted = std::max(fit.width(), fit.height());
    // The ceiling division matches libjpeg rounding scaled sizes up. For 4000×3000 with a bound of
    // 600, the wanted side is 600; 4000/8 = 500 falls short and 4000/4 = 1000 reaches it, so 4 is
    // used and scaledToFit does the rest.
    for (unsigned int denominator : {8u, 4u, 2u})
        if ((longer + denominator - 1) / denominator >= wanted)
            return denominator;
    return 1;
}

bool start(Decompressor &jpeg, std::span<const uchar> bytes, int maxPixelSize, Header &header)
{
    if (setjmp(jpeg.errors.jump))
        return false;
    JpegSession::create(jpeg, bytes);
    // APP2 segments must be kept before the header is read so that jpeg_read_icc_profile can join
    // the profile's chunks afterwards.
    jpeg_save_markers(&jpeg.info, JPEG_APP0 + 2, 0xFFFF);
    if (!JpegSession::readHeader(jpeg))
        return false;
    switch (jpeg.info.num_components) {
    case 1:
        header.output = Output::grey;
        jpeg.info.out_color_space = JCS_GRAYSCALE;
        break;
    case 3:
        // Blue, green, red and 0xff in memory: Format_RGB32 on this platform.
        header.output = Output::rgb;
        jpeg.info.out_color_space = JCS_EXT_BGRX;
        break;
    case 4:
        header.output = Output::cmyk;
        jpeg.info.out_color_space = JCS_CMYK;
        break;
    default:
        return false;
    }
    JOCTET *profile = nullptr;
    unsigned int profileLength = 0;
    if (jpeg_read_icc_profile(&jpeg.info, &profile, &profileLength)) {
        header.iccProfile = QByteArray(reinterpret_cast<const char *>(profile), qsizetype(profileLength));
        // libjpeg allocates the joined profile with malloc, so it is freed with std::free once it
        // has been copied.
        std::free(profile);
    }
    jpeg.info.scale_num = 1;
    // The scale must be set before jpeg_start_decompress, which derives output_width and
    // output_height from it.
    jpeg.info.scale_denom = scaleDenominator(jpeg.info, maxPixelSize);
    jpeg_start_decompress(&jpeg.info);
    return true;
}

// Adobe's CMYK as Photoshop writes it (stored inverted), as Qt converts it.
void convertCmykRow(const uchar *in, QRgb *out, JDIMENSION width)
{
    for (JDIMENSION x = 0; x < width; ++x, in += 4) {
        const int k = in[3];
        // For example, stored (255, 0, 128) with k 255 becomes red 255, green 0, blue 128, while k
        // 0 gives black.
        out[x] = qRgb(k * in[0] / 255, k * in[1] / 255, k * in[2] / 255);
    }
}

// Reads rows until the picture or the file's data ends.
bool readRows(Decompressor &jpeg, QImage &image, Output output, uchar *cmykRow)
{
    if (setjmp(jpeg.errors.jump))
        return false;
    jpeg_decompress_struct &info = jpeg.info;
    while (info.output_scanline < info.output_height) {
        // Once the data has ended, rows beyond those it holds are not requested.
        if (jpeg.errors.dataEnded && info.output_scanline >= JpegSession::rowsWithData(jpeg))
            break;
        const int next = int(info.output_scanline);
        if (output == Output::cmyk) {
            // CMYK is decoded one row at a time into the scratch row and then converted into the
            // 32-bit image line. Grey and RGB are written straight into up to 16 image lines per
            // call.
            JSAMPROW row = cmykRow;
            if (jpeg_read_scanlines(&info, &row, 1) != 1)
                return false;
            JpegSession::noteEndOfData(jpeg);
            convertCmykRow(cmykRow, reinterpret_cast<QRgb *>(image.scanLine(next)), info.output_width);
            continue;
        }
        JSAMPROW rows[16];
        const int count = std::min(16, int(info.output_height) - next);
        for (int i = 0; i < count; ++i)
            rows[i] = image.scanLine(next + i);
        if (jpeg_read_scanlines(&info, rows, JDIMENSION(count)) == 0)
            return false;
        JpegSession::noteEndOfData(jpeg);
    }
    return true;
}

JpegReader::Decoded decodeMemory(std::span<const uchar> bytes, int maxPixelSize)
{
    Decompressor jpeg;
    Header header;
    if (!start(jpeg, bytes, maxPixelSize, header))
        return {};
    const QSize outputSize(int(jpeg.info.output_width), int(jpeg.info.output_height));
    QImage image(outputSize, header.output == Output::grey ? QImage::Format_Grayscale8 : QImage::Format_RGB32);
    if (image.isNull())
        return {};
    QByteArray cmykRow(header.output == Output::cmyk ? qsizetype(outputSize.width()) * 4 : 0, Qt::Uninitialized);
    if (!readRows(jpeg, image, header.output, reinterpret_cast<uchar *>(cmykRow.data())))
        return {};
    const int rows = int(std::min(jpeg.info.output_scanline, JpegSession::rowsWithData(jpeg)));
    if (rows <= 0)
        return {};
    // Only the part the data holds; the rest was never written.
    if (rows < outputSize.height())
        image = image.copy(0, 0, outputSize.width(), rows);
    if (jpeg.info.saw_JFIF_marker && jpeg.info.X_density > 0 && jpeg.info.Y_density > 0) {
        // Unit 1 is dots per inch and unit 2 is dots per centimetre, so 300 dpi becomes 11811 dots
        // per metre. Unit 0 gives only an aspect ratio, and nothing is set.
        const double perMeter = jpeg.info.density_unit == 1 ? 100.0 / 2.54 : jpeg.info.density_unit == 2 ? 100.0 : 0;
        if (perMeter > 0) {
            image.setDotsPerMeterX(int(perMeter * jpeg.info.X_density));
            image.setDotsPerMeterY(int(perMeter * jpeg.info.Y_density));
        }
    }
    if (!header.iccProfile.isEmpty())
        image.setColorSpace(QColorSpace::fromIccProfile(header.iccProfile));
    // The DCT scale can leave the image above the bound, as with 1000 against 600, so it is scaled
    // down here as well.
    return {ImageOrientation::scaledToFit(image, maxPixelSize), JpegSession::exifOrientation(&jpeg.info)};
}

} // namespace

namespace JpegReader {

bool looksLikeJpeg(const QByteArray &start)
{
    return start.startsWith("\xFF\xD8\xFF");
}

Decoded decode(const QByteArray &bytes, int maxPixelSize)
{
    return decodeMemory({reinterpret_cast<const uchar *>(bytes.constData()), std::size_t(bytes.size())}, maxPixelSize);
}

std::optional<Decoded> readFile(const QString &path, int maxPixelSize)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || !looksLikeJpeg(file.peek(3)))
        return std::nullopt;
    const QByteArray whole = JpegSession::readWhole(file);
    const std::span<const uchar> bytes(reinterpret_cast<const uchar *>(whole.constData()), std::size_t(whole.size()));
    // A file that starts like a JPEG but reads back empty gives an empty Decoded rather than an
    // absent one.
    if (bytes.empty())
        return Decoded{};
    return decodeMemory(bytes, maxPixelSize);
}

} // namespace JpegReader
