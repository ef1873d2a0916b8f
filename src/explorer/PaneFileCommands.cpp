/*
 * Carries out a pane's file commands: moving to trash, copy and cut to the app clipboard, paste,
 * drag-and-drop, duplicating and creating a folder. Each transfer first claims the pane's slot in
 * the shared TransferActivity through `beginWork`, then runs on the file operation queue with
 * progress posted back. Its completion ends the activity, records undo where it applies, reloads
 * the listing and emits `operationFinished`. Completions guard `this` with a QPointer because the
 * pane can go while the work runs, while the undo service and activity are used through raw
 * pointers. Pastes and drops that meet name conflicts are parked in `m_pendingOperation` until
 * `resolveConflicts` receives the user's answer.
 */
#include "explorer/PaneFileCommands.h"

#include "explorer/ExplorerPaneState.h"

#include "platform/LogError.h"
#include "services/FileSystemService.h"
#include "state/AppState.h"
#include "utilities/ContinueOn.h"

#include <QFileInfo>
#include <QPointer>

#include <memory>

#include <cstdio>

namespace {
using Operation = UndoService::UndoableOperation;

QString paneName(PaneIdentifier pane)
{
    // Any pane other than the right one prints as "left".
    return pane == PaneIdentifier::right ? QStringLiteral("right") : QStringLiteral("left");
}

// Standard output lines the command line shows while the application runs.
void printLine(const QString &line)
{
    // The line is flushed at once, so it appears immediately instead of waiting in the output
    // buffer.
    std::fputs(qPrintable(line + u'\n'), stdout);
    std::fflush(stdout);
}

QString folderIdentity(const QString &folder)
{
    // `canonicalFilePath` resolves links and is empty for a path that does not exist; the cleaned
    // absolute path is then the fallback, so two spellings of an existing folder compare equal.
    const QString canonical = QFileInfo(folder).canonicalFilePath();
    return canonical.isEmpty() ? FileSystemService::cleanAbsolutePath(folder) : canonical;
}

// Hands the worker's count of items done to the pane's activity, on the UI
// thread. The activity belongs to the application state, which waits for the
// worker before it goes, so it outlives every call.
FileSystemService::ItemDone reportProgress(TransferActivity *activity, PaneIdentifier pane)
{
    // The callback may run on the worker; it only posts a queued call, so `advance` runs in the
    // activity's own thread.
    return [activity, pane](int done) {
        QMetaObject::invokeMethod(
            activity, [activity, pane, done] { activity->advance(pane, done); }, Qt::QueuedConnection);
    };
}
} // namespace

PaneFileCommands::PaneFileCommands(ExplorerPaneState &state, QObject *parent) : QObject(parent), m_state(state)
{
    // TransferActivity is shared by both panes, so changes for the other pane are filtered out
    // before `busyChanged`.
    connect(&state.appState().transferActivity(), &TransferActivity::changed, this, [this](PaneIdentifier pane) {
        if (pane == m_state.pane())
            Q_EMIT busyChanged(isBusy());
    });
}

bool PaneFileCommands::isBusy() const
{
    // Busy is tracked per pane, so one pane's transfer does not block the other pane.
    return m_state.appState().transferActivity().isBusy(m_state.pane());
}

bool PaneFileCommands::beginWork(TransferActivity::Kind kind, int total)
{
    // Returns false when the activity does not grant the pane's slot; callers then start nothing.
    return m_state.appState().transferActivity().begin(m_state.pane(), kind, total);
}

void PaneFileCommands::showError(const QString &message)
{
    // With no `showError` prompt installed, the message is not shown anywhere.
    if (m_prompts.showError)
        m_prompts.showError(message);
}

void PaneFileCommands::announceChange()
{
    Q_EMIT m_state.appState().changed();
}

void PaneFileCommands::deleteSelectedItems()
{
    printLine(QStringLiteral("Delete called: pane=%1, selection.count=%2")
                  .arg(paneName(m_state.pane()))
                  .arg(m_state.selection().size()));
    QList<DisplayItem> items;
    // Each selected display item is taken in display order, with all of its files.
    for (const DisplayItem &item : m_state.displayItems())
        if (m_state.isSelected(item))
            items.append(item);
    if (!items.isEmpty())
        deleteItems(items);
}

