#pragma once

#include "explorer/GridGeometry.h"

#include <QStyledItemDelegate>

// Paints one grid cell: the thumbnail (or the folder symbol, or a placeholder
// of the file's type until the thumbnail is there, never with the pair badge),
// the name on at most two lines, and the selected background.
class GridItemDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    static constexpr int cellPadding = 8;
    static constexpr int nameSpacing = 8;
    static constexpr int cornerRadius = 8;
    static constexpr int thumbnailCornerRadius = 6;
    static constexpr int folderSymbolSize = 48;
    static constexpr int placeholderSymbolSize = 32;
    // The thumbnail area padded on both sides; the selected background is this
    // wide whatever the width of the column.
    static constexpr int cellWidth = GridGeometry::thumbnailSide + 2 * cellPadding;

    using QStyledItemDelegate::QStyledItemDelegate;

    // The cell size for a column of the given width.
    static QSize cellSize(int width, const QFont &font);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

    void setCellWidth(int width) { m_cellWidth = width; }

private:
    int m_cellWidth = cellWidth;
};
