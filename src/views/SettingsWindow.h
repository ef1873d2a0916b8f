#pragma once

#include <QWidget>

class AppState;

// The Settings window: a separate top-level window over the same AppState as
// the main window, opened from Edit > Preferences… (Ctrl+,). It hosts the
// preferences tabs.
class SettingsWindow : public QWidget
{
    Q_OBJECT
public:
    explicit SettingsWindow(AppState &appState, QWidget *parent = nullptr);

private:
    AppState &m_appState;
};
