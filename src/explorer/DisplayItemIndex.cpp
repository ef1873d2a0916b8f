/*
 * Builds three hash tables in one pass over the display items and answers every lookup from them;
 * nothing changes them after construction.
 */
#include "explorer/DisplayItemIndex.h"

DisplayItemIndex::DisplayItemIndex(const QList<DisplayItem> &items)
{
    m_fileToDisplay.reserve(items.size());
    m_pathToDisplay.reserve(items.size());
    m_rowOfDisplay.reserve(items.size());
    // A row is the item's position in the given list; an id seen twice keeps its last row.
    for (int row = 0; row < items.size(); ++row) {
        const DisplayItem &item = items[row];
        const QUuid id = item.id();
        m_rowOfDisplay.insert(id, row);
        auto add = [&](const FileItem &file) {
            m_fileToDisplay.insert(file.id, id);
            m_pathToDisplay.insert(file.path, id);
        };
        // A pair adds both its photo and its RAW file, so either file's id or path finds the pair.
        if (const FilePair *pair = item.filePair()) {
            add(pair->photoFile);
            add(pair->rawFile);
        } else {
            add(*item.singleItem());
        }
    }
}

std::optional<QUuid> DisplayItemIndex::displayItemID(const QUuid &fileId) const
{
    const auto found = m_fileToDisplay.constFind(fileId);
    if (found == m_fileToDisplay.constEnd())
        return std::nullopt;
    return found.value();
}

std::optional<QUuid> DisplayItemIndex::displayItemIDForPath(const QString &path) const
{
    const auto found = m_pathToDisplay.constFind(path);
    if (found == m_pathToDisplay.constEnd())
        return std::nullopt;
    return found.value();
}

std::optional<int> DisplayItemIndex::rowOf(const QUuid &displayId) const
{
    const auto found = m_rowOfDisplay.constFind(displayId);
    if (found == m_rowOfDisplay.constEnd())
        return std::nullopt;
    return found.value();
}

QSet<QUuid> DisplayItemIndex::displayIdsOf(const QSet<FileItem> &files) const
{
    QSet<QUuid> ids;
    for (const FileItem &file : files)
        if (const auto id = displayItemIDForPath(file.path))
            ids.insert(*id);
    return ids;
}

QSet<QUuid> DisplayItemIndex::allDisplayIds() const
{
    QSet<QUuid> ids;
    ids.reserve(m_rowOfDisplay.size());
    for (auto it = m_rowOfDisplay.constBegin(); it != m_rowOfDisplay.constEnd(); ++it)
        ids.insert(it.key());
    return ids;
}
