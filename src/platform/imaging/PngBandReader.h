#pragma once

#include <QImage>
#include <QString>

#include <functional>

// Decodes a PNG at full size straight into the format the preview holds it
// in, a band of rows at a time, as JpegBandReader does for JPEG: a huge
// picture never passes through a 32-bit copy of itself on its way to a
// tighter one.
//
// Takes only what it decodes exactly as the image layer's general path
// would: a non-interlaced, opaque, 8-bit colour, grey or palette PNG without
// EXIF data (so without an orientation to apply), within the image layer's
// bounds (see DeclaredSize). For anything else, and for a file whose data
// breaks off, it returns a null image and the caller uses the general path.
namespace PngBandReader {

// As JpegBandReader::read: `format` chooses Format_RGB888 or (for anything
// else) Format_RGB32 from the picture's size; `started` receives the picture
// before its first row is decoded; `decoded(first, last)` reports rows
// [first, last) as complete, in bands of `bandRows`.
QImage read(const QString &path, int bandRows, const std::function<QImage::Format(const QSize &)> &format,
            const std::function<void(const QImage &)> &started,
            const std::function<void(int first, int last)> &decoded);

} // namespace PngBandReader
