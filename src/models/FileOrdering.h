#pragma once

#include "models/FileItem.h"

#include <QCollatorSortKey>
#include <QList>

#include <algorithm>
#include <type_traits>
#include <utility>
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
// The stable order (indices into the lists) of entries with folders first,
// then by name in the order of compareNames. Names of printable ASCII, which
// camera folders nearly always have, are ordered through keys of their own
// that give the collator's order (checked against the collator once per
// thread; when they would differ, every name goes through the collator).
std::vector<qsizetype> folderFirstNameOrder(const std::vector<bool> &isFolder, const QList<QString> &names);
// The same for names held elsewhere (views must outlive the call).
std::vector<qsizetype> folderFirstNameOrder(const std::vector<bool> &isFolder, const QList<QStringView> &names);

// Stable sort of any list with folders first, then name order, where
// `isFolder(item)` and `nameOf(item)` say what each element is. Each name is
// turned into a sort key once and each element moved once.
template <typename T, typename IsFolder, typename NameOf>
void sortFoldersFirstBy(QList<T> &items, IsFolder isFolder, NameOf nameOf)
{
    std::vector<bool> folders(size_t(items.size()));
    // Names the elements hold are only looked at, not copied.
    using Name = std::conditional_t<std::is_lvalue_reference_v<decltype(nameOf(std::as_const(items).front()))>,
                                    QStringView, QString>;
    QList<Name> names;
    names.reserve(items.size());
    for (qsizetype i = 0; i < items.size(); ++i) {
        folders[size_t(i)] = bool(isFolder(std::as_const(items)[i]));
        names.append(Name(nameOf(std::as_const(items)[i])));
    }
    const std::vector<qsizetype> order = folderFirstNameOrder(folders, names);
    QList<T> sorted;
    sorted.reserve(items.size());
    for (qsizetype index : order)
        sorted.append(std::move(items[index]));
    items = std::move(sorted);
}

// True when a was modified later than b; a missing date counts as the distant past.
bool isModifiedLater(const FileItem &a, const FileItem &b);
