/*
 * Subscribes a pane to three app-wide notifications: every pane reloads its files on a refresh,
 * while select-all and the grid/list toggle reach only the active pane.
 */
#include "views/explorer/PaneCommandHandlers.h"

#include "views/explorer/ExplorerPaneState.h"
#include "views/explorer/PaneSelectionController.h"

#include "platform/NotificationHub.h"

PaneCommandHandlers::PaneCommandHandlers(ExplorerPaneState &state, PaneSelectionController &selection,
                                         QObject *parent)
    : QObject(parent)
{
    NotificationHub &hub = NotificationHub::instance();
    // The lambdas hold state and selection by reference, so both must stay alive for as long as
    // these observations can fire.
    hub.observe(QStringLiteral("refreshFileExplorers"), this, [&state](const QVariant &) { state.loadFiles(); });
    hub.observe(QStringLiteral("selectAllFiles"), this, [&state, &selection](const QVariant &) {
        if (state.isActivePane())
            selection.selectAllFiles();
    });
    hub.observe(QStringLiteral("toggleViewMode"), this, [&state](const QVariant &) {
        if (state.isActivePane())
            state.setViewMode(state.viewMode() == ViewMode::grid ? ViewMode::list : ViewMode::grid);
    });
}
