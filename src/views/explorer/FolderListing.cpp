/*
 * Runs one folder listing at a time per worker on a private two-thread pool. It returns the folder
 * together with either its entries or the error message. waitForDone blocks on that same pool.
 */
#include "views/explorer/FolderListing.h"

#include "services/FileSystemService.h"

#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

namespace {
QThreadPool &listingPool()
{
    // Two workers: one pane's slow folder (a network mount) does not hold up
    // the other pane's listing.
    static QThreadPool *pool = [] {
        auto *p = new QThreadPool;
        p->setMaxThreadCount(2);
        return p;
    }();
    return *pool;
}
}

QFuture<FolderListingResult> FolderListing::listAsync(const FileSystemService &service, const QString &folder)
{
    // The service is captured by reference and must stay alive until the listing has run. The
    // folder is captured by value.
    return QtConcurrent::run(&listingPool(), [&service, folder] {
        FolderListingResult result;
        result.folder = folder;
        FileResult<QList<FileItem>> listing = service.listDirectory(folder, FileTypeFilter::all);
        // On error the files list stays empty, so exactly one of files or error is filled.
        if (listing.error)
            result.error = listing.error->message;
        else
            result.files = std::move(listing.value);
        return result;
    });
}

void FolderListing::waitForDone()
{
    listingPool().waitForDone();
}
