#include "platform/LargeBufferPolicy.h"
#include "services/AIAnalysisBatchRunner.h"
#include "services/UpdateChecker.h"
#include "state/AppState.h"
#include "views/FileExplorerView.h"
#include "views/MainWindow.h"
#include "views/layers/LayerFactories.h"
#include "views/preview/ImagePreviewPanel.h"
#include "views/update/UpdatePresenter.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    LargeBufferPolicy::apply();
    QApplication application(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Quorvela"));
    QApplication::setApplicationName(QStringLiteral("Quorvela"));
    QApplication::setApplicationVersion(QStringLiteral(QUORVELA_VERSION));
    QApplication::setDesktopFileName(QStringLiteral("com.quorvela.app"));

    AppState appState;
    // The panes are built while the window is; their "Open Settings" reaches
    // it once it exists.
    MainWindow *mainWindow = nullptr;
    auto paneFactory = [&appState, &mainWindow](PaneIdentifier pane) -> QWidget * {
        auto *explorer = new FileExplorerView(appState, pane);
        explorer->setOpenSettingsAction([&mainWindow] {
            if (mainWindow)
                mainWindow->showSettings();
        });
        explorer->setObjectName(pane == PaneIdentifier::left ? QStringLiteral("leftPane")
                                                             : QStringLiteral("rightPane"));
        return explorer;
    };
    auto previewFactory = [&appState]() -> QWidget * { return new ImagePreviewPanel(appState); };
    AIAnalysisBatchRunner batchRunner(appState.aiAnalysisService());
    MainWindow window(appState, paneFactory, previewFactory, makeLayerFactories(appState, &batchRunner));
    mainWindow = &window;
    window.resize(1440, 860);
    new UpdatePresenter(UpdateChecker::shared(), &window);
    window.show();
    return application.exec();
}
