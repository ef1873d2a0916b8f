#pragma once

#include <QSize>
#include <QtGlobal>

#include <optional>

// The size of a template's re-encoded copy for an upright picture of `size`:
// with both limits, the largest size that fits the box; with one limit alone,
// that limit bounds the longer side, whichever field holds it; with none, the
// picture's own size. Never enlarged. Each side is rounded to the nearest
// whole pixel, a half away from zero. A side below 1 pixel (a limit of 0 or
// less, or a sliver of a picture) gives an empty size: no image can be made.
QSize templateTargetSize(const QSize &size, std::optional<qint64> maxWidth, std::optional<qint64> maxHeight);
