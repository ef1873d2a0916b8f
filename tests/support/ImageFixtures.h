#pragma once

#include <QColor>
#include <QImage>
#include <QString>
#include <QStringList>

// Makers of small, valid image files for tests and benchmarks. Nothing is
// downloaded: every file is written here with Qt, libheif, libtiff and exiv2,
// and EXIF tags are set with the real exiftool.
//
// Pictures are two-coloured (top half `top`, bottom half `bottom`) so a test
// can tell which way up a decoded image is and which source it came from.
namespace ImageFixtures {

inline constexpr const char *exifToolPath = "/usr/bin/exiftool";

QImage twoTone(int width, int height, const QColor &top = Qt::red, const QColor &bottom = Qt::blue);
// A picture with fine detail (gradients and a pseudo-random texture) that
// compresses and decodes like a photograph rather than a flat test card.
QImage photoLike(int width, int height, quint32 seed);

// The colours of the embedded EXIF thumbnail written by makeJpeg, different
// from the picture's so a test can tell which one was decoded.
inline const QColor thumbnailTop = Qt::green;
inline const QColor thumbnailBottom = Qt::yellow;

// A two-tone JPEG; with an EXIF thumbnail (160 px on its longer side, the
// picture's aspect ratio) when asked.
bool makeJpeg(const QString &path, int width, int height, bool withExifThumbnail = false);
bool writeJpeg(const QString &path, const QImage &image, int quality = 90);
bool makePng(const QString &path, int width, int height);
bool makeTiff(const QString &path, int width, int height);
// Writes `thumbnail` as the EXIF (IFD1) JPEG thumbnail of an existing file (exiv2).
bool embedExifThumbnail(const QString &path, const QImage &thumbnail);

// Whether libheif has an HEVC encoder here (x265).
bool canMakeHeic();
// A two-tone HEIC; with a thumbnail item (longer side `thumbnailSide`) when asked.
bool makeHeic(const QString &path, int width, int height, bool withThumbnail = false, int thumbnailSide = 320);

enum class DngPreview
{
    jpeg,
    none,
    broken
};
// A small valid DNG: IFD0 with a 160x120 RGB thumbnail (green) and the DNG
// tags; a SubIFD with a 16-bit RGGB Bayer image of width x height; and, unless
// `preview` is none, a SubIFD with a two-tone JPEG preview of previewWidth x
// previewHeight (or bytes that are not a JPEG, for `broken`).
bool makeDng(const QString &path, int width, int height, DngPreview preview = DngPreview::jpeg, int previewWidth = 640,
             int previewHeight = 480);

// Runs the real exiftool with "-overwrite_original", `arguments` and the path.
// Returns whether it exited with status 0.
bool runExifTool(const QString &path, const QStringList &arguments);
// Sets the EXIF orientation (numeric 1..8) through exiftool.
bool setOrientation(const QString &path, int orientation);

// Whether a pixel is close to a colour (JPEG and HEVC are lossy).
bool near(QRgb pixel, const QColor &colour, int tolerance = 60);

} // namespace ImageFixtures