void PaneFileCommands::trashItems(const DisplayItem &item)
{
    const QSet<FileItem> &selection = m_state.selection();
    bool inSelection = false;
    // An item counts as selected when any of its files is in the selection; then the whole
    // selection is trashed, otherwise only this item.
    for (const FileItem &file : item.files())
        inSelection = inSelection || selection.contains(file);
    if (!inSelection) {
        deleteItems({item});
        return;
    }
    QList<DisplayItem> items;
    for (const DisplayItem &shown : m_state.displayItems())
        if (m_state.isSelected(shown))
            items.append(shown);
    deleteItems(items);
}

void PaneFileCommands::deleteItems(const QList<DisplayItem> &items)
{
    // A busy pane or an empty list ends here, before the user is asked anything.
    if (isBusy() || items.isEmpty())
        return;
    QStringList paths;
    for (const DisplayItem &item : items)
        for (const FileItem &file : item.files())
            paths.append(file.path);
    // With no confirmation prompt installed, or a declined one, nothing is deleted.
    if (!m_prompts.confirmDelete || !m_prompts.confirmDelete(int(paths.size())))
        return;

    // The question above may have let another command start meanwhile.
    if (!beginWork(TransferActivity::Kind::trash, int(paths.size())))
        return;
    // Raw pointers into the app state are captured so the completion can still end the activity
    // and record undo after this object is gone.
    UndoService *undo = &m_state.appState().undoService();
    TransferActivity *activity = &m_state.appState().transferActivity();
    const PaneIdentifier pane = m_state.pane();
    QPointer<PaneFileCommands> self(this);
    // The undo service, not `this`, is the completion's context, which is why the pane itself is
    // reached only through `self`.
    continueOn(m_state.appState().fileOperationQueue().moveToTrash(paths, reportProgress(activity, pane)), undo,
               [self, undo, activity, pane](const FileSystemService::TrashResult &result) {
                   activity->end(pane);
                   // Undo is recorded only on success, with the paths the result reports as
                   // trashed.
                   if (result.ok())
                       undo->record(Operation::make(Operation::OperationType::deletion, result.trashed));
                   if (!self)
                       return;
                   if (result.ok()) {
                       self->m_state.loadFiles();
                   } else {
                       // A failure is printed, logged and shown, and the listing is not reloaded.
                       const QString message = result.error->message;
                       printLine(QStringLiteral("Delete failed: ") + message);
                       QV_LOG_ERROR(QStringLiteral("Delete failed: ") + message, LogCategory::FileManager);
                       self->showError(message);
                   }
                   Q_EMIT self->operationFinished();
               });
}

void PaneFileCommands::copySelectionToClipboard(ClipboardOperation operation)
{
    const QSet<FileItem> &selection = m_state.selection();
    if (selection.isEmpty())
        return;
    SelectionState &selectionState = m_state.appState().selectionState();
    // The clipboard receives the whole selection in the set's iteration order.
    selectionState.setClipboard(QList<FileItem>(selection.cbegin(), selection.cend()));
    announceChange();
    selectionState.setClipboardOperation(operation);
    announceChange();
}

void PaneFileCommands::copyItemsToClipboard(const DisplayItem &item, ClipboardOperation operation)
{
    const QSet<FileItem> &selection = m_state.selection();
    const QList<FileItem> files = item.files();
    bool inSelection = false;
    for (const FileItem &file : files)
        inSelection = inSelection || selection.contains(file);
    SelectionState &selectionState = m_state.appState().selectionState();
    // As with trashing, an item touching the selection puts the whole selection on the clipboard,
    // otherwise only this item's files.
    selectionState.setClipboard(inSelection ? QList<FileItem>(selection.cbegin(), selection.cend()) : files);
    announceChange();
    selectionState.setClipboardOperation(operation);
    announceChange();
}

QStringList PaneFileCommands::withoutSourcesIn(const QStringList &urls, const QString &folder)
{
    const QString target = folderIdentity(folder);
    QStringList kept;
    for (const QString &url : urls) {
        const QString clean = FileSystemService::cleanAbsolutePath(url);
        // The parent is the text before the last slash; for "/a" `lastIndexOf` gives 0 and `qMax`
        // raises it to 1, so the parent is "/".
        const QString parent = clean.left(qMax<qsizetype>(1, clean.lastIndexOf(u'/')));
        // Folder identities are compared, so a source reached through another spelling of the
        // destination is still left out.
        if (folderIdentity(parent) != target)
            kept.append(url);
    }
    return kept;
}

