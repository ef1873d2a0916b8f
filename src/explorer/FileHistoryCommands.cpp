/*
 * Runs Undo and Redo on the file-operation queue: run takes the newest entry of the chosen stack,
 * marks both panes busy, and sends the service's perform call to the worker. On completion, back
 * on the service's thread, it frees both panes first, then hands the outcome to finishUndo or
 * finishRedo; if the future fails, only the panes are freed. Availability is re-announced whenever
 * either stack or the transfer activity changes.
 */
#include "explorer/FileHistoryCommands.h"

#include "state/AppState.h"
#include "utilities/ContinueOn.h"

namespace {
constexpr PaneIdentifier bothPanes[] = {PaneIdentifier::left, PaneIdentifier::right};
}

FileHistoryCommands::FileHistoryCommands(AppState &appState, QObject *parent) : QObject(parent), m_appState(appState)
{
    UndoService &undo = appState.undoService();
    connect(&undo, &UndoService::undoStackChanged, this, &FileHistoryCommands::availabilityChanged);
    connect(&undo, &UndoService::redoStackChanged, this, &FileHistoryCommands::availabilityChanged);
    connect(&appState.transferActivity(), &TransferActivity::changed, this, &FileHistoryCommands::availabilityChanged);
}

bool FileHistoryCommands::canUndo() const
{
    // Both must hold: a non-empty stack and no pane with transfer work under way.
    return !m_appState.undoService().undoStack().isEmpty() && !m_appState.transferActivity().isAnyBusy();
}

bool FileHistoryCommands::canRedo() const
{
    return !m_appState.undoService().redoStack().isEmpty() && !m_appState.transferActivity().isAnyBusy();
}

void FileHistoryCommands::undo()
{
    if (canUndo())
        run(true);
}

void FileHistoryCommands::redo()
{
    if (canRedo())
        run(false);
}

void FileHistoryCommands::run(bool isUndo)
{
    using Operation = UndoService::UndoableOperation;
    UndoService *history = &m_appState.undoService();
    TransferActivity *activity = &m_appState.transferActivity();
    // The entry is taken as a copy when the job starts, so the worker acts on it even if the
    // stacks change meanwhile; undo and redo have already checked that the stack is not empty.
    const Operation operation = isUndo ? history->undoStack().last() : history->redoStack().last();
    const TransferActivity::Kind kind = isUndo ? TransferActivity::Kind::undo : TransferActivity::Kind::redo;
    for (PaneIdentifier pane : bothPanes)
        activity->begin(pane, kind, 0);
    auto freePanes = [activity] {
        for (PaneIdentifier pane : bothPanes)
            activity->end(pane);
    };
    // The service and the activity belong to the application state, which
    // waits for the worker before it goes.
    auto work = [history, operation, isUndo] {
        return isUndo ? history->performUndo(operation) : history->performRedo(operation);
    };
    continueOn(
        m_appState.fileOperationQueue().run(std::move(work)), history,
        [history, freePanes, operation, isUndo](const std::optional<UndoService::Failure> &failure) {
            // Free before the outcome shows: a failure's alert leaves Undo usable again.
            freePanes();
            if (isUndo)
                history->finishUndo(operation, failure);
            else
                history->finishRedo(operation, failure);
        },
        [freePanes](const FutureFailure &) {
            // The work never ran to an outcome: the stacks stay, the panes are free again.
            freePanes();
        });
}
