#pragma once

#include <QSize>
#include <QString>

#include <optional>

// What an image file says about itself before any decoder sees it: the pixel
// size its header declares and, for TIFF, how many strips or tiles it claims.
// A few bytes of header can claim 60000x60000 pixels or eight million strips;
// a decoder believes them and spends seconds and hundreds of megabytes (libjpeg
// scanning a picture that is not there, libtiff and exiv2 reading offset
// tables entry by entry). Such files are refused by reading only the header.
//
// Only the structure is read (JPEG markers up to the frame header, the PNG
// header, the TIFF and BigTIFF directory chain with the first directory's
// strip tables) and the file's size; the pixel data is never touched. Safe on
// any thread.
namespace DeclaredSize {

// The most pixels a picture may declare: its full decode at four bytes per
// pixel must fit the image layer's allocation budget. A 100-megapixel photo is
// well inside; panoramas up to about 268 megapixels still pass.
qint64 maximumPixels();

// The most strips or tiles one TIFF image may list. A real photo has at most
// one strip per row, and its rows number in the tens of thousands.
inline constexpr qint64 kMaximumTiffChunks = qint64(1) << 17;

struct Header
{
    QSize pixelSize; // invalid when the header gives none
};

// The declared size of a JPEG, PNG or TIFF (BigTIFF too); absent for other
// formats or a header that cannot be read.
std::optional<Header> read(const QString &path);

// False when the file's header declares what cannot be a real photo within
// the budget: more pixels than maximumPixels(), or a TIFF directory with more
// strips or tiles than its rows (or than kMaximumTiffChunks), or with offset
// tables that do not fit in the file. False too when the file is far too
// small for the picture it declares: a Huffman-coded JPEG with fewer bytes
// than its coding spends at the least on that many blocks, or a TIFF (not a
// camera RAW) whose strips or tiles lie past the end of the file, share their
// bytes, or could not expand to the declared picture. True for anything else,
// including files in formats this does not parse (their decoders keep their
// own checks).
bool isPlausible(const QString &path);

} // namespace DeclaredSize
