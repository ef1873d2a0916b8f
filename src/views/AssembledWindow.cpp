/*
 * Builds the running application's main window. The batch runner is made first so the layer
 * factories can hold a pointer to it. The window then calls the pane and preview factories while
 * it is being built. Termination signals are routed to closing it.
 */
#include "views/AssembledWindow.h"

#include "platform/TerminationSignals.h"
#include "services/AIAnalysisBatchRunner.h"
#include "state/AppState.h"
#include "views/FileExplorerView.h"
#include "views/MainWindow.h"
#include "views/layers/LayerFactories.h"
#include "views/preview/ImagePreviewPanel.h"

AssembledWindow::AssembledWindow(AppState &appState)
    : m_batchRunner(std::make_unique<AIAnalysisBatchRunner>(appState.aiAnalysisService()))
{
    // The panes are built while the window is; their "Open Settings" reaches
    // it once it exists.
    auto paneFactory = [&appState, this](PaneIdentifier pane) -> QWidget * {
        // Open Settings checks m_window because each pane exists before make_unique below returns
        // and assigns it.
        auto *explorer = new FileExplorerView(appState, pane);
        explorer->setOpenSettingsAction([this] {
            if (m_window)
                m_window->showSettings();
        });
        explorer->setObjectName(pane == PaneIdentifier::left ? QStringLiteral("leftPane")
                                                             : QStringLiteral("rightPane"));
        return explorer;
    };
    auto previewFactory = [&appState]() -> QWidget * { return new ImagePreviewPanel(appState); };
    m_window = std::make_unique<MainWindow>(appState, paneFactory, previewFactory,
                                            makeLayerFactories(appState, m_batchRunner.get()));
    m_termination = std::make_unique<TerminationSignals>();
    QObject::connect(m_termination.get(), &TerminationSignals::received, m_window.get(), &QWidget::close);
}

// Defined here, where the forward-declared types are complete. Members are destroyed in reverse
// order: signals, then window, then runner.
AssembledWindow::~AssembledWindow() = default;
