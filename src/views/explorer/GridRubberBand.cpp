/*
 * Drives the grid's rubber-band selection. On the first move of a drag, dragChanged records the
 * start point and snapshots the selection. Each later move recomputes the selection from that
 * snapshot and the band, and starts or stops an auto-scroll timer according to how near the
 * pointer is to the viewport's edges. Each timer tick scrolls by one row and, after a short delay,
 * recomputes the selection again. dragEnded stops the timer, clears the drag state, and only then
 * loads metadata and the preview.
 */
#include "views/explorer/GridRubberBand.h"

#include "explorer/ExplorerPaneState.h"
#include "explorer/PaneSelectionController.h"
#include "explorer/RubberBandSelection.h"
#include "views/explorer/ExplorerGridView.h"

#include <QGuiApplication>
#include <QPointer>

GridRubberBand::GridRubberBand(ExplorerGridView &view, ExplorerPaneState &state, PaneSelectionController &selection,
                               QObject *parent)
    : QObject(parent), m_view(view), m_state(state), m_selection(selection)
{
    m_autoScrollTimer.setInterval(autoScrollIntervalMilliseconds);
    connect(&m_autoScrollTimer, &QTimer::timeout, this, [this] { performAutoScroll(m_autoScrollDownward); });
}

GridGeometry::AutoScroll GridRubberBand::autoScrollDirection() const
{
    if (!m_autoScrollTimer.isActive())
        return GridGeometry::AutoScroll::none;
    return m_autoScrollDownward ? GridGeometry::AutoScroll::down : GridGeometry::AutoScroll::up;
}

void GridRubberBand::dragChanged(const QPointF &start, const QPointF &current, Qt::KeyboardModifiers modifiers)
{
    // The snapshot is taken once. Moves compute from it, not from the live selection, so a band
    // that shrinks back deselects what it no longer touches.
    if (!m_dragStart) {
        m_state.setDragSelecting(true);
        m_dragStart = start;
        m_initialSelection = m_state.selection();
        // Selected files that are not among the shown items are kept apart so the recomputation
        // does not drop them.
        m_initialOutside = selectionOutside(m_initialSelection, m_state.displayItems());
    }
    m_dragCurrent = current;
    // The pointer's position relative to the viewport, derived with the view's scroll offset. Only
    // its y is used, to pick the auto-scroll zone.
    m_dragInViewport = QPointF(current.x(), current.y() + m_view.scrollOffset());
    updateRubberBandSelection(modifiers);
    updateAutoScroll();
    Q_EMIT rectChanged();
}

void GridRubberBand::updateRubberBandSelection(Qt::KeyboardModifiers modifiers)
{
    const std::optional<QRectF> band = selectionRect();
    if (!band)
        return;
    // Ctrl or Shift keeps the starting selection and adds the band's items; without them the
    // band's items replace it.
    const bool extend = modifiers & (Qt::ControlModifier | Qt::ShiftModifier);
    // Only the rows near the band are tested against it, not every item.
    const auto [firstRow, endRow] = m_view.rowsNear(*band);
    const QSet<FileItem> selection = rubberBandSelectionInRows(
        m_initialSelection, m_initialOutside, m_state.displayItems(),
        [this](int row) { return m_view.contentFrame(row); }, *band, extend, firstRow, endRow);
    // Writing only on a real change avoids selection notifications for moves that change nothing.
    if (selection != m_state.selection())
        m_state.setSelection(selection);
}

void GridRubberBand::updateAutoScroll()
{
    if (!m_dragInViewport)
        return;
    // The zone is decided again on every move, so leaving the edge zone stops the timer.
    switch (GridGeometry::autoScrollFor(m_dragInViewport->y(), m_view.viewportHeight())) {
    case GridGeometry::AutoScroll::none:
        stopAutoScroll();
        break;
    case GridGeometry::AutoScroll::up:
        startAutoScroll(false);
        break;
    case GridGeometry::AutoScroll::down:
        startAutoScroll(true);
        break;
    }
}

void GridRubberBand::startAutoScroll(bool downward)
{
    // A running timer keeps the direction it was started with.
    if (m_autoScrollTimer.isActive())
        return;
    m_autoScrollDownward = downward;
    m_autoScrollTimer.start();
}

void GridRubberBand::stopAutoScroll()
{
    m_autoScrollTimer.stop();
}

void GridRubberBand::performAutoScroll(bool downward)
{
    // With no items there is no row to scroll to.
    const int count = int(m_state.displayItems().size());
    if (count == 0)
        return;
    // One item beyond the first (or last) cell wholly in view, so each tick
    // moves the grid by about one row, never past the first or last item.
    const std::optional<std::pair<int, int>> visible = m_view.fullyVisibleRows();
    int target = 0;
    // For example, with 100 items and rows 10 to 24 fully visible, scrolling down targets 25 and
    // scrolling up targets 9. When no row is fully visible, it jumps to the last or the first
    // item.
    if (downward)
        target = visible ? std::min(visible->second + 1, count - 1) : count - 1;
    else
        target = visible && visible->first > 0 ? visible->first - 1 : 0;
    m_view.scrollToRow(target, downward);
    // A timer tick carries no modifiers, so the delayed update reads the keys held at that moment.
    QPointer<GridRubberBand> self(this);
    QTimer::singleShot(selectionAfterStepMilliseconds, this, [self] {
        if (self)
            self->updateRubberBandSelection(QGuiApplication::keyboardModifiers());
    });
}

void GridRubberBand::dragEnded()
{
    stopAutoScroll();
    m_dragStart.reset();
    m_dragCurrent.reset();
    m_dragInViewport.reset();
    m_initialSelection.clear();
    m_initialOutside.clear();
    m_state.setDragSelecting(false);
    Q_EMIT rectChanged();
    // Metadata and the preview are loaded here once, not on every move of the band.
    m_selection.loadSelectedFileMetadata();
    m_selection.updatePreviewImage();
}
