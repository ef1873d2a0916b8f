/*
 * Converts a pane's filter to and from its stored name, and decides whether one listed item passes
 * that filter. The reverse lookup reuses the forward switch, so a new case must be added to both
 * the switch and the loop's list.
 */
#include "models/FileTypeFilter.h"

QString fileTypeFilterName(FileTypeFilter filter)
{
    switch (filter) {
    case FileTypeFilter::all:
        return QStringLiteral("all");
    case FileTypeFilter::photosOnly:
        return QStringLiteral("photosOnly");
    case FileTypeFilter::combined:
        return QStringLiteral("combined");
    }
    // Reached only for a value outside the three cases, which is stored as "all".
    return QStringLiteral("all");
}

std::optional<FileTypeFilter> fileTypeFilterFromName(const QString &name)
{
    for (FileTypeFilter filter : {FileTypeFilter::all, FileTypeFilter::photosOnly, FileTypeFilter::combined})
        if (fileTypeFilterName(filter) == name)
            return filter;
    return std::nullopt;
}

bool matches(FileTypeFilter filter, const FileItem &item)
{
    if (item.isDirectory)
        return true;
    if (filter == FileTypeFilter::photosOnly)
        return item.fileType == FileType::photo;
    // Both all and combined pass photos and RAW files alike; the pairing that combined shows is
    // not decided here.
    return item.fileType == FileType::photo || item.fileType == FileType::raw;
}
