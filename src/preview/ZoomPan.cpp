/*
 * Pure functions for preview geometry: zoomAround moves the pan so the focal point holds,
 * fitFactor scales the picture to the area, and the frame functions build on it to place the drawn
 * picture and map screen points back into it.
 */
#include "preview/ZoomPan.h"

#include <algorithm>

namespace ZoomMath {

ZoomPan zoomAround(const ZoomPan &current, double newZoom, QPointF focal, double minZoom, double maxZoom)
{
    const double zoom = std::clamp(newZoom, minZoom, maxZoom);
    if (zoom <= minZoom)
        return ZoomPan{zoom, QPointF()};
    // A zero or negative current zoom gives no ratio, so the pan is kept as is.
    if (current.zoom <= 0)
        return ZoomPan{zoom, current.pan};
    const double r = zoom / current.zoom;
    // Zooming from 2 to 4 at focal (100, 0) with pan (10, 0): r is 2, so the pan becomes (20 -
    // 100, 0) = (-80, 0).
    return ZoomPan{zoom, r * current.pan - (r - 1.0) * focal};
}

double fitFactor(QSizeF imageSize, QSizeF area, double margin)
{
    if (imageSize.width() <= 0 || imageSize.height() <= 0)
        return 1.0;
    const double fit =
        std::min((area.width() - margin) / imageSize.width(), (area.height() - margin) / imageSize.height());
    // The lower clamp keeps an area smaller than the margin from giving a negative scale.
    return std::clamp(fit, 0.0, 1.0);
}

QRectF unshiftedImageFrame(QSizeF imageSize, const QRectF &area, double margin, double zoom)
{
    const double scale = fitFactor(imageSize, area.size(), margin) * zoom;
    const QSizeF size(imageSize.width() * scale, imageSize.height() * scale);
    QRectF frame(QPointF(), size);
    frame.moveCenter(area.center());
    return frame;
}

QRectF imageFrame(QSizeF imageSize, const QRectF &area, double margin, const ZoomPan &state)
{
    return unshiftedImageFrame(imageSize, area, margin, state.zoom).translated(state.pan);
}

QPointF imagePointAt(QPointF screenPoint, QSizeF imageSize, const QRectF &area, double margin, const ZoomPan &state)
{
    const QRectF frame = imageFrame(imageSize, area, margin, state);
    // Frame width over picture width is fit times zoom, the points drawn per picture point.
    const double scale = imageSize.width() > 0 ? frame.width() / imageSize.width() : 1.0;
    return (screenPoint - frame.topLeft()) / scale;
}

} // namespace ZoomMath
