/*
 * Stateless helpers shared by the sheets. Each one either builds a single configured widget under
 * the given parent and returns it (an icon button, a divider, a label, a group header or a
 * spinner) or computes a value (an icon with a fallback, or a sheet size bounded by the parent
 * window).
 */
#include "views/info/SheetParts.h"

#include "views/style/ColorStyle.h"
#include "views/style/Symbols.h"
#include "views/style/TextStyle.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QScreen>
#include <QToolButton>

namespace SheetParts {

QIcon icon(const QString &symbol, const QIcon &fallback)
{
    const QIcon found = Style::symbolIcon(symbol);
    // The fallback is used only when no symbol icon is found for the name.
    return found.isNull() ? fallback : found;
}

QToolButton *iconButton(const QIcon &icon, const QString &toolTip, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setIcon(icon);
    button->setToolTip(toolTip);
    // The button shows only an icon, so the tooltip also serves as its accessible name.
    button->setAccessibleName(toolTip);
    button->setAutoRaise(true);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

QWidget *divider(QWidget *parent)
{
    auto *line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

QLabel *label(const QString &text, int role, bool secondary, QWidget *parent)
{
    auto *result = new QLabel(parent);
    result->setTextFormat(Qt::PlainText);
    result->setText(text);
    // The role arrives as an int and is cast back to Style::TextRole here.
    result->setFont(Style::font(Style::TextRole(role)));
    if (secondary) {
        QPalette palette = result->palette();
        palette.setColor(QPalette::WindowText, Style::color(Style::ColorRole::secondary, palette));
        result->setPalette(palette);
    }
    return result;
}

QToolButton *groupHeader(const QString &group, int count, bool expanded, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setAutoRaise(true);
    button->setAccessibleName(group);
    auto *row = new QHBoxLayout(button);
    row->setContentsMargins(4, 2, 4, 2);
    row->setSpacing(6);
    auto *arrow = new QLabel(button);
    arrow->setPixmap(Style::symbolIcon(expanded ? QStringLiteral("chevron.down") : QStringLiteral("chevron.right"),
                                       Style::color(Style::ColorRole::secondary))
                         .pixmap(10, 10));
    arrow->setFixedWidth(12);
    QLabel *name = label(group, int(Style::TextRole::subheadline), false, button);
    name->setFont(Style::font(Style::TextRole::subheadline, QFont::Medium));
    // Shows the item count in brackets, for example "(12)".
    QLabel *countLabel = label(QStringLiteral("(%1)").arg(count), int(Style::TextRole::caption), true, button);
    countLabel->setObjectName(QStringLiteral("groupCount"));
    for (QLabel *part : {arrow, name, countLabel}) {
        // The whole row is the button.
        part->setAttribute(Qt::WA_TransparentForMouseEvents);
        row->addWidget(part);
    }
    row->addStretch(1);
    // The button's own size hint comes from its icon and text, which are empty here, so the
    // minimum size is taken from the child layout to keep the labels from being clipped.
    button->setMinimumSize(row->sizeHint());
    return button;
}

QSize sheetSize(QWidget *parent, QSize wanted)
{
    QSize room;
    if (parent && parent->window())
        room = parent->window()->size();
    else if (QScreen *screen = parent ? parent->screen() : nullptr)
        room = screen->availableSize();
    // With no parent, room stays an invalid QSize and the wanted size is returned unchanged.
    if (!room.isValid() || room.isEmpty())
        return wanted;
    // Wanted 800x600 in a 700x900 window is bounded to 660x560 by the room minus 40 on each side,
    // then raised to at least 320x240, giving 660x560; a 300x200 window gives 260x160, which is
    // raised to 320x240.
    return wanted.boundedTo(room - QSize(40, 40)).expandedTo(QSize(320, 240));
}

QWidget *spinner(QWidget *parent)
{
    auto *bar = new QProgressBar(parent);
    // A range of 0 to 0 makes QProgressBar show a busy indicator rather than a percentage.
    bar->setRange(0, 0);
    bar->setTextVisible(false);
    bar->setFixedSize(48, 8);
    return bar;
}

} // namespace SheetParts