void PaneFileCommands::pasteFiles()
{
    const QString folder = m_state.path();
    SelectionState &selectionState = m_state.appState().selectionState();
    // Nothing happens while the pane is busy, when it has no folder path, or when the clipboard is
    // empty.
    if (isBusy() || folder.isEmpty() || selectionState.clipboard().isEmpty())
        return;
    QStringList sources;
    for (const FileItem &file : selectionState.clipboard())
        sources.append(file.path);
    const bool isMove = selectionState.clipboardOperation() == ClipboardOperation::move;
    // Moving files into the folder they are in would move nothing: they are
    // left out, and when none remain the paste does nothing (the cut stays).
    if (isMove) {
        sources = withoutSourcesIn(sources, folder);
        if (sources.isEmpty())
            return;
    }
    // Conflicts are detected synchronously, before any transfer starts.
    const QList<ConflictInfo> conflicts = m_state.appState().fileSystemService().detectConflicts(sources, folder);
    QPointer<PaneFileCommands> self(this);
    // The completion reloads the listing only if this object still exists.
    auto completion = [self] {
        if (self)
            self->m_state.loadFiles();
    };
    if (!conflicts.isEmpty()) {
        PendingOperation operation{sources, folder, isMove, completion, {}, {}};
        if (isMove) {
            // Filled in when the user's answer starts the move; "Cancel" leaves the cut where it is.
            auto putBack = std::make_shared<std::function<void(const QStringList &)>>();
            // The cut leaves the clipboard only when the answer starts the move; its put-back
            // function goes into the shared slot, so `onIncomplete`, copied into the operation
            // separately, can reach it.
            operation.onStart = [self, putBack] {
                if (self)
                    *putBack = self->takeCut();
            };
            // Does nothing when the move never started or `takeCut` returned an empty function.
            operation.onIncomplete = [putBack](const QStringList &untransferred) {
                if (*putBack)
                    (*putBack)(untransferred);
            };
        }
        presentConflicts(conflicts, operation);
        return;
    }
    // Without conflicts a move takes the cut off the clipboard at once; a copy passes an empty
    // put-back function.
    runTransfer(sources, folder, isMove, ConflictResolution::keepBoth, completion,
                isMove ? takeCut() : std::function<void(const QStringList &)>());
}

std::function<void(const QStringList &untransferred)> PaneFileCommands::takeCut()
{
    SelectionState &selectionState = m_state.appState().selectionState();
    // For a copy or an empty clipboard the returned function is empty, so callers test it before
    // calling.
    if (selectionState.clipboardOperation() != ClipboardOperation::move || selectionState.clipboard().isEmpty())
        return {};
    const QList<FileItem> cut = selectionState.clipboard();
    // The cut files are no longer offered for paste while the move runs.
    selectionState.setClipboard({});
    announceChange();
    AppState *appState = &m_state.appState();
    // The put-back closure holds the app state pointer and a copy of the cut, not this object, so
    // it works after the pane is gone.
    return [appState, cut](const QStringList &untransferred) {
        SelectionState &selection = appState->selectionState();
        // Something copied or cut since then is the user's newer choice.
        if (!selection.clipboard().isEmpty())
            return;
        QSet<QString> remaining;
        for (const QString &path : untransferred)
            remaining.insert(FileSystemService::cleanAbsolutePath(path));
        QList<FileItem> back;
        // Paths are cleaned on both sides before matching; e.g. a cut of three files with one
        // untransferred puts only that one back as a cut.
        for (const FileItem &file : cut)
            if (remaining.contains(FileSystemService::cleanAbsolutePath(file.path)))
                back.append(file);
        if (back.isEmpty())
            return;
        selection.setClipboard(back);
        Q_EMIT appState->changed();
        selection.setClipboardOperation(ClipboardOperation::move);
        Q_EMIT appState->changed();
    };
}

void PaneFileCommands::presentConflicts(const QList<ConflictInfo> &conflicts, const PendingOperation &operation)
{
    m_pendingConflicts = conflicts;
    m_pendingOperation = operation;
    // The dialog flag and the request are raised together; `resolveConflicts` lowers the flag.
    m_showConflictDialog = true;
    Q_EMIT conflictDialogRequested();
}

