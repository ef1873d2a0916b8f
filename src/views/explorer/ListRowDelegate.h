#pragma once

#include <QStyledItemDelegate>

// Paints one list row: the type's icon, the name on one line, the pair symbol
// for a RAW+photo pair, then the size (none for a folder) and the modification
// date in fixed columns at the trailing edge; a selected row lies on the
// selection colour.
class ListRowDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    static constexpr int iconWidth = 20;
    static constexpr int sizeColumnWidth = 80;
    static constexpr int dateColumnWidth = 140;
    static constexpr int verticalPadding = 4;
    static constexpr int spacing = 8;

    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};
