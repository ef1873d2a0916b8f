/*
 * Turns a path into a row of ancestor buttons separated by chevrons, then decides how many of them
 * fit the current width. setPath deletes and rebuilds every child widget and stores the full
 * titles in m_titles. fitToWidth runs after each rebuild and each resize; it only toggles
 * visibility and rewrites the last button's text. m_buttons, m_chevrons and m_titles stay
 * index-aligned, with one fewer chevron than buttons. The ellipsis label is always the first
 * layout item and stands in for all hidden leading buttons.
 */
#include "views/explorer/PathBreadcrumb.h"

#include "views/explorer/ExplorerIcons.h"
#include "views/explorer/ItemText.h"
#include "views/style/LiteralText.h"

#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QStyle>
#include <QToolButton>

PathBreadcrumb::PathBreadcrumb(QWidget *parent) : QWidget(parent), m_layout(new QHBoxLayout(this))
{
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(4);
    m_layout->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // The width is the pane's to give, not the path's to take.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
}

QSize PathBreadcrumb::minimumSizeHint() const
{
    return {0, QWidget::minimumSizeHint().height()};
}

void PathBreadcrumb::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    fitToWidth();
}

void PathBreadcrumb::fitToWidth()
{
    if (m_buttons.isEmpty())
        return;
    const int spacing = m_layout->spacing();
    const int available = contentsRect().width();
    const qsizetype last = m_buttons.size() - 1;
    // Restores the full title before measuring, because an earlier pass may have elided it.
    m_buttons[last]->setText(Style::literalText(m_titles[last]));
    const auto widthOf = [](QWidget *w) { return w->sizeHint().width(); };
    // From the folder itself back towards the root, while the next one fits
    // (leaving room for the "…" when some are still left out).
    const int ellipsisWidth = widthOf(m_ellipsis) + spacing;
    int used = widthOf(m_buttons[last]);
    qsizetype first = last;
    // Example: available 200, spacing 4, chevron 12, each button 60 wide except the last at 80,
    // ellipsis 16 (so ellipsisWidth 20), three buttons. Adding button 1 costs 80 plus the reserve
    // of 20, so 180 ≤ 200 and used becomes 160. Adding button 0 would reach 240, so the loop stops
    // with first = 1.
    while (first > 0) {
        const int more = widthOf(m_chevrons[first - 1]) + spacing + widthOf(m_buttons[first - 1]) + spacing;
        // The reserve applies only while a folder would still be left out; once button 0 is added
        // everything is shown and no "…" is needed.
        const int reserve = first - 1 > 0 ? ellipsisWidth : 0;
        if (used + more + reserve > available)
            break;
        used += more;
        --first;
    }
    m_hiddenCount = int(first);
    m_ellipsis->setVisible(first > 0);
    for (qsizetype i = 0; i <= last; ++i) {
        m_buttons[i]->setVisible(i >= first);
        if (i > 0)
            m_chevrons[i - 1]->setVisible(i > first);
    }
    // Even alone the folder's name may be too long: elide it in the middle.
    QToolButton *own = m_buttons[last];
    const int room = available - (first > 0 ? ellipsisWidth : 0);
    if (own->sizeHint().width() > room) {
        // The padding is the button's frame and margins: its size hint minus the width of its
        // text, so the elided text gets the room that remains.
        const int padding = own->sizeHint().width() - own->fontMetrics().horizontalAdvance(own->text());
        own->setText(Style::literalText(
            own->fontMetrics().elidedText(m_titles[last], Qt::ElideMiddle, std::max(0, room - padding))));
        // The cap keeps the layout from widening the button past the room again; otherwise the cap
        // is lifted.
        own->setMaximumWidth(std::max(0, room));
    } else {
        own->setMaximumWidth(QWIDGETSIZE_MAX);
    }
}

QStringList PathBreadcrumb::pathComponents(const QString &path)
{
    QStringList components;
    // Example: "/a/b/c/d/e" collects five paths, from "/a" to "/a/b/c/d/e", and keeps the last
    // four, from "/a/b" on. "/" gives an empty list, and the relative "a/b" gives "a" and "a/b",
    // since the parent of "a" is ".".
    QString current = QDir::cleanPath(path);
    // Stops at the root, and also at a path whose parent is itself (a relative
    // or empty path never reaches "/").
    while (!current.isEmpty() && current != QStringLiteral("/")) {
        components.prepend(current);
        const QString parent = QFileInfo(current).path();
        if (parent == current || parent == QStringLiteral("."))
            break;
        current = parent;
    }
    if (components.size() > maximumComponents)
        components = components.mid(components.size() - maximumComponents);
    return components;
}

void PathBreadcrumb::setPath(const QString &path)
{
    m_path = path;
    // Deleting each item's widget also removes the old ellipsis and chevrons, which is why a new
    // ellipsis is created below.
    while (QLayoutItem *item = m_layout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    m_buttons.clear();
    m_chevrons.clear();
    m_titles.clear();
    m_hiddenCount = 0;
    m_ellipsis = new QLabel(QStringLiteral("…"), this);
    m_ellipsis->setTextFormat(Qt::PlainText);
    m_ellipsis->hide();
    m_layout->addWidget(m_ellipsis);
    const QStringList components = pathComponents(path);
    const int chevronSize = style()->pixelMetric(QStyle::PM_SmallIconSize);
    for (qsizetype i = 0; i < components.size(); ++i) {
        if (i > 0) {
            auto *chevron = new QLabel(this);
            // Chevrons are three quarters of the small-icon metric, for example 12 px when the
            // metric is 16.
            chevron->setPixmap(ExplorerIcons::chevronRight().pixmap(chevronSize * 3 / 4));
            m_layout->addWidget(chevron);
            m_chevrons.append(chevron);
        }
        auto *button = new QToolButton(this);
        button->setAutoRaise(true);
        // The full titles are kept apart from the button text so that fitToWidth can always elide
        // from the whole name.
        m_titles.append(ItemText::displayable(QFileInfo(components[i]).fileName()));
        button->setText(Style::literalText(m_titles.last()));
        // Each button captures its own full path by value for its click handler.
        const QString folder = components[i];
        connect(button, &QToolButton::clicked, this, [this, folder] { Q_EMIT navigateRequested(folder); });
        m_layout->addWidget(button);
        m_buttons.append(button);
    }
    fitToWidth();
}
