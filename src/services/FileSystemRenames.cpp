// Renaming files in place from a pattern: the previews shown while the user
// types, and carrying them out. Kept apart from the transfers, which follow
// other rules (conflict dialog, replace).

#include "models/Template.h"
#include "platform/FileTransfer.h"
#include "services/FileSystemService.h"
#include "services/TemplateProcessor.h"

#include <QFileInfo>
#include <QSet>

namespace {

QString folderOf(const QString &path)
{
    const qsizetype slash = path.lastIndexOf(u'/');
    return slash <= 0 ? QStringLiteral("/") : path.left(slash);
}

QString joined(const QString &folder, const QString &name)
{
    return folder.endsWith(u'/') ? folder + name : folder + u'/' + name;
}

} // namespace

bool FileSystemService::isUsableFileName(const QString &newName)
{
    // A hidden name would make the file vanish from every listing; "/" would
    // move it elsewhere; control characters break other programs.
    if (newName.isEmpty() || newName.startsWith(u'.'))
        return false;
    for (const QChar c : newName) {
        if (c == u'/' || c.category() == QChar::Other_Control)
            return false;
    }
    return true;
}

bool FileSystemService::isTakenByAnother(const QString &originalPath, const QString &newURL)
{
    if (newURL == originalPath || !FileTransfer::exists(newURL))
        return false;
    // On a volume that ignores letter case the file itself answers to a name
    // that differs only in case; that is a rename, not a collision.
    return !FileTransfer::isSameItem(originalPath, newURL);
}

QList<FileSystemService::RenamePreview>
FileSystemService::generateRenamePreviews(const QList<FileItem> &items, const Template &templateValue,
                                          const QHash<QString, FileMetadata> &metadata) const
{
    const TemplateProcessor processor;
    QSet<QString> taken;
    taken.reserve(items.size());
    QList<RenamePreview> previews;
    previews.reserve(items.size());
    for (qsizetype i = 0; i < items.size(); ++i) {
        const FileItem &item = items.at(i);
        const auto found = metadata.constFind(item.path);
        const std::optional<FileMetadata> facts =
            found == metadata.constEnd() ? std::nullopt : std::optional<FileMetadata>(*found);
        QString newName;
        if (templateValue.renamingPattern)
            newName = processor.process(*templateValue.renamingPattern, item, facts, int(i + 1), true);
        else if (templateValue.folderPattern)
            newName = processor.process(*templateValue.folderPattern, item, facts, int(i + 1), false);
        else
            newName = item.name;

        RenamePreview preview{item, newName, joined(folderOf(item.path), newName), false};
        const QString key = newName.toLower();
        preview.hasConflict =
            taken.contains(key) || !isUsableFileName(newName) || isTakenByAnother(item.path, preview.newURL);
        taken.insert(key);
        previews.append(std::move(preview));
    }
    return previews;
}

FileSystemService::RenameResult FileSystemService::executeRenames(const QList<RenamePreview> &previews)
{
    RenameResult result;
    QStringList conflicts;
    for (const RenamePreview &preview : previews) {
        if (preview.hasConflict)
            conflicts.append(preview.newURL);
    }
    if (!conflicts.isEmpty()) {
        result.error = FileSystemError::operation(FileOperationError::renameConflicts, conflicts);
        return result;
    }
    for (const RenamePreview &preview : previews) {
        const QString source = preview.original.path;
        if (preview.newURL == source) {
            result.urls.append(source);
            continue;
        }
        // The same checks as the preview, again: the folder may have changed
        // since, and a name that leaves the folder is never taken.
        if (!isUsableFileName(preview.newName) || folderOf(preview.newURL) != folderOf(source)) {
            result.error = FileSystemError::operation(FileOperationError::invalidDestination);
            return result;
        }
        if (const FileTransfer::Status failure = FileTransfer::moveItem(source, preview.newURL)) {
            // A case-only rename on a volume that ignores case finds the file
            // itself at the new name; take the detour through a free name.
            bool done = false;
            if (failure->errnum == EEXIST && FileTransfer::isSameItem(source, preview.newURL)) {
                const QString detour =
                    joined(folderOf(source), QString::fromLatin1(FileTransfer::temporaryPrefix) + preview.newName);
                if (!FileTransfer::moveItem(source, detour)) {
                    done = !FileTransfer::moveItem(detour, preview.newURL);
                    if (!done)
                        FileTransfer::moveItem(detour, source); // never leave the file under a hidden name
                }
            }
            if (!done) {
                result.error = FileSystemError::system(failure->errnum, source, QStringLiteral("renamed"));
                return result;
            }
        }
        result.urls.append(preview.newURL);
        result.movedSources.append(source);
        result.movedDestinations.append(preview.newURL);
    }
    return result;
}
