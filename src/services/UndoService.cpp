/*
 * Keeps two bounded lists of recorded file operations and replays them on the file system in
 * either direction. `record` pushes onto the undo list and clears the redo list. `undo` and `redo`
 * take the newest entry, let `performUndo` or `performRedo` do the file work and then hand the
 * outcome to `finishUndo` or `finishRedo`, which move the entry to the other list only on success.
 * The perform functions read only the entry they are given, while the finish functions change the
 * lists and emit signals. Between the two steps, entries are found again by id, not by position.
 */
#include "services/UndoService.h"

#include "platform/FileTransfer.h"
#include "platform/LogError.h"
#include "platform/NotificationHub.h"
#include "platform/NotificationNames.h"
#include "platform/Trash.h"
#include "utilities/Uuid.h"

#include <QFileInfo>

namespace {

using Failure = UndoService::Failure;

// Wraps a transfer error as a failure that has no undo error; the errno, the path and `action` go
// to FileSystemError::system.
Failure fileFailure(const FileTransfer::Failure &failure, const QString &action)
{
    return Failure{std::nullopt, FileSystemError::system(failure.errnum, failure.path, action)};
}

// A missing `from` is skipped and counts as success, so a retry passes over items already in
// place. A non-empty status from moveItem becomes a failure.
std::optional<Failure> moveIfPresent(const QString &from, const QString &to)
{
    if (!FileTransfer::exists(from))
        return std::nullopt;
    if (FileTransfer::Status status = FileTransfer::moveItem(from, to))
        return fileFailure(*status, QStringLiteral("moved"));
    return std::nullopt;
}

// Only exactly one takes the singular, so 0 and 2 both give "files".
QString plural(qsizetype count)
{
    return count == 1 ? QStringLiteral("file") : QStringLiteral("files");
}
} // namespace

UndoService::UndoableOperation UndoService::UndoableOperation::make(OperationType type, const QStringList &sources,
                                                                    const QStringList &destinations)
{
    return UndoableOperation{makeUuid(), type, sources, destinations, QDateTime::currentDateTime()};
}

QString UndoService::UndoableOperation::description() const
{
    // The count always comes from sourceURLs, so a copy counts its originals; a move of 3 items
    // reads "Move 3 files".
    const qsizetype n = sourceURLs.size();
    switch (type) {
    case OperationType::copy:
        return QStringLiteral("Copy %1 %2").arg(n).arg(plural(n));
    case OperationType::move:
        return QStringLiteral("Move %1 %2").arg(n).arg(plural(n));
    case OperationType::deletion:
        return QStringLiteral("Delete %1 %2").arg(n).arg(plural(n));
    case OperationType::rename:
        // A rename shows only the file names of the first source and first destination: "/a/x.txt"
        // to "/a/y.txt" reads "Rename 'x.txt' to 'y.txt'". If either list is empty, the generic
        // text is used.
        if (sourceURLs.isEmpty() || destinationURLs.isEmpty())
            return QStringLiteral("Rename file");
        return QStringLiteral("Rename '%1' to '%2'")
            .arg(QFileInfo(sourceURLs.first()).fileName(), QFileInfo(destinationURLs.first()).fileName());
    }
    return {};
}

QString UndoService::undoErrorText(UndoError error)
{
    switch (error) {
    case UndoError::cannotUndoDelete:
        return QStringLiteral("Cannot undo delete. Check the Trash to restore files.");
    case UndoError::cannotRedoDelete:
        return QStringLiteral("Cannot redo delete.");
    }
    return {};
}

QString UndoService::Failure::description() const
{
    // An undo error takes precedence over a file error; with neither set, the description is
    // empty.
    if (undoError)
        return undoErrorText(*undoError);
    return fileError ? fileError->message : QString();
}

UndoService::UndoService(QObject *parent) : QObject(parent) {}

std::optional<QString> UndoService::undoDescription() const
{
    // The top of the stack is the list's last element; it is read without being removed.
    if (m_undoStack.isEmpty())
        return std::nullopt;
    return m_undoStack.last().description();
}

std::optional<QString> UndoService::redoDescription() const
{
    if (m_redoStack.isEmpty())
        return std::nullopt;
    return m_redoStack.last().description();
}

void UndoService::trim(QList<UndoableOperation> &stack)
{
    // Drops the oldest entries from the front so the newest maxStackSize remain: 53 entries with a
    // limit of 50 lose indices 0 to 2.
    if (stack.size() > maxStackSize)
        stack.remove(0, stack.size() - maxStackSize);
}

void UndoService::record(const UndoableOperation &operation)
{
    m_undoStack.append(operation);
    trim(m_undoStack);
    // Whether redo held anything is noted before clearing, so redoStackChanged fires only when
    // that list really changed; any new operation discards the redo history.
    const bool hadRedo = !m_redoStack.isEmpty();
    m_redoStack.clear();
    Q_EMIT undoStackChanged();
    if (hadRedo)
        Q_EMIT redoStackChanged();
    Q_EMIT changed();
}

void UndoService::undo()
{
    if (m_undoStack.isEmpty())
        return;
    // A copy is taken because transferEntry removes the entry from the list and then appends
    // `operation`, and a reference into the list would not survive the removal.
    const UndoableOperation operation = m_undoStack.last();
    finishUndo(operation, performUndo(operation));
}

void UndoService::redo()
{
    if (m_redoStack.isEmpty())
        return;
    // Copied for the same reason as in undo: the entry leaves the redo list before it is appended
    // to the undo list.
    const UndoableOperation operation = m_redoStack.last();
    finishRedo(operation, performRedo(operation));
}

