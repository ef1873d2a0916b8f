/*
 * Builds a titled section: a headline label above a RoundedBox whose vertical layout collects rows
 * made by addRow or any widget passed to addWidget. Each row is a widget holding a fixed-width,
 * secondary-coloured name label beside a wrapping, selectable value label. Rows are not kept in a
 * list; rowTexts finds them again by the object names addRow gives them, so those names must stay
 * the same in both places.
 */
#include "views/info/InfoSection.h"

#include "views/info/RoundedBox.h"
#include "views/style/ColorStyle.h"
#include "views/style/TextStyle.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {
// Width in pixels of the name column, so the values in every row of one section start at the same
// x position.
constexpr int labelColumnWidth = 100;
}

InfoSection::InfoSection(const QString &title, QWidget *parent) : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    m_title = new QLabel(title, this);
    m_title->setFont(Style::font(Style::TextRole::headline));
    layout->addWidget(m_title);
    auto *box = new RoundedBox(RoundedBox::Fill::control, 10, this);
    // The box's own layout; addRow and addWidget append to it, so the box grows with its rows
    // while the title stays outside it.
    m_content = new QVBoxLayout(box);
    m_content->setContentsMargins(16, 16, 16, 16);
    m_content->setSpacing(10);
    layout->addWidget(box);
}

QString InfoSection::title() const
{
    return m_title->text();
}

QLabel *InfoSection::addRow(const QString &label, const QString &value)
{
    auto *row = new QWidget(this);
    row->setObjectName(QStringLiteral("infoRow"));
    auto *rowLayout = new QHBoxLayout(row);
    rowLayout->setContentsMargins(0, 0, 0, 0);
    rowLayout->setSpacing(12);
    auto *name = new QLabel(label, row);
    name->setObjectName(QStringLiteral("infoRowLabel"));
    name->setFont(Style::font(Style::TextRole::callout));
    name->setFixedWidth(labelColumnWidth);
    name->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Copies the label's palette and replaces only WindowText, so every other role still follows
    // the inherited palette.
    QPalette secondary = name->palette();
    secondary.setColor(QPalette::WindowText, Style::color(Style::ColorRole::secondary, secondary));
    name->setPalette(secondary);
    auto *text = new QLabel(row);
    text->setObjectName(QStringLiteral("infoRowValue"));
    // Plain text, so a value that contains markup such as "<b>" is shown literally.
    text->setTextFormat(Qt::PlainText);
    text->setText(value);
    text->setFont(Style::font(Style::TextRole::callout));
    text->setWordWrap(true);
    text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    text->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    rowLayout->addWidget(name, 0, Qt::AlignTop);
    // Stretch 1 gives the value all the width left after the fixed name column, so a long value
    // wraps instead of widening the row.
    rowLayout->addWidget(text, 1);
    m_content->addWidget(row);
    // Only the value label is returned, so a caller can change the value later; the row itself
    // stays a child of this section.
    return text;
}

void InfoSection::addWidget(QWidget *widget)
{
    m_content->addWidget(widget);
}

QStringList InfoSection::rowTexts() const
{
    QStringList texts;
    // Rows are found recursively by the object name set in addRow; a widget added through
    // addWidget counts only if it, or a child of it, carries that same name.
    for (QWidget *row : findChildren<QWidget *>(QStringLiteral("infoRow"))) {
        auto *label = row->findChild<QLabel *>(QStringLiteral("infoRowLabel"));
        auto *value = row->findChild<QLabel *>(QStringLiteral("infoRowValue"));
        // Any "infoRow" without both labels is skipped; a full row yields a string such as "Size:
        // 2 MB".
        if (label && value)
            texts.append(label->text() + QStringLiteral(": ") + value->text());
    }
    return texts;
}
