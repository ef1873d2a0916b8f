/*
 * Draws an SVG whose colours are written as "currentColor". On each paint the engine replaces that
 * word with the colour chosen for the icon mode: the tint if one was given, otherwise the
 * application palette at that moment. pixmap draws through paint onto a transparent pixmap, and
 * clone copies the bytes and the tint.
 */
#include "views/style/private/SymbolIconEngine.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPalette>
#include <QPixmap>
#include <QSvgRenderer>

namespace {
// How strongly a disabled tinted symbol is drawn; the palette has no disabled
// form of an arbitrary tint.
constexpr qreal disabledOpacity = 0.4;
} // namespace

SymbolIconEngine::SymbolIconEngine(const QByteArray &svg, std::optional<QColor> tint) : m_svg(svg), m_tint(tint) {}

// A tint takes priority over the palette. In Disabled mode the tint's alpha is multiplied by 0.4,
// so an opaque tint drops to 0.4. Without a tint, Disabled uses the disabled WindowText colour,
// Selected uses HighlightedText, and every other mode uses WindowText.
QColor SymbolIconEngine::colorFor(QIcon::Mode mode) const
{
    const QPalette palette = QGuiApplication::palette();
    if (m_tint) {
        QColor color = *m_tint;
        if (mode == QIcon::Disabled)
            color.setAlphaF(color.alphaF() * disabledOpacity);
        return color;
    }
    if (mode == QIcon::Disabled)
        return palette.color(QPalette::Disabled, QPalette::WindowText);
    if (mode == QIcon::Selected)
        return palette.color(QPalette::HighlightedText);
    return palette.color(QPalette::WindowText);
}

void SymbolIconEngine::paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State)
{
    const QColor color = colorFor(mode);
    QByteArray svg = m_svg;
    // The hex name carries no alpha, so every occurrence gets the opaque colour; transparency is
    // applied afterwards through the painter's opacity.
    svg.replace("currentColor", color.name(QColor::HexRgb).toLatin1());
    QSvgRenderer renderer(svg);
    // An SVG that fails to parse draws nothing.
    if (!renderer.isValid())
        return;
    painter->save();
    // Multiplies the painter's existing opacity instead of replacing it; save and restore keep
    // this change from reaching later drawing.
    painter->setOpacity(painter->opacity() * color.alphaF());
    // Keep the drawing square and centred in whatever rectangle it is given.
    const int side = qMin(rect.width(), rect.height());
    // For a 40×24 rect the side is 24 and the square starts 8 pixels in from the left.
    const QRect square(rect.x() + (rect.width() - side) / 2, rect.y() + (rect.height() - side) / 2, side, side);
    renderer.render(painter, square);
    painter->restore();
}

QPixmap SymbolIconEngine::pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state)
{
    QPixmap pixmap(size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    paint(&painter, QRect(QPoint(0, 0), size), mode, state);
    return pixmap;
}

QIconEngine *SymbolIconEngine::clone() const
{
    return new SymbolIconEngine(m_svg, m_tint);
}

QString SymbolIconEngine::key() const
{
    return QStringLiteral("QuorvelaSymbol");
}
