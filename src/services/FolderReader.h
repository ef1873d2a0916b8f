#pragma once

#include "models/FileItem.h"

#include <QList>

#include <functional>

#include <sys/types.h>

// Reads a folder's entries into items: one getdents pass for the names, then
// one stat per entry relative to the folder's descriptor. A large folder's
// stats and items are made by several threads at once, each over its own run
// of names, so a folder of 100,000 photos costs about what one thread spends
// reading the names; a small folder is read on the calling thread alone.
class FolderReader
{
public:
    // Whether an entry whose stat is given is kept (`readable` false when
    // its attributes cannot be read: a dangling link, an entry gone since).
    using EntryFilter = std::function<bool(bool readable, mode_t mode)>;
    // Called on the worker that made each item, to drop or keep it.
    using ItemFilter = std::function<bool(const FileItem &item)>;

    // Below this many entries the work stays on the calling thread (a
    // thread costs more than it saves).
    static constexpr qsizetype parallelFrom = 4096;

    // `errorNumber` is the errno of the open or of a failed read; the items
    // are in the order the system returns them, hidden entries skipped.
    static QList<FileItem> read(const QString &folder, const EntryFilter &keepEntry, const ItemFilter &keepItem,
                                int *errorNumber);
};
