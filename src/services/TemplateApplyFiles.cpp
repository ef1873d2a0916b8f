/*
 * The files a template run works on are chosen here: the selection when there is one, else a
 * listing of the folder. Both are filtered to image files that are not folders and sorted by name.
 */
#include "services/TemplateApplyFiles.h"

#include "models/FileOrdering.h"
#include "services/FileSystemService.h"

namespace TemplateApplyFiles {

QList<FileItem> photosInFolder(const QString &folder)
{
    QList<FileItem> photos;
    // Pipes and devices are left out: reading one as a photo would block.
    const FileResult<QList<FileItem>> listing =
        FileSystemService::readDirectory(folder, FileSystemService::EntryKinds::foldersAndFiles);
    // A folder that cannot be read yields an empty list rather than an error, so the caller cannot
    // tell it from a folder without photos.
    if (listing.error)
        return photos;
    for (const FileItem &item : listing.value) {
        if (!item.isDirectory && isImage(item.fileType))
            photos.append(item);
    }
    sortByName(photos);
    return photos;
}

QList<FileItem> filesToProcess(const QSet<FileItem> &selection, const QString &currentFolder)
{
    // A selection holding only folders or non-image files gives an empty list; it does not fall
    // back to the folder.
    if (!selection.isEmpty()) {
        QList<FileItem> files;
        for (const FileItem &item : selection) {
            if (!item.isDirectory && isImage(item.fileType))
                files.append(item);
        }
        sortByName(files);
        return files;
    }
    if (currentFolder.isEmpty())
        return {};
    return photosInFolder(currentFolder);
}

} // namespace TemplateApplyFiles
