#pragma once

#include "models/FileItem.h"
#include "models/FileMetadata.h"
#include "models/FileTypeFilter.h"
#include "services/FileOperationError.h"
#include "services/FolderReader.h"
#include "services/TemplateProcessor.h"

#include <QDateTime>
#include <QFuture>
#include <QHash>
#include <QList>
#include <QObject>
#include <QStringList>
#include <QThreadPool>

#include <functional>
#include <optional>

// The one place through which the explorer lists folders and copies, moves,
// trashes and creates files and folders. It adds the application's rules to
// the plain file operations: which entries a listing shows and in what order,
// where a transfer puts each item, what a name collision does
// (`ConflictResolution`), the records the conflict dialog shows
// (`ConflictInfo`) and the numbered names of "keep both" (`uniqueURL`).
//
// Safety: a transfer never replaces an existing item by accident, never
// leaves a partial item at its target and never deletes a source before its
// copy is complete (see FileTransfer). Replacing swaps in a complete item and
// only then deletes the old one; replacing an item with itself or with a
// folder that holds it, and copying or moving a folder into itself, are
// refused before anything is touched. A batch stops at its first failure and
// reports what it had done by then, so callers can record undo for it.
//
// Threads: the operations are synchronous and used from the UI thread, except
// `listDirectory`, which touches no state of the service and may run on a
// worker thread.
struct Template;

class FileSystemService : public QObject
{
    Q_OBJECT
public:
    enum class ConflictResolution
    {
        replace,
        keepBoth,
        abort
    };
    Q_ENUM(ConflictResolution)

    // One name collision found before a copy or move.
    struct ConflictInfo
    {
        QString sourceURL;
        QString destinationURL; // the destination folder joined with the source's name
        std::optional<qint64> existingFileSize;
        QDateTime existingFileDate; // invalid when unknown
        std::optional<qint64> sourceFileSize;
        QDateTime sourceFileDate;
    };

    // What a copy or move did: the sources transferred, pairwise with where
    // each now is, up to the failure that ended it (if any).
    struct TransferResult
    {
        QStringList sources;
        QStringList destinations;
        std::optional<FileSystemError> error;
        // What a replace left behind: an old item that could not be deleted
        // once the new one was in place (the replace itself is done) remains
        // under a hidden name in the destination folder. Said to the user,
        // never only logged.
        struct Leftover
        {
            QString replaced; // the item's path, now the new item's
            QString remains;  // the hidden item holding the rest of the old one
        };
        QList<Leftover> leftovers;
        bool ok() const { return !error; }
        // The user-facing text about the leftovers; empty when there are none.
        QString leftoverMessage() const;
    };

    // What a move to the Trash did: the items trashed, pairwise with where
    // each now lies in the Trash, up to the failure that ended it (if any).
    struct TrashResult
    {
        QStringList trashed;
        QStringList locationsInTrash;
        std::optional<FileSystemError> error;
        bool ok() const { return !error; }
    };

    // One file's planned rename in place. `hasConflict`: the name is taken by
    // an earlier file of the batch (letter case ignored), by another item in
    // the folder, or is no usable file name (empty, ".", "..", hidden, or
    // holding "/" or a control character).
    struct RenamePreview
    {
        FileItem original;
        QString newName;
        QString newURL; // the file's folder joined with newName
        bool hasConflict = false;
        // Why the name cannot be used, when it is the name itself (or the
        // file's own name) and not another file that stands in the way.
        QString conflictReason;
    };

    // What a batch rename did: per preview in order up to the failure (if
    // any), the path the file now has; and the files actually moved,
    // pairwise, so that undo can be recorded for them even after a failure.
    struct RenameResult
    {
        QStringList urls;
        QStringList movedSources;
        QStringList movedDestinations;
        std::optional<FileSystemError> error;
        bool ok() const { return !error; }
    };

    explicit FileSystemService(QObject *parent = nullptr);
    // Waits for listings still running, which read through this object.
    ~FileSystemService() override;

    // Told, on the thread doing the work, how many items are done after each one.
    using ItemDone = std::function<void(int done)>;

