#pragma once

#include "explorer/ExplorerTypes.h"

#include "models/FileItem.h"

// The statistics of a listing: counts of entries, files and folders, the sum
// of the files' sizes (a folder's own size never counts) and the free space of
// the folder's volume, none when it cannot be read.
FolderStats computeFolderStats(const QList<FileItem> &files, const QString &folder);
