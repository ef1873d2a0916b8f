#pragma once

#include "models/FileItem.h"

#include <QList>
#include <QSet>
#include <QUuid>

// The list presentation's own row selection, bound to the pane's selection
// through file ids. A row is identified by its display item's id: a single
// item's row by its file's id, a pair's row by the pair's id, which is no
// file's id. So the list's own selection holds single rows only; a pair row
// is selected through the click handling and shows its selection flag, never
// the list's highlight.
namespace ListSelectionBinding {
// The ids, in the current listing `files`, of the files in `selection`
// (matched by path, so a selection made before a reload still reads).
QSet<QUuid> read(const QSet<FileItem> &selection, const QList<FileItem> &files);
// The selection for a new set of row ids from the list: the items of `files`
// whose id is in it.
QSet<FileItem> write(const QSet<QUuid> &rowIds, const QList<FileItem> &files);
} // namespace ListSelectionBinding
