#pragma once

#include "services/ImageEncoderError.h"

#include <QFuture>
#include <QString>

#include <functional>

// Turns an image file into the base64 text of an upright JPEG whose longer side
// is at most a given size: the photo every vision request carries. The image
// is decoded from its full data (a RAW file developed, never its embedded
// preview), scaled down (never up) and written at quality 85, in memory.
namespace ImageEncoder {

// Every caller sends at most this many pixels on the longer side.
inline constexpr int kMaxPixelSize = 2048;
// The JPEG quality of request images (the compression factor 0.85).
inline constexpr int kJpegQuality = 85;
// The fewest images the pool encodes at once: a batch's window of units.
inline constexpr int kConcurrentEncodings = 3;

// The JPEG bytes; an empty array when the file cannot be decoded (`loadFailed`
// set) or the JPEG cannot be written.
QByteArray encodeJpeg(const QString &path, int maxPixelSize, bool *loadFailed);

// Standard base64 with padding and no line breaks. Throws ImageEncoderError.
QString encodeImage(const QString &path, double maxPixelSize);

// encodeImage on a pool thread (decoding a large photo takes a while).
QFuture<QString> encodeImageAsync(const QString &path, double maxPixelSize);

// Runs `encode` on the same pool: every request image is made there, so a
// batch's units encode side by side (the pool is at least as wide as a
// batch's window) and the application can wait for them at quit.
QFuture<QString> runEncoding(std::function<QString()> encode);

// Encodings running or waiting now.
int activeEncodings();

// Blocks until every encoding started so far has ended. The application
// calls it while quitting, so no decoder still runs when its libraries'
// static data is destroyed; it is also run when the application object goes.
void waitForEncodings();

} // namespace ImageEncoder
