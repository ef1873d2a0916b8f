/*
 * Computes the selection while a rubber band is dragged, given each row's frame and the band's
 * rectangle. rubberBandSelection walks every row: a touched item's files are added, an untouched
 * one's removed unless extending. selectionOutside gives the selected files that no displayed item
 * holds, and rubberBandSelectionInRows starts from those (or from the whole initial selection when
 * extending) and adds only the files of touched rows in [firstRow, endRow).
 */
#include "explorer/RubberBandSelection.h"

#include "explorer/GridGeometry.h"

QSet<FileItem> rubberBandSelection(const QSet<FileItem> &initialSelection, const QList<DisplayItem> &displayItems,
                                   const std::function<std::optional<QRectF>(int row)> &frameOf, const QRectF &band,
                                   bool extend)
{
    QSet<FileItem> working = initialSelection;
    for (int row = 0; row < displayItems.size(); ++row) {
        const std::optional<QRectF> frame = frameOf(row);
        // A row without a frame keeps its files exactly as the initial selection had them.
        if (!frame)
            continue;
        const DisplayItem &item = displayItems[row];
        if (GridGeometry::bandTouches(band, *frame)) {
            for (const FileItem &file : item.files())
                working.insert(file);
        } else if (!extend) {
            for (const FileItem &file : item.files())
                working.remove(file);
        }
    }
    return working;
}

QSet<FileItem> selectionOutside(const QSet<FileItem> &initialSelection, const QList<DisplayItem> &displayItems)
{
    QSet<FileItem> outside = initialSelection;
    // An empty selection is returned without walking the items.
    if (outside.isEmpty())
        return outside;
    for (const DisplayItem &item : displayItems)
        for (const FileItem &file : item.files())
            outside.remove(file);
    return outside;
}

QSet<FileItem> rubberBandSelectionInRows(const QSet<FileItem> &initialSelection, const QSet<FileItem> &initialOutside,
                                         const QList<DisplayItem> &displayItems,
                                         const std::function<std::optional<QRectF>(int row)> &frameOf,
                                         const QRectF &band, bool extend, int firstRow, int endRow)
{
    // Extending keeps everything it started with; a plain band keeps only
    // what is not shown, then takes what it touches.
    QSet<FileItem> working = extend ? initialSelection : initialOutside;
    // The row range is clamped to the list: firstRow -2 and endRow 50 over 10 items walk rows 0 to
    // 9.
    const int end = std::min<int>(endRow, int(displayItems.size()));
    for (int row = std::max(0, firstRow); row < end; ++row) {
        const std::optional<QRectF> frame = frameOf(row);
        if (frame && GridGeometry::bandTouches(band, *frame))
            for (const FileItem &file : displayItems[row].files())
                working.insert(file);
    }
    return working;
}
