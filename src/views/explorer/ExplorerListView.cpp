#include "views/explorer/ExplorerListView.h"

#include "explorer/DisplayItemModel.h"
#include "explorer/PaneSelectionController.h"
#include "views/explorer/ListRowDelegate.h"

#include <QKeyEvent>
#include <QMouseEvent>

ExplorerListView::ExplorerListView(PaneSelectionController &selection, DisplayItemModel &model, QWidget *parent)
    : QTreeView(parent), m_selection(selection), m_model(model)
{
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setHeaderHidden(true);
    setUniformRowHeights(true);
    setAllColumnsShowFocus(false);
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setFrameShape(QFrame::NoFrame);
    setFocusPolicy(Qt::StrongFocus);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    viewport()->setAutoFillBackground(false);
    setItemDelegate(new ListRowDelegate(this));
    setModel(&model);
    connect(&selection, &PaneSelectionController::keyboardTargetChanged, this,
            [this](int row) { scrollTo(m_model.index(row), QAbstractItemView::EnsureVisible); });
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
    event->accept();
}

void ExplorerListView::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !m_pressed)
        return;
    const QModelIndex released = indexAt(event->position().toPoint());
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

void ExplorerListView::keyPressEvent(QKeyEvent *event)
{
    if (m_selection.handleKey(event->key(), event->modifiers()))
        event->accept();
    else
        event->ignore();
}
