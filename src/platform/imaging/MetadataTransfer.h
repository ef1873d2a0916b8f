#pragma once

#include <QByteArray>
#include <QSize>
#include <QString>

#include <optional>

// Carries a photo's metadata into the re-encoded copy of it, with exiv2 in
// process. The copy's pixels are upright and of a new size, so the EXIF and
// XMP orientation become 1, the pixel-size tags take the new size, and the
// embedded thumbnail and the structure tags of the source's container (strip
// and tile offsets, sub-images of RAW files) are left out.
namespace MetadataTransfer {

struct Blocks
{
    QByteArray exif; // TIFF-structured EXIF block, ready for HEIF's Exif item
    QByteArray xmp;  // XMP packet
    QByteArray icc;  // colour profile
};

// The source's metadata, adjusted for a copy of `newSize`; absent when the
// source has none that exiv2 can read.
class Source
{
public:
    static std::optional<Source> read(const QString &path);

    // Writes the metadata into encoded JPEG, PNG or TIFF bytes; the bytes
    // stay as they are when exiv2 cannot write them.
    QByteArray embedInto(const QByteArray &encoded, const QSize &newSize) const;
    // The blocks for a HEIF container, which exiv2 cannot write.
    Blocks blocksFor(const QSize &newSize) const;

    ~Source();
    Source(Source &&) noexcept;
    Source &operator=(Source &&) noexcept;

private:
    struct Data;
    explicit Source(Data *data);
    Data *m_data = nullptr;
};

} // namespace MetadataTransfer
