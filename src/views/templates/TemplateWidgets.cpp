/*
 * Factory functions that create widgets styled from the shared text and colour roles, with no
 * parent unless one is passed, so the caller takes ownership by adding them to a layout. Colours
 * are set through widget palettes, except on the cards, whose looks come from style sheets keyed
 * to their object names. optionCard builds a card's frame and body once; showOptionCardOn is then
 * called each time the option changes, to switch the card between its on and off looks.
 */
#include "views/templates/TemplateWidgets.h"

#include "views/style/Symbols.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QFontDatabase>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace TemplateWidgets {

QLabel *label(const QString &text, const QFont &font, Style::ColorRole color, QWidget *parent)
{
    auto *result = new QLabel(text, parent);
    // Plain text keeps characters such as "<" in names or descriptions from being read as rich
    // text.
    result->setTextFormat(Qt::PlainText);
    result->setFont(font);
    QPalette palette = result->palette();
    palette.setColor(QPalette::WindowText, Style::color(color));
    result->setPalette(palette);
    return result;
}

QLabel *label(const QString &text, Style::TextRole role, Style::ColorRole color, QWidget *parent)
{
    return label(text, Style::font(role), color, parent);
}

void setButtonTextColor(QAbstractButton *button, const QColor &color)
{
    // Only the Active and Inactive groups are set, so the Disabled group keeps the style's dimmed
    // colour.
    QPalette palette = button->palette();
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive})
        palette.setColor(group, QPalette::ButtonText, color);
    button->setPalette(palette);
}

QLabel *symbol(const QString &name, int size, const QColor &color, QWidget *parent)
{
    auto *result = new QLabel(parent);
    // Always the bundled drawing: status icons must keep their colours under any icon theme.
    result->setPixmap(Style::bundledSymbolIcon(name, color).pixmap(size, size));
    result->setFixedSize(size, size);
    return result;
}

QWidget *symbolLabel(const QString &symbolName, const QString &text, Style::TextRole role, const QColor &color,
                     int spacing, QWidget *parent)
{
    auto *row = new QWidget(parent);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    const QFont font = Style::font(role);
    // The symbol is sized to the font's line height, so it matches the text in every role.
    const int size = QFontMetrics(font).height();
    layout->addWidget(symbol(symbolName, size, color));
    auto *textLabel = new QLabel(text);
    textLabel->setTextFormat(Qt::PlainText);
    textLabel->setFont(font);
    // This overload takes a plain QColor, so the stock colours such as green(), which have no
    // role, can be used.
    QPalette palette = textLabel->palette();
    palette.setColor(QPalette::WindowText, color);
    textLabel->setPalette(palette);
    layout->addWidget(textLabel);
    return row;
}

QWidget *symbolLabel(const QString &symbolName, const QString &text, Style::TextRole role, Style::ColorRole color,
                     int spacing, QWidget *parent)
{
    return symbolLabel(symbolName, text, role, Style::color(color), spacing, parent);
}

QFrame *card(QWidget *parent)
{
    auto *frame = new QFrame(parent);
    frame->setObjectName(QStringLiteral("templateCard"));
    frame->setAutoFillBackground(false);
    // The ID selector keeps the rule on this frame alone; a bare QFrame rule would also paint
    // nested frames such as dividers.
    frame->setStyleSheet(QStringLiteral("#templateCard { background: palette(base); border-radius: 8px; }"));
    return frame;
}

OptionCard optionCard(const QString &title, const QString &description, QCheckBox *toggle, QWidget *content)
{
    OptionCard card;
    // The frame has no parent; the caller must put it in a layout.
    card.frame = new QFrame;
    card.frame->setObjectName(QStringLiteral("optionCard"));
    auto *column = new QVBoxLayout(card.frame);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *header = new QHBoxLayout;
    header->setContentsMargins(12, 12, 12, 12);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(label(title, Style::font(Style::TextRole::subheadline, QFont::Medium), Style::ColorRole::primary));
    if (!description.isEmpty())
        texts->addWidget(label(description, Style::TextRole::caption, Style::ColorRole::secondary));
    header->addLayout(texts, 1);
    // The toggle is placed in the header but not connected here; the caller calls showOptionCardOn
    // when it changes.
    header->addWidget(toggle);
    column->addLayout(header);
    // Below the title: a divider inset 12 at both ends, then the content
    // with 12 on every side.
    card.body = new QWidget;
    auto *bodyColumn = new QVBoxLayout(card.body);
    bodyColumn->setContentsMargins(0, 0, 0, 0);
    bodyColumn->setSpacing(0);
    auto *dividerRow = new QHBoxLayout;
    dividerRow->setContentsMargins(12, 0, 12, 0);
    dividerRow->addWidget(divider());
    bodyColumn->addLayout(dividerRow);
    auto *contentBox = new QVBoxLayout;
    contentBox->setContentsMargins(12, 12, 12, 12);
    contentBox->addWidget(content);
    bodyColumn->addLayout(contentBox);
    column->addWidget(card.body);
    return card;
}

void showOptionCardOn(const OptionCard &card, bool on, const QColor &onColour)
{
    // Hiding the body hides the divider and the content with it, so a card that is off shows only
    // its header.
    card.body->setVisible(on);
    const QColor border = on ? onColour : Style::color(Style::ColorRole::separator);
    // The colour goes in as #AARRGGBB so its alpha is kept; with green() an on card gets "border:
    // 2px solid #ff34c759".
    card.frame->setStyleSheet(QStringLiteral("QFrame#optionCard { background: palette(base); border: %1px solid %2; "
                                             "border-radius: 8px; }")
                                  .arg(on ? 2 : 1)
                                  .arg(border.name(QColor::HexArgb)));
}

QFrame *divider(QWidget *parent)
{
    auto *line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    QPalette palette = line->palette();
    // A plain-shadow QFrame line is drawn in the WindowText colour, so setting it here colours the
    // line.
    palette.setColor(QPalette::WindowText, Style::color(Style::ColorRole::separator));
    line->setPalette(palette);
    return line;
}

QFont monospaced(Style::TextRole role)
{
    // The system fixed-width family takes the role's point size, so tokens match the size of the
    // text beside them.
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPointSizeF(Style::font(role).pointSizeF());
    return font;
}

QColor green()
{
    return QColor(0x34, 0xc7, 0x59);
}

QColor orange()
{
    return QColor(0xff, 0x95, 0x00);
}

QColor red()
{
    return QColor(0xff, 0x3b, 0x30);
}

} // namespace TemplateWidgets
