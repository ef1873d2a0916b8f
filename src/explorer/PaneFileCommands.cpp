#include "explorer/PaneFileCommands.h"

#include "explorer/ExplorerPaneState.h"

#include "platform/LogError.h"
#include "state/AppState.h"
#include "utilities/ContinueOn.h"

#include <QDir>
#include <QFileInfo>
#include <QPointer>

#include <cstdio>

namespace {
using Operation = UndoService::UndoableOperation;

QString paneName(PaneIdentifier pane)
{
    return pane == PaneIdentifier::right ? QStringLiteral("right") : QStringLiteral("left");
}

// Standard output lines the command line shows while the application runs.
void printLine(const QString &line)
{
    std::fputs(qPrintable(line + u'\n'), stdout);
    std::fflush(stdout);
}

QString folderIdentity(const QString &folder)
{
    const QString canonical = QFileInfo(folder).canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(QFileInfo(folder).absoluteFilePath()) : canonical;
}
} // namespace

PaneFileCommands::PaneFileCommands(ExplorerPaneState &state, QObject *parent) : QObject(parent), m_state(state) {}

void PaneFileCommands::setBusy(bool busy)
{
    if (m_busy == busy)
        return;
    m_busy = busy;
    Q_EMIT busyChanged(busy);
}

void PaneFileCommands::showError(const QString &message)
{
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
    if (m_busy || items.isEmpty())
        return;
    QStringList paths;
    for (const DisplayItem &item : items)
        for (const FileItem &file : item.files())
            paths.append(file.path);
    if (!m_prompts.confirmDelete || !m_prompts.confirmDelete(int(paths.size())))
        return;

    setBusy(true);
    UndoService *undo = &m_state.appState().undoService();
    QPointer<PaneFileCommands> self(this);
    continueOn(m_state.appState().fileOperationQueue().moveToTrash(paths), undo,
               [self, undo](const FileSystemService::TrashResult &result) {
                   if (result.ok())
                       undo->record(Operation::make(Operation::OperationType::deletion, result.trashed));
                   if (!self)
                       return;
                   self->setBusy(false);
                   if (result.ok()) {
                       self->m_state.loadFiles();
                   } else {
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
        const QString clean = QDir::cleanPath(QFileInfo(url).absoluteFilePath());
        const QString parent = clean.left(qMax<qsizetype>(1, clean.lastIndexOf(u'/')));
        if (folderIdentity(parent) != target)
            kept.append(url);
    }
    return kept;
}

void PaneFileCommands::pasteFiles()
{
    const QString folder = m_state.path();
    SelectionState &selectionState = m_state.appState().selectionState();
    if (m_busy || folder.isEmpty() || selectionState.clipboard().isEmpty())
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
    const QList<ConflictInfo> conflicts = m_state.appState().fileSystemService().detectConflicts(sources, folder);
    QPointer<PaneFileCommands> self(this);
    if (!conflicts.isEmpty()) {
        presentConflicts(conflicts, PendingOperation{sources, folder, isMove, [self] {
                                                         if (self)
                                                             self->pasteCompletion();
                                                     }});
        return;
    }
    runTransfer(sources, folder, isMove, ConflictResolution::keepBoth, [self, isMove] {
        if (!self)
            return;
        if (isMove) {
            self->m_state.appState().selectionState().setClipboard({});
            self->announceChange();
        }
        self->m_state.loadFiles();
    });
}

void PaneFileCommands::pasteCompletion()
{
    SelectionState &selectionState = m_state.appState().selectionState();
    if (selectionState.clipboardOperation() == ClipboardOperation::move) {
        selectionState.setClipboard({});
        announceChange();
    }
    m_state.loadFiles();
}

void PaneFileCommands::presentConflicts(const QList<ConflictInfo> &conflicts, const PendingOperation &operation)
{
    m_pendingConflicts = conflicts;
    m_pendingOperation = operation;
    m_showConflictDialog = true;
    Q_EMIT conflictDialogRequested();
}

void PaneFileCommands::resolveConflicts(ConflictResolution resolution)
{
    m_showConflictDialog = false;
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
    if (resolution == ConflictResolution::abort || m_busy) {
        clearPending();
        return;
    }
    QStringList urls = operation.urls;
    // "Replace" never puts a file in its own place: sources that already lie
    // in the destination are skipped, the others are replaced.
    if (resolution == ConflictResolution::replace)
        urls = withoutSourcesIn(urls, operation.destination);
    if (urls.isEmpty()) {
        clearPending();
        return;
    }
    runTransfer(urls, operation.destination, operation.isMove, resolution, operation.onComplete);
}

void PaneFileCommands::runTransfer(const QStringList &urls, const QString &destination, bool isMove,
                                   ConflictResolution resolution, std::function<void()> onComplete)
{
    setBusy(true);
    UndoService *undo = &m_state.appState().undoService();
    QPointer<PaneFileCommands> self(this);
    continueOn(
        m_state.appState().fileOperationQueue().transfer(urls, destination, isMove, resolution), undo,
        [self, undo, isMove, onComplete = std::move(onComplete)](const FileSystemService::TransferResult &result) {
            // What was done is recorded even when the batch stopped
            // part-way or the pane has gone meanwhile.
            if (!result.sources.isEmpty())
                undo->record(Operation::make(isMove ? Operation::OperationType::move : Operation::OperationType::copy,
                                             result.sources, result.destinations));
            if (!self)
                return;
            self->setBusy(false);
            if (result.ok()) {
                if (onComplete)
                    onComplete();
            } else if (!result.error->is(FileOperationError::operationCancelled)) {
                self->showError(result.error->message);
            }
            self->clearPending();
            Q_EMIT self->operationFinished();
        });
}

void PaneFileCommands::createNewFolder()
{
    const QString folder = m_state.path();
    if (m_busy || folder.isEmpty() || !m_prompts.askNewFolderName)
        return;
    const std::optional<QString> typed = m_prompts.askNewFolderName();
    if (!typed)
        return;
    const QString name = typed->isEmpty() ? defaultFolderName() : *typed;
    const FileResult<QString> result = m_state.appState().fileSystemService().createFolder(folder, name);
    if (result.ok())
        m_state.loadFiles();
    else
        showError(result.error->message);
    Q_EMIT operationFinished();
}

void PaneFileCommands::dropFiles(const QStringList &paths, bool isMove)
{
    const QString folder = m_state.path();
    if (m_busy || folder.isEmpty() || paths.isEmpty())
        return;
    // "/" and a folder dropped onto itself or into its own child are refused
    // before anything moves, with the file service's own error.
    const QString target = folderIdentity(folder);
    for (const QString &path : paths) {
        const QString source = folderIdentity(path);
        if (source == QStringLiteral("/") || target == source || target.startsWith(source + u'/')) {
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
        presentConflicts(conflicts, PendingOperation{sources, folder, isMove, reload});
        return;
    }
    runTransfer(sources, folder, isMove, ConflictResolution::keepBoth, reload);
}

void PaneFileCommands::duplicateItems(const QList<DisplayItem> &items)
{
    const QString folder = m_state.path();
    if (m_busy || folder.isEmpty())
        return;
    QStringList paths;
    for (const DisplayItem &item : items)
        for (const FileItem &file : item.files())
            paths.append(file.path);
    if (paths.isEmpty())
        return;
    setBusy(true);
    QPointer<PaneFileCommands> self(this);
    continueOn(m_state.appState().fileOperationQueue().transfer(paths, folder, false, ConflictResolution::keepBoth),
               this, [self](const FileSystemService::TransferResult &result) {
                   self->setBusy(false);
                   if (result.ok())
                       self->m_state.loadFiles();
                   else
                       self->showError(result.error->message);
                   Q_EMIT self->operationFinished();
               });
}
