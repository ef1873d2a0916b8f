#include "views/SettingsWindow.h"

#include "state/AppState.h"

#include <QVBoxLayout>

SettingsWindow::SettingsWindow(AppState &appState, QWidget *parent) : QWidget(parent, Qt::Window), m_appState(appState)
{
    setWindowTitle(QStringLiteral("Settings"));
    setMinimumSize(600, 400);
    new QVBoxLayout(this);
}
