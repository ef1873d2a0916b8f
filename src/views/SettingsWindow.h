#pragma once

#include <QWidget>

class AppState;
class PreferencesView;

// The Settings window: a separate top-level window over the same AppState as
// the main window, opened from Edit > Preferences… (Ctrl+,). It hosts the
// preferences view.
class SettingsWindow : public QWidget
{
    Q_OBJECT
public:
    explicit SettingsWindow(AppState &appState, QWidget *parent = nullptr);

    PreferencesView *preferences() const { return m_preferences; }

private:
    AppState &m_appState;
    PreferencesView *m_preferences = nullptr;
};
