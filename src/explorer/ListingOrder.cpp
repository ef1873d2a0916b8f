/*
 * Orders a pane's listing by splitting folders from files, sorting the folders by name and the
 * files by the chosen key, then joining them. Name order is handed whole to `sortFoldersFirst`,
 * and `orderedListing` skips sorting when the order is unchanged.
 */
#include "explorer/ListingOrder.h"

#include "models/FileOrdering.h"

#include <algorithm>

void sortFilesByDate(QList<FileItem> &files)
{
    std::stable_sort(files.begin(), files.end(), isModifiedLater);
}

void sortFilesBySize(QList<FileItem> &files)
{
    // Strict greater-than leaves equal sizes as ties, which the stable sort keeps in their
    // previous relative order.
    std::stable_sort(files.begin(), files.end(), [](const FileItem &a, const FileItem &b) { return a.size > b.size; });
}

QList<FileItem> sortedListing(const QList<FileItem> &files, SortOrder order)
{
    if (order == SortOrder::name)
        return sortFoldersFirst(files);
    QList<FileItem> folders;
    QList<FileItem> others;
    for (const FileItem &item : files)
        (item.isDirectory ? folders : others).append(item);
    sortByName(folders);
    if (order == SortOrder::date)
        sortFilesByDate(others);
    else
        sortFilesBySize(others);
    // Appending the sorted files after the sorted folders puts every folder first.
    folders.append(others);
    return folders;
}

QList<FileItem> orderedListing(QList<FileItem> &&files, SortOrder current, SortOrder wanted)
{
    // Every order is a stable sort with folders first, so a list already in
    // the wanted order would come back unchanged.
    if (current == wanted)
        return std::move(files);
    return sortedListing(files, wanted);
}
