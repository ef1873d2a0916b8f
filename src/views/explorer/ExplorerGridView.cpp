/*
 * Runs a QListView in icon mode with its grid sized from the viewport width by updateGridSize.
 * Clicks, keys and rubber-band drags go to the pane's selection controller and GridRubberBand.
 * Geometry helpers convert viewport points to content coordinates and binary-search the laid-out
 * cells; the rubber band and thumbnail loading both build on them. Scroll-bar movement feeds the
 * ScrollTracker. When scrolling stops, after a resize and after a model reset, the view requests
 * thumbnails for the visible rows plus read-ahead, remeasuring items per row first in the last two
 * cases.
 */
#include "views/explorer/ExplorerGridView.h"

#include "explorer/DisplayItemModel.h"
#include "explorer/ExplorerPaneState.h"
#include "explorer/GridGeometry.h"
#include "explorer/PaneSelectionController.h"
#include "explorer/ScrollTracker.h"
#include "views/explorer/GridItemDelegate.h"
#include "views/explorer/GridRubberBand.h"
#include "views/explorer/RevealKeeper.h"
#include "views/style/SelectionColors.h"

#include <QKeyEvent>
#include <QLineF>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTimer>

namespace {
// Thumbnails are also requested for this many rows below the visible ones, so
// a short scroll finds them ready.
constexpr int readAheadRows = 2;
} // namespace

ExplorerGridView::ExplorerGridView(ExplorerPaneState &state, PaneSelectionController &selection,
                                   DisplayItemModel &model, QWidget *parent)
    : QListView(parent), m_state(state), m_selection(selection), m_model(model)
{
    setViewMode(QListView::IconMode);
    setMovement(QListView::Static);
    setResizeMode(QListView::Adjust);
    setFlow(QListView::LeftToRight);
    setWrapping(true);
    setUniformItemSizes(true);
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // With the bar always shown, the viewport width does not change when the content grows past
    // one screen, so the column count stays put.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setFrameShape(QFrame::NoFrame);
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(false);
    viewport()->setAutoFillBackground(false);
    m_delegate = new GridItemDelegate(this);
    setItemDelegate(m_delegate);
    setModel(&model);
    m_scrollTracker = new ScrollTracker(state, this);
    m_rubberBand = new GridRubberBand(*this, state, selection, this);

    connect(verticalScrollBar(), &QScrollBar::valueChanged, this,
            [this](int value) { m_scrollTracker->handleScrollOffsetChange(-double(value)); });
    connect(&state, &ExplorerPaneState::scrollingChanged, this, [this](bool scrolling) {
        if (!scrolling)
            requestVisibleThumbnails();
    });
    connect(&selection, &PaneSelectionController::keyboardTargetChanged, this,
            [this](int row) { scrollTo(m_model.index(row), QAbstractItemView::EnsureVisible); });
    connect(&selection, &PaneSelectionController::revealRequested, new RevealKeeper(*this), &RevealKeeper::reveal);
    connect(m_rubberBand, &GridRubberBand::rectChanged, viewport(), qOverload<>(&QWidget::update));
    connect(&model, &QAbstractItemModel::modelReset, this, [this] {
        // Once the new rows are laid out, measure them and fetch what shows.
        QTimer::singleShot(0, this, [this] {
            updateItemsPerRow();
            requestVisibleThumbnails();
        });
    });
    updateGridSize();
}

ExplorerGridView::~ExplorerGridView() = default;

double ExplorerGridView::scrollOffset() const
{
    return m_scrollTracker->scrollOffset();
}

QPointF ExplorerGridView::toContent(const QPointF &viewportPoint) const
{
    // A click at viewport y 10 with the view scrolled 500 pixels down lands at content y 510.
    return viewportPoint + QPointF(horizontalOffset(), verticalOffset());
}

std::optional<QRectF> ExplorerGridView::contentFrame(int row) const
{
    if (row < 0 || row >= m_model.rowCount())
        return std::nullopt;
    return QRectF(visualRect(m_model.index(row))).translated(horizontalOffset(), verticalOffset());
}

std::pair<int, int> ExplorerGridView::rowsNear(const QRectF &contentRect) const
{
    // A pixel of slack on each side: the exact touch test is made per row.
    constexpr double slack = 1.0;
    // Both edges go back to viewport coordinates because firstRowBelow tests visualRect. The start
    // is the first row whose bottom reaches the top edge; the end is the first row whose top lies
    // past the bottom edge.
    const double top = contentRect.top() - verticalOffset() - slack;
    const double bottom = contentRect.bottom() - verticalOffset() + slack;
    return {firstRowBelow(top, false), firstRowBelow(bottom, true)};
}

