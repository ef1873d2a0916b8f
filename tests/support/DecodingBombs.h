#pragma once

#include <QByteArray>
#include <QSize>
#include <QString>

// Small files whose headers declare far larger pictures than their data holds,
// as crafted or damaged files arrive: a few kilobytes of JPEG whose frame
// header says 16000x16000, a JPEG cut off in the middle of its data, a TIFF
// whose strips point at the same few bytes or past the end of the file. Each
// is written here, byte by byte where Qt would not write it.
namespace DecodingBombs {

enum class Coding
{
    baseline,
    progressive,
    arithmetic, // sequential, arithmetic-coded
};
// A JPEG of `source` pixels (a photograph-like picture, quality 90) whose
// frame header is then patched to declare `declared`. Its data covers only
// the top of the declared picture; the file still ends with a proper
// end-of-image marker.
QByteArray jpegDeclaring(const QSize &declared, Coding coding = Coding::baseline,
                         const QSize &source = QSize(256, 256));

// A photograph-like JPEG of `size`, cut after `keptFraction` of its bytes (no
// end-of-image marker), as an interrupted copy leaves it.
QByteArray truncatedJpeg(const QSize &size, double keptFraction, bool progressive = false);

enum class TiffStrips
{
    shared,  // every strip points at the same compressed strip of zeros
    missing, // the strip tables point past the end of the file
    whole,   // each strip has its own bytes: a real (black) picture
};
// An 8-bit RGB TIFF declaring `declared`, deflate-compressed, 16 rows a strip.
QByteArray tiffDeclaring(const QSize &declared, TiffStrips strips);

// Writes bytes to a file, creating its folder; the cleaned path.
QString write(const QString &path, const QByteArray &bytes);

} // namespace DecodingBombs
