/*
 * Keeps a QTreeView's selection model in step with the pane's file selection both ways. Pane
 * changes arrive in paneSelectionChanged, which applies only the added and removed files when a
 * change record exists and otherwise rebuilds through readSelection. Selection-model changes go
 * back through writeSelection. m_reading marks updates made from the pane so they are not written
 * back, and m_stale defers a rebuild while hidden until showEvent.
 */
#include "views/explorer/ExplorerListView.h"

#include "explorer/DisplayItemModel.h"
#include "explorer/ExplorerPaneState.h"
#include "explorer/ListSelectionBinding.h"
#include "explorer/PaneSelectionController.h"
#include "views/explorer/ListRowDelegate.h"
#include "views/explorer/RevealKeeper.h"

#include "state/AppState.h"

#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QMouseEvent>

ExplorerListView::ExplorerListView(ExplorerPaneState &state, PaneSelectionController &selection,
                                   DisplayItemModel &model, QWidget *parent)
    : QTreeView(parent), m_state(state), m_selection(selection), m_model(model)
{
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setHeaderHidden(true);
    setUniformRowHeights(true);
    setAllColumnsShowFocus(false);
    // Clicks and keys are the pane's own (handled below); the selection model
    // changes only through the binding.
    setSelectionMode(QAbstractItemView::MultiSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setFrameShape(QFrame::NoFrame);
    setFocusPolicy(Qt::StrongFocus);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    viewport()->setAutoFillBackground(false);
    setItemDelegate(new ListRowDelegate(this));
    setModel(&model);
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        // Without this check, every update read from the pane would be written straight back as a
        // new pane selection.
        if (!m_reading)
            writeSelection();
    });
    connect(&state.appState().selectionState(), &SelectionState::paneSelectionChanged, this,
            [this](PaneIdentifier pane) {
                // The selection state signals for every pane, so changes for another pane are
                // ignored.
                if (pane == m_state.pane())
                    paneSelectionChanged();
            });
    connect(&model, &QAbstractItemModel::modelReset, this, [this] {
        if (isVisible())
            readSelection();
        else
            m_stale = true;
    });
    connect(&selection, &PaneSelectionController::keyboardTargetChanged, this,
            [this](int row) { scrollTo(m_model.index(row), QAbstractItemView::EnsureVisible); });
    connect(&selection, &PaneSelectionController::revealRequested, new RevealKeeper(*this), &RevealKeeper::reveal);
}

void ExplorerListView::readSelection()
{
    // Each row whose item id is in the binding's set is selected; ClearAndSelect drops every other
    // row.
    const QSet<QUuid> ids = ListSelectionBinding::read(m_state.selection(), m_state.files());
    QItemSelection rows;
    for (int row = 0; row < m_model.rowCount(); ++row)
        if (ids.contains(m_model.itemAt(row).id()))
            rows.select(m_model.index(row), m_model.index(row));
    m_reading = true;
    selectionModel()->select(rows, QItemSelectionModel::ClearAndSelect);
    m_reading = false;
    m_stale = false;
}

void ExplorerListView::paneSelectionChanged()
{
    // A hidden list catches up when it is shown; a few files added or removed
    // touch only their own rows, so a Ctrl-click stays cheap in a large folder.
    if (!isVisible()) {
        m_stale = true;
        return;
    }
    const std::optional<SelectionState::Change> &change = m_state.appState().selectionState().currentChange();
    // Without a change record, or with rows already out of date, only a full rebuild gives the
    // right result.
    if (!change || m_stale) {
        readSelection();
        return;
    }
    QItemSelection on;
    QItemSelection off;
    // Pair rows are left out of the incremental path, as are ids not in the index and rows past
    // the model's count.
    const auto singleRowOf = [this](const FileItem &file) -> std::optional<int> {
        const std::optional<QUuid> id = m_state.index().displayItemIDForPath(file.path);
        const std::optional<int> row = id ? m_state.index().rowOf(*id) : std::nullopt;
        if (!row || *row >= m_model.rowCount() || m_model.itemAt(*row).isPair())
            return std::nullopt;
        return row;
    };
    for (const FileItem &file : change->removed)
        if (const std::optional<int> row = singleRowOf(file))
            off.select(m_model.index(*row), m_model.index(*row));
    for (const FileItem &file : change->added)
        if (const std::optional<int> row = singleRowOf(file))
            on.select(m_model.index(*row), m_model.index(*row));
    m_reading = true;
    // Deselect runs before select, so a row named in both lists ends up selected.
    selectionModel()->select(off, QItemSelectionModel::Deselect);
    selectionModel()->select(on, QItemSelectionModel::Select);
    m_reading = false;
}

void ExplorerListView::showEvent(QShowEvent *event)
{
    QTreeView::showEvent(event);
    if (m_stale)
        readSelection();
}

void ExplorerListView::writeSelection()
{
    QSet<QUuid> ids;
    // selectedRows gives one index per row. The binding turns their ids back into files before the
    // pane state stores them.
    for (const QModelIndex &index : selectionModel()->selectedRows())
        ids.insert(m_model.itemAt(index.row()).id());
    m_state.setSelection(ListSelectionBinding::write(ids, m_state.files()));
}

void ExplorerListView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    setFocus(Qt::MouseFocusReason);
    m_pressed = true;
    m_pressedIndex = indexAt(event->position().toPoint());
    event->accept();
}

void ExplorerListView::mouseMoveEvent(QMouseEvent *event)
{
    // Accepting every move keeps the tree's own drag selection from running.
    event->accept();
}

void ExplorerListView::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !m_pressed)
        return;
    const QModelIndex released = indexAt(event->position().toPoint());
    // As in the grid, a press on empty space is a background tap, and a row counts as clicked only
    // when released on the pressed row.
    if (!m_pressedIndex.isValid())
        m_selection.handleBackgroundTap();
    else if (released == m_pressedIndex)
        m_selection.handleItemClick(m_model.itemAt(released.row()), event->modifiers());
    m_pressed = false;
    m_pressedIndex = QPersistentModelIndex();
}

void ExplorerListView::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const QModelIndex index = indexAt(event->position().toPoint());
    if (index.isValid())
        m_selection.handleDoubleTap(m_model.itemAt(index.row()));
}

void ExplorerListView::initViewItemOption(QStyleOptionViewItem *option) const
{
    QTreeView::initViewItemOption(option);
    // A selected row lies on the pale selection colour the row delegate
    // paints; the tree's own saturated highlight is not drawn under it.
    option->palette.setBrush(QPalette::Highlight, Qt::transparent);
}

void ExplorerListView::keyPressEvent(QKeyEvent *event)
{
    // Keys the controller does not take are ignored, so they pass to the parent instead of
    // QTreeView's own navigation.
    if (m_selection.handleKey(event->key(), event->modifiers()))
        event->accept();
    else
        event->ignore();
}
