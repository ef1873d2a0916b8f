/*
 * Subscribes a pane to the menu-command notifications and routes each one to the pane state, the
 * selection controller, the file commands or the analysis road it owns. Two wrappers turn an
 * action into a notification handler: one runs it only in the active pane, the other also needs a
 * non-empty selection. The refresh handler is wrapped by neither, so every pane reloads.
 */
#include "explorer/PaneCommandHandlers.h"

#include "explorer/ExplorerPaneState.h"
#include "explorer/PaneAnalysisRoad.h"
#include "explorer/PaneFileCommands.h"
#include "explorer/PaneSelectionController.h"

#include "platform/NotificationHub.h"
#include "platform/NotificationNames.h"

PaneCommandHandlers::PaneCommandHandlers(ExplorerPaneState &state, PaneSelectionController &selection,
                                         PaneFileCommands &files, QObject *parent)
    : QObject(parent), m_analysisRoad(new PaneAnalysisRoad(state, this))
{
    NotificationHub &hub = NotificationHub::instance();
    hub.observe(NotificationNames::analyzeSelectedImages, this,
                [this](const QVariant &) { m_analysisRoad->handleAnalyzeSelectedImages(); });
    // The handlers keep `state`, and the actions keep `selection` and `files`, by reference, so
    // all three must outlive this object's subscriptions.
    auto whenActive = [&state](std::function<void()> action) {
        return [&state, action = std::move(action)](const QVariant &) {
            if (state.isActivePane())
                action();
        };
    };
    // The selection test runs when the notification arrives, not when the handler is built.
    auto withSelection = [&state](std::function<void()> action) {
        return [&state, action = std::move(action)](const QVariant &) {
            if (state.isActivePane() && !state.selection().isEmpty())
                action();
        };
    };
    // Grid becomes list; any other mode becomes grid.
    hub.observe(NotificationNames::toggleViewMode, this, whenActive([&state] {
                    state.setViewMode(state.viewMode() == ViewMode::grid ? ViewMode::list : ViewMode::grid);
                }));
    hub.observe(NotificationNames::selectAllFiles, this, whenActive([&selection] { selection.selectAllFiles(); }));
    hub.observe(NotificationNames::deleteSelectedFiles, this, withSelection([&files] { files.deleteSelectedItems(); }));
    hub.observe(NotificationNames::copySelectedFiles, this,
                withSelection([&files] { files.copySelectionToClipboard(ClipboardOperation::copy); }));
    hub.observe(NotificationNames::cutSelectedFiles, this,
                withSelection([&files] { files.copySelectionToClipboard(ClipboardOperation::move); }));
    hub.observe(NotificationNames::pasteFiles, this, whenActive([&files] { files.pasteFiles(); }));
    hub.observe(NotificationNames::createNewFolder, this, whenActive([&files] { files.createNewFolder(); }));
    // A refresh whose payload is the drop-unlisted marker calls `reloadDroppingUnlisted`; any
    // other payload, including none, does a plain `loadFiles`.
    hub.observe(NotificationNames::refreshFileExplorers, this, [&state](const QVariant &object) {
        if (object.toString() == NotificationNames::dropUnlistedFromSelection)
            state.reloadDroppingUnlisted();
        else
            state.loadFiles();
    });
}
