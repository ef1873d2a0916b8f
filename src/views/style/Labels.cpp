/*
 * Factories for small styled widgets; each returns a new widget owned by the given parent, or
 * unowned when the parent is null.
 */
#include "views/style/Labels.h"

#include "views/style/Symbols.h"

#include <QFrame>
#include <QLabel>

namespace Style {

QColor warningOrange()
{
    return QColor(0xff, 0x95, 0x00);
}

void setTextColor(QLabel *label, const QColor &color)
{
    // Text is set as well as WindowText, so the colour holds whichever of the two roles the style
    // draws the label with.
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    palette.setColor(QPalette::Text, color);
    label->setPalette(palette);
}

QLabel *label(const QString &text, const QFont &font, const QColor &color, QWidget *parent)
{
    auto *result = new QLabel(parent);
    // The format is fixed before the text arrives, so text that looks like markup is shown
    // character for character.
    result->setTextFormat(Qt::PlainText);
    result->setText(text);
    result->setFont(font);
    setTextColor(result, color);
    return result;
}

QLabel *label(const QString &text, TextRole role, ColorRole color, QWidget *parent)
{
    return label(text, font(role), Style::color(color), parent);
}

QLabel *symbolLabel(const QString &symbol, int size, const QColor &tint, QWidget *parent)
{
    auto *result = new QLabel(parent);
    result->setPixmap(symbolIcon(symbol, tint).pixmap(size, size));
    result->setFixedSize(size, size);
    // The symbol's name becomes the accessible name, since the picture alone gives a screen reader
    // nothing to read.
    result->setAccessibleName(symbol);
    return result;
}

QFrame *divider(QWidget *parent)
{
    auto *line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

} // namespace Style
