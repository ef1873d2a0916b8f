#include "platform/imaging/DeclaredSize.h"

#include "platform/ImageLoader.h"

#include <QFile>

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
            verdict.plausible = pixelsFit(verdict.header->pixelSize);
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

Verdict readTiff(QFile &file, bool bigEndian, bool bigTiff)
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
            switch (*tag) {
            case 256:
                width = firstValue();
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
                const bool isInline = *count * quint64(size) <= quint64(offsetBytes);
                if (!isInline) {
                    const std::optional<quint64> tableAt = reader.number(valueAt, offsetBytes);
                    if (!tableAt || *tableAt > quint64(fileSize) ||
                        *count * quint64(size) > quint64(fileSize) - *tableAt) {
                        verdict.plausible = false;
                        return verdict;
                    }
                }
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
        next = reader.number(at + countBytes + qint64(*entries) * entryBytes, offsetBytes);
    }
    return verdict;
}

Verdict inspect(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray start = file.peek(8);
    if (start.startsWith("\xFF\xD8"))
        return readJpeg(file);
    if (start.startsWith("\x89PNG\r\n\x1A\n"))
        return readPng(file);
    if (start.startsWith(QByteArray("II*\0", 4)))
        return readTiff(file, false, false);
    if (start.startsWith(QByteArray("MM\0*", 4)))
        return readTiff(file, true, false);
    if (start.startsWith(QByteArray("II+\0", 4)))
        return readTiff(file, false, true);
    if (start.startsWith(QByteArray("MM\0+", 4)))
        return readTiff(file, true, true);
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
