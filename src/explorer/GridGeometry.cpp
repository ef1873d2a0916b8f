/*
 * Geometry for the grid: a column estimate before layout, the column count measured from laid-out
 * frames, the rubber-band rectangle and its hit test, and the autoscroll zone of a drag point.
 */
#include "explorer/GridGeometry.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace GridGeometry {

int estimateItemsPerRow(double width)
{
    const double columns = std::trunc((width - 32.0 + 16.0) / estimateColumnWidth);
    // Truncation drops a partial column, and the result is at least one even for a tiny or
    // negative width.
    return std::max(1, int(columns));
}

int computeItemsPerRowFromPositions(QList<ItemPositionData> positions,
                                    const std::function<std::optional<int>(const QUuid &)> &displayIndex)
{
    if (positions.size() < 2)
        return std::max<int>(int(positions.size()), 1);
    // One integer key per frame keeps the sort a strict weak ordering even
    // when some frames belong to items that are no longer shown.
    std::vector<std::pair<int, qsizetype>> keyed;
    keyed.reserve(size_t(positions.size()));
    for (qsizetype i = 0; i < positions.size(); ++i)
        keyed.emplace_back(displayIndex(positions[i].id).value_or(std::numeric_limits<int>::max()), i);
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    const double top = positions[keyed.front().second].frame.top();
    int count = 0;
    // Counts from the first frame in display order while tops stay within sameRowTolerance of its
    // top; the first frame off that line ends the count.
    for (const auto &entry : keyed) {
        if (std::abs(positions[entry.second].frame.top() - top) > sameRowTolerance)
            break;
        ++count;
    }
    return std::max(count, 1);
}

std::optional<QRectF> selectionRect(const std::optional<QPointF> &start, const std::optional<QPointF> &current)
{
    if (!start || !current)
        return std::nullopt;
    const double left = std::min(start->x(), current->x());
    const double top = std::min(start->y(), current->y());
    return QRectF(left, top, std::max(start->x(), current->x()) - left, std::max(start->y(), current->y()) - top);
}

bool bandTouches(const QRectF &band, const QRectF &frame)
{
    return band.left() <= frame.right() && frame.left() <= band.right() && band.top() <= frame.bottom() &&
           frame.top() <= band.bottom();
}

AutoScroll autoScrollFor(double y, double viewportHeight)
{
    if (y >= autoScrollEdge && y <= viewportHeight - autoScrollEdge)
        return AutoScroll::none;
    // Between both edges nothing scrolls; otherwise above the top edge scrolls up and anything
    // else scrolls down.
    return y >= autoScrollEdge ? AutoScroll::down : AutoScroll::up;
}

} // namespace GridGeometry
