#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

#include <optional>

// Decodes JPEG files and in-memory JPEGs with libjpeg, as Qt's JPEG reader
// would (colour as RGB32, grey as Grayscale8, Adobe CMYK converted to RGB32,
// the colour profile and resolution kept, decoding at 1/2, 1/4 or 1/8 size
// straight from the DCT data when a smaller picture is wanted), except where
// the data ends early: then only the rows the data holds are decoded, and the
// picture is that top part. A picture whose data ends before its first row is
// null, as is any file libjpeg refuses.
namespace JpegReader {

struct Decoded
{
    QImage image;        // as stored: the orientation is not applied
    int orientation = 1; // the EXIF orientation of the file's APP1 segment
};

// Whether the bytes start like a JPEG.
bool looksLikeJpeg(const QByteArray &start);

// Decodes bounded by maxPixelSize on the longer side (0: full size): at the
// smallest DCT scale not below the bound, then smoothly scaled to it.
Decoded decode(const QByteArray &bytes, int maxPixelSize);
// The same for a file, mapped rather than read. Absent when the file is not a
// JPEG by its first bytes (another decoder's affair).
std::optional<Decoded> readFile(const QString &path, int maxPixelSize);

} // namespace JpegReader
