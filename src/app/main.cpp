#include "app/state/AppState.h"
#include "views/MainWindow.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Quorvela"));
    QApplication::setApplicationName(QStringLiteral("Quorvela"));
    QApplication::setApplicationVersion(QStringLiteral(QUORVELA_VERSION));
    QApplication::setDesktopFileName(QStringLiteral("com.quorvela.app"));

    AppState appState;
    auto paneFactory = [](PaneIdentifier pane) {
        // Replaced by the explorer pane.
        auto *placeholder = new QWidget;
        placeholder->setObjectName(pane == PaneIdentifier::left ? QStringLiteral("leftPane")
                                                                : QStringLiteral("rightPane"));
        placeholder->setAutoFillBackground(true);
        placeholder->setBackgroundRole(QPalette::Base);
        return placeholder;
    };
    MainWindow window(appState, paneFactory);
    window.resize(1440, 860);
    window.show();
    return application.exec();
}
