#pragma once

#include "models/DisplayItem.h"

#include <QRectF>
#include <QSet>

#include <functional>
#include <optional>

// The selection a rubber band makes. Every update starts again from the
// selection the drag began with: the files of items whose cell the band
// touches are added; unless `extend` (Ctrl or Shift held), the files of items
// it does not touch are removed. Items without a frame keep their state.
QSet<FileItem> rubberBandSelection(const QSet<FileItem> &initialSelection, const QList<DisplayItem> &displayItems,
                                   const std::function<std::optional<QRectF>(int row)> &frameOf, const QRectF &band,
                                   bool extend);

// The initial selection without the files of any displayed item: what a plain
// band keeps whatever it touches. Computed once when a drag begins.
QSet<FileItem> selectionOutside(const QSet<FileItem> &initialSelection, const QList<DisplayItem> &displayItems);

// The same result as rubberBandSelection for a grid in which every item has a
// frame and only the rows [firstRow, endRow) can touch the band, looking at
// those rows alone; a band over a huge folder then costs what it covers.
QSet<FileItem> rubberBandSelectionInRows(const QSet<FileItem> &initialSelection, const QSet<FileItem> &initialOutside,
                                         const QList<DisplayItem> &displayItems,
                                         const std::function<std::optional<QRectF>(int row)> &frameOf,
                                         const QRectF &band, bool extend, int firstRow, int endRow);
