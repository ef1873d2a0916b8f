#pragma once

#include <memory>

class AIAnalysisBatchRunner;
class AppState;
class MainWindow;
class TerminationSignals;

// The main window as the application runs it: real explorer panes (with their
// "Open Settings" reaching the window), the preview panel, the application's
// own layers and the AI batch runner they drive. Tests build the window
// through this too, so they exercise the wiring a user gets.
class AssembledWindow
{
public:
    explicit AssembledWindow(AppState &appState);
    ~AssembledWindow();

    AssembledWindow(const AssembledWindow &) = delete;
    AssembledWindow &operator=(const AssembledWindow &) = delete;

    MainWindow &window() const { return *m_window; }

private:
    // The runner outlives the window whose progress layer drives it.
    std::unique_ptr<AIAnalysisBatchRunner> m_batchRunner;
    std::unique_ptr<MainWindow> m_window;
    // SIGTERM, SIGINT and SIGHUP close the window, which quits the normal way.
    std::unique_ptr<TerminationSignals> m_termination;
};
