/*
 * Paints grid cells from model roles and reports their size. Every cell gets the same size: the
 * width set by setCellWidth (cellWidth by default), and a height made of the thumbnail side plus
 * two caption lines. paint first draws the rounded selection background. Then it draws a folder
 * symbol, a fitted thumbnail with an optional pair badge, or a placeholder of the file's type.
 * Last comes the name, wrapped on at most two lines under the thumbnail area.
 */
#include "views/explorer/GridItemDelegate.h"

#include "explorer/DisplayItemModel.h"
#include "explorer/GridGeometry.h"
#include "views/explorer/ExplorerIcons.h"
#include "views/explorer/ItemText.h"
#include "views/style/SelectionColors.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

QSize GridItemDelegate::cellSize(int width, const QFont &font)
{
    const QFontMetrics caption(ItemText::captionFont(font));
    // The height never depends on the name's length. Room for exactly two caption lines is always
    // reserved, so all cells line up.
    const int height =
        cellPadding + GridGeometry::thumbnailSide + nameSpacing + 2 * caption.lineSpacing() + cellPadding;
    return {width, height};
}

QSize GridItemDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const
{
    // The index is ignored, so all cells share one size.
    return cellSize(m_cellWidth, option.font);
}

void GridItemDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    // save and restore around the whole paint keep the antialiasing, opacity and clip changes out
    // of other cells.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const QRect cell = option.rect;
    const QPalette &palette = option.palette;
    if (index.data(DisplayItemModel::SelectedRole).toBool()) {
        QPainterPath background;
        background.addRoundedRect(cell, cornerRadius, cornerRadius);
        painter->fillPath(background, selectionBackgroundColor(palette));
    }

    const int side = GridGeometry::thumbnailSide;
    // A square thumbnail area, centred across the cell, starting cellPadding below the cell's top.
    const QRect area(cell.left() + (cell.width() - side) / 2, cell.top() + cellPadding, side, side);
    // A 4:3 rectangle centred in the square, used for symbols and the placeholder. For a side of
    // 120 it is 90 high and starts 15 below the square's top.
    const QRect shape(area.left(), area.top() + (side - side * 3 / 4) / 2, side, side * 3 / 4);
    // Opacity is reset to 1 after each symbol so the later drawing is not faded.
    const auto drawSymbol = [&](const QIcon &icon, int size, qreal opacity) {
        const QRect symbol(shape.center().x() - size / 2, shape.center().y() - size / 2, size, size);
        painter->setOpacity(opacity);
        icon.paint(painter, symbol);
        painter->setOpacity(1.0);
    };
    const QPixmap thumbnail = index.data(DisplayItemModel::ThumbnailRole).value<QPixmap>();
    if (index.data(DisplayItemModel::IsFolderRole).toBool()) {
        drawSymbol(ExplorerIcons::folder(), folderSymbolSize, 1.0);
    } else if (!thumbnail.isNull()) {
        // Fitted into the square keeping its aspect. For example, a 400×200 image in a 120 square
        // becomes 120×60, centred 30 down.
        const QSize fitted = thumbnail.size().scaled(area.size(), Qt::KeepAspectRatio);
        const QRect target(area.left() + (side - fitted.width()) / 2, area.top() + (side - fitted.height()) / 2,
                           fitted.width(), fitted.height());
        QPainterPath clip;
        clip.addRoundedRect(target, thumbnailCornerRadius, thumbnailCornerRadius);
        // A faint fill under the image marks the rounded frame behind transparent pixels.
        painter->fillPath(clip, QColor(0, 0, 0, 8));
        // Clipping rounds the image's corners. It is switched off right after so the badge and the
        // name are not clipped.
        painter->setClipPath(clip);
        painter->drawPixmap(target, thumbnail);
        painter->setClipping(false);
        if (index.data(DisplayItemModel::IsPairRole).toBool()) {
            // The symbol padded by 3, set 4 in from the image's top and trailing edges.
            const int badge = 16;
            const int badgeSide = badge + 2 * 3;
            // right() is inclusive, hence the +1: the badge's right edge lands exactly 4 pixels in
            // from the image's right edge.
            const QRect badgeRect(target.right() - 4 - badgeSide + 1, target.top() + 4, badgeSide, badgeSide);
            QPainterPath badgeShape;
            badgeShape.addRoundedRect(badgeRect, 4, 4);
            painter->fillPath(badgeShape, QColor(255, 255, 255, 180));
            ExplorerIcons::pairBadge().paint(painter, badgeRect.adjusted(3, 3, -3, -3));
        }
    } else {
        QPainterPath placeholder;
        placeholder.addRoundedRect(shape, thumbnailCornerRadius, thumbnailCornerRadius);
        QColor fill = palette.color(QPalette::PlaceholderText);
        fill.setAlphaF(0.1f);
        painter->fillPath(placeholder, fill);
        // Files without a thumbnail show their type symbol at half opacity on a faint 4:3 plate.
        const auto type = FileType(index.data(DisplayItemModel::FileTypeRole).toInt());
        drawSymbol(ExplorerIcons::forFileType(type), placeholderSymbolSize, 0.5);
    }

    const QFont caption = ItemText::captionFont(option.font);
    // The name area starts nameSpacing below the thumbnail area (the +1 because bottom() is
    // inclusive) and runs to the cell's bottom.
    const QRectF nameRect(area.left(), area.bottom() + 1 + nameSpacing, side,
                          cell.bottom() - area.bottom() - nameSpacing);
    painter->setPen(palette.color(QPalette::Text));
    ItemText::drawWrapped(*painter, nameRect, index.data(Qt::DisplayRole).toString(), caption, 2, Qt::AlignHCenter);
    painter->restore();
}