int ExplorerGridView::firstRowBelow(double y, bool byTop) const
{
    // The search needs the tested edge to grow with the row index, which holds in a wrapped
    // left-to-right grid. It returns rowCount when no cell reaches y, including for an empty
    // model.
    int low = 0;
    int high = m_model.rowCount();
    while (low < high) {
        const int middle = (low + high) / 2;
        const QRect rect = visualRect(m_model.index(middle));
        if ((byTop ? rect.top() : rect.bottom()) >= y)
            high = middle;
        else
            low = middle + 1;
    }
    return low;
}

std::optional<std::pair<int, int>> ExplorerGridView::visibleRows() const
{
    const int count = m_model.rowCount();
    // Say cells are 100 pixels apart, the view is scrolled 50 and the viewport is 250 high: lines
    // span -50..49, 50..149, 150..249 and 250 onward. Here the first line starts the range and the
    // fourth ends it, so lines one to three are visible.
    const int first = firstRowBelow(0, false);
    if (first >= count)
        return std::nullopt;
    const int end = firstRowBelow(viewport()->height(), true);
    if (end <= first)
        return std::nullopt;
    return std::make_pair(first, end - 1);
}

std::optional<std::pair<int, int>> ExplorerGridView::fullyVisibleRows() const
{
    const int count = m_model.rowCount();
    // Here the tests are swapped. In the same example line two is the first with its top at or
    // below 0, and line four the first with its bottom at or below 250, so lines two and three are
    // fully visible.
    const int first = firstRowBelow(0, true);
    if (first >= count)
        return std::nullopt;
    const int end = firstRowBelow(viewport()->height(), false);
    if (end <= first)
        return std::nullopt;
    return std::make_pair(first, end - 1);
}

void ExplorerGridView::scrollToRow(int row, bool downward)
{
    if (row < 0 || row >= m_model.rowCount())
        return;
    scrollTo(m_model.index(row), downward ? QAbstractItemView::PositionAtBottom : QAbstractItemView::PositionAtTop);
}

void ExplorerGridView::updateItemsPerRow()
{
    // The list view lays its items out on a timer of its own; measure the
    // layout of the current width, never one still pending.
    executeDelayedItemsLayout();
    const int count = m_model.rowCount();
    if (count == 0) {
        // With no cells to measure, an estimate from the width keeps a usable value in the pane
        // state for an empty folder.
        m_state.setGridItemsPerRow(GridGeometry::estimateItemsPerRow(viewport()->width()));
        return;
    }
    // The first row is enough to count the columns; a wide window holds far
    // fewer than this many cells in a row.
    constexpr int measuredCells = 64;
    QList<ItemPositionData> positions;
    for (int row = 0; row < std::min(count, measuredCells); ++row)
        positions.append({m_model.itemAt(row).id(), *contentFrame(row)});
    m_state.setGridItemsPerRow(GridGeometry::computeItemsPerRowFromPositions(
        positions, [this](const QUuid &id) { return m_state.index().rowOf(id); }));
}

void ExplorerGridView::requestVisibleThumbnails()
{
    // Requests made while scrolling would be wasted; the scrollingChanged handler makes one once
    // scrolling stops.
    if (m_state.isScrolling())
        return;
    const std::optional<std::pair<int, int>> rows = visibleRows();
    if (!rows)
        return;
    // Read-ahead counts in grid lines: with 5 items per row and last visible row 19, rows up to 29
    // are requested, capped at the model's last row.
    const int last = std::min(m_model.rowCount() - 1, rows->second + readAheadRows * m_state.gridItemsPerRow());
    QList<int> wanted;
    for (int row = rows->first; row <= last; ++row)
        wanted.append(row);
    m_model.requestThumbnails(wanted);
}

