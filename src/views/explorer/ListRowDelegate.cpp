/*
 * Paints a list row from model roles, laid out from both ends. The icon and name start at the
 * left; the date column and, for files, the size column are fixed at the right edge. The name gets
 * the width left between them, minus room for the pair symbol on a pair row. sizeHint adds up the
 * fixed parts for the width, and takes the taller of a text line and the icon, padded, for the
 * height.
 */
#include "views/explorer/ListRowDelegate.h"

#include "explorer/DisplayItemModel.h"
#include "views/explorer/ExplorerIcons.h"
#include "views/explorer/ItemText.h"
#include "views/style/SelectionColors.h"

#include <QFontMetrics>
#include <QPainter>
#include <QWidget>

QSize ListRowDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const
{
    // Row height: the taller of a text line and the icon, plus padding above and below.
    const int line = std::max(QFontMetrics(option.font).height(), iconWidth);
    // The width counts the icon, the size and date columns and four gaps, with nothing reserved
    // for the name.
    return {iconWidth + sizeColumnWidth + dateColumnWidth + 4 * spacing, line + 2 * verticalPadding};
}

void ListRowDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    painter->save();
    const QRect row = option.rect;
    const QPalette &palette = option.palette;
    // The view clears the highlight of the options it hands over; the
    // selection colour comes from the view's own palette.
    const QPalette &selectionPalette = option.widget ? option.widget->palette() : palette;
    if (index.data(DisplayItemModel::SelectedRole).toBool())
        painter->fillRect(row, selectionBackgroundColor(selectionPalette));

    const bool isFolder = index.data(DisplayItemModel::IsFolderRole).toBool();
    const auto type = FileType(index.data(DisplayItemModel::FileTypeRole).toInt());
    int x = row.left() + spacing;
    const QRect iconRect(x, row.center().y() - iconWidth / 2, iconWidth, iconWidth);
    (isFolder ? ExplorerIcons::folder() : ExplorerIcons::forFileType(type)).paint(painter, iconRect);
    x += iconWidth + spacing;

    const QFont caption = ItemText::captionFont(option.font);
    // The columns are placed right to left: the date one spacing in from the row's right edge, and
    // the size column to its left.
    const int dateLeft = row.right() - spacing - dateColumnWidth;
    const int sizeLeft = dateLeft - spacing - sizeColumnWidth;
    // Folders have no size column, so their name may run up to the date column.
    const int nameRight = (isFolder ? dateLeft : sizeLeft) - spacing;
    const bool isPair = index.data(DisplayItemModel::IsPairRole).toBool();
    // A pair row reserves a square one caption line high, plus a gap, after the name.
    const int badgeWidth = isPair ? QFontMetrics(caption).height() + spacing : 0;

    // On the pale selection colour the name keeps the ordinary text colour:
    // the highlight's text colour (white) would be unreadable there.
    painter->setPen(palette.color(QPalette::Text));
    // Clamped at zero, so a row narrower than its fixed columns never gets a negative name width.
    const QRect nameRect(x, row.top(), std::max(0, nameRight - x - badgeWidth), row.height());
    const QString name = index.data(Qt::DisplayRole).toString();
    ItemText::drawElided(*painter, nameRect, name, option.font, Qt::AlignLeft | Qt::AlignVCenter);
    if (isPair) {
        const int advance = QFontMetrics(option.font).horizontalAdvance(ItemText::displayable(name));
        const int badgeSide = QFontMetrics(caption).height();
        // The symbol follows the name's measured width but never passes the name area's right
        // edge. With an elided name, it sits just after the ellipsis.
        const int badgeX = std::min(x + advance, nameRect.right()) + spacing;
        ExplorerIcons::pairSymbol().paint(painter,
                                          QRect(badgeX, row.center().y() - badgeSide / 2, badgeSide, badgeSide));
    }

    // The size and date columns use the placeholder colour and the caption font.
    painter->setPen(palette.color(QPalette::PlaceholderText));
    if (!isFolder) {
        ItemText::drawElided(*painter, QRect(sizeLeft, row.top(), sizeColumnWidth, row.height()),
                             index.data(DisplayItemModel::SizeTextRole).toString(), caption,
                             Qt::AlignRight | Qt::AlignVCenter);
    }
    ItemText::drawElided(*painter, QRect(dateLeft, row.top(), dateColumnWidth, row.height()),
                         index.data(DisplayItemModel::DateTextRole).toString(), caption,
                         Qt::AlignRight | Qt::AlignVCenter);
    painter->restore();
}
