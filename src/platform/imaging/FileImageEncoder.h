#pragma once

#include "models/ImageFormat.h"
#include "platform/imaging/FileImageEncoderError.h"

#include <QByteArray>
#include <QSize>
#include <QString>

#include <functional>
#include <optional>
#include <variant>

// Turns one image file into the bytes of a new, possibly smaller and
// re-encoded image, and writes such bytes as a new file. The template run and
// the resize sheet share it; each brings its own size rule.
//
// encode() decodes the source upright (the EXIF orientation applied; JPEG
// decoded straight at the smallest DCT scale not below the target; HEIC by
// libheif; RAW from LibRaw's preview when it is at least the target, else
// developed), asks the size rule for the target on the upright size, scales
// once with smooth filtering and encodes: JPEG, PNG and TIFF through Qt's
// writers, HEIC through libheif's HEVC encoder. Grey, CMYK and indexed
// sources are converted, never refused. The source's EXIF, IPTC, XMP and
// colour profile are carried into the new bytes (exiv2, in process; libheif
// for HEIC, which carries EXIF and XMP and the profile), with the orientation
// written as 1 since the pixels are upright, the pixel-size tags set to the
// new size and any embedded thumbnail left out.
//
// Pure and reentrant: any number of calls may run at once on any threads.
namespace FileImageEncoder {

enum class OutputFormat
{
    jpeg,
    png,
    tiff,
    heic
};

// Given the upright size, the target size; an empty size refuses the image.
using SizeRule = std::function<QSize(const QSize &uprightSize)>;

struct Request
{
    QString sourcePath;
    OutputFormat format = OutputFormat::jpeg;
    double quality = 0.85; // JPEG and HEIC, as a fraction of 1
    SizeRule targetSize;   // empty: keep the size
};

struct Encoded
{
    QByteArray bytes;
    QSize size;
};

using Result = std::variant<Encoded, FileImageEncoderError>;

Result encode(const Request &request);

// The encoding a chosen format writes for a source. `original` keeps the
// source's own encoding where it can be written (JPEG, PNG, TIFF, HEIC);
// anything else (camera RAW, GIF, WebP...) becomes JPEG.
OutputFormat outputFormatFor(ImageFormat format, const QString &sourcePath);
// Whether `format` is the encoding the source's name already stands for, so
// the copy may keep the source's extension.
bool keepsSourceExtension(OutputFormat format, const QString &sourcePath);
// "jpg", "png", "tiff", "heic".
QString extensionFor(OutputFormat format);

// Whether this machine's libheif can encode HEIC.
bool canEncodeHeic();

// Writes `bytes` as the new file `destination`: into a hidden temporary file
// beside it that then takes the name without replacing anything. Nothing is
// left behind on failure. Returns the failure's text, or absent on success;
// `nameTaken` tells whether the name was taken meanwhile (the caller skips).
std::optional<QString> writeNewFile(const QByteArray &bytes, const QString &destination, bool *nameTaken = nullptr);

} // namespace FileImageEncoder
