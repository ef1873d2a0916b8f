#include "views/MainWindow.h"

#include "app/state/AppState.h"

#include <QApplication>
#include <QCloseEvent>

MainWindow::MainWindow(AppState &appState, MainView::PaneFactory paneFactory,
                       MainView::PreviewFactory previewFactory, QWidget *parent)
    : QMainWindow(parent)
    , m_appState(appState)
{
    setWindowTitle(QStringLiteral("Quorvela"));
    setMinimumSize(minimumWidth, minimumHeight);
    m_mainView = new MainView(appState, std::move(paneFactory), std::move(previewFactory), this);
    setCentralWidget(m_mainView);
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    QMainWindow::closeEvent(event);
    if (event->isAccepted())
        QCoreApplication::quit();
}
