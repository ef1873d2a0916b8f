#pragma once

#include "models/FileItem.h"

#include <QCollatorSortKey>
#include <QList>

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
// True when a was modified later than b; a missing date counts as the distant past.
bool isModifiedLater(const FileItem &a, const FileItem &b);
