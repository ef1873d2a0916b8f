/*
 * Turns the service's unfiltered directory listing into a result carrying the folder and either
 * files or the error message.
 */
#include "explorer/FolderListing.h"

#include "services/FileSystemService.h"

QFuture<FolderListingResult> FolderListing::listAsync(const FileSystemService &service, const QString &folder)
{
    return service.listDirectoryAsync(folder, FileTypeFilter::all)
        .then(QtFuture::Launch::Sync, [folder](const FileResult<QList<FileItem>> &listing) {
            FolderListingResult result;
            result.folder = folder;
            if (listing.error)
                result.error = listing.error->message;
            else
                result.files = listing.value;
            return result;
        });
}
