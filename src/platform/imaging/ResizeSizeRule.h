#pragma once

#include <QSize>

#include <optional>

// The size of the resize sheet's copy of an upright picture of `size`: its
// longest edge at most `maxEdge` (any 64-bit value the size field accepts),
// never enlarged; absent keeps the picture's size. Each side is rounded to
// the nearest whole pixel, a half away from zero. A side below 1 pixel (a
// limit of 0 or less, or a sliver of a picture) gives an empty size: no
// image can be made.
QSize resizeTargetSize(const QSize &size, std::optional<qint64> maxEdge);
