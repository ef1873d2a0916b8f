/*
 * Reads a file's EXIF, IPTC and XMP data and colour profile with exiv2 once into a Source, then
 * hands out adjusted copies of them, either written into freshly encoded JPEG, PNG or TIFF bytes
 * or as separate blocks for a HEIF writer. Both paths copy the stored EXIF and XMP and run
 * adjustForCopy on the copies, so the Source itself never changes and one Source can serve copies
 * of several sizes. Any exiv2 exception is caught: embedding then returns the encoded bytes
 * unchanged, and blocksFor returns whatever blocks it had filled.
 */
#include "platform/imaging/MetadataTransfer.h"

#include "platform/imaging/ExifReader.h"

#include <QFile>

#include <exiv2/exiv2.hpp>

#include <utility>

namespace {

// Tags that describe the source's container rather than the picture: they
// would point into bytes the copy does not have.
bool isStructureTag(const Exiv2::Exifdatum &datum)
{
    // Matched only inside the "Image" group (the first directory); the same names elsewhere stay.
    static const char *const imageTags[] = {"ImageWidth",
                                            "ImageLength",
                                            "BitsPerSample",
                                            "Compression",
                                            "PhotometricInterpretation",
                                            "StripOffsets",
                                            "SamplesPerPixel",
                                            "RowsPerStrip",
                                            "StripByteCounts",
                                            "PlanarConfiguration",
                                            "TileWidth",
                                            "TileLength",
                                            "TileOffsets",
                                            "TileByteCounts",
                                            "SubIFDs",
                                            "NewSubfileType",
                                            "JPEGInterchangeFormat",
                                            "JPEGInterchangeFormatLength"};
    const std::string group = datum.groupName();
    // rfind at position 0 is a prefix test, so every SubImage1, SubImage2 and so on group goes
    // whole, as do the further directories and the thumbnail's.
    if (group.rfind("SubImage", 0) == 0 || group == "Image2" || group == "Image3" || group == "Thumbnail")
        return true;
    if (group != "Image")
        return false;
    const std::string tag = datum.tagName();
    for (const char *name : imageTags) {
        if (tag == name)
            return true;
    }
    return false;
}

void adjustForCopy(Exiv2::ExifData &exif, Exiv2::XmpData &xmp, const QSize &size)
{
    // The thumbnail goes before the loop; the loop takes the iterator erase returns, since erasing
    // invalidates the one it was given.
    Exiv2::ExifThumb(exif).erase();
    for (auto it = exif.begin(); it != exif.end();) {
        if (isStructureTag(*it))
            it = exif.erase(it);
        else
            ++it;
    }
    // Set whether or not the source had them, so the adjusted EXIF is never empty.
    exif["Exif.Image.Orientation"] = uint16_t(1);
    exif["Exif.Photo.PixelXDimension"] = uint32_t(size.width());
    exif["Exif.Photo.PixelYDimension"] = uint32_t(size.height());
    // XMP properties are only overwritten, never added: an empty XMP stays empty, which blocksFor
    // relies on.
    auto setIfPresent = [&xmp](const char *key, const std::string &value) {
        const auto found = xmp.findKey(Exiv2::XmpKey(key));
        if (found != xmp.end())
            xmp[key] = value;
    };
    setIfPresent("Xmp.tiff.Orientation", "1");
    setIfPresent("Xmp.exif.PixelXDimension", std::to_string(size.width()));
    setIfPresent("Xmp.exif.PixelYDimension", std::to_string(size.height()));
    setIfPresent("Xmp.tiff.ImageWidth", std::to_string(size.width()));
    setIfPresent("Xmp.tiff.ImageLength", std::to_string(size.height()));
}

} // namespace

