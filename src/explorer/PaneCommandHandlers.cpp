#include "explorer/PaneCommandHandlers.h"

#include "explorer/ExplorerPaneState.h"
#include "explorer/PaneAnalysisRoad.h"
#include "explorer/PaneSelectionController.h"

#include "platform/NotificationHub.h"
#include "platform/NotificationNames.h"

PaneCommandHandlers::PaneCommandHandlers(ExplorerPaneState &state, PaneSelectionController &selection, QObject *parent)
    : QObject(parent), m_analysisRoad(new PaneAnalysisRoad(state, this))
{
    NotificationHub &hub = NotificationHub::instance();
    hub.observe(NotificationNames::analyzeSelectedImages, this,
                [this](const QVariant &) { m_analysisRoad->handleAnalyzeSelectedImages(); });
    hub.observe(NotificationNames::refreshFileExplorers, this, [&state](const QVariant &) { state.loadFiles(); });
    hub.observe(NotificationNames::selectAllFiles, this, [&state, &selection](const QVariant &) {
        if (state.isActivePane())
            selection.selectAllFiles();
    });
    hub.observe(NotificationNames::toggleViewMode, this, [&state](const QVariant &) {
        if (state.isActivePane())
            state.setViewMode(state.viewMode() == ViewMode::grid ? ViewMode::list : ViewMode::grid);
    });
}
