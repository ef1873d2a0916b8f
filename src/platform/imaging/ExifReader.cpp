/*
 * Reads EXIF facts and, when asked, the IFD1 JPEG thumbnail through exiv2, and tells how a file's
 * IPTC text is encoded. The small helpers find, text and number take one tag and give nothing when
 * it is missing, empty or of an unexpected type, so contentsOf can fill each ImageProperties field
 * on its own. readFile and iptcText first call initialize, then refuse files that
 * DeclaredSize::isPlausible rejects before exiv2 opens them. readTiffBlock parses a
 * TIFF-structured block already in memory. Every exiv2 call runs inside a try block whose failure
 * yields an empty result.
 */
#include "platform/imaging/ExifReader.h"

#include "platform/imaging/DeclaredSize.h"

#include <QFile>
#include <QStringDecoder>

#include <exiv2/exiv2.hpp>

#include <cmath>
#include <mutex>

namespace {

// Types the numeric readers accept; text, undefined bytes and any other type give no value, so a
// tag stored with the wrong type is ignored rather than misread.
bool isNumberType(Exiv2::TypeId type)
{
    switch (type) {
    case Exiv2::unsignedByte:
    case Exiv2::unsignedShort:
    case Exiv2::unsignedLong:
    case Exiv2::unsignedRational:
    case Exiv2::signedByte:
    case Exiv2::signedShort:
    case Exiv2::signedLong:
    case Exiv2::signedRational:
    case Exiv2::tiffFloat:
    case Exiv2::tiffDouble:
        return true;
    default:
        return false;
    }
}

// The whole-number subset, so ISO and orientation come only from tags stored as integers, never
// from rationals or floats.
bool isIntegerType(Exiv2::TypeId type)
{
    return isNumberType(type) && type != Exiv2::unsignedRational && type != Exiv2::signedRational &&
           type != Exiv2::tiffFloat && type != Exiv2::tiffDouble;
}

// Null both for a missing key and for a key with zero values, so callers may read element 0
// without checking the count.
const Exiv2::Exifdatum *find(const Exiv2::ExifData &data, const char *key)
{
    const auto it = data.findKey(Exiv2::ExifKey(key));
    if (it == data.end() || it->count() == 0)
        return nullptr;
    return &*it;
}

// Only ASCII-typed tags count: the value is taken as UTF-8, stripped of trailing NULs and then
// trimmed; a numeric tag under the same key gives nothing.
std::optional<QString> text(const Exiv2::ExifData &data, const char *key)
{
    const Exiv2::Exifdatum *datum = find(data, key);
    if (!datum || datum->typeId() != Exiv2::asciiString)
        return std::nullopt;
    QString value = QString::fromUtf8(datum->toString().c_str());
    // Cameras pad these fields with NULs or blanks.
    while (value.endsWith(QChar(0)))
        value.chop(1);
    return value.trimmed();
}

std::optional<double> number(const Exiv2::ExifData &data, const char *key)
{
    const Exiv2::Exifdatum *datum = find(data, key);
    if (!datum || !isNumberType(datum->typeId()))
        return std::nullopt;
    // Rationals are divided in double precision: exiv2's toFloat() rounds to
    // float, which turns an exposure of 1/80 s into 1/79.99999 s.
    double value = 0;
    // Only the first value of a multi-value tag is read.
    if (datum->typeId() == Exiv2::unsignedRational || datum->typeId() == Exiv2::signedRational) {
        const Exiv2::Rational rational = datum->toRational(0);
        value = double(rational.first) / double(rational.second);
    } else {
        value = double(datum->toFloat(0));
    }
    if (!std::isfinite(value))
        return std::nullopt; // e.g. a rational with a zero denominator
    return value;
}

// Each field is filled independently: a missing or mistyped tag leaves just that field unset. ISO
// keeps every value in order, so a tag holding 100 and 200 gives {100, 200}.
ExifReader::Contents contentsOf(const Exiv2::ExifData &data, bool wantThumbnail)
{
    ExifReader::Contents contents;
    ImageProperties &facts = contents.facts;
    facts.dateTimeOriginal = text(data, "Exif.Photo.DateTimeOriginal");
    if (const Exiv2::Exifdatum *iso = find(data, "Exif.Photo.ISOSpeedRatings"); iso && isIntegerType(iso->typeId())) {
        QList<qint64> values;
        for (long i = 0; i < iso->count(); ++i)
            values.append(qint64(iso->toLong(i)));
        facts.isoSpeedRatings = values;
    }
    facts.fNumber = number(data, "Exif.Photo.FNumber");
    facts.focalLength = number(data, "Exif.Photo.FocalLength");
    facts.exposureTime = number(data, "Exif.Photo.ExposureTime");
    facts.make = text(data, "Exif.Image.Make");
    facts.model = text(data, "Exif.Image.Model");
    if (const Exiv2::Exifdatum *orientation = find(data, "Exif.Image.Orientation");
        orientation && isIntegerType(orientation->typeId())) {
        const long value = orientation->toLong(0);
        // Values outside 1 to 8, such as 0 or 9, leave orientation unset rather than passing an
        // unknown transform on.
        if (value >= 1 && value <= 8)
            facts.orientation = int(value);
    }
    // Only a thumbnail with the JPEG MIME type is kept; any other type, or an empty copy, leaves
    // jpegThumbnail empty.
    if (wantThumbnail) {
        const Exiv2::ExifThumbC thumbnail(data);
        if (std::string(thumbnail.mimeType()) == "image/jpeg") {
            const Exiv2::DataBuf buffer = thumbnail.copy();
            if (buffer.size_ > 0)
                contents.jpegThumbnail = QByteArray(reinterpret_cast<const char *>(buffer.pData_), buffer.size_);
        }
    }
    return contents;
}

// exiv2's XMP toolkit is not thread-safe unless it gets a lock.
std::mutex xmpMutex;

// Callback registered with the XMP parser: true takes the mutex, false releases it; the pointer
// argument is the nullptr given in initialize and is not used.
void lockXmp(void *, bool lock)
{
    if (lock)
        xmpMutex.lock();
    else
        xmpMutex.unlock();
}

} // namespace

