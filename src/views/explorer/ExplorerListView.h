#pragma once

#include <QTreeView>

class DisplayItemModel;
class ExplorerPaneState;
class PaneSelectionController;
class QItemSelection;

// The list presentation of a pane: one row per display item with icon, name,
// size and date. Clicks, double clicks and keys go through the pane's own
// selection handling, as in the grid; the list has no rubber band. The list's
// own row selection (Qt's selection model, which draws the highlight) is bound
// to the pane's selection through file ids (ListSelectionBinding): a selected
// single row is highlighted; a pair row never is, and shows its selection
// flag instead.
class ExplorerListView : public QTreeView
{
    Q_OBJECT
public:
    ExplorerListView(ExplorerPaneState &state, PaneSelectionController &selection, DisplayItemModel &model,
                     QWidget *parent = nullptr);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void initViewItemOption(QStyleOptionViewItem *option) const override;

private:
    // The pane's selection read into the list's own selection.
    void readSelection();
    // The pane's selection changed.
    void paneSelectionChanged();
    // A change of the list's own selection written to the pane's.
    void writeSelection();

    ExplorerPaneState &m_state;
    PaneSelectionController &m_selection;
    DisplayItemModel &m_model;
    QPersistentModelIndex m_pressedIndex;
    bool m_pressed = false;
    bool m_reading = false;
    // The pane's selection changed while the list was hidden.
    bool m_stale = true;
};