void ExplorerGridView::updateGridSize()
{
    // Columns as wide as the width allows between the smallest and the
    // largest cell, the free width shared out between them.
    const int available = std::max(0, viewport()->width() - 2 * GridGeometry::padding);
    const int slot = GridGeometry::minimumCellWidth + GridGeometry::columnSpacing;
    const int columns = std::max(1, (available + GridGeometry::columnSpacing) / slot);
    const int columnWidth =
        std::clamp((available + GridGeometry::columnSpacing) / columns - GridGeometry::columnSpacing,
                   GridGeometry::minimumCellWidth, GridGeometry::maximumCellWidth);
    // A cell keeps its own width, centred in its column; in the narrowest
    // columns it gives up some of its padding rather than reach into the
    // neighbouring cell.
    const int cellWidth = std::min(GridItemDelegate::cellWidth, columnWidth + GridGeometry::columnSpacing);
    m_delegate->setCellWidth(cellWidth);
    const QSize cell = GridItemDelegate::cellSize(cellWidth, font());
    // The grid step adds the spacing in both directions. It is set only when it differs, since
    // setGridSize makes the view lay its items out again.
    const QSize grid(columnWidth + GridGeometry::columnSpacing, cell.height() + GridGeometry::rowSpacing);
    if (gridSize() != grid)
        setGridSize(grid);
}

void ExplorerGridView::resizeEvent(QResizeEvent *event)
{
    // The grid is resized before the base handling so the relayout uses the new column width.
    // Counting waits a turn of the event loop.
    updateGridSize();
    QListView::resizeEvent(event);
    QTimer::singleShot(0, this, [this] {
        updateItemsPerRow();
        requestVisibleThumbnails();
    });
}

void ExplorerGridView::updateGeometries()
{
    QListView::updateGeometries();
    // Scroll by about a fifth of a row per wheel step.
    verticalScrollBar()->setSingleStep(std::max(1, gridSize().height() / 5));
}

void ExplorerGridView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    setFocus(Qt::MouseFocusReason);
    m_bandStarted = false;
    // The press is kept in content coordinates so a drag that scrolls still measures from the same
    // content point. The pressed index later decides between click, background tap and band.
    m_pressedIndex = indexAt(event->position().toPoint());
    m_pressContent = toContent(event->position());
    event->accept();
}

void ExplorerGridView::mouseMoveEvent(QMouseEvent *event)
{
    // Only a press on empty space can start a band; a press on a cell never drags.
    if (!m_pressContent || !(event->buttons() & Qt::LeftButton) || m_pressedIndex.isValid())
        return;
    const QPointF current = toContent(event->position());
    if (!m_bandStarted) {
        // The straight-line distance from the press: a small diagonal wobble
        // is still a click.
        if (QLineF(*m_pressContent, current).length() < GridGeometry::minimumDragDistance)
            return;
        m_bandStarted = true;
    }
    m_rubberBand->dragChanged(*m_pressContent, current, event->modifiers());
}

void ExplorerGridView::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !m_pressContent)
        return;
    const QModelIndex released = indexAt(event->position().toPoint());
    // A cell counts as clicked only when the release lands on the pressed cell, so pressing one
    // and releasing on another does nothing. The press state is cleared in every case.
    if (m_bandStarted)
        m_rubberBand->dragEnded();
    else if (!m_pressedIndex.isValid())
        m_selection.handleBackgroundTap();
    else if (released == m_pressedIndex)
        m_selection.handleItemClick(m_model.itemAt(released.row()), event->modifiers());
    m_pressContent.reset();
    m_pressedIndex = QPersistentModelIndex();
    m_bandStarted = false;
}

void ExplorerGridView::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const QModelIndex index = indexAt(event->position().toPoint());
    if (index.isValid())
        m_selection.handleDoubleTap(m_model.itemAt(index.row()));
}

void ExplorerGridView::keyPressEvent(QKeyEvent *event)
{
    if (m_selection.handleKey(event->key(), event->modifiers()))
        event->accept();
    else
        event->ignore();
}

void ExplorerGridView::paintEvent(QPaintEvent *event)
{
    QListView::paintEvent(event);
    const std::optional<QRectF> band = m_rubberBand->selectionRect();
    if (!band)
        return;
    QPainter painter(viewport());
    // The band is kept in content coordinates and moved into the viewport to paint. The half-pixel
    // inset puts the 1-pixel outline on whole pixels inside the fill.
    const QRectF shown = band->translated(-horizontalOffset(), -verticalOffset());
    painter.fillRect(shown, rubberBandFillColor(palette()));
    painter.setPen(QPen(palette().color(QPalette::Highlight), 1, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
    painter.drawRect(shown.adjusted(0.5, 0.5, -0.5, -0.5));
}
