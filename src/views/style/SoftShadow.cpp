/*
 * Draws a blurred rounded-rectangle shadow around a panel from one small pre-rendered tile. The
 * constructor paints the smallest rounded rectangle with the given corners into a square image,
 * blurs its alpha, and keeps the result as a pixmap. paint stretches that tile around a panel of
 * any size by nine-patch drawing, and extent gives the rectangle that panel and shadow together
 * cover, so a caller can repaint or reserve it.
 */
#include "views/style/SoftShadow.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <qdrawutil.h>

#include <vector>

namespace {

// A running-sum box blur of the alpha along rows or columns over a window of 2*radius+1 pixels;
// pixels beyond the image count as 0, so the alpha fades towards the edges. Each line is copied
// into source first, because the writes would otherwise feed later sums.
void boxBlurAlpha(QImage &image, int radius, bool horizontal)
{
    const int width = image.width();
    const int height = image.height();
    const int lines = horizontal ? height : width;
    const int length = horizontal ? width : height;
    std::vector<int> source(static_cast<size_t>(length));
    for (int line = 0; line < lines; ++line) {
        auto pixel = [&](int i) -> QRgb * {
            return reinterpret_cast<QRgb *>(image.scanLine(horizontal ? line : i)) + (horizontal ? i : line);
        };
        for (int i = 0; i < length; ++i)
            source[size_t(i)] = qAlpha(*pixel(i));
        int sum = 0;
        for (int i = -radius; i <= radius; ++i)
            sum += i >= 0 && i < length ? source[size_t(i)] : 0;
        for (int i = 0; i < length; ++i) {
            const int alpha = sum / (2 * radius + 1);
            *pixel(i) = qRgba(0, 0, 0, alpha); // premultiplied black: colour channels stay 0
            const int leaving = i - radius;
            const int entering = i + radius + 1;
            sum -= leaving >= 0 ? source[size_t(leaving)] : 0;
            sum += entering < length ? source[size_t(entering)] : 0;
        }
    }
}

} // namespace

SoftShadow::SoftShadow(int blurRadius, int cornerRadius, qreal opacity, int offsetY)
    : m_margin(blurRadius), m_cornerRadius(cornerRadius), m_offsetY(offsetY)
{
    // Example: blurRadius 12 and cornerRadius 6 give side 37 and a 13-pixel rounded rectangle at
    // offset 12; the extra odd pixel is the middle row and column that paint stretches.
    const int side = 2 * (m_margin + cornerRadius) + 1;
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(m_margin, m_margin, side - 2 * m_margin, side - 2 * m_margin), cornerRadius,
                             cornerRadius);
        painter.fillPath(shape, QColor(0, 0, 0, int(255 * opacity)));
    }
    // Three box blurs of a third of the radius come close to a Gaussian
    // reaching as far as the radius.
    for (int pass = 0; pass < 3; ++pass) {
        // With blurRadius below 3 the radius is 0, and each pass leaves the image as it was.
        boxBlurAlpha(image, blurRadius / 3, true);
        boxBlurAlpha(image, blurRadius / 3, false);
    }
    m_tile = QPixmap::fromImage(image);
}

void SoftShadow::paint(QPainter &painter, const QRect &panel) const
{
    // Margins of margin plus corner keep the corners and blurred borders unscaled, so only the
    // tile's one-pixel middle stretches to the panel's size; offsetY moves the whole shadow down.
    const int edge = m_margin + m_cornerRadius;
    qDrawBorderPixmap(&painter, panel.adjusted(-m_margin, -m_margin, m_margin, m_margin).translated(0, m_offsetY),
                      QMargins(edge, edge, edge, edge), m_tile);
}

QRect SoftShadow::extent(const QRect &panel) const
{
    return panel.united(panel.adjusted(-m_margin, -m_margin, m_margin, m_margin).translated(0, m_offsetY));
}
