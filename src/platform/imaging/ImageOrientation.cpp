/*
 * These geometry helpers map EXIF orientation values to QImage transforms, fit a size under a
 * longest-side bound, and compare aspect ratios.
 */
#include "platform/imaging/ImageOrientation.h"

#include <QTransform>

#include <algorithm>
#include <cmath>

namespace ImageOrientation {

QImage apply(const QImage &image, int exifOrientation)
{
    if (image.isNull())
        return image;
    // In Qt's y-down coordinates a positive rotation turns clockwise on screen.
    const QTransform clockwise90 = QTransform().rotate(90);
    switch (exifOrientation) {
    case 2:
        return image.mirrored(true, false);
    case 3:
        return image.transformed(QTransform().rotate(180));
    case 4:
        return image.mirrored(false, true);
    case 5: // transpose: turn clockwise, then mirror left-right
        return image.transformed(clockwise90).mirrored(true, false);
    case 6:
        return image.transformed(clockwise90);
    case 7: // transverse: turn clockwise, then mirror top-bottom
        return image.transformed(clockwise90).mirrored(false, true);
    case 8:
        return image.transformed(QTransform().rotate(270));
    default:
        return image;
    }
}

bool swapsAxes(int exifOrientation)
{
    return exifOrientation >= 5 && exifOrientation <= 8;
}

QSize fitWithin(const QSize &size, int maxSide)
{
    if (maxSide <= 0 || size.isEmpty() || std::max(size.width(), size.height()) <= maxSide)
        return size;
    // For example, 4000×3000 with maxSide 1000 gives 1000×750. expandedTo keeps a side that rounds
    // to 0, as in a very thin strip, at 1.
    return size.scaled(maxSide, maxSide, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
}

QImage scaledToFit(const QImage &image, int maxSide)
{
    const QSize target = fitWithin(image.size(), maxSide);
    if (image.isNull() || target == image.size())
        return image;
    // IgnoreAspectRatio lands exactly on the computed target, which already keeps the ratio.
    return image.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

bool sameAspect(const QSize &a, const QSize &b, double tolerance)
{
    if (a.isEmpty() || b.isEmpty())
        return false;
    const double ratioA = double(a.width()) / a.height();
    const double ratioB = double(b.width()) / b.height();
    // The tolerance is relative to b: 1.30 against 4:3 differs by 0.033, which is within 0.03 ×
    // 1.333 = 0.04.
    return std::abs(ratioA - ratioB) <= tolerance * ratioB;
}

} // namespace ImageOrientation
