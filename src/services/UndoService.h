#pragma once

#include "services/FileOperationError.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QStringList>
#include <QUuid>

#include <optional>

// The undo and redo history of the file operations the user performs in the
// explorer: copies, moves, renames and deletions to the Trash. Callers record
// an operation after it was done (for a batch that failed part-way, what was
// done); Undo and Redo act on the file system directly and then ask every
// pane to reload through "refreshFileExplorers", dropping from its selection
// what it no longer lists (the files an undo or redo took away).
//
// Undoing and redoing never replace an item: moving something back onto a
// name that is taken again fails with the system's error and leaves both
// items as they are. A failed undo or redo is logged, leaves both stacks as
// they were and asks the views to show a warning (`alertRequested`); a
// partly done undo is not rolled back, and a retry skips what is already in
// place.
//
// Used on the UI thread. `undo` and `redo` do the file work right there;
// callers that must keep the window answering run `performUndo` or
// `performRedo`, which touch no state of the service, on a worker and hand
// the outcome to `finishUndo` or `finishRedo` back on the UI thread.
class UndoService : public QObject
{
    Q_OBJECT
public:
    struct UndoableOperation
    {
        // `deletion` stands for the operation the menus call "Delete" (a C++ keyword).
        enum class OperationType
        {
            copy,
            move,
            deletion,
            rename
        };

        QUuid id;
        OperationType type = OperationType::copy;
        // copy/move: the items at their old places; rename: the old path
        // first; delete: the deleted items.
        QStringList sourceURLs;
        // copy: the copies; move: the new places (pairwise with the
        // sources); rename: the new path first; delete: unused.
        QStringList destinationURLs;
        QDateTime timestamp;

        // A new entry (fresh id, stamped now).
        static UndoableOperation make(OperationType type, const QStringList &sources,
                                      const QStringList &destinations = {});
        QString description() const;
    };

    enum class UndoError
    {
        cannotUndoDelete,
        cannotRedoDelete
    };
    static QString undoErrorText(UndoError error);

    // Why an undo or redo failed: a deletion (which cannot be undone here) or
    // a file-system error with the system's own description.
    struct Failure
    {
        std::optional<UndoError> undoError;
        std::optional<FileSystemError> fileError;
        QString description() const;
    };

    // Each stack keeps at most this many entries: enough for a working
    // session, and the history is not saved.
    static constexpr int maxStackSize = 50;

    explicit UndoService(QObject *parent = nullptr);

    const QList<UndoableOperation> &undoStack() const { return m_undoStack; }
    const QList<UndoableOperation> &redoStack() const { return m_redoStack; }
    std::optional<QString> undoDescription() const;
    std::optional<QString> redoDescription() const;

    // Pushes the newest undo entry and empties the redo stack.
    void record(const UndoableOperation &operation);
    // Undo the newest undo entry / redo the newest redo entry; nothing
    // happens when that stack is empty. Failures are reported, never thrown.
    void undo();
    void redo();

    std::optional<Failure> performUndo(const UndoableOperation &operation);
    std::optional<Failure> performRedo(const UndoableOperation &operation);
    // The stacks' and views' side of an undo or redo of `operation` whose file
    // work ended with `failure` (none for success): the entry moves to the
    // other stack and the panes reload, or the failure is reported and both
    // stacks stay. An entry no longer on its stack is left alone.
    void finishUndo(const UndoableOperation &operation, const std::optional<Failure> &failure);
    void finishRedo(const UndoableOperation &operation, const std::optional<Failure> &failure);

Q_SIGNALS:
    void undoStackChanged();
    void redoStackChanged();
    void changed();
    // A view shows this as a modal warning with one OK button, e.g. "Undo
    // Failed" with the error's description as the informative text.
    void alertRequested(const QString &message, const QString &informativeText);

private:
    static void trim(QList<UndoableOperation> &stack);
    // Moves the entry of `operation` from `from` to the top of `to`; nothing when it is not on `from`.
    void transferEntry(const UndoableOperation &operation, QList<UndoableOperation> &from,
                       QList<UndoableOperation> &to);

    QList<UndoableOperation> m_undoStack;
    QList<UndoableOperation> m_redoStack;
};
