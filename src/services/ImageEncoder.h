#pragma once

#include "services/ImageEncoderError.h"

#include <QFuture>
#include <QString>

// Turns an image file into the base64 text of an upright JPEG whose longer side
// is at most a given size: the photo every vision request carries. The image
// is decoded from its full data (a RAW file developed, never its embedded
// preview), scaled down (never up) and written at quality 85, in memory.
namespace ImageEncoder {

// Every caller sends at most this many pixels on the longer side.
inline constexpr int kMaxPixelSize = 2048;
// The JPEG quality of request images (the compression factor 0.85).
inline constexpr int kJpegQuality = 85;

// The JPEG bytes; an empty array when the file cannot be decoded (`loadFailed`
// set) or the JPEG cannot be written.
QByteArray encodeJpeg(const QString &path, int maxPixelSize, bool *loadFailed);

// Standard base64 with padding and no line breaks. Throws ImageEncoderError.
QString encodeImage(const QString &path, double maxPixelSize);

// encodeImage on a pool thread (decoding a large photo takes a while).
QFuture<QString> encodeImageAsync(const QString &path, double maxPixelSize);

} // namespace ImageEncoder
