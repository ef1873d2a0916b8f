#pragma once

#include "models/FileItem.h"

#include <QList>

#include <functional>

#include <sys/types.h>

// Reads a folder's entries into items: one getdents pass for the names, then
// one stat per entry relative to the folder's descriptor. A large folder's
// stats and items are made by several threads at once, each over its own run
// of names (ParallelRuns), so it is ready in about the time a plain read with
// one stat per entry takes; a small folder is read on the calling thread.
class FolderReader
{
public:
    // Whether an entry whose stat is given is kept (called from several
    // threads at once); `readable` is false when its attributes cannot be
    // read: a dangling link, an entry gone since.
    using EntryFilter = std::function<bool(bool readable, mode_t mode)>;
    // Called by the thread that made each item, to drop or keep it; may be
    // called from several threads at once. Empty: every item is kept.
    using ItemFilter = std::function<bool(const FileItem &item)>;

    // Below this many entries the work stays on the calling thread (a
    // thread costs more than it saves).
    static constexpr qsizetype parallelFrom = 4096;

    // `errorNumber` is the errno of the open or of a failed read; the items
    // are in the order the system returns them, hidden entries skipped.
    static QList<FileItem> read(const QString &folder, const EntryFilter &keepEntry, const ItemFilter &keepItem,
                                int *errorNumber);
};
