#include "views/sidebar/SidebarRow.h"

#include "views/sidebar/ElidedLabel.h"

#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>

namespace {
// Vertical room around the text, so rows are comfortable click targets.
constexpr int verticalPadding = 4;
constexpr int horizontalPadding = 8;
} // namespace

SidebarRow::SidebarRow(const QIcon &icon, int iconFrameWidth, const QString &text, Qt::TextElideMode elide,
                       QWidget *parent)
    : QWidget(parent)
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(horizontalPadding, verticalPadding, horizontalPadding, verticalPadding);
    layout->setSpacing(spacing);

    auto *iconLabel = new QLabel(this);
    iconLabel->setObjectName(QStringLiteral("rowIcon"));
    iconLabel->setPixmap(icon.pixmap(iconSize, iconSize));
    iconLabel->setFixedWidth(iconFrameWidth);
    iconLabel->setAlignment(Qt::AlignCenter);
    layout->addWidget(iconLabel);

    m_label = new ElidedLabel(text, elide, this);
    layout->addWidget(m_label, 1);
    // The empty space after the text belongs to the row as well: the label
    // stretches over it and the row takes every click inside its rectangle.
}

QString SidebarRow::text() const
{
    return m_label->text();
}

QString SidebarRow::shownText() const
{
    return m_label->shownText();
}

void SidebarRow::setPathToolTip(const QString &path)
{
    // Always rich text, with the path escaped: a plain text of its own would be
    // taken for rich text as soon as it looks like markup.
    setToolTip(QStringLiteral("<p style=\"white-space:pre\">%1</p>").arg(path.toHtmlEscaped()));
}

void SidebarRow::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        m_pressed = true;
        event->accept();
        return;
    }
    QWidget::mousePressEvent(event);
}

void SidebarRow::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    const bool wasPressed = m_pressed;
    m_pressed = false;
    event->accept();
    if (wasPressed && rect().contains(event->position().toPoint()))
        Q_EMIT clicked();
}

void SidebarRow::mouseDoubleClickEvent(QMouseEvent *event)
{
    // A double click does nothing beyond its first click: the release that
    // ends it must not count as another click (QWidget's default would even
    // turn it into a second press).
    m_pressed = false;
    event->accept();
}

void SidebarRow::contextMenuEvent(QContextMenuEvent *event)
{
    Q_EMIT contextMenuRequested(event->globalPos());
    event->accept();
}
