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
