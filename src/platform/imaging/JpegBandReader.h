#pragma once

#include <QImage>
#include <QString>

#include <functional>

// Decodes a JPEG at full size straight into the format the preview holds it
// in (32-bit RGB, or 24-bit RGB for a picture held tightly), a band of rows at a time, and reports each band as soon as
// it is decoded, so the caller can work on the rows above (make the smaller copies) while the rest is still being
// decoded.
//
// Takes only what it decodes exactly as JpegReader would: an 8-bit colour
// or grey JPEG whose EXIF orientation is upright (or absent), within the
// image layer's bounds (see DeclaredSize). For anything else (another format,
// CMYK, a rotated picture, a broken file) it returns a null image before or
// during decoding, and the caller uses the general path.
namespace JpegBandReader {

// `format` chooses the picture's format from its size: Format_RGB888 gives
// 24-bit RGB, anything else Format_RGB32.
// `started` receives the picture before its first row is decoded (its size
// and pixel buffer are final; rows are written in place through the buffer);
// `decoded(first, last)` reports rows [first, last) as complete. Bands are
// `bandRows` high, the last one possibly less. Returns the picture, or a null
// image when the file is not taken; `decoded` may have been called by then.
// When the file's data ends early, decoding stops there and the picture
// returned is a copy of the rows above (shorter than the one `started` got).
QImage read(const QString &path, int bandRows, const std::function<QImage::Format(const QSize &)> &format,
            const std::function<void(const QImage &)> &started,
            const std::function<void(int first, int last)> &decoded);

} // namespace JpegBandReader
