/*
 * Factory functions that each create one new widget styled with the shared Style fonts, colours
 * and symbols; the preview panel and Quick Look put these together into headers, buttons and
 * messages. Colours go through the widget palette's WindowText role. symbolMessage is built from
 * symbol and label, and centred places any content between two stretches.
 */
#include "views/preview/PreviewWidgets.h"

#include "views/sidebar/ElidedLabel.h"
#include "views/style/Symbols.h"

#include <QFrame>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace PreviewWidgets {

QLabel *label(const QString &text, Style::TextRole role, const QColor &color, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setFont(Style::font(role));
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
    return label;
}

QLabel *symbol(const QString &name, int pointSize, const QColor &color, QWidget *parent)
{
    auto *label = new QLabel(parent);
    // The icon is drawn once here into a fixed pixmap, so the label does not follow later colour
    // changes.
    label->setPixmap(Style::bundledSymbolIcon(name, color).pixmap(pointSize, pointSize));
    label->setAlignment(Qt::AlignCenter);
    return label;
}

QToolButton *symbolButton(const QString &name, int pointSize, const QString &toolTip, QWidget *parent,
                          const QColor &tint)
{
    auto *button = new QToolButton(parent);
    button->setAutoRaise(true);
    // A valid tint draws the bundled symbol in that colour; the default, an invalid QColor, uses
    // the themed symbolIcon instead.
    button->setIcon(tint.isValid() ? Style::bundledSymbolIcon(name, tint) : Style::symbolIcon(name));
    button->setIconSize(QSize(pointSize, pointSize));
    button->setToolTip(toolTip);
    // Clicking the button leaves keyboard focus where it was, for instance on the view that
    // handles the keys.
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

QFrame *verticalDivider(int height, QWidget *parent)
{
    auto *line = new QFrame(parent);
    line->setFrameShape(QFrame::VLine);
    line->setFrameShadow(QFrame::Plain);
    line->setFixedHeight(height);
    QPalette palette = line->palette();
    palette.setColor(QPalette::WindowText, Style::color(Style::ColorRole::separator));
    line->setPalette(palette);
    return line;
}

ElidedLabel *nameLabel(Style::TextRole role, const QColor &color, QWidget *parent)
{
    auto *label = new ElidedLabel(QString(), Qt::ElideMiddle, parent);
    label->setFont(Style::font(role));
    // Preferred width lets the row layout give the label less than the full name's width.
    label->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
    return label;
}

QWidget *symbolMessage(const QString &symbolName, int pointSize, const QColor &symbolColor,
                       const QList<MessageLine> &lines, QWidget *parent)
{
    auto *content = new QWidget(parent);
    auto *column = new QVBoxLayout(content);
    column->setSpacing(0);
    column->addWidget(symbol(symbolName, pointSize, symbolColor), 0, Qt::AlignHCenter);
    for (const MessageLine &line : lines) {
        // The gap goes before each line, so the first line's spaceAbove separates it from the
        // symbol; column spacing is zero so only these gaps count.
        column->addSpacing(line.spaceAbove);
        column->addWidget(label(line.text, line.role, line.color), 0, Qt::AlignHCenter);
    }
    return content;
}

QWidget *centred(QWidget *content, QWidget *parent)
{
    auto *page = new QWidget(parent);
    auto *layout = new QVBoxLayout(page);
    // Equal stretches above and below keep the content vertically centred at its size hint, while
    // AlignHCenter centres it across.
    layout->addStretch();
    layout->addWidget(content, 0, Qt::AlignHCenter);
    layout->addStretch();
    return page;
}

QString percentText(double zoom)
{
    // 1.5 shows as 150 %; the small epsilon keeps 1.1 (1.1000000000000001 or
    // 1.0999999999999999 after wheel steps) from showing as 109 %.
    return QStringLiteral("%1%").arg(int(std::floor(zoom * 100.0 + 1e-6)));
}

} // namespace PreviewWidgets
