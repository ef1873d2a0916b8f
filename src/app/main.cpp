/*
 * Starts the desktop application. It applies the large-buffer allocation policy before
 * QApplication exists, sets the application's names and desktop file name, builds the state and
 * the assembled main window, attaches an update presenter, and runs the event loop.
 */
#include "platform/LargeBufferPolicy.h"
#include "services/UpdateChecker.h"
#include "state/AppState.h"
#include "views/AssembledWindow.h"
#include "views/MainWindow.h"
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

    // appState is declared before the window, so it is destroyed after it.
    AppState appState;
    AssembledWindow assembled(appState);
    MainWindow &window = assembled.window();
    window.resize(1440, 860);
    // The presenter is not held in a variable; it is given the window as its parent.
    new UpdatePresenter(UpdateChecker::shared(), &window);
    window.show();
    return application.exec();
}
