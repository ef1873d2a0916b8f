/*
 * Lays out one symbol and one word side by side inside 12 by 7 point padding and paints a rounded
 * control-background box behind them. The widget's size is fixed to its contents.
 */
#include "views/search/SearchHintItem.h"

#include "views/search/SearchViewStyle.h"
#include "views/style/ColorStyle.h"
#include "views/style/TextStyle.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>

namespace {
constexpr int symbolSize = 11;
// The symbol's label is 14 points wide for an 11-point symbol and centres it, so symbols of
// different widths line up across items.
constexpr int symbolFrameWidth = 14;
} // namespace

SearchHintItem::SearchHintItem(const QString &symbol, const QString &text, QWidget *parent) : QWidget(parent)
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(12, 7, 12, 7);
    layout->setSpacing(6);
    QLabel *icon =
        SearchViewStyle::symbolLabel(symbol, symbolSize, Style::color(Style::ColorRole::secondary, palette()), this);
    icon->setFixedWidth(symbolFrameWidth);
    icon->setAlignment(Qt::AlignCenter);
    layout->addWidget(icon);
    auto *label = new QLabel(text, this);
    label->setTextFormat(Qt::PlainText);
    label->setFont(Style::font(Style::TextRole::callout));
    layout->addWidget(label);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void SearchHintItem::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // Antialiasing keeps the 6-point corners smooth; the fill covers the whole widget, padding
    // included.
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath box;
    box.addRoundedRect(QRectF(rect()), cornerRadius, cornerRadius);
    painter.fillPath(box, SearchViewStyle::controlBackground(palette()));
}
