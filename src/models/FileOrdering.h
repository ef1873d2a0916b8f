#pragma once

#include "models/FileItem.h"

#include <QCollatorSortKey>
#include <QList>

#include <algorithm>
#include <vector>

// Listing order shared by the file services and the explorer: natural name
// order (case-insensitive, digit runs compared by value, the user's locale),
// always stable, folders first.

// Negative, zero or positive like a three-way compare of two names.
int compareNames(const QString &a, const QString &b);
// A key that orders like compareNames; comparing keys is much cheaper than
// comparing names when the same names are compared many times (sorting).
QCollatorSortKey nameSortKey(const QString &name);
// Stable sort of `items` by name.
void sortByName(QList<FileItem> &items);
// Folders first, then files, each group in name order.
QList<FileItem> sortFoldersFirst(const QList<FileItem> &items);
QList<FileItem> sortFoldersFirst(QList<FileItem> &&items);
// Stable sort of any list with folders first, then name order, where
// `isFolder(item)` and `nameOf(item)` say what each element is. Each name is
// turned into a collation key once and each element moved once.
template <typename T, typename IsFolder, typename NameOf>
void sortFoldersFirstBy(QList<T> &items, IsFolder isFolder, NameOf nameOf)
{
    struct Keyed
    {
        bool isFolder;
        QCollatorSortKey key;
        qsizetype index;
    };
    std::vector<Keyed> keyed;
    keyed.reserve(size_t(items.size()));
    for (qsizetype i = 0; i < items.size(); ++i)
        keyed.push_back({bool(isFolder(items[i])), nameSortKey(nameOf(items[i])), i});
    std::stable_sort(keyed.begin(), keyed.end(), [](const Keyed &x, const Keyed &y) {
        if (x.isFolder != y.isFolder)
            return x.isFolder;
        return x.key.compare(y.key) < 0;
    });
    QList<T> sorted;
    sorted.reserve(items.size());
    for (const Keyed &entry : keyed)
        sorted.append(std::move(items[entry.index]));
    items = std::move(sorted);
}

// True when a was modified later than b; a missing date counts as the distant past.
bool isModifiedLater(const FileItem &a, const FileItem &b);
