/*
 * Translates between the pane's file selection and the list's row ids by walking the current
 * listing, so entries that are not in the listing drop out in both directions.
 */
#include "explorer/ListSelectionBinding.h"

namespace ListSelectionBinding {

QSet<QUuid> read(const QSet<FileItem> &selection, const QList<FileItem> &files)
{
    QSet<QUuid> ids;
    // An empty selection skips the walk over the listing.
    if (selection.isEmpty())
        return ids;
    for (const FileItem &file : files)
        if (selection.contains(file))
            ids.insert(file.id);
    return ids;
}

QSet<FileItem> write(const QSet<QUuid> &rowIds, const QList<FileItem> &files)
{
    QSet<FileItem> selection;
    for (const FileItem &file : files)
        if (rowIds.contains(file.id))
            selection.insert(file);
    return selection;
}

} // namespace ListSelectionBinding
