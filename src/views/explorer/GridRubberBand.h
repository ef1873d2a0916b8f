#pragma once

#include "explorer/GridGeometry.h"

#include "models/FileItem.h"

#include <QObject>
#include <QPointF>
#include <QSet>
#include <QTimer>

#include <optional>

class ExplorerGridView;
class ExplorerPaneState;
class PaneSelectionController;

// The rubber band of the grid: a drag that starts on empty space selects every
// item whose cell the rectangle touches (Ctrl or Shift add to the selection the
// drag began with). While the pointer is near the top or bottom edge of the
// visible area the grid scrolls by one item every tick. Image facts and the
// preview are brought up to date once, when the drag ends.
//
// Points are in content coordinates (they do not move when the grid scrolls).
class GridRubberBand : public QObject
{
    Q_OBJECT
public:
    // One auto-scroll step every 50 ms while the pointer is in an edge zone.
    static constexpr int autoScrollIntervalMilliseconds = 50;
    // The selection follows a step once the scrolled cells are in place.
    static constexpr int selectionAfterStepMilliseconds = 50;

    GridRubberBand(ExplorerGridView &view, ExplorerPaneState &state, PaneSelectionController &selection,
                   QObject *parent = nullptr);

    bool isActive() const { return m_dragStart.has_value(); }
    std::optional<QRectF> selectionRect() const { return GridGeometry::selectionRect(m_dragStart, m_dragCurrent); }
    bool isAutoScrolling() const { return m_autoScrollTimer.isActive(); }
    // The direction the running timer scrolls in; none without a timer.
    GridGeometry::AutoScroll autoScrollDirection() const;

    // Every movement of the drag, with the modifiers held.
    void dragChanged(const QPointF &start, const QPointF &current, Qt::KeyboardModifiers modifiers);
    void dragEnded();
    void updateRubberBandSelection(Qt::KeyboardModifiers modifiers);
    void performAutoScroll(bool downward);

Q_SIGNALS:
    void rectChanged();

private:
    void updateAutoScroll();
    void startAutoScroll(bool downward);
    void stopAutoScroll();

    ExplorerGridView &m_view;
    ExplorerPaneState &m_state;
    PaneSelectionController &m_selection;
    std::optional<QPointF> m_dragStart;
    std::optional<QPointF> m_dragCurrent;
    std::optional<QPointF> m_dragInViewport;
    QSet<FileItem> m_initialSelection;
    QSet<FileItem> m_initialOutside; // initial selection minus every shown file
    QTimer m_autoScrollTimer;
    bool m_autoScrollDownward = false;
};