void UndoService::transferEntry(const UndoableOperation &operation, QList<UndoableOperation> &from,
                                QList<UndoableOperation> &to)
{
    // Searches from the top down by id, so the entry is still found if the list changed while the
    // file work ran; if the entry is gone, nothing happens and no signal fires.
    for (qsizetype i = from.size() - 1; i >= 0; --i) {
        if (from.at(i).id != operation.id)
            continue;
        from.removeAt(i);
        // The appended value is the passed operation, which carries the removed entry's id; trim
        // then keeps the target list within maxStackSize. Both list signals fire because both
        // lists changed.
        to.append(operation);
        trim(to);
        Q_EMIT undoStackChanged();
        Q_EMIT redoStackChanged();
        Q_EMIT changed();
        return;
    }
}

void UndoService::finishUndo(const UndoableOperation &operation, const std::optional<Failure> &failure)
{
    // The entry leaves its stack only once the undo succeeded, so a failure
    // leaves both stacks as they were.
    if (failure) {
        QV_LOG_ERROR(QStringLiteral("Undo failed: ") + failure->description(), LogCategory::FileManager);
        Q_EMIT alertRequested(QStringLiteral("Undo Failed"), failure->description());
        return;
    }
    // The refresh is posted even when transferEntry finds no entry, because the files did change.
    transferEntry(operation, m_undoStack, m_redoStack);
    NotificationHub::instance().post(NotificationNames::refreshFileExplorers,
                                     NotificationNames::dropUnlistedFromSelection);
}

void UndoService::finishRedo(const UndoableOperation &operation, const std::optional<Failure> &failure)
{
    if (failure) {
        QV_LOG_ERROR(QStringLiteral("Redo failed: ") + failure->description(), LogCategory::FileManager);
        Q_EMIT alertRequested(QStringLiteral("Redo Failed"), failure->description());
        return;
    }
    // Mirror of finishUndo: a successful redo puts the entry back on top of the undo list.
    transferEntry(operation, m_redoStack, m_undoStack);
    NotificationHub::instance().post(NotificationNames::refreshFileExplorers,
                                     NotificationNames::dropUnlistedFromSelection);
}

std::optional<UndoService::Failure> UndoService::performUndo(const UndoableOperation &operation)
{
    const QStringList &sources = operation.sourceURLs;
    const QStringList &destinations = operation.destinationURLs;
    switch (operation.type) {
    case UndoableOperation::OperationType::copy:
        // The copies go to the Trash, not away for good: they may have been
        // edited since.
        for (const QString &copy : destinations) {
            // A copy that is already gone is skipped, so a retry after a partial failure continues
            // where it stopped.
            if (!FileTransfer::exists(copy))
                continue;
            QString errorText;
            // moveToTrash reports failure through its return value and fills errorText, which
            // becomes the failure's system text. The loop stops at the first failure, and copies
            // already trashed stay in the Trash.
            if (!Trash::moveToTrash(copy, nullptr, &errorText))
                return Failure{std::nullopt,
                               FileSystemError::systemText(errorText, copy, QStringLiteral("moved to the Trash"))};
        }
        return std::nullopt;
    case UndoableOperation::OperationType::move:
        // Moves each destination back to its paired source. Only pairs up to the shorter list are
        // used, so 3 sources with 2 destinations undo 2. The first failing pair ends the loop, and
        // earlier pairs stay moved back.
        for (qsizetype i = 0; i < qMin(sources.size(), destinations.size()); ++i)
            if (std::optional<Failure> failure = moveIfPresent(destinations[i], sources[i]))
                return failure;
        return std::nullopt;
    case UndoableOperation::OperationType::rename:
        // An entry without both paths has nothing to undo and counts as success.
        if (sources.isEmpty() || destinations.isEmpty())
            return std::nullopt;
        return moveIfPresent(destinations.first(), sources.first());
    case UndoableOperation::OperationType::deletion:
        // A deletion always fails here, so finishUndo keeps it on the undo list and reports the
        // Trash hint.
        return Failure{UndoError::cannotUndoDelete, std::nullopt};
    }
    return std::nullopt;
}

std::optional<UndoService::Failure> UndoService::performRedo(const UndoableOperation &operation)
{
    const QStringList &sources = operation.sourceURLs;
    const QStringList &destinations = operation.destinationURLs;
    switch (operation.type) {
    case UndoableOperation::OperationType::copy:
        // Copies each source to its paired destination again, limited to the shorter list. A
        // source that no longer exists is skipped instead of failing.
        for (qsizetype i = 0; i < qMin(sources.size(), destinations.size()); ++i) {
            if (!FileTransfer::exists(sources[i]))
                continue;
            // An item already at the destination makes the copy fail; it is never replaced.
            if (FileTransfer::Status status = FileTransfer::copyItem(sources[i], destinations[i]))
                return fileFailure(*status, QStringLiteral("copied"));
        }
        return std::nullopt;
    case UndoableOperation::OperationType::move:
        // Same pairing as undo, in the opposite direction, with the same skip of missing items and
        // stop at the first failure.
        for (qsizetype i = 0; i < qMin(sources.size(), destinations.size()); ++i)
            if (std::optional<Failure> failure = moveIfPresent(sources[i], destinations[i]))
                return failure;
        return std::nullopt;
    case UndoableOperation::OperationType::rename:
        if (sources.isEmpty() || destinations.isEmpty())
            return std::nullopt;
        return moveIfPresent(sources.first(), destinations.first());
    case UndoableOperation::OperationType::deletion:
        // Always fails, so the entry stays on the redo list.
        return Failure{UndoError::cannotRedoDelete, std::nullopt};
    }
    return std::nullopt;
}
