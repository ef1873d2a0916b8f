#pragma once

#include "models/DisplayItem.h"
#include "models/FileTypeFilter.h"

// Temporary: joins RAW+photo files of the same base name until the pairing
// service is available to the explorer.
QList<DisplayItem> createDisplayItemsStandIn(const QList<FileItem> &items, FileTypeFilter filter);
