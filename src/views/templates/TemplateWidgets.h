#pragma once

#include "views/style/ColorStyle.h"
#include "views/style/TextStyle.h"

#include <QFont>
#include <QString>

class QAbstractButton;
class QCheckBox;
class QFrame;
class QLabel;
class QLayout;
class QWidget;

// Small building blocks shared by the template views: plain-text labels in
// the house text roles and colours, symbol labels, and the rounded cards.
namespace TemplateWidgets {

// A label that never interprets its text as markup.
QLabel *label(const QString &text, Style::TextRole role = Style::TextRole::body,
              Style::ColorRole color = Style::ColorRole::primary, QWidget *parent = nullptr);
QLabel *label(const QString &text, const QFont &font, Style::ColorRole color, QWidget *parent = nullptr);
// A symbol followed by a text, in one role and colour.
QWidget *symbolLabel(const QString &symbol, const QString &text, Style::TextRole role, Style::ColorRole color,
                     int spacing = 6, QWidget *parent = nullptr);
QWidget *symbolLabel(const QString &symbol, const QString &text, Style::TextRole role, const QColor &color,
                     int spacing = 6, QWidget *parent = nullptr);
// A symbol drawn at `size` points in `color`.
QLabel *symbol(const QString &name, int size, const QColor &color, QWidget *parent = nullptr);
// A rounded box (radius 8) on the control background colour.
QFrame *card(QWidget *parent = nullptr);
// A rounded card for one option of a form: the title (with `description`
// under it, when not empty) and `toggle` at the right, then, below a divider,
// `content` in the body that shows while the option is on.
struct OptionCard
{
    QFrame *frame = nullptr;
    QWidget *body = nullptr;
};
OptionCard optionCard(const QString &title, const QString &description, QCheckBox *toggle, QWidget *content);
// Shows the card on (body shown, 2-pixel border in `onColour`) or off (body
// hidden, 1-pixel separator border).
void showOptionCardOn(const OptionCard &card, bool on, const QColor &onColour);
// A horizontal or vertical line.
QFrame *divider(QWidget *parent = nullptr);
// Sets a button's title colour; a disabled button keeps the style's dimmed one.
void setButtonTextColor(QAbstractButton *button, const QColor &color);
// The monospaced form of a role's font.
QFont monospaced(Style::TextRole role);
// Stock colours of the status icons.
QColor green();
QColor orange();
QColor red();

} // namespace TemplateWidgets