namespace ExifReader {

// call_once runs the setup exactly once even when several threads arrive together; every reader
// below calls it, so a caller that skipped it still gets the setup.
void initialize()
{
    static std::once_flag once;
    std::call_once(once, [] {
        // Untrusted files are read all the time; their warnings are noise.
        Exiv2::LogMsg::setLevel(Exiv2::LogMsg::mute);
        Exiv2::XmpParser::initialize(lockXmp, nullptr);
#ifdef EXV_ENABLE_BMFF
        Exiv2::enableBMFF(true); // CR3, HEIF and AVIF containers
#endif
    });
}

std::optional<Contents> readFile(const QString &path, bool wantThumbnail)
{
    initialize();
    // exiv2 reads every entry of a TIFF's offset tables: eight million
    // declared strips take it minutes.
    if (!DeclaredSize::isPlausible(path))
        return std::nullopt;
    try {
        // QFile::encodeName gives the path in the local file system's byte encoding for exiv2's
        // std::string API.
        Exiv2::Image::AutoPtr image = Exiv2::ImageFactory::open(QFile::encodeName(path).toStdString());
        if (!image.get())
            return std::nullopt;
        image->readMetadata();
        return contentsOf(image->exifData(), wantThumbnail);
    } catch (...) {
        // Exiv2::Error for unknown or damaged files, std::bad_alloc for absurd sizes.
        return std::nullopt;
    }
}

// A CharacterSet dataset matching the checked sequence settles it as UTF-8 at once. Otherwise each
// string-typed value is decoded as UTF-8; one failure makes the answer legacy. Non-string datasets
// are skipped, so a file holding only those gives none.
IptcText iptcText(const QString &path)
{
    initialize();
    if (!DeclaredSize::isPlausible(path))
        return IptcText::none;
    try {
        Exiv2::Image::AutoPtr image = Exiv2::ImageFactory::open(QFile::encodeName(path).toStdString());
        if (!image.get())
            return IptcText::none;
        image->readMetadata();
        const Exiv2::IptcData &iptc = image->iptcData();
        bool anyText = false;
        bool allUtf8 = true;
        for (const Exiv2::Iptcdatum &datum : iptc) {
            if (datum.key() == "Iptc.Envelope.CharacterSet") {
                if (datum.toString() == "\x1b%G")
                    return IptcText::utf8;
                continue;
            }
            if (datum.typeId() != Exiv2::string)
                continue;
            anyText = true;
            const std::string bytes = datum.toString();
            // A fresh decoder per value keeps one value's error from carrying into the next; the
            // decoded text itself is discarded.
            QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
            const QString ignored = decoder.decode(QByteArrayView(bytes.data(), qsizetype(bytes.size())));
            allUtf8 = allUtf8 && !decoder.hasError();
        }
        if (!anyText)
            return IptcText::none;
        return allUtf8 ? IptcText::utf8 : IptcText::legacy;
    } catch (...) {
        return IptcText::none;
    }
}

// No plausibility check here, as there is no file, and no thumbnail is asked for; the block's size
// is passed as a 32-bit length.
std::optional<Contents> readTiffBlock(const QByteArray &block)
{
    initialize();
    try {
        Exiv2::ExifData data;
        Exiv2::ExifParser::decode(data, reinterpret_cast<const Exiv2::byte *>(block.constData()),
                                  uint32_t(block.size()));
        return contentsOf(data, false);
    } catch (...) {
        return std::nullopt;
    }
}

} // namespace ExifReader
