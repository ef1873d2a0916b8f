#pragma once

#include "models/FileItem.h"

#include <QFuture>
#include <QList>
#include <QString>

#include <optional>

class FileSystemService;

// The result of listing one folder: its entries (hidden files skipped, other
// files left out, folders first in name order), or the reason it could not be
// listed, in the file service's words.
struct FolderListingResult
{
    QString folder;
    QList<FileItem> files;
    std::optional<QString> error;
};

// Lists folders through the file service off the UI thread, so a large or
// slow folder never freezes a pane.
namespace FolderListing {
// The listing runs on the service's own workers; the service waits for them
// when it is destroyed.
QFuture<FolderListingResult> listAsync(const FileSystemService &service, const QString &folder);
} // namespace FolderListing
