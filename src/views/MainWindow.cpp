#include "views/MainWindow.h"

#include "app/state/AppState.h"

#include <QApplication>
#include <QCloseEvent>
#include <QWidget>

MainWindow::MainWindow(AppState &appState, QWidget *parent)
    : QMainWindow(parent)
    , m_appState(appState)
{
    setWindowTitle(QStringLiteral("Quorvela"));
    setMinimumSize(minimumWidth, minimumHeight);
    setCentralWidget(new QWidget(this));
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    QMainWindow::closeEvent(event);
    if (event->isAccepted())
        QCoreApplication::quit();
}
