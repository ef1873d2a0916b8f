#pragma once

#include "models/DisplayItem.h"
#include "models/FileItem.h"

#include <QSet>

// Filters that split a selection into the files the summary, the image facts
// and the analysis work on. Each returns a new set; the argument is unchanged.
QSet<FileItem> filterRawFiles(const QSet<FileItem> &files);
QSet<FileItem> filterPhotoFiles(const QSet<FileItem> &files);
QSet<FileItem> filterNonFolderFiles(const QSet<FileItem> &files);
QSet<FileItem> filterImageNonFolderFiles(const QSet<FileItem> &files);
QSet<FileItem> filterImageFiles(const QSet<FileItem> &files);

// True when `file` (by path) is one of the item's files.
bool displayItemContainsFile(const FileItem &file, const DisplayItem &item);
