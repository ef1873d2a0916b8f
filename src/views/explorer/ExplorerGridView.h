#pragma once

#include <QListView>

#include <optional>
#include <utility>

class DisplayItemModel;
class ExplorerPaneState;
class GridItemDelegate;
class GridRubberBand;
class PaneSelectionController;
class ScrollTracker;

// The thumbnail grid of a pane: adaptive columns of 120 to 150 pixels, the
// pane's own click, double-click, keyboard and rubber-band handling (Qt's
// selection model is not used), and thumbnails requested only for the cells in
// view, and only once scrolling has come to rest.
class ExplorerGridView : public QListView
{
    Q_OBJECT
public:
    ExplorerGridView(ExplorerPaneState &state, PaneSelectionController &selection, DisplayItemModel &model,
                     QWidget *parent = nullptr);
    ~ExplorerGridView() override;

    GridRubberBand &rubberBand() const { return *m_rubberBand; }
    // The content top in viewport coordinates: 0 at the top, negative once scrolled.
    double scrollOffset() const;
    double viewportHeight() const { return viewport()->height(); }
    // A row's cell in content coordinates; none for a row that does not exist.
    std::optional<QRectF> contentFrame(int row) const;
    // The rows [first, end) whose cells may reach the vertical extent of a
    // rectangle in content coordinates (rows are laid out top to bottom).
    std::pair<int, int> rowsNear(const QRectF &contentRect) const;
    // The first and last rows whose cells are wholly in view; none when none is.
    std::optional<std::pair<int, int>> fullyVisibleRows() const;
    // The first and last rows whose cells are at least partly in view.
    std::optional<std::pair<int, int>> visibleRows() const;
    // Brings a row's cell to the bottom edge (downward) or the top edge.
    void scrollToRow(int row, bool downward);
    // Measures the cells per row from the laid-out cells (or estimates it from
    // the width before any is laid out) and stores it in the pane state.
    void updateItemsPerRow();
    // Asks for the thumbnails of the rows in view (plus a little read-ahead).
    void requestVisibleThumbnails();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void updateGeometries() override;

private:
    void updateGridSize();
    QPointF toContent(const QPointF &viewportPoint) const;
    // First row whose cell's bottom (or top) edge is at or below `y`, in
    // viewport coordinates; the grid is laid out in rows, so a binary search.
    int firstRowBelow(double y, bool byTop) const;

    ExplorerPaneState &m_state;
    PaneSelectionController &m_selection;
    DisplayItemModel &m_model;
    GridItemDelegate *m_delegate = nullptr;
    ScrollTracker *m_scrollTracker = nullptr;
    GridRubberBand *m_rubberBand = nullptr;
    std::optional<QPointF> m_pressContent;
    QPersistentModelIndex m_pressedIndex;
    bool m_bandStarted = false;
};
