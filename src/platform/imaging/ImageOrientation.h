#pragma once

#include <QImage>
#include <QSize>

// Small geometry helpers shared by the decoders of the image layer.
namespace ImageOrientation {

// The image as it should be shown for an EXIF orientation (1..8); values out
// of range leave it unchanged.
QImage apply(const QImage &image, int exifOrientation);

// True when the orientation swaps width and height (5..8).
bool swapsAxes(int exifOrientation);

// `size` scaled down, keeping its aspect ratio, so that its longer side is at
// most maxSide; never enlarged. maxSide <= 0 leaves it unchanged.
QSize fitWithin(const QSize &size, int maxSide);

// `image` smoothly scaled down to fitWithin(image.size(), maxSide).
QImage scaledToFit(const QImage &image, int maxSide);

// Whether two sizes have the same aspect ratio within `tolerance` (relative),
// orientation-independent only when the caller swaps first.
bool sameAspect(const QSize &a, const QSize &b, double tolerance);

} // namespace ImageOrientation