void PaneFileCommands::resolveConflicts(ConflictResolution resolution)
{
    m_showConflictDialog = false;
    // An answer with no parked operation only closes the dialog.
    if (!m_pendingOperation)
        return;
    executePendingOperation(*m_pendingOperation, resolution);
}

void PaneFileCommands::clearPending()
{
    m_pendingOperation.reset();
    m_pendingConflicts.clear();
}

void PaneFileCommands::executePendingOperation(const PendingOperation &operation, ConflictResolution resolution)
{
    // "Cancel" means nothing happens: no file is transferred, not even those
    // before the first conflict.
    if (resolution == ConflictResolution::abort || isBusy()) {
        // A busy pane also discards the parked operation; `onStart` never runs, so a cut stays on
        // the clipboard.
        clearPending();
        return;
    }
    QStringList urls = operation.urls;
    // "Replace" never puts a file in its own place: sources that already lie
    // in the destination are skipped, the others are replaced.
    if (resolution == ConflictResolution::replace)
        urls = withoutSourcesIn(urls, operation.destination);
    // When skipping leaves nothing to transfer, the parked operation is dropped.
    if (urls.isEmpty()) {
        clearPending();
        return;
    }
    // `onStart` runs only after the cancel, busy and empty cases are ruled out, just before the
    // transfer.
    if (operation.onStart)
        operation.onStart();
    runTransfer(urls, operation.destination, operation.isMove, resolution, operation.onComplete, operation.onIncomplete,
                operation.logsFailure);
}

void PaneFileCommands::runTransfer(const QStringList &urls, const QString &destination, bool isMove,
                                   ConflictResolution resolution, std::function<void()> onComplete,
                                   std::function<void(const QStringList &untransferred)> onIncomplete, bool logsFailure)
{
    // If the pane's slot is not granted, every url counts as untransferred, so a taken cut goes
    // back to the clipboard.
    if (!beginWork(isMove ? TransferActivity::Kind::move : TransferActivity::Kind::copy, int(urls.size()))) {
        if (onIncomplete)
            onIncomplete(urls);
        return;
    }
    UndoService *undo = &m_state.appState().undoService();
    TransferActivity *activity = &m_state.appState().transferActivity();
    const PaneIdentifier pane = m_state.pane();
    QPointer<PaneFileCommands> self(this);
    continueOn(m_state.appState().fileOperationQueue().transfer(urls, destination, isMove, resolution,
                                                                reportProgress(activity, pane)),
               undo,
               [self, undo, activity, pane, isMove, urls, logsFailure, onComplete = std::move(onComplete),
                onIncomplete = std::move(onIncomplete)](const FileSystemService::TransferResult &result) {
                   // The activity ends first, before any check of whether the pane still exists.
                   activity->end(pane);
                   // What was done is recorded even when the batch stopped
                   // part-way or the pane has gone meanwhile.
                   if (!result.sources.isEmpty())
                       undo->record(
                           Operation::make(isMove ? Operation::OperationType::move : Operation::OperationType::copy,
                                           result.sources, result.destinations));
                   // `onIncomplete` runs before the QPointer check, so a cut can be restored even
                   // after the pane has gone.
                   if (!result.ok() && onIncomplete) {
                       // Each url is cleaned before lookup in the transferred set; e.g. urls a, b
                       // and c with only a done report b and c as untransferred.
                       const QSet<QString> transferred(result.sources.cbegin(), result.sources.cend());
                       QStringList untransferred;
                       for (const QString &url : urls)
                           if (!transferred.contains(FileSystemService::cleanAbsolutePath(url)))
                               untransferred.append(url);
                       onIncomplete(untransferred);
                   }
                   // A cancelled transfer is never logged and, below, never shown as an error.
                   if (logsFailure && !result.ok() && !result.error->is(FileOperationError::operationCancelled))
                       QV_LOG_ERROR(QStringLiteral("Error during copy/move: ") + result.error->message,
                                    LogCategory::FileManager);
                   if (!self)
                       return;
                   if (result.ok()) {
                       if (onComplete)
                           onComplete();
                   } else if (!result.error->is(FileOperationError::operationCancelled)) {
                       self->showError(result.error->message);
                   }
                   // A replace that could not delete all of the old item still
                   // replaced it; what remains, and where, is said.
                   if (!result.leftovers.isEmpty())
                       self->showError(result.leftoverMessage());
                   // The parked conflict operation is cleared once its transfer has finished,
                   // whatever the outcome.
                   self->clearPending();
                   Q_EMIT self->operationFinished();
               });
}

