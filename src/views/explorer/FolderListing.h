#pragma once

#include "models/FileItem.h"

#include <QFuture>
#include <QList>
#include <QString>

#include <optional>

// The result of listing one folder: its entries (hidden files skipped, other
// files left out, folders first in name order), or the reason it could not be
// listed.
struct FolderListingResult
{
    QString folder;
    QList<FileItem> files;
    std::optional<QString> error;
};

// Lists folders off the UI thread, so a large or slow folder never freezes a
// pane. Safe to call from any thread.
namespace FolderListing {
FolderListingResult list(const QString &folder);
QFuture<FolderListingResult> listAsync(const QString &folder);
// Blocks until every listing started so far has finished (tests and shutdown).
void waitForDone();
}
