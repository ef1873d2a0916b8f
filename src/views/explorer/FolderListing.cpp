#include "views/explorer/FolderListing.h"

#include "app/state/AppState.h"
#include "models/FileOrdering.h"

#include <QFileInfo>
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

FolderListingResult FolderListing::list(const QString &folder)
{
    FolderListingResult result;
    result.folder = folder;
    const QFileInfo info(folder);
    if (!info.exists()) {
        result.error = QStringLiteral("The folder \u201C%1\u201D doesn\u2019t exist.").arg(info.fileName());
        return result;
    }
    if (!info.isDir() || !info.isReadable() || !info.isExecutable()) {
        result.error = QStringLiteral("You don\u2019t have permission to view the folder \u201C%1\u201D.")
                           .arg(info.fileName());
        return result;
    }
    QList<FileItem> entries = AppState::listDirectoryItems(folder);
    QList<FileItem> kept;
    kept.reserve(entries.size());
    for (FileItem &item : entries)
        if (!item.name.startsWith(u'.') && (item.isDirectory || isImage(item.fileType)))
            kept.append(std::move(item));
    result.files = sortFoldersFirst(kept);
    return result;
}

QFuture<FolderListingResult> FolderListing::listAsync(const QString &folder)
{
    return QtConcurrent::run(&listingPool(), [folder] { return list(folder); });
}

void FolderListing::waitForDone()
{
    listingPool().waitForDone();
}
