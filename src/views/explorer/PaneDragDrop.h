#pragma once

#include <QObject>
#include <QPersistentModelIndex>
#include <QPoint>

class DisplayItemModel;
class ExplorerPaneState;
class PaneFileCommands;
class QAbstractItemView;
class QMimeData;

// Drag and drop for one pane. A press on a cell or row that moves further
// than the desktop's drag distance drags the item's files (the whole
// selection when the item is part of it); the grid, the list and the
// empty-folder view take dropped files while the pane has a folder and no
// transfer of its own under way, moving them when Shift is held and copying
// them otherwise.
//
// A drop is read at once but carried out after the drop event has returned:
// the conflict dialog or an alert shown inside it would hold up the sender's
// drag. The sender is told the files were copied, so a drag out of the other
// pane never removes anything afterwards.
class PaneDragDrop : public QObject
{
    Q_OBJECT
public:
    PaneDragDrop(ExplorerPaneState &state, PaneFileCommands &commands, DisplayItemModel &model,
                 QObject *parent = nullptr);

    // The item view whose cells or rows start drags and take drops.
    void attachItemView(QAbstractItemView *view);
    // A widget that only takes drops.
    void attachDropTarget(QWidget *widget);

    // The paths a drag starting on the item at `row` carries, in order.
    QStringList draggedPaths(int row) const;
    // What a drop of `data` does; `shift` held makes it a move.
    void handleDrop(const QMimeData &data, bool shift);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void startDrag(QWidget *source, int row);

    ExplorerPaneState &m_state;
    PaneFileCommands &m_commands;
    DisplayItemModel &m_model;
    QHash<QObject *, QAbstractItemView *> m_views;
    QPoint m_pressPosition;
    QPersistentModelIndex m_pressedIndex;
};
