// Renaming files in place from a pattern: the previews shown while the user
// types, and carrying them out. Kept apart from the transfers, which follow
// other rules (conflict dialog, replace).

#include "models/Template.h"
#include "platform/FileNames.h"
#include "platform/FileTransfer.h"
#include "platform/FolderEntryNames.h"
#include "services/FileSystemService.h"
#include "services/TemplateProcessor.h"

#include <QFile>
#include <QHash>
#include <QSet>

#include <memory>

namespace {

// NAME_MAX on Linux: the longest name, in bytes, that ext4, btrfs and XFS keep.
constexpr qsizetype kMaximumNameBytes = 255;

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
    return !fileNameProblem(newName);
}

std::optional<QString> FileSystemService::fileNameProblem(const QString &newName)
{
    // A hidden name would make the file vanish from every listing; "/" would
    // move it elsewhere; control characters break other programs.
    if (newName.isEmpty() || newName.startsWith(u'.'))
        return QStringLiteral("A name may not be empty or start with “.”.");
    for (const QChar c : newName) {
        if (c == u'/' || c.category() == QChar::Other_Control)
            return QStringLiteral("A name may not contain “/” or control characters.");
    }
    if (!FileNames::isRepresentable(newName))
        return FileNames::refusalText(newName);
    // The file system's own limit, in the bytes the name is stored as; past
    // it the rename would fail only when it runs.
    if (QFile::encodeName(newName).size() > kMaximumNameBytes)
        return QStringLiteral("The name is longer than %1 bytes.").arg(kMaximumNameBytes);
    return std::nullopt;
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
    QList<TemplateProcessor::FileInputs> inputs;
    inputs.reserve(items.size());
    for (const FileItem &item : items)
        inputs.append(TemplateProcessor::inputsFor(item, metadata));
    return generateRenamePreviews(items, inputs, templateValue);
}

QList<FileSystemService::RenamePreview>
FileSystemService::generateRenamePreviews(const QList<FileItem> &items,
                                          const QList<TemplateProcessor::FileInputs> &inputs,
                                          const Template &templateValue) const
{
    Q_ASSERT(inputs.size() == items.size());
    // The pattern is read once for all files.
    std::optional<TemplateProcessor::CompiledPattern> pattern;
    bool appendExtension = true;
    if (templateValue.renamingPattern) {
        pattern = TemplateProcessor::compile(*templateValue.renamingPattern);
    } else if (templateValue.folderPattern) {
        pattern = TemplateProcessor::compile(*templateValue.folderPattern);
        appendExtension = false;
    }

    // Each folder is listed once per run: a name not among its entries is
    // free without asking the file system. A name that is there (or a folder
    // that cannot tell) gets the full test, which knows the file itself.
    QHash<QString, std::shared_ptr<FolderEntryNames>> folders;
    QString folder;                                // of the previous item
    const FolderEntryNames *folderNames = nullptr; // listed on first need

    QSet<QString> taken;
    taken.reserve(items.size());
    QList<RenamePreview> previews;
    previews.reserve(items.size());
    for (qsizetype i = 0; i < items.size(); ++i) {
        const FileItem &item = items.at(i);
        const QString newName =
            pattern ? TemplateProcessor::expand(*pattern, inputs.at(i), int(i + 1), appendExtension) : item.name;
        const qsizetype slash = item.path.lastIndexOf(u'/');
        const QStringView itemFolder = slash <= 0 ? QStringView(u"/") : QStringView(item.path).left(slash);
        if (itemFolder != folder) {
            folder = itemFolder.toString();
            folderNames = nullptr;
        }
        RenamePreview preview{item, newName, joined(folder, newName), false, {}};
        // Taken earlier in this batch (letter case ignored): one hash lookup
        // both tests and records the name.
        const qsizetype takenBefore = taken.size();
        taken.insert(newName.toLower());
        // The file's own name first: encoded, it names another file.
        const std::optional<QString> problem =
            FileNames::isRepresentable(item.path) ? fileNameProblem(newName) : FileNames::refusalText(item.path);
        preview.conflictReason = problem.value_or(QString());
        bool conflict = taken.size() == takenBefore || problem.has_value();
        if (!conflict && preview.newURL != item.path) {
            if (!folderNames) {
                auto &names = folders[folder];
                if (!names)
                    names = std::make_shared<FolderEntryNames>(folder);
                folderNames = names.get();
            }
            conflict = !folderNames->provesFree(newName) && isTakenByAnother(item.path, preview.newURL);
        }
        preview.hasConflict = conflict;
        previews.append(std::move(preview));
    }
    return previews;
}

FileSystemService::RenameResult FileSystemService::executeRenames(const QList<RenamePreview> &previews)
{
    RenameResult result;
    for (const RenamePreview &preview : previews) {
        if (!FileNames::isRepresentable(preview.original.path)) {
            result.error = FileSystemError::operation(FileOperationError::unrepresentableName, {preview.original.path});
            return result;
        }
    }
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
