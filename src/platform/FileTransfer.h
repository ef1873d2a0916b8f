#pragma once

#include <QString>

#include <optional>

// The low-level moves and copies under the file services, written so that
// nothing is replaced by accident and nothing is left half-done:
//
// - A name is only ever taken with renameat2(RENAME_NOREPLACE); an item that
//   appears at the target meanwhile makes the call fail with EEXIST instead of
//   being overwritten.
// - A copy is built under a hidden temporary name beside its target and
//   renamed into place only once it is complete; a failed copy removes its
//   temporary tree, so no partial item is ever visible at the target.
// - Across file systems a move is a copy followed by removing the source, and
//   the source is removed only after the whole copy succeeded (and was flushed
//   to disk).
// - Symbolic links are copied as links and never followed out of the tree;
//   removal never follows links either.
//
// Every function is synchronous, holds no shared state and may run on any
// thread. Paths are absolute.
namespace FileTransfer {

// What went wrong: the errno value and the item it concerns.
struct Failure
{
    int errnum = 0;
    QString path;
};
using Status = std::optional<Failure>;

// Whether anything (a dangling link included) exists at `path`.
bool exists(const QString &path);
// Whether two paths name the same file system object (device and inode, links not followed).
bool isSameItem(const QString &a, const QString &b);

// Copies `source` (a file, folder or link) to `target`, which must not exist.
// `durable` flushes the copy to disk before it takes its name, for callers
// that delete something once the copy is there.
Status copyItem(const QString &source, const QString &target, bool durable = false);
// Moves `source` to `target`, which must not exist: a rename on one file
// system, a durable copy and then removal of the source across file systems.
// A source whose folders do not allow its removal (a read-only card) fails
// before anything is copied; when the source still cannot be removed and none
// of it was, the copy is taken back and the move fails as a whole.
Status moveItem(const QString &source, const QString &target);
// Puts `source` in the place of the existing item `target`: the source is
// first transferred (copied, or moved when `move`) to a temporary name beside
// the target; a move across file systems then removes its source, and when
// nothing of it could be removed the move fails with the target untouched.
// Only then is the old item displaced: to the Trash under its own name where
// the Trash can take it (so it can be restored), the new item then taking the
// free name; elsewhere the new item is swapped in and the old one deleted.
// Until then nothing at the target changes. The caller refuses replacing an
// item with itself or with one of its ancestors. When the old item cannot be
// deleted once the new one is in place, the replace still counts as done and
// `leftover` names the hidden item that remains.
Status replaceItem(const QString &source, const QString &target, bool move, QString *leftover = nullptr);
// Deletes `path` and, for a folder, its contents, without following links.
// Stops at the first failure; `removedAnything` tells whether anything was
// already gone by then. A missing item is no failure.
Status removeTree(const QString &path, bool *removedAnything = nullptr);

// The prefix of the hidden temporary names used beside a target.
inline constexpr char temporaryPrefix[] = ".quorvela-";
} // namespace FileTransfer
