#pragma once

#include "models/FileItem.h"

#include <QString>

#include <optional>

// How a pane filters its listing. Folders always pass; files that are neither
// photos nor RAW files never do. `combined` also shows RAW+photo pairs as one.
enum class FileTypeFilter
{
    all,
    photosOnly,
    combined
};

QString fileTypeFilterName(FileTypeFilter filter);
std::optional<FileTypeFilter> fileTypeFilterFromName(const QString &name);
bool matches(FileTypeFilter filter, const FileItem &item);
