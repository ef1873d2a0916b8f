#include "views/search/SearchViewStyle.h"

#include "views/style/ColorStyle.h"
#include "views/style/Symbols.h"

#include <QLabel>

namespace SearchViewStyle {

namespace {
// Opacity of the text colour for the quaternary style: below the tertiary,
// for decoration that should barely show.
constexpr qreal quaternaryOpacity = 0.18;
} // namespace

QColor controlBackground(const QPalette &palette)
{
    return palette.color(QPalette::Base);
}

QColor quaternary(const QPalette &palette)
{
    QColor color = palette.color(QPalette::WindowText);
    color.setAlphaF(color.alphaF() * quaternaryOpacity);
    return color;
}

void setTextColor(QLabel *label, const QColor &color)
{
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
}

QLabel *symbolLabel(const QString &symbol, int size, const QColor &color, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setObjectName(symbol);
    label->setPixmap(Style::symbolIcon(symbol, color).pixmap(QSize(size, size), label->devicePixelRatioF()));
    label->setFixedSize(size, size);
    return label;
}

} // namespace SearchViewStyle
