#pragma once

#include <QColor>
#include <QIconEngine>

#include <optional>

// Draws one bundled symbol drawing at any size. The drawing is written in
// "currentColor"; the engine fills in the tint, or the palette's text colour
// of the icon's mode at the moment of painting, so the symbol follows a theme
// change and shows greyed when disabled.
class SymbolIconEngine : public QIconEngine
{
public:
    SymbolIconEngine(const QByteArray &svg, std::optional<QColor> tint);

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state) override;
    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override;
    QIconEngine *clone() const override;
    QString key() const override;

private:
    QColor colorFor(QIcon::Mode mode) const;

    QByteArray m_svg;
    std::optional<QColor> m_tint;
};
