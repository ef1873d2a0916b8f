#pragma once

#include <QPointF>
#include <QRectF>
#include <QSizeF>

// The zoom and pan of a preview: `zoom` is the factor over the fitted size
// (1 shows the whole picture), `pan` the shift in points of the picture's
// centre from the centre of the area it is centred in. Coordinates have their
// origin at the top left and y grows downward, as everywhere in the widgets.
struct ZoomPan
{
    double zoom = 1.0;
    QPointF pan;

    bool operator==(const ZoomPan &) const = default;
};

namespace ZoomMath {

inline constexpr double kMinZoom = 1.0;
inline constexpr double kMaxZoom = 10.0;

// Zooms to `newZoom` (clamped to [minZoom, maxZoom]) so that the picture point
// under `focal` stays where it is. `focal` is the pointer measured from the
// centre of the area the picture is centred in.
//
// A screen point p (from that centre) shows the picture point
//     q = (p - pan) / (zoom * fit).
// Keeping q under p at the new zoom z' asks for p = pan' + q * z' * fit, so
//     pan' = p - (p - pan) * r = r * pan - (r - 1) * p,   r = z' / z.
// At the lower bound the picture fits whole, and the pan returns to zero.
ZoomPan zoomAround(const ZoomPan &current, double newZoom, QPointF focal, double minZoom = kMinZoom,
                   double maxZoom = kMaxZoom);

// The factor that fits a picture of `imageSize` points into `area` less
// `margin` points along each axis, never enlarging it beyond its own size.
double fitFactor(QSizeF imageSize, QSizeF area, double margin);

// Where the picture is drawn: its fitted size times the zoom, centred in
// `area` and shifted by the pan.
QRectF imageFrame(QSizeF imageSize, const QRectF &area, double margin, const ZoomPan &state);

// The frame before the pan shift (where the pointer is taken as over the picture).
QRectF unshiftedImageFrame(QSizeF imageSize, const QRectF &area, double margin, double zoom);

// The picture point (in picture points from its top-left corner) shown at
// `screenPoint`.
QPointF imagePointAt(QPointF screenPoint, QSizeF imageSize, const QRectF &area, double margin, const ZoomPan &state);

} // namespace ZoomMath
