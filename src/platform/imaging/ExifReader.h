#pragma once

#include "platform/ImageProperties.h"

#include <QByteArray>
#include <QString>

#include <optional>

// Reads EXIF facts (and, when asked, the embedded EXIF thumbnail) with exiv2.
// Every exiv2 exception is caught here: a file exiv2 cannot parse simply has
// no facts.
namespace ExifReader {

struct Contents
{
    ImageProperties facts;    // pixelSize is left empty: the decoders know it better
    QByteArray jpegThumbnail; // the JPEG bytes of IFD1's thumbnail, if any
};

// Once per process, before any other exiv2 call from several threads.
void initialize();

// The EXIF data of a file in any format exiv2 reads. Absent when exiv2 cannot
// open or parse the file.
std::optional<Contents> readFile(const QString &path, bool wantThumbnail);

// How the IPTC text of a file is encoded, as far as its bytes tell.
enum class IptcText
{
    none,   // no IPTC text (or the file cannot be read)
    utf8,   // declared UTF-8, or every value is valid UTF-8 (plain ASCII included)
    legacy, // some value is not UTF-8: a single-byte set, Latin-1 by IPTC's default
};
IptcText iptcText(const QString &path);

// The EXIF data of a bare TIFF-structured block (the payload of a HEIF "Exif"
// item after its offset header).
std::optional<Contents> readTiffBlock(const QByteArray &block);

} // namespace ExifReader
