#pragma once

#include <QObject>

class AppState;

// Edit > Undo and Redo as the window runs them: the newest entry's file work
// goes to the file-operation worker behind any transfer already queued, so a
// Redo of a large copy never freezes the window and never runs beside another
// transfer. While it runs both panes count as busy (it may touch either
// folder), so their file commands wait; Undo and Redo themselves wait while
// any pane has file work under way. The stacks change, and a failure is
// reported, back on the UI thread once the work is done.
class FileHistoryCommands : public QObject
{
    Q_OBJECT
public:
    explicit FileHistoryCommands(AppState &appState, QObject *parent = nullptr);

    bool canUndo() const;
    bool canRedo() const;
    void undo();
    void redo();

Q_SIGNALS:
    // canUndo or canRedo may have changed.
    void availabilityChanged();

private:
    void run(bool isUndo);

    AppState &m_appState;
};
