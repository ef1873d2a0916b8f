/*
 * Lays items out left to right, wrapping to a new row when the next one would pass the width.
 * `arrange` is a pure function from item sizes, width and spacing to offsets and total size. Both
 * `heightForWidth` and `setGeometry` feed it the same `itemSizes`, so the height reported for a
 * width matches the placement made at that width. The layout owns its items and deletes them when
 * destroyed.
 */
#include "views/layout/FlowLayout.h"

#include <QWidget>

#include <algorithm>

FlowLayout::FlowLayout(int spacing, QWidget *parent) : QLayout(parent), m_spacing(spacing)
{
    setContentsMargins(0, 0, 0, 0);
}

FlowLayout::~FlowLayout()
{
    // takeAt(0) returns null once the list is empty, which ends the loop.
    while (QLayoutItem *item = takeAt(0))
        delete item;
}

FlowLayout::Arrangement FlowLayout::arrange(const QList<QSize> &sizes, int width, int spacing)
{
    Arrangement arrangement;
    int x = 0;
    int y = 0;
    int rowHeight = 0;
    for (const QSize &size : sizes) {
        // Wraps only when the row already holds an item, so an item wider than the whole width
        // sits alone on its row rather than never being placed. Example: width 100, spacing 8,
        // widths 60 then 50: the second starts at 68, 68 + 50 > 100, so it moves to the next row.
        if (x > 0 && x + size.width() > width) {
            y += rowHeight + spacing;
            x = 0;
            rowHeight = 0;
        }
        arrangement.offsets.append(QPoint(x, y));
        rowHeight = std::max(rowHeight, size.height());
        // The spacing after the last item in a row only moves the wrap test, never the reported
        // size.
        x += size.width() + spacing;
    }
    // The width reported is the width given (negatives become 0), not the widest row; no items
    // gives height 0.
    arrangement.size = QSize(std::max(width, 0), y + rowHeight);
    return arrangement;
}

void FlowLayout::addItem(QLayoutItem *item)
{
    m_items.append(item);
}

int FlowLayout::count() const
{
    return int(m_items.size());
}

QLayoutItem *FlowLayout::itemAt(int index) const
{
    // Out-of-range indices give null, as QLayout's iteration over items expects.
    return index >= 0 && index < m_items.size() ? m_items.at(index) : nullptr;
}

QLayoutItem *FlowLayout::takeAt(int index)
{
    return index >= 0 && index < m_items.size() ? m_items.takeAt(index) : nullptr;
}

int FlowLayout::spacing() const
{
    return m_spacing;
}

void FlowLayout::setSpacing(int spacing)
{
    m_spacing = spacing;
    // Invalidating makes the parent recompute sizes and placement with the new spacing.
    invalidate();
}

QList<QSize> FlowLayout::itemSizes() const
{
    QList<QSize> sizes;
    for (QLayoutItem *item : m_items) {
        // Hidden widgets take no room, so showing or hiding one reflows the rest.
        if (item->widget() && item->widget()->isHidden())
            sizes.append(QSize(0, 0));
        else
            sizes.append(item->sizeHint());
    }
    return sizes;
}

int FlowLayout::heightForWidth(int width) const
{
    const QMargins margins = contentsMargins();
    const int inner = width - margins.left() - margins.right();
    return arrange(itemSizes(), inner, m_spacing).size.height() + margins.top() + margins.bottom();
}

QSize FlowLayout::sizeHint() const
{
    // Without a width to fill, one row holding everything.
    int width = 0;
    int height = 0;
    for (const QSize &size : itemSizes()) {
        // Spacing is added only between items, not before the first.
        width += size.width() + (width > 0 ? m_spacing : 0);
        height = std::max(height, size.height());
    }
    const QMargins margins = contentsMargins();
    return QSize(width + margins.left() + margins.right(), height + margins.top() + margins.bottom());
}

QSize FlowLayout::minimumSize() const
{
    QSize size;
    // Takes the widest width and tallest height separately, which may come from different items.
    for (const QSize &item : itemSizes())
        size = size.expandedTo(item);
    const QMargins margins = contentsMargins();
    return size + QSize(margins.left() + margins.right(), margins.top() + margins.bottom());
}

void FlowLayout::setGeometry(const QRect &rect)
{
    QLayout::setGeometry(rect);
    const QRect inner = rect.marginsRemoved(contentsMargins());
    const QList<QSize> sizes = itemSizes();
    const Arrangement arrangement = arrange(sizes, inner.width(), m_spacing);
    // `sizes` has one entry per item in the same order, so index i matches in both lists.
    for (qsizetype i = 0; i < m_items.size(); ++i)
        m_items.at(i)->setGeometry(QRect(inner.topLeft() + arrangement.offsets.at(i), sizes.at(i)));
}
