/*
 * Drives a pane's drag source and drop target through one event filter on its views' viewports and
 * on any extra drop widgets. A left press records the position and the row under it. A move past
 * the drag distance turns that row into a drag of draggedPaths. Drag enter and drag move only
 * accept or refuse, and a drop passes its paths to handleDrop, which defers the work to the pane's
 * file commands.
 */
#include "views/explorer/PaneDragDrop.h"

#include "explorer/DisplayItemModel.h"
#include "explorer/ExplorerPaneState.h"
#include "explorer/PaneFileCommands.h"
#include "explorer/SelectionFilters.h"
#include "platform/FileDragPayload.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDrag>
#include <QDropEvent>
#include <QMimeData>
#include <QPointer>
#include <QTimer>

PaneDragDrop::PaneDragDrop(ExplorerPaneState &state, PaneFileCommands &commands, DisplayItemModel &model,
                           QObject *parent)
    : QObject(parent), m_state(state), m_commands(commands), m_model(model)
{
}

void PaneDragDrop::attachItemView(QAbstractItemView *view)
{
    // An item view's mouse and drag events arrive at its viewport, so the filter finds the view by
    // the viewport it watches.
    m_views.insert(view->viewport(), view);
    attachDropTarget(view->viewport());
}

void PaneDragDrop::attachDropTarget(QWidget *widget)
{
    widget->setAcceptDrops(true);
    widget->installEventFilter(this);
}

QStringList PaneDragDrop::draggedPaths(int row) const
{
    const DisplayItem &item = m_model.itemAt(row);
    const QSet<FileItem> &selection = m_state.selection();
    bool inSelection = false;
    for (const FileItem &file : selection)
        inSelection = inSelection || displayItemContainsFile(file, item);
    QStringList paths;
    if (inSelection) {
        // Display order, so the text and the private list agree and read naturally.
        for (const DisplayItem &shown : m_state.displayItems())
            for (const FileItem &file : shown.files())
                if (selection.contains(file))
                    paths.append(file.path);
        // Selected files that are not among the display items are added afterwards, in the set's
        // unspecified order.
        for (const FileItem &file : selection)
            if (!paths.contains(file.path))
                paths.append(file.path);
    } else {
        // An unselected item drags only its own files, which is both files for a pair.
        for (const FileItem &file : item.files())
            paths.append(file.path);
    }
    return paths;
}

void PaneDragDrop::startDrag(QWidget *source, int row)
{
    const QStringList paths = draggedPaths(row);
    if (paths.isEmpty())
        return;
    auto *drag = new QDrag(source);
    drag->setMimeData(FileDragPayload::mimeDataForPaths(paths));
    const QPixmap thumbnail = m_model.index(row).data(DisplayItemModel::ThumbnailRole).value<QPixmap>();
    if (!thumbnail.isNull())
        drag->setPixmap(thumbnail.scaled(64, 64, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    // Offers copy or move, with copy as the default; exec blocks in its own event loop until the
    // drag ends.
    drag->exec(Qt::CopyAction | Qt::MoveAction, Qt::CopyAction);
}

void PaneDragDrop::handleDrop(const QMimeData &data, bool shift)
{
    const QStringList paths = FileDragPayload::droppedPaths(data);
    if (paths.isEmpty())
        return;
    // Guarded in case the commands object is gone when the timer fires; the timer also uses it as
    // its context.
    QPointer<PaneFileCommands> commands(&m_commands);
    // After the drop event has returned: see the class comment.
    QTimer::singleShot(0, &m_commands, [commands, paths, shift] {
        if (commands)
            commands->dropFiles(paths, shift);
    });
}

bool PaneDragDrop::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        QAbstractItemView *view = m_views.value(watched);
        // The position is recorded for any button, but only a left press over a row of a watched
        // view keeps an index to drag.
        m_pressPosition = mouse->position().toPoint();
        // A persistent index follows its row if the model changes before the move, and it becomes
        // invalid if the row is removed.
        m_pressedIndex = view && mouse->button() == Qt::LeftButton
                             ? QPersistentModelIndex(view->indexAt(m_pressPosition))
                             : QPersistentModelIndex();
        break;
    }
    case QEvent::MouseMove: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (!m_pressedIndex.isValid() || !(mouse->buttons() & Qt::LeftButton) || !m_views.contains(watched))
            break;
        // For example, a move of 4 right and 3 down has a Manhattan length of 7, so with a drag
        // distance of 10 no drag starts yet.
        if ((mouse->position().toPoint() - m_pressPosition).manhattanLength() < QApplication::startDragDistance())
            break;
        const int row = m_pressedIndex.row();
        // Cleared before dragging, so one press starts at most one drag even though exec runs a
        // nested event loop.
        m_pressedIndex = QPersistentModelIndex();
        startDrag(static_cast<QWidget *>(watched), row);
        // Consumed so that the view does not also handle this move.
        return true;
    }
    case QEvent::MouseButtonRelease:
        m_pressedIndex = QPersistentModelIndex();
        break;
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        auto *drag = static_cast<QDropEvent *>(event);
        const QMimeData *data = drag->mimeData();
        // While the pane's transfer runs a drop could not be carried out: it
        // is refused here, so the cursor does not promise it.
        const bool usable = !m_state.path().isEmpty() && !m_commands.isBusy() && data &&
                            (data->hasFormat(FileDragPayload::privateType) || data->hasUrls() || data->hasText());
        if (usable) {
            // The cursor always shows a copy; Shift matters only when the drop happens.
            drag->setDropAction(Qt::CopyAction);
            drag->accept();
        } else {
            drag->ignore();
        }
        // Consumed in both cases so the widget's own drag handling never overrides this answer.
        return true;
    }
    case QEvent::Drop: {
        auto *drop = static_cast<QDropEvent *>(event);
        // Checked again because the folder or the pane's busy state may have changed since the
        // last drag move.
        if (m_state.path().isEmpty() || m_commands.isBusy() || !drop->mimeData()) {
            drop->ignore();
            return true;
        }
        // Shift is read from the drop event's own modifiers.
        handleDrop(*drop->mimeData(), drop->modifiers().testFlag(Qt::ShiftModifier));
        // Answered as a copy whatever happens here: the sender removes nothing.
        drop->setDropAction(Qt::CopyAction);
        drop->accept();
        return true;
    }
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}
