#pragma once

#include "explorer/ExplorerTypes.h"

#include <QHash>
#include <QPointF>
#include <QRectF>

#include <functional>
#include <optional>

// Geometry of the thumbnail grid: its metrics, the number of cells per row the
// Up and Down keys move by, the rubber band's rectangle and the edge zones that
// start auto-scrolling. Pure functions, so the rules are tested without a view.
namespace GridGeometry {
// Cells are at least this wide and at most `maximumCellWidth`; the columns
// adapt to the width in between.
constexpr int minimumCellWidth = 120;
constexpr int maximumCellWidth = 150;
constexpr int columnSpacing = 8;
constexpr int rowSpacing = 16;
constexpr int padding = 16;
// The side of a cell's thumbnail area.
constexpr int thumbnailSide = 120;
// Per-column width the items-per-row estimate divides by (a 150-point cell
// plus the 16-point spacing), and what it subtracts for the padding.
constexpr double estimateColumnWidth = 166.0;
// Frames whose tops differ by at most this much are on the same row.
constexpr double sameRowTolerance = 5.0;
// A press that moves less than this is a click, not a rubber band.
constexpr int minimumDragDistance = 5;
// Distance from the top or bottom of the visible area inside which a rubber
// band scrolls the grid.
constexpr double autoScrollEdge = 50.0;

// Cells per row before any cell has been laid out: max(1, (width - 32 + 16) / 166).
int estimateItemsPerRow(double width);

// Cells in the first row of the given frames: the frames are put in display
// order (`displayIndex` gives an item's index, none when it is no longer shown;
// such frames go last), then counted from the first while their top is within
// the tolerance of the first one's. Fewer than two frames give max(count, 1).
int computeItemsPerRowFromPositions(QList<ItemPositionData> positions,
                                    const std::function<std::optional<int>(const QUuid &)> &displayIndex);

// The normalised rectangle between the two drag points; none unless both exist.
std::optional<QRectF> selectionRect(const std::optional<QPointF> &start, const std::optional<QPointF> &current);

// True when a rubber band over `band` touches a cell at `frame` (a band of
// zero width or height still touches what it lies on).
bool bandTouches(const QRectF &band, const QRectF &frame);

enum class AutoScroll
{
    none,
    up,
    down
};
// Where the pointer at viewport height `y` makes the grid scroll. In a
// viewport lower than twice the edge the zones overlap: below the edge counts
// as up, everything else as down.
AutoScroll autoScrollFor(double y, double viewportHeight);
} // namespace GridGeometry
