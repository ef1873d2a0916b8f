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
    QApplication application(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Quorvela"));
    QApplication::setApplicationName(QStringLiteral("Quorvela"));
    QApplication::setApplicationVersion(QStringLiteral(QUORVELA_VERSION));
    QApplication::setDesktopFileName(QStringLiteral("com.quorvela.app"));

    AppState appState;
    auto paneFactory = [&appState](PaneIdentifier pane) -> QWidget * {
        auto *explorer = new FileExplorerView(appState, pane);
        explorer->setObjectName(pane == PaneIdentifier::left ? QStringLiteral("leftPane")
                                                             : QStringLiteral("rightPane"));
        return explorer;
    };
    auto previewFactory = [&appState]() -> QWidget * { return new ImagePreviewPanel(appState); };
    MainWindow window(appState, paneFactory, previewFactory, makeLayerFactories(appState));
    window.resize(1440, 860);
    new UpdatePresenter(UpdateChecker::shared(), &window);
    window.show();
    return application.exec();
}
