#pragma once

#include "explorer/ExplorerTypes.h"

#include "models/FileItem.h"

#include <QList>

// The three orders of a pane's listing. Folders always come first, in name
// order; the files follow by name, newest first or largest first. Every sort is
// stable, so ties keep the order the list had before (after a load: the name
// order of the listing; after a switch: the previous order).

// Stable, newest first; files without a date last.
void sortFilesByDate(QList<FileItem> &files);
// Stable, largest first.
void sortFilesBySize(QList<FileItem> &files);
// The whole listing in the given order, folders first.
QList<FileItem> sortedListing(const QList<FileItem> &files, SortOrder order);
// `files`, already in the order `current`, put in the order `wanted`. A
// listing is sorted once: the file service returns it in name order, and
// it is sorted again only when another order is wanted.
QList<FileItem> orderedListing(QList<FileItem> &&files, SortOrder current, SortOrder wanted);