    virtual TransferResult copyFiles(const QStringList &paths, const QString &destination,
                                     ConflictResolution resolution, const ItemDone &itemDone = {});
    virtual TransferResult moveFiles(const QStringList &paths, const QString &destination,
                                     ConflictResolution resolution, const ItemDone &itemDone = {});
    // Moves each item to the freedesktop Trash, in order; a failure is
    // reported and never turns into a permanent delete.
    virtual TrashResult moveToTrash(const QStringList &paths, const ItemDone &itemDone = {});
    virtual TrashResult moveItemsToTrash(const QList<FileItem> &items);
    // Creates parent/name (a name holding "/" creates the nested folders it
    // names) under a free name; a name that would leave `parent` is refused.
    virtual FileResult<QString> createFolder(const QString &parent, const QString &name);
    // Which entries `readDirectory` gives.
    enum class EntryKinds
    {
        all,            // every entry: also links that lead nowhere, pipes, sockets, devices
        foldersAndFiles // folders and regular files (links followed)
    };

    // The folder's folders and regular files without hidden files, kept by
    // `filter` (folders always, never files that are neither photos nor RAW
    // files), folders first, then files, each in name order. Safe on any thread.
    virtual FileResult<QList<FileItem>> listDirectory(const QString &folder, FileTypeFilter filter) const;
    // The folder's entries in the order the system returns them, hidden
    // entries skipped, nothing else filtered or sorted. Safe on any thread.
    static FileResult<QList<FileItem>> readDirectory(const QString &folder, EntryKinds kinds = EntryKinds::all);
    // listDirectory on a worker of the service, so a large or slow folder
    // never freezes the interface. The future finishes on that worker.
    QFuture<FileResult<QList<FileItem>>> listDirectoryAsync(const QString &folder, FileTypeFilter filter) const;
    // Blocks until every listing started so far has finished.
    void waitForListings() const;
    // One record per source whose name is taken in `destination`, in source order.
    virtual QList<ConflictInfo> detectConflicts(const QStringList &sources, const QString &destination) const;
    // `path` when nothing is there, else the first free "base N.ext" beside it.
    virtual QString uniqueURL(const QString &path) const;

    // --- Renames in place ---
    // One preview per item, in item order; item i gets the counter i + 1.
    // Synchronous; never fails. `metadata` is keyed by path.
    QList<RenamePreview> generateRenamePreviews(const QList<FileItem> &items, const Template &templateValue,
                                                const QHash<QString, FileMetadata> &metadata) const;
    // The same, with each item's pattern inputs worked out beforehand (one
    // per item, in item order), for callers that preview many patterns over
    // one list of files.
    QList<RenamePreview> generateRenamePreviews(const QList<FileItem> &items,
                                                const QList<TemplateProcessor::FileInputs> &inputs,
                                                const Template &templateValue) const;
    // Refuses the whole list with renameConflicts when any preview has a
    // conflict, and with unrepresentableName when a file's own name is not
    // valid UTF-8 (see FileNames); otherwise moves each file whose name changes, never
    // replacing anything, and stops at the first failure. Touches no state of
    // the service, so a worker thread may run it.
    static RenameResult executeRenames(const QList<RenamePreview> &previews);
    // The conflict tests of one preview, for callers that build previews in
    // their own way: whether `newName` is a usable single file name, and
    // whether something other than the file itself sits at `newURL`.
    static bool isUsableFileName(const QString &newName);
    // Why `newName` is no usable file name (the text a preview shows), or
    // absent when it is one. Beside the rules above, a name must be valid
    // UTF-8 and fit the file system's 255 bytes.
    static std::optional<QString> fileNameProblem(const QString &newName);
    static bool isTakenByAnother(const QString &originalPath, const QString &newURL);
    // `path` made absolute with "." and ".." resolved textually (links kept),
    // the form paths are compared in.
    static QString cleanAbsolutePath(const QString &path);

private:
    // Two workers: one pane's slow folder (a network mount) does not hold up
    // the other pane's listing.
    mutable QThreadPool m_listingPool;
    static FileResult<QList<FileItem>> readFolder(const QString &folder, EntryKinds kinds,
                                                  const FolderReader::ItemFilter &keepItem);
    TransferResult transferFiles(const QStringList &paths, const QString &destination, ConflictResolution resolution,
                                 bool isMove, const ItemDone &itemDone);
};
