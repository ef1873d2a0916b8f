/*
 * Counts a listing's folders and files, summing the sizes of non-folders only, and reads the
 * folder's volume for free space.
 */
#include "explorer/FolderStatistics.h"

#include <QStorageInfo>

FolderStats computeFolderStats(const QList<FileItem> &files, const QString &folder)
{
    FolderStats stats;
    stats.itemCount = int(files.size());
    for (const FileItem &file : files) {
        if (file.isDirectory) {
            ++stats.folderCount;
        } else {
            ++stats.fileCount;
            stats.totalSize += file.size;
        }
    }
    const QStorageInfo volume(folder);
    // Any unreadable or negative free-space reading leaves availableSpace empty.
    if (volume.isValid() && volume.isReady() && volume.bytesAvailable() >= 0)
        stats.availableSpace = volume.bytesAvailable();
    return stats;
}
