#pragma once

#include <QTreeView>

class DisplayItemModel;
class PaneSelectionController;

// The list presentation of a pane: one row per display item with icon, name,
// size and date. Clicks, double clicks and keys go through the pane's own
// selection handling, as in the grid; the list has no rubber band. Qt's own
// selection model is not used, so a RAW+photo pair's row is selected like any
// other row.
class ExplorerListView : public QTreeView
{
    Q_OBJECT
public:
    ExplorerListView(PaneSelectionController &selection, DisplayItemModel &model, QWidget *parent = nullptr);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    PaneSelectionController &m_selection;
    DisplayItemModel &m_model;
    QPersistentModelIndex m_pressedIndex;
    bool m_pressed = false;
};
