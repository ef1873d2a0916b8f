/*
 * Turns the two information-sheet notifications into `fileInfoRequested` emissions for this pane.
 * Each handler answers only while the pane is active and its selection qualifies.
 */
#include "explorer/InfoSheetRequests.h"

#include "explorer/ExplorerPaneState.h"
#include "platform/NotificationHub.h"
#include "platform/NotificationNames.h"

InfoSheetRequests::InfoSheetRequests(ExplorerPaneState &state, QObject *parent) : QObject(parent), m_state(state)
{
    NotificationHub &hub = NotificationHub::instance();
    hub.observe(NotificationNames::getInfo, this, [this](const QVariant &) { handleGetInfoNotification(); });
    hub.observe(NotificationNames::showFileInfo, this,
                [this](const QVariant &object) { handleShowFileInfoNotification(object); });
}

void InfoSheetRequests::handleGetInfoNotification()
{
    // Only the active pane answers, and an empty selection has nothing to show.
    if (!m_state.isActivePane() || m_state.selection().isEmpty())
        return;
    // The selection is a set, so the item shown is whichever one its iteration yields first.
    Q_EMIT fileInfoRequested(DisplayItem::single(*m_state.selection().cbegin()));
}

void InfoSheetRequests::handleShowFileInfoNotification(const QVariant &object)
{
    // A posted object of any other type is ignored rather than converted.
    if (object.metaType() != QMetaType::fromType<FileItem>())
        return;
    const FileItem file = object.value<FileItem>();
    // The posted file must be in this pane's selection; a file selected only in the other pane is
    // ignored here.
    if (!m_state.isActivePane() || !m_state.selection().contains(file))
        return;
    Q_EMIT fileInfoRequested(DisplayItem::single(file));
}
