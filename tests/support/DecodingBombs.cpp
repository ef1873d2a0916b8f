/*
 * Produces test images whose headers claim more pixels than their data holds. encodeJpeg and
 * arithmeticJpeg build a real JPEG, and jpegDeclaring then overwrites its frame dimensions in
 * place. The truncated JPEG is a plain prefix of an encoded file. TiffBytes assembles a
 * little-endian TIFF by hand: a fixed directory, then tables of strip offsets and counts, then the
 * strip data that the chosen TiffStrips mode asks for.
 */
#include "support/DecodingBombs.h"

#include "support/ImageFixtures.h"
#include "support/LibjpegEncoder.h"
#include "support/TestFiles.h"

#include <QBuffer>
#include <QImageWriter>

#include <cstring>

namespace DecodingBombs {
namespace {

QByteArray encodeJpeg(const QSize &size, bool progressive)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(90);
    writer.setProgressiveScanWrite(progressive);
    writer.write(ImageFixtures::photoLike(size.width(), size.height(), 7));
    return bytes;
}

// Qt writes only Huffman-coded JPEGs; libjpeg writes arithmetic-coded ones.
QByteArray arithmeticJpeg(const QSize &size)
{
    const QImage picture = ImageFixtures::photoLike(size.width(), size.height(), 7);
    // Each row copies width × 4 bytes from the picture's scan line into the encoder's row,
    // matching the four-byte BGRX layout passed to the encoder.
    return LibjpegEncoder::encode(size, {JCS_EXT_BGRX, 90, true}, [&picture](int y, uchar *row) {
        std::memcpy(row, picture.constScanLine(y), std::size_t(picture.width()) * 4);
    });
}

// Little-endian TIFF writing.
struct TiffBytes
{
    QByteArray bytes;
    void u16(quint32 v) { bytes.append(char(v & 0xFF)).append(char((v >> 8) & 0xFF)); }
    void u32(quint32 v) { u16(v & 0xFFFF), u16(v >> 16); }
    // A short (type 3) with count 1 fits in the value field and is padded to four bytes; any other
    // entry writes a 32-bit value or offset.
    void entry(quint32 tag, quint32 type, quint32 count, quint32 value)
    {
        u16(tag), u16(type), u32(count);
        if (type == 3 && count == 1)
            u16(value), u16(0);
        else
            u32(value);
    }
};

} // namespace

QByteArray jpegDeclaring(const QSize &declared, Coding coding, const QSize &source)
{
    QByteArray bytes =
        coding == Coding::arithmetic ? arithmeticJpeg(source) : encodeJpeg(source, coding == Coding::progressive);
    // The marker to look for depends on the coding; if the encoder wrote no such marker, the
    // result is empty.
    const char *frameMarker = coding == Coding::baseline      ? "\xFF\xC0"
                              : coding == Coding::progressive ? "\xFF\xC2"
                                                              : "\xFF\xC9";
    const qsizetype frame = bytes.indexOf(frameMarker);
    if (frame < 0)
        return {};
    // Height and width follow the marker at offsets 5–8, big-endian; a declared height of 16000
    // becomes bytes 0x3E, 0x80.
    bytes[frame + 5] = char(declared.height() >> 8);
    bytes[frame + 6] = char(declared.height() & 0xFF);
    bytes[frame + 7] = char(declared.width() >> 8);
    bytes[frame + 8] = char(declared.width() & 0xFF);
    return bytes;
}

QByteArray truncatedJpeg(const QSize &size, double keptFraction, bool progressive)
{
    const QByteArray bytes = encodeJpeg(size, progressive);
    // The kept length is rounded down: 0.5 of a 10001-byte file keeps 5000 bytes.
    return bytes.left(qsizetype(double(bytes.size()) * keptFraction));
}

QByteArray tiffDeclaring(const QSize &declared, TiffStrips strips)
{
    const quint32 width = quint32(declared.width());
    const quint32 height = quint32(declared.height());
    const quint32 rowsPerStrip = 16;
    // Strips are rounded up: a height of 16000 gives 1000 strips, and a height of 17 gives 2.
    const quint32 count = (height + rowsPerStrip - 1) / rowsPerStrip;
    // A zlib stream of one strip of zeros (qCompress puts its length first).
    const QByteArray strip = qCompress(QByteArray(qsizetype(width) * rowsPerStrip * 3, '\0'), 9).mid(4);

    const quint32 entries = 10;
    // Header (8) + entry count (2) + 10 entries of 12 bytes + next-directory offset (4) = 134. The
    // three sample sizes follow at 134, the offset table at 140, and the count table at 140 + 4 ×
    // count. With 1000 strips the data starts at 8140.
    const quint32 samplesAt = 8 + 2 + entries * 12 + 4;
    const quint32 offsetsAt = samplesAt + 6;
    const quint32 countsAt = offsetsAt + 4 * count;
    const quint32 dataAt = countsAt + 4 * count;
    TiffBytes tiff;
    tiff.bytes.append("II");
    tiff.u16(42);
    tiff.u32(8);
    tiff.u16(entries);
    tiff.entry(256, 4, 1, width);
    tiff.entry(257, 4, 1, height);
    tiff.entry(258, 3, 3, samplesAt);
    tiff.entry(259, 3, 1, 8); // deflate
    tiff.entry(262, 3, 1, 2); // RGB
    tiff.entry(273, 4, count, offsetsAt);
    tiff.entry(277, 3, 1, 3);
    tiff.entry(278, 4, 1, rowsPerStrip);
    tiff.entry(279, 4, count, countsAt);
    tiff.entry(284, 3, 1, 1);
    tiff.u32(0);
    tiff.u16(8), tiff.u16(8), tiff.u16(8);
    // In the shared mode every offset points at one strip. In the other modes the offsets step by
    // the strip's size.
    for (quint32 i = 0; i < count; ++i)
        tiff.u32(strips == TiffStrips::shared ? dataAt : dataAt + i * quint32(strip.size()));
    for (quint32 i = 0; i < count; ++i)
        tiff.u32(quint32(strip.size()));
    // Only the whole mode appends one strip per entry. Shared and missing append a single strip,
    // so in missing mode the tables point past the end whenever there is more than one strip.
    for (quint32 i = 0; i < (strips == TiffStrips::whole ? count : 1); ++i)
        tiff.bytes.append(strip);
    return tiff.bytes;
}

QString write(const QString &path, const QByteArray &bytes)
{
    return TestFiles::createFile(path, bytes);
}

} // namespace DecodingBombs