void PaneFileCommands::createNewFolder()
{
    const QString folder = m_state.path();
    if (isBusy() || folder.isEmpty() || !m_prompts.askNewFolderName)
        return;
    // No answer means the prompt was cancelled; an empty name falls back to `defaultFolderName`.
    const std::optional<QString> typed = m_prompts.askNewFolderName();
    if (!typed)
        return;
    const QString name = typed->isEmpty() ? defaultFolderName() : *typed;
    // Folder creation runs synchronously and does not claim the transfer activity.
    const FileResult<QString> result = m_state.appState().fileSystemService().createFolder(folder, name);
    if (result.ok())
        m_state.loadFiles();
    else
        showError(result.error->message);
    // `operationFinished` is emitted whether the creation succeeded or failed.
    Q_EMIT operationFinished();
}

void PaneFileCommands::dropFiles(const QStringList &paths, bool isMove)
{
    const QString folder = m_state.path();
    if (isBusy() || folder.isEmpty() || paths.isEmpty())
        return;
    // "/" and a folder dropped onto itself or into its own child are refused
    // before anything moves, with the file service's own error.
    const QString target = folderIdentity(folder);
    for (const QString &path : paths) {
        const QString source = folderIdentity(path);
        // The slash after `source` keeps "/a/bc" from counting as inside "/a/b", while "/a/b/c"
        // does.
        if (source == QStringLiteral("/") || target == source || target.startsWith(source + u'/')) {
            // The first refused path stops the whole drop, so nothing is transferred.
            showError(FileSystemError::operation(FileOperationError::invalidDestination).message);
            return;
        }
    }
    // A move into the folder that already holds a file leaves that file be.
    const QStringList sources = isMove ? withoutSourcesIn(paths, folder) : paths;
    if (sources.isEmpty())
        return;
    QPointer<PaneFileCommands> self(this);
    auto reload = [self] {
        if (self)
            self->m_state.loadFiles();
    };
    const QList<ConflictInfo> conflicts = m_state.appState().fileSystemService().detectConflicts(sources, folder);
    if (!conflicts.isEmpty()) {
        PendingOperation operation{sources, folder, isMove, reload, {}, {}};
        // Drops ask for failures to be logged, both through the conflict path and in the direct
        // call below.
        operation.logsFailure = true;
        presentConflicts(conflicts, operation);
        return;
    }
    runTransfer(sources, folder, isMove, ConflictResolution::keepBoth, reload, {}, true);
}

void PaneFileCommands::duplicateItems(const QList<DisplayItem> &items)
{
    const QString folder = m_state.path();
    // Duplicates are copied into the pane's own folder with keepBoth.
    if (isBusy() || folder.isEmpty())
        return;
    QStringList paths;
    for (const DisplayItem &item : items)
        for (const FileItem &file : item.files())
            paths.append(file.path);
    if (paths.isEmpty())
        return;
    // The slot is claimed only once the path list is known to be non-empty.
    if (!beginWork(TransferActivity::Kind::duplicate, int(paths.size())))
        return;
    TransferActivity *activity = &m_state.appState().transferActivity();
    const PaneIdentifier pane = m_state.pane();
    QPointer<PaneFileCommands> self(this);
    // Answered through the activity, which outlives the pane: the busy state
    // ends even when the pane has gone meanwhile.
    continueOn(m_state.appState().fileOperationQueue().transfer(paths, folder, false, ConflictResolution::keepBoth,
                                                                reportProgress(activity, pane)),
               activity, [self, activity, pane](const FileSystemService::TransferResult &result) {
                   activity->end(pane);
                   if (!self)
                       return;
                   // No undo entry is recorded for a duplicate, unlike a copy or move.
                   if (result.ok())
                       self->m_state.loadFiles();
                   else
                       self->showError(result.error->message);
                   Q_EMIT self->operationFinished();
               });
}
