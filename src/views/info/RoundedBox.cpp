/*
 * A widget whose only drawing is one antialiased rounded rectangle covering its whole rect, filled
 * with the colour fillColor picks for the Fill given at construction.
 */
#include "views/info/RoundedBox.h"

#include "views/style/ColorStyle.h"

#include <QPainter>
#include <QPainterPath>

RoundedBox::RoundedBox(Fill fill, int radius, QWidget *parent) : QWidget(parent), m_fill(fill), m_radius(radius) {}

QColor RoundedBox::fillColor() const
{
    // The colour is worked out again on every paint from the current palette, so a palette change
    // shows at the next repaint.
    switch (m_fill) {
    case Fill::control:
        return palette().color(QPalette::AlternateBase);
    case Fill::quaternary: {
        QColor colour = palette().color(QPalette::WindowText);
        // The alpha is set to 0.05 outright, whatever the text colour's own alpha was.
        colour.setAlphaF(0.05f);
        return colour;
    }
    case Fill::error:
        return QColor(255, 59, 48, 26);
    case Fill::secondary: {
        QColor colour = Style::color(Style::ColorRole::secondary, palette());
        // Scales the existing alpha, so a secondary colour at 0.6 ends at 0.12.
        colour.setAlphaF(colour.alphaF() * 0.2f);
        return colour;
    }
    }
    // Reached only if m_fill holds a value outside the enum; the result is an invalid QColor.
    return {};
}

void RoundedBox::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), m_radius, m_radius);
    painter.fillPath(path, fillColor());
}
