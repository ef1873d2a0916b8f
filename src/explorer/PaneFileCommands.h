#pragma once

#include "explorer/PendingOperation.h"

#include "models/DisplayItem.h"
#include "services/FileSystemService.h"
#include "state/AppEnums.h"
#include "state/TransferActivity.h"

#include <QObject>

#include <functional>
#include <optional>

class ExplorerPaneState;

// The file commands of one explorer pane: moving items to the Trash after a
// confirmation, copying and cutting into the application's clipboard, pasting
// into the pane's folder (holding the operation back for the conflict dialog
// when names collide), and creating a folder.
//
// Transfers and trashing run on the application's file-operation worker; the
// pane keeps answering meanwhile, and its commands that change files wait
// (`isBusy`) until the result is back. The busy state and the count of items
// done are kept in the application's TransferActivity, so they outlive the
// pane object and the pane's status bar and menus can show them. Whatever was
// transferred is recorded for undo even when the batch fails part-way or the
// pane closes meanwhile; the error then follows as one alert.
//
// A cut is taken off the clipboard when its paste starts, so no other paste
// can take it again; if the move stops early, the sources it did not move
// are put back (unless something else was copied or cut meanwhile).
//
// Questions to the user go through `Prompts`, which the pane's widgets supply
// (and tests replace); without them nothing is confirmed and nothing shown.
// The conflict dialog is the pane's: `conflictDialogRequested` asks it to show
// `pendingConflicts()`, and it answers once through `resolveConflicts`.
//
// A paste or drop into the folder that already holds the sources never
// replaces a file with itself: a move leaves such sources out before conflicts
// are detected, a copy shows them as conflicts, where "Keep Both" makes a
// numbered copy beside the file and "Replace" skips them. "Cancel" transfers
// nothing at all.
class PaneFileCommands : public QObject
{
    Q_OBJECT
public:
    using ConflictInfo = FileSystemService::ConflictInfo;
    using ConflictResolution = FileSystemService::ConflictResolution;

    struct Prompts
    {
        // "Delete <n> item(s)?"; true for "Delete".
        std::function<bool(int fileCount)> confirmDelete;
        // The new folder's name as typed; none for "Cancel".
        std::function<std::optional<QString>()> askNewFolderName;
        // A failed operation, with the error's text.
        std::function<void(const QString &message)> showError;
    };

    explicit PaneFileCommands(ExplorerPaneState &state, QObject *parent = nullptr);

    void setPrompts(Prompts prompts) { m_prompts = std::move(prompts); }

    // A transfer or trashing of this pane is under way.
    bool isBusy() const;

    void deleteSelectedItems();
    // The item, or the whole selection when it holds any of the item's files.
    void trashItems(const DisplayItem &item);
    void deleteItems(const QList<DisplayItem> &items);

    void copySelectionToClipboard(ClipboardOperation operation);
    void copyItemsToClipboard(const DisplayItem &item, ClipboardOperation operation);
    void pasteFiles();

    // Holds `operation` back and asks for the conflict dialog.
    void presentConflicts(const QList<ConflictInfo> &conflicts, const PendingOperation &operation);
    // The dialog's answer: runs the held-back operation with it.
    void resolveConflicts(ConflictResolution resolution);
    const QList<ConflictInfo> &pendingConflicts() const { return m_pendingConflicts; }
    const std::optional<PendingOperation> &pendingOperation() const { return m_pendingOperation; }
    bool showConflictDialog() const { return m_showConflictDialog; }
    // The dialog clears it when it closes.
    void setShowConflictDialog(bool show) { m_showConflictDialog = show; }

    void createNewFolder();

    // Copies each file of the items beside itself under a numbered name; no
    // undo entry, the selection stays. Stops at the first failure and says so.
    void duplicateItems(const QList<DisplayItem> &items);

    // Files dropped on the pane: copied (or moved) into its folder, through
    // the conflict dialog when names collide; the pane reloads after a
    // complete transfer. Nothing happens without a folder.
    void dropFiles(const QStringList &paths, bool isMove);

    // Copies or moves `urls` into `destination` with `resolution` off the UI
    // thread; records undo for what was done, reports a failure (except a
    // cancellation), and runs `onComplete` after a complete success. With
    // `logsFailure` the reported failure is also logged.
    void runTransfer(const QStringList &urls, const QString &destination, bool isMove, ConflictResolution resolution,
                     std::function<void()> onComplete,
                     std::function<void(const QStringList &untransferred)> onIncomplete = {}, bool logsFailure = false);

    // The paths of `urls` that do not already lie directly in `folder`.
    static QStringList withoutSourcesIn(const QStringList &urls, const QString &folder);

    // The name a new folder gets when the prompt is left empty.
    static QString defaultFolderName() { return QStringLiteral("untitled folder"); }

Q_SIGNALS:
    void busyChanged(bool busy);
    // Conflicts are held back; the pane shows the dialog.
    void conflictDialogRequested();
    // A transfer, trashing or new folder has ended, whatever its outcome.
    void operationFinished();

private:
    void executePendingOperation(const PendingOperation &operation, ConflictResolution resolution);
    // Takes a cut off the clipboard as its paste starts; returns how to put
    // back the part of it a move did not take.
    std::function<void(const QStringList &untransferred)> takeCut();
    // Marks the pane busy with `kind` over `total` items; false when it already is.
    bool beginWork(TransferActivity::Kind kind, int total);
    void showError(const QString &message);
    void clearPending();
    // Sends the application state's change signal after a write to a sub-state.
    void announceChange();

    ExplorerPaneState &m_state;
    Prompts m_prompts;
    QList<ConflictInfo> m_pendingConflicts;
    std::optional<PendingOperation> m_pendingOperation;
    bool m_showConflictDialog = false;
};
