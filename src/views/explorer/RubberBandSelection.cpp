/*
 * Computes a rubber-band selection by checking every display row's frame against the band,
 * starting from a copy of the selection the drag began with. Rows whose frameOf returns nothing
 * are skipped, so their files keep the state they had.
 */
#include "views/explorer/RubberBandSelection.h"

#include "views/explorer/GridGeometry.h"

QSet<FileItem> rubberBandSelection(const QSet<FileItem> &initialSelection, const QList<DisplayItem> &displayItems,
                                   const std::function<std::optional<QRectF>(int row)> &frameOf, const QRectF &band,
                                   bool extend)
{
    QSet<FileItem> working = initialSelection;
    for (int row = 0; row < displayItems.size(); ++row) {
        const std::optional<QRectF> frame = frameOf(row);
        if (!frame)
            continue;
        const DisplayItem &item = displayItems[row];
        if (GridGeometry::bandTouches(band, *frame)) {
            // An item can carry several files, and they are always added or removed together.
            for (const FileItem &file : item.files())
                working.insert(file);
        } else if (!extend) {
            for (const FileItem &file : item.files())
                working.remove(file);
        }
    }
    return working;
}
