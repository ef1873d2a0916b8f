/*
 * Shows a key name in the tertiary colour inside a label padded 7 by 4 points, on a rounded box of
 * the control background; the widget is fixed at the size the label needs.
 */
#include "views/search/KeyboardShortcutHint.h"

#include "views/search/SearchViewStyle.h"
#include "views/style/ColorStyle.h"
#include "views/style/TextStyle.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>

KeyboardShortcutHint::KeyboardShortcutHint(const QString &key, QWidget *parent) : QWidget(parent)
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(7, 4, 7, 4);
    m_label = new QLabel(key, this);
    // Plain text, so the key name is shown exactly as given and never parsed as markup.
    m_label->setTextFormat(Qt::PlainText);
    m_label->setFont(Style::font(Style::TextRole::subheadline, QFont::Medium));
    SearchViewStyle::setTextColor(m_label, Style::color(Style::ColorRole::tertiary, palette()));
    layout->addWidget(m_label);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QString KeyboardShortcutHint::key() const
{
    // Returns the label's text; nothing in this class sets it again after construction.
    return m_label->text();
}

void KeyboardShortcutHint::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath box;
    box.addRoundedRect(QRectF(rect()), cornerRadius, cornerRadius);
    painter.fillPath(box, SearchViewStyle::controlBackground(palette()));
}
