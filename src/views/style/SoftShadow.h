#pragma once

#include <QPixmap>
#include <QRect>

class QPainter;

// The soft shadow under a rounded panel: a blurred rounded rectangle made
// once as a small tile and drawn in nine pieces around the panel. It costs
// the same at any panel size and whatever changes inside the panel, where a
// graphics effect would render and blur the panel's whole picture again at
// every change of any widget in it.
class SoftShadow
{
public:
    // `blurRadius`: how far the shadow reaches beyond the panel's edge.
    SoftShadow(int blurRadius, int cornerRadius, qreal opacity, int offsetY);

    // Paints the shadow of `panel`, given in the painter's coordinates.
    void paint(QPainter &painter, const QRect &panel) const;
    // The area the shadow of `panel` covers, the panel included.
    QRect extent(const QRect &panel) const;

private:
    QPixmap m_tile;
    int m_margin = 0;
    int m_cornerRadius = 0;
    int m_offsetY = 0;
};
