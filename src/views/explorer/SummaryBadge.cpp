/*
 * Shows a symbol and a caption side by side over a rounded, faintly tinted backing. The
 * constructor places the two child labels once, and paintEvent redraws the backing under them on
 * every paint.
 */
#include "views/explorer/SummaryBadge.h"

#include "views/explorer/ItemText.h"
#include "views/style/Labels.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

namespace {
constexpr int symbolSize = 9;
constexpr qreal cornerRadius = 4;
constexpr double backgroundOpacity = 0.1;
} // namespace

SummaryBadge::SummaryBadge(const QString &symbol, const QString &text, QWidget *parent)
    : QWidget(parent), m_symbol(symbol), m_text(text)
{
    auto *layout = new QHBoxLayout(this);
    // These margins give the 4-pixel corner radius painted below some room around the symbol and
    // the text.
    layout->setContentsMargins(6, 2, 6, 2);
    layout->setSpacing(3);
    layout->addWidget(Style::symbolLabel(symbol, symbolSize, Style::color(Style::ColorRole::secondary), this));
    layout->addWidget(
        Style::label(ItemText::displayable(text), Style::TextRole::caption2, Style::ColorRole::secondary, this));
}

void SummaryBadge::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor fill = Style::color(Style::ColorRole::secondary);
    // The secondary colour keeps its hue, and only its own alpha is scaled by 0.1. An opaque
    // colour (alpha 1.0) therefore fills at 0.1, and one already at 0.5 fills at 0.05.
    fill.setAlphaF(fill.alphaF() * backgroundOpacity);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(rect(), cornerRadius, cornerRadius);
}
