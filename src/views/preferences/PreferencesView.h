#pragma once

#include <QWidget>

class AIAnalysisPreferencesView;
class AppState;
class QTabWidget;

// The content of the Settings window: a tab view of General, Appearance,
// Behavior, Templates and AI Analysis, 500 by 600 points (wider where the
// tabs need it). The first three
// store their values in the user defaults store as they change.
class PreferencesView : public QWidget
{
    Q_OBJECT
public:
    static constexpr int fixedWidth = 500;
    static constexpr int fixedHeight = 600;

    explicit PreferencesView(AppState &appState, QWidget *parent = nullptr);

    QTabWidget *tabs() const { return m_tabs; }
    // The AI tab; its owner sets what "Manage Models..." opens.
    AIAnalysisPreferencesView *aiAnalysisView() const { return m_aiAnalysis; }

private:
    QTabWidget *m_tabs = nullptr;
    AIAnalysisPreferencesView *m_aiAnalysis = nullptr;
};
