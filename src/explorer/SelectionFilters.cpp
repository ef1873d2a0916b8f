/*
 * Builds filtered copies of a file set through one shared loop that tests each file against a
 * predicate, and tells whether a display item holds a given file.
 */
#include "explorer/SelectionFilters.h"

namespace {
template <typename Predicate> QSet<FileItem> keep(const QSet<FileItem> &files, Predicate predicate)
{
    QSet<FileItem> kept;
    for (const FileItem &file : files)
        if (predicate(file))
            kept.insert(file);
    return kept;
}
} // namespace

QSet<FileItem> filterRawFiles(const QSet<FileItem> &files)
{
    return keep(files, [](const FileItem &f) { return f.fileType == FileType::raw; });
}

QSet<FileItem> filterPhotoFiles(const QSet<FileItem> &files)
{
    return keep(files, [](const FileItem &f) { return f.fileType == FileType::photo; });
}

QSet<FileItem> filterNonFolderFiles(const QSet<FileItem> &files)
{
    return keep(files, [](const FileItem &f) { return !f.isDirectory; });
}

QSet<FileItem> filterImageNonFolderFiles(const QSet<FileItem> &files)
{
    // Both tests must pass, so unlike filterImageFiles below, a directory entry is dropped
    // whatever its file type.
    return keep(files, [](const FileItem &f) { return !f.isDirectory && isImage(f.fileType); });
}

QSet<FileItem> filterImageFiles(const QSet<FileItem> &files)
{
    return keep(files, [](const FileItem &f) { return isImage(f.fileType); });
}

bool displayItemContainsFile(const FileItem &file, const DisplayItem &item)
{
    // A pair matches either of its two files; any other item is compared with its single file.
    if (const FilePair *pair = item.filePair())
        return pair->photoFile == file || pair->rawFile == file;
    return *item.singleItem() == file;
}
