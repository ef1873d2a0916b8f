#include "platform/imaging/DeclaredSize.h"

#include "models/FileType.h"
#include "platform/ImageLoader.h"

#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QVarLengthArray>

#include <climits>

namespace DeclaredSize {
namespace {

// At most this many TIFF directories (IFD0, the thumbnail's, ...) are
// followed; a chain that loops or goes on is cut there.
constexpr int kMaximumTiffDirectories = 64;
// At most this many JPEG segments are skipped looking for the frame header.
constexpr int kMaximumJpegSegments = 4096;

struct Verdict
{
    std::optional<Header> header;
    bool plausible = true;
};

bool pixelsFit(const QSize &size)
{
    return qint64(size.width()) * qint64(size.height()) <= maximumPixels();
}

class Reader
{
public:
    explicit Reader(QFile &file) : m_file(file) {}
    bool bigEndian = false;

    bool readAt(qint64 offset, char *data, qint64 length)
    {
        return offset >= 0 && m_file.seek(offset) && m_file.read(data, length) == length;
    }
    std::optional<quint64> number(qint64 offset, int bytes)
    {
        unsigned char data[8];
        if (bytes > 8 || !readAt(offset, reinterpret_cast<char *>(data), bytes))
            return std::nullopt;
        quint64 value = 0;
        for (int i = 0; i < bytes; ++i)
            value |= quint64(data[bigEndian ? i : bytes - 1 - i]) << (8 * (bytes - 1 - i));
        return value;
    }

private:
    QFile &m_file;
};

// Whether a JPEG of `fileSize` bytes can hold the picture its frame header
// (at `frame`, marker `code`) declares. Huffman coding spends at least one bit
// on every 8x8 block of every component in a pass over the picture, and a
// sequential pass at least two (a DC code and an end-of-block code): a file
// smaller than that is a few rows of data under a huge header, and a decoder
// would make up every missing row. Arithmetic coding has no such floor.
bool jpegDataCanHold(Reader &reader, qint64 frame, int code, quint64 width, quint64 height, qint64 fileSize)
{
    const bool arithmetic = code >= 0xC9;
    if (arithmetic || width == 0 || height == 0)
        return true;
    const std::optional<quint64> components = reader.number(frame + 9, 1);
    if (!components || *components == 0)
        return true;
    struct Sampling
    {
        quint64 h, v;
    };
    QVarLengthArray<Sampling, 4> sampling;
    quint64 maxH = 1, maxV = 1;
    for (quint64 i = 0; i < *components; ++i) {
        const std::optional<quint64> factors = reader.number(frame + 10 + qint64(i) * 3 + 1, 1);
        if (!factors)
            return true; // a broken header: the decoder refuses it on its own
        const Sampling s{qMax<quint64>(*factors >> 4, 1), qMax<quint64>(*factors & 0xF, 1)};
        maxH = qMax(maxH, s.h), maxV = qMax(maxV, s.v);
        sampling.append(s);
    }
    quint64 blocks = 0;
    for (const Sampling &s : sampling) {
        const quint64 columns = (width * s.h + maxH - 1) / maxH;
        const quint64 rows = (height * s.v + maxV - 1) / maxV;
        blocks += ((columns + 7) / 8) * ((rows + 7) / 8);
    }
    const bool sequential = code == 0xC0 || code == 0xC1;
    const quint64 leastBits = sequential ? 2 * blocks : blocks;
    return quint64(fileSize) * 8 >= leastBits;
}

Verdict readJpeg(QFile &file)
{
    Verdict verdict;
    Reader reader(file);
    reader.bigEndian = true;
    qint64 offset = 2; // after SOI
    for (int segment = 0; segment < kMaximumJpegSegments; ++segment) {
        const std::optional<quint64> marker = reader.number(offset, 2);
        if (!marker || (*marker >> 8) != 0xFF)
            return verdict;
        const int code = int(*marker & 0xFF);
        if (code == 0xFF) { // fill byte
            offset += 1;
            continue;
        }
        if (code == 0xD8 || code == 0x01 || (code >= 0xD0 && code <= 0xD7)) { // no length
            offset += 2;
            continue;
        }
        if (code == 0xD9 || code == 0xDA) // end of image, start of scan: no frame header seen
            return verdict;
        const std::optional<quint64> length = reader.number(offset + 2, 2);
        if (!length || *length < 2)
            return verdict;
        const bool isFrame = code >= 0xC0 && code <= 0xCF && code != 0xC4 && code != 0xC8 && code != 0xCC;
        if (isFrame) {
            const std::optional<quint64> height = reader.number(offset + 5, 2);
            const std::optional<quint64> width = reader.number(offset + 7, 2);
            if (!height || !width)
                return verdict;
            verdict.header = Header{QSize(int(*width), int(*height))};
            verdict.plausible = pixelsFit(verdict.header->pixelSize) &&
                                jpegDataCanHold(reader, offset, code, *width, *height, file.size());
            return verdict;
        }
        offset += 2 + qint64(*length);
    }
    return verdict;
}

Verdict readPng(QFile &file)
{
    Verdict verdict;
    Reader reader(file);
    reader.bigEndian = true;
    char type[4];
    if (!reader.readAt(12, type, 4) || QByteArray(type, 4) != "IHDR")
        return verdict;
    const std::optional<quint64> width = reader.number(16, 4);
    const std::optional<quint64> height = reader.number(20, 4);
    if (!width || !height)
        return verdict;
    if (*width > quint64(INT_MAX) || *height > quint64(INT_MAX)) {
        verdict.plausible = false;
        return verdict;
    }
    verdict.header = Header{QSize(int(*width), int(*height))};
    verdict.plausible = pixelsFit(verdict.header->pixelSize);
    return verdict;
}

// The TIFF field types' sizes in bytes (0 for unknown types).
int typeSize(quint64 type)
{
    switch (type) {
    case 1:
    case 2:
    case 6:
    case 7:
        return 1; // BYTE, ASCII, SBYTE, UNDEFINED
    case 3:
    case 8:
        return 2; // SHORT, SSHORT
    case 4:
    case 9:
    case 11:
    case 13:
        return 4; // LONG, SLONG, FLOAT, IFD
    case 5:
    case 10:
    case 12:
    case 16:
    case 17:
    case 18:
        return 8; // RATIONAL, SRATIONAL, DOUBLE, LONG8, SLONG8, IFD8
    default:
        return 0;
    }
}

// A strip or tile table of a TIFF directory: `count` values of `size` bytes at `at`.
struct TiffTable
{
    quint64 count = 0;
    int size = 0;
    quint64 at = 0;
};

std::optional<QList<quint64>> readTable(Reader &reader, const TiffTable &table)
{
    QByteArray bytes(qsizetype(table.count * quint64(table.size)), Qt::Uninitialized);
    if (!reader.readAt(qint64(table.at), bytes.data(), bytes.size()))
        return std::nullopt;
    QList<quint64> values;
    values.reserve(qsizetype(table.count));
    const auto *data = reinterpret_cast<const uchar *>(bytes.constData());
    for (quint64 i = 0; i < table.count; ++i) {
        quint64 value = 0;
        const uchar *at = data + i * quint64(table.size);
        for (int b = 0; b < table.size; ++b)
            value |= quint64(at[reader.bigEndian ? b : table.size - 1 - b]) << (8 * (table.size - 1 - b));
        values.append(value);
    }
    return values;
}

// The most bytes one byte of a TIFF strip can decompress to: stored data one,
// PackBits 64 (two bytes repeat one up to 128 times), deflate about 1032, LZW
// and JPEG a few thousand. Absent for codings without a known bound.
std::optional<quint64> expansionBound(quint64 compression)
{
    switch (compression) {
    case 1:
        return 1;
    case 32773:
        return 64;
    case 8:
    case 32946:
        return 1100;
    case 5:
    case 6:
    case 7:
        return 4096;
    default:
        return std::nullopt;
    }
}

// Whether the strips or tiles of a TIFF directory can hold the `pictureBytes`
// it declares: each lies inside the file, they do not add up to more than the
// file (strips that share their bytes repeat a few rows into a huge picture),
// and their coding could expand them to the picture's size. A strip cut off by
// the end of the file, or a picture larger than its coding can make of its
// data, is refused before libtiff allocates the picture and fails strip by
// strip.
bool tiffDataCanHold(Reader &reader, const TiffTable &offsets, const TiffTable &byteCounts, quint64 compression,
                     qint64 pictureBytes, qint64 fileSize)
{
    if (offsets.count == 0 || offsets.count != byteCounts.count)
        return true; // a broken directory: libtiff refuses it on its own
    const std::optional<QList<quint64>> starts = readTable(reader, offsets);
    const std::optional<QList<quint64>> lengths = readTable(reader, byteCounts);
    if (!starts || !lengths)
        return false;
    quint64 total = 0;
    for (qsizetype i = 0; i < starts->size(); ++i) {
        const quint64 start = starts->at(i), length = lengths->at(i);
        if (start > quint64(fileSize) || length > quint64(fileSize) - start)
            return false;
        total += length;
    }
    if (total > quint64(fileSize))
        return false;
    const std::optional<quint64> expansion = expansionBound(compression);
    return !expansion || total * *expansion >= quint64(pictureBytes);
}

Verdict readTiff(QFile &file, bool bigEndian, bool bigTiff, bool checkData)
{
    Verdict verdict;
    Reader reader(file);
    reader.bigEndian = bigEndian;
    const qint64 fileSize = file.size();
    const int offsetBytes = bigTiff ? 8 : 4;
    const int countBytes = bigTiff ? 8 : 2;
    const int entryBytes = bigTiff ? 20 : 12;
    const int entryCountBytes = bigTiff ? 8 : 4;

    std::optional<quint64> next = reader.number(bigTiff ? 8 : 4, offsetBytes);
    for (int directory = 0; next && *next != 0 && directory < kMaximumTiffDirectories; ++directory) {
        const qint64 at = qint64(*next);
        const std::optional<quint64> entries = reader.number(at, countBytes);
        if (!entries || at < 0 || *entries > quint64(fileSize) ||
            at + countBytes + qint64(*entries) * entryBytes > fileSize)
            return verdict; // a broken directory: the decoders refuse it on their own
        quint64 width = 0, height = 0, tileWidth = 0, tileLength = 0;
        quint64 chunks = 0;
        quint64 compression = 1, samples = 1, bitsPerSample = 1;
        TiffTable offsets, byteCounts;
        for (quint64 i = 0; i < *entries; ++i) {
            const qint64 entry = at + countBytes + qint64(i) * entryBytes;
            const std::optional<quint64> tag = reader.number(entry, 2);
            const std::optional<quint64> type = reader.number(entry + 2, 2);
            const std::optional<quint64> count = reader.number(entry + 4, entryCountBytes);
            if (!tag || !type || !count)
                return verdict;
            const int size = typeSize(*type);
            const qint64 valueAt = entry + 4 + entryCountBytes;
            // The first value, inline for these single-valued tags.
            auto firstValue = [&]() -> quint64 {
                if (size == 2)
                    return reader.number(valueAt, 2).value_or(0);
                if (size == 4 || size == 8)
                    return reader.number(valueAt, size).value_or(0);
                return 0;
            };
            // Where the values are: inline in the entry when they fit, else at an offset.
            auto valuesAt = [&]() -> std::optional<quint64> {
                if (*count * quint64(size) <= quint64(offsetBytes))
                    return quint64(valueAt);
                return reader.number(valueAt, offsetBytes);
            };
            switch (*tag) {
            case 256:
                width = firstValue();
                break;
            case 258:
                if (const std::optional<quint64> bitsAt = valuesAt(); bitsAt && size == 2)
                    bitsPerSample = reader.number(qint64(*bitsAt), 2).value_or(1);
                break;
            case 259:
                compression = firstValue();
                break;
            case 277:
                samples = firstValue();
                break;
            case 257:
                height = firstValue();
                break;
            case 322:
                tileWidth = firstValue();
                break;
            case 323:
                tileLength = firstValue();
                break;
            case 273:
            case 279:
            case 324:
            case 325: {
                // Strip or tile offsets and byte counts: the table must fit in
                // the file, and there must not be more entries than rows.
                chunks = qMax(chunks, *count);
                if (size == 0 || *count > quint64(fileSize)) {
                    verdict.plausible = false;
                    return verdict;
                }
                const std::optional<quint64> tableAt = valuesAt();
                if (!tableAt || *tableAt > quint64(fileSize) || *count * quint64(size) > quint64(fileSize) - *tableAt) {
                    verdict.plausible = false;
                    return verdict;
                }
                TiffTable &table = (*tag == 273 || *tag == 324) ? offsets : byteCounts;
                table = TiffTable{*count, size, *tableAt};
                break;
            }
            default:
                break;
            }
        }
        if (width > quint64(INT_MAX) || height > quint64(INT_MAX) ||
            (width && height && quint64(maximumPixels()) / width < height)) {
            verdict.plausible = false;
            return verdict;
        }
        if (directory == 0 && width && height)
            verdict.header = Header{QSize(int(width), int(height))};
        // A strip holds at least one row and a tile covers its own area; eight
        // planes stored apart is already more than any photo has. Directories
        // that declare no size (some camera makers' own) get only the overall
        // cap.
        quint64 allowedChunks = quint64(kMaximumTiffChunks);
        if (height && tileWidth && tileLength)
            allowedChunks =
                ((qMax<quint64>(width, 1) + tileWidth - 1) / tileWidth) * ((height + tileLength - 1) / tileLength) * 8;
        else if (height)
            allowedChunks = height * 8;
        if (chunks > quint64(kMaximumTiffChunks) || chunks > allowedChunks) {
            verdict.plausible = false;
            return verdict;
        }
        if (directory == 0 && checkData && width && height &&
            !tiffDataCanHold(reader, offsets, byteCounts, compression,
                             qint64(width * height * samples * bitsPerSample / 8), fileSize)) {
            verdict.plausible = false;
            return verdict;
        }
        next = reader.number(at + countBytes + qint64(*entries) * entryBytes, offsetBytes);
    }
    return verdict;
}

Verdict inspect(const QString &path)
{
    // Camera RAW files are TIFFs whose first directory is the makers' own
    // affair (some list strips that LibRaw never reads as such): only their
    // structure is checked.
    const bool checkTiffData = !isRawExtension(QFileInfo(path).suffix().toLower());
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray start = file.peek(8);
    if (start.startsWith("\xFF\xD8"))
        return readJpeg(file);
    if (start.startsWith("\x89PNG\r\n\x1A\n"))
        return readPng(file);
    if (start.startsWith(QByteArray("II*\0", 4)))
        return readTiff(file, false, false, checkTiffData);
    if (start.startsWith(QByteArray("MM\0*", 4)))
        return readTiff(file, true, false, checkTiffData);
    if (start.startsWith(QByteArray("II+\0", 4)))
        return readTiff(file, false, true, checkTiffData);
    if (start.startsWith(QByteArray("MM\0+", 4)))
        return readTiff(file, true, true, checkTiffData);
    return {};
}

} // namespace

qint64 maximumPixels()
{
    return qint64(ImageLoader::kAllocationLimitMegabytes) * 1024 * 1024 / 4;
}

std::optional<Header> read(const QString &path)
{
    return inspect(path).header;
}

bool isPlausible(const QString &path)
{
    return inspect(path).plausible;
}

} // namespace DeclaredSize
