/*
 * Fits a picture into a box, or bounds its longer side by a lone limit, never enlarging, then
 * rounds each side to pixels.
 */
#include "platform/imaging/TemplateSizeRule.h"

#include <algorithm>
#include <cmath>

QSize templateTargetSize(const QSize &size, std::optional<qint64> maxWidth, std::optional<qint64> maxHeight)
{
    const double w = size.width();
    const double h = size.height();
    if (w <= 0 || h <= 0)
        return {};
    double scale = 1.0;
    if (maxWidth && maxHeight)
        scale = std::min(double(*maxWidth) / w, double(*maxHeight) / h);
    else if (maxWidth || maxHeight)
        scale = double(maxWidth ? *maxWidth : *maxHeight) / std::max(w, h);
    scale = std::min(scale, 1.0);
    const double width = std::round(scale * w); // std::round: a half away from zero
    const double height = std::round(scale * h);
    if (width < 1 || height < 1)
        return {};
    return QSize(int(width), int(height));
}
