/*
 * Computes the resize sheet's target size in doubles, so any 64-bit limit divides without
 * overflow, then rounds each side back to pixels.
 */
#include "platform/imaging/ResizeSizeRule.h"

#include <algorithm>
#include <cmath>

QSize resizeTargetSize(const QSize &size, std::optional<qint64> maxEdge)
{
    const double w = size.width();
    const double h = size.height();
    if (w <= 0 || h <= 0)
        return {};
    const double longest = std::max(w, h);
    const double limit = maxEdge ? double(*maxEdge) : std::trunc(longest);
    // 3000x2000 with a limit of 1500 gives a scale of 0.5, so 1500x1000.
    const double scale = std::min(limit / longest, 1.0);
    const double width = std::round(w * scale); // a half away from zero
    const double height = std::round(h * scale);
    if (!(width >= 1) || !(height >= 1))
        return {};
    return QSize(int(width), int(height));
}
