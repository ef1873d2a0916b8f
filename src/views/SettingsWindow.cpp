/*
 * Builds the Settings window as a top-level window titled "Settings" that holds one
 * PreferencesView over the shared AppState, with no margins and its size fixed to the view's size
 * hint.
 */
#include "views/SettingsWindow.h"

#include "state/AppState.h"
#include "views/preferences/PreferencesView.h"

#include <QVBoxLayout>

SettingsWindow::SettingsWindow(AppState &appState, QWidget *parent) : QWidget(parent, Qt::Window), m_appState(appState)
{
    setWindowTitle(QStringLiteral("Settings"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_preferences = new PreferencesView(appState, this);
    layout->addWidget(m_preferences);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}