namespace MetadataTransfer {

struct Source::Data
{
    Exiv2::ExifData exif;
    Exiv2::IptcData iptc;
    Exiv2::XmpData xmp;
    QByteArray icc;
};

Source::Source(Data *data) : m_data(data) {}
Source::~Source()
{
    delete m_data;
}
Source::Source(Source &&other) noexcept : m_data(std::exchange(other.m_data, nullptr)) {}
Source &Source::operator=(Source &&other) noexcept
{
    // Swapping hands the old data to `other`, whose destructor frees it.
    std::swap(m_data, other.m_data);
    return *this;
}

std::optional<Source> Source::read(const QString &path)
{
    ExifReader::initialize();
    try {
        Exiv2::Image::AutoPtr image = Exiv2::ImageFactory::open(QFile::encodeName(path).toStdString());
        if (!image.get())
            return std::nullopt;
        image->readMetadata();
        // The profile starts empty and is filled only when the file defines one.
        auto data = new Data{image->exifData(), image->iptcData(), image->xmpData(), {}};
        if (image->iccProfileDefined()) {
            const Exiv2::DataBuf *profile = image->iccProfile();
            data->icc = QByteArray(reinterpret_cast<const char *>(profile->pData_), int(profile->size_));
        }
        // Absence comes only from open returning null or from an exception; a file whose
        // containers are empty still yields a Source.
        return Source(data);
    } catch (...) {
        return std::nullopt;
    }
}

QByteArray Source::embedInto(const QByteArray &encoded, const QSize &newSize) const
{
    try {
        // Copies, so the method stays const and the stored metadata serves later calls unchanged.
        Exiv2::ExifData exif = m_data->exif;
        Exiv2::XmpData xmp = m_data->xmp;
        adjustForCopy(exif, xmp, newSize);
        Exiv2::Image::AutoPtr image =
            Exiv2::ImageFactory::open(reinterpret_cast<const Exiv2::byte *>(encoded.constData()), long(encoded.size()));
        if (!image.get())
            return encoded;
        // Reading the encoded image's own metadata first lets the set calls replace it before
        // writeMetadata rewrites the bytes.
        image->readMetadata();
        image->setExifData(exif);
        image->setIptcData(m_data->iptc);
        image->setXmpData(xmp);
        if (!m_data->icc.isEmpty()) {
            Exiv2::DataBuf profile(reinterpret_cast<const Exiv2::byte *>(m_data->icc.constData()),
                                   long(m_data->icc.size()));
            // false skips exiv2's validity test of the profile.
            image->setIccProfile(profile, false);
        }
        image->writeMetadata();
        // After writeMetadata the image's in-memory io holds the rewritten file; it is opened
        // again to read it whole from the start.
        Exiv2::BasicIo &io = image->io();
        if (io.open() != 0)
            return encoded;
        const Exiv2::DataBuf bytes = io.read(long(io.size()));
        io.close();
        return QByteArray(reinterpret_cast<const char *>(bytes.pData_), int(bytes.size_));
    } catch (...) {
        return encoded;
    }
}

Blocks Source::blocksFor(const QSize &newSize) const
{
    Blocks blocks;
    blocks.icc = m_data->icc;
    try {
        Exiv2::ExifData exif = m_data->exif;
        Exiv2::XmpData xmp = m_data->xmp;
        adjustForCopy(exif, xmp, newSize);
        // Tested on the stored EXIF, not the adjusted copy, which adjustForCopy never leaves
        // empty: a source without EXIF gets no EXIF block.
        if (!m_data->exif.empty()) {
            Exiv2::Blob blob;
            Exiv2::ExifParser::encode(blob, Exiv2::littleEndian, exif);
            blocks.exif = QByteArray(reinterpret_cast<const char *>(blob.data()), int(blob.size()));
        }
        if (!xmp.empty()) {
            std::string packet;
            // encode returns 0 on success; on failure the XMP block stays empty.
            if (Exiv2::XmpParser::encode(packet, xmp) == 0)
                blocks.xmp = QByteArray::fromStdString(packet);
        }
    } catch (...) {
    }
    return blocks;
}

} // namespace MetadataTransfer
