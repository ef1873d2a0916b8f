#include "services/FileSystemService.h"

#include <QtConcurrent/QtConcurrentRun>

#include "models/FileOrdering.h"
#include "platform/FileNames.h"
#include "platform/FileTransfer.h"
#include "platform/LogError.h"
#include "platform/Trash.h"
#include "services/FolderReader.h"
#include "utilities/Uuid.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTimeZone>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace {
// A target that keeps appearing between our check and our rename (another
// program writing into the same folder) is given up on after this many tries.
constexpr int maximumCollisionRetries = 16;

QString fileName(const QString &path)
{
    return path.mid(path.lastIndexOf(u'/') + 1);
}

QString parentOf(const QString &path)
{
    const qsizetype slash = path.lastIndexOf(u'/');
    return slash <= 0 ? QStringLiteral("/") : path.left(slash);
}

QString joined(const QString &folder, const QString &name)
{
    return folder.endsWith(u'/') ? folder + name : folder + u'/' + name;
}

bool isSameOrBelow(const QString &path, const QString &folder)
{
    return path == folder || path.startsWith(folder.endsWith(u'/') ? folder : folder + u'/');
}

// The path with its folders resolved and its last component kept as is, so a
// link is compared as the link, not as what it points to.
QString resolvedParentPath(const QString &path)
{
    const QString parent = QFileInfo(parentOf(path)).canonicalFilePath();
    return joined(parent.isEmpty() ? parentOf(path) : parent, fileName(path));
}

// The text of the symbolic link at `path`; absent when it is no link.
std::optional<QString> linkText(const QString &path)
{
    struct stat st;
    const QByteArray encoded = QFile::encodeName(path);
    if (::lstat(encoded.constData(), &st) != 0 || !S_ISLNK(st.st_mode))
        return std::nullopt;
    QByteArray buffer(qMax<qsizetype>(st.st_size, 255) + 1, Qt::Uninitialized);
    const ssize_t length = ::readlink(encoded.constData(), buffer.data(), size_t(buffer.size()));
    if (length < 0 || length >= buffer.size())
        return std::nullopt;
    buffer.truncate(length);
    return QFile::decodeName(buffer);
}

// What a symbolic link at `linkPath` with the text `text` leads to, fully
// resolved where it can be, else cleaned as written.
QString linkDestination(const QString &linkPath, const QString &text)
{
    const QString joinedText = text.startsWith(u'/') ? text : joined(parentOf(linkPath), text);
    const QString canonical = QFileInfo(joinedText).canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(joinedText) : canonical;
}

// Replacing `target` with `source` would destroy the source: the target is
// the source itself, or a folder that holds it. A link counts as what it
// leads to, both where it is and where it would be put (a relative link
// placed at the target is read from the target's folder): a link that leads
// to the target, or into it, would replace the data with a link to itself.
bool replaceWouldDestroySource(const QString &source, const QString &target)
{
    if (FileTransfer::isSameItem(source, target))
        return true;
    const QString targetPath = resolvedParentPath(target);
    if (resolvedParentPath(source).startsWith(targetPath + u'/'))
        return true;
    const std::optional<QString> text = linkText(source);
    if (!text)
        return false;
    const QString here = QFileInfo(source).canonicalFilePath();
    for (const QString &leadsTo :
         {here.isEmpty() ? linkDestination(source, *text) : here, linkDestination(targetPath, *text)}) {
        if (isSameOrBelow(leadsTo, targetPath))
            return true;
    }
    return false;
}

FileSystemError failureError(const FileTransfer::Failure &failure, const QString &action)
{
    return FileSystemError::system(failure.errnum, failure.path, action);
}

// Creates the missing folders of `path`; returns the errno value or 0.
int makeFolders(const QString &path)
{
    struct stat st;
    if (::stat(QFile::encodeName(path).constData(), &st) == 0)
        return S_ISDIR(st.st_mode) ? 0 : ENOTDIR;
    if (errno != ENOENT)
        return errno;
    if (const int error = makeFolders(parentOf(path)))
        return error;
    if (::mkdir(QFile::encodeName(path).constData(), 0777) != 0 && errno != EEXIST)
        return errno;
    return 0;
}
} // namespace

FileSystemService::FileSystemService(QObject *parent) : QObject(parent)
{
    m_listingPool.setMaxThreadCount(2);
}

FileSystemService::~FileSystemService()
{
    waitForListings();
}

QFuture<FileResult<QList<FileItem>>> FileSystemService::listDirectoryAsync(const QString &folder,
                                                                           FileTypeFilter filter) const
{
    return QtConcurrent::run(&m_listingPool, [this, folder, filter] { return listDirectory(folder, filter); });
}

void FileSystemService::waitForListings() const
{
    m_listingPool.waitForDone();
}

FileSystemService::TransferResult FileSystemService::copyFiles(const QStringList &paths, const QString &destination,
                                                               ConflictResolution resolution, const ItemDone &itemDone)
{
    return transferFiles(paths, destination, resolution, false, itemDone);
}

QString FileSystemService::TransferResult::leftoverMessage() const
{
    QStringList lines;
    for (const Leftover &leftover : leftovers)
        lines.append(QStringLiteral("“%1” was replaced, but the old item could not be deleted completely; what "
                                    "remains of it is in the hidden item “%2”.")
                         .arg(QFileInfo(leftover.replaced).fileName(), leftover.remains));
    return lines.join(u'\n');
}

FileSystemService::TransferResult FileSystemService::moveFiles(const QStringList &paths, const QString &destination,
                                                               ConflictResolution resolution, const ItemDone &itemDone)
{
    return transferFiles(paths, destination, resolution, true, itemDone);
}

FileSystemService::TransferResult FileSystemService::transferFiles(const QStringList &paths, const QString &destination,
                                                                   ConflictResolution resolution, bool isMove,
                                                                   const ItemDone &itemDone)
{
    TransferResult result;
    if (paths.isEmpty())
        return result;
    const QString action = isMove ? QStringLiteral("moved") : QStringLiteral("copied");
    const QString folder = FileSystemService::cleanAbsolutePath(destination);
    if (const QString unusable = FileNames::firstUnrepresentable(paths + QStringList{folder}); !unusable.isEmpty()) {
        result.error = FileSystemError::operation(FileOperationError::unrepresentableName, {unusable});
        return result;
    }

    struct stat st;
    const int statError = ::stat(QFile::encodeName(folder).constData(), &st) == 0 ? 0 : errno;
    if (statError || !S_ISDIR(st.st_mode)) {
        result.error = FileSystemError::system(statError ? statError : ENOTDIR, folder, QStringLiteral("opened"));
        return result;
    }
    const QString canonicalFolder = QFileInfo(folder).canonicalFilePath();

    QStringList sources;
    sources.reserve(paths.size());
    for (const QString &path : paths)
        sources.append(cleanAbsolutePath(path));

    // Refusals that concern the request itself come before anything is done.
    for (const QString &source : sources) {
        if (fileName(source).isEmpty() || isSameOrBelow(canonicalFolder, resolvedParentPath(source))) {
            result.error = FileSystemError::operation(FileOperationError::invalidDestination);
            return result;
        }
        const QString target = joined(folder, fileName(source));
        if (resolution == ConflictResolution::replace && FileTransfer::exists(target) &&
            replaceWouldDestroySource(source, target)) {
            result.error = FileSystemError::operation(FileOperationError::invalidDestination);
            return result;
        }
    }

    for (const QString &source : sources) {
        const QString wanted = joined(folder, fileName(source));
        QString target = wanted;
        FileTransfer::Status status;
        for (int attempt = 0;; ++attempt) {
            if (FileTransfer::exists(target)) {
                if (resolution == ConflictResolution::abort) {
                    result.error = FileSystemError::operation(FileOperationError::operationCancelled);
                    return result;
                }
                if (resolution == ConflictResolution::replace) {
                    if (replaceWouldDestroySource(source, target)) {
                        result.error = FileSystemError::operation(FileOperationError::invalidDestination);
                        return result;
                    }
                    QString leftover;
                    status = FileTransfer::replaceItem(source, target, isMove, &leftover);
                    if (!leftover.isEmpty()) {
                        QV_LOG_ERROR(QStringLiteral("Replace left a hidden item behind at ") + leftover,
                                     LogCategory::FileManager);
                        result.leftovers.append({target, leftover});
                    }
                    break;
                }
                // Numbered from the name asked for, also after losing a race
                // for a numbered name ("x 2.jpg", never "x 1 1.jpg").
                target = uniqueURL(wanted);
            }
            status = isMove ? FileTransfer::moveItem(source, target) : FileTransfer::copyItem(source, target);
            // EEXIST: the name was taken after we looked; answer the collision.
            if (!status || status->errnum != EEXIST || attempt >= maximumCollisionRetries)
                break;
        }
        if (status) {
            result.error = failureError(*status, action);
            return result;
        }
        result.sources.append(source);
        result.destinations.append(target);
        if (itemDone)
            itemDone(int(result.sources.size()));
    }
    return result;
}

FileSystemService::TrashResult FileSystemService::moveToTrash(const QStringList &paths, const ItemDone &itemDone)
{
    TrashResult result;
    // Refused before anything moves, so a batch never stops half way on it.
    if (const QString unusable = FileNames::firstUnrepresentable(paths); !unusable.isEmpty()) {
        result.error = FileSystemError::operation(FileOperationError::unrepresentableName, {unusable});
        return result;
    }
    for (const QString &path : paths) {
        const QString clean = cleanAbsolutePath(path);
        QString placed;
        QString errorText;
        if (!Trash::moveToTrash(clean, &placed, &errorText)) {
            result.error = FileSystemError::systemText(errorText, clean, QStringLiteral("moved to the Trash"));
            return result;
        }
        result.trashed.append(clean);
        result.locationsInTrash.append(placed);
        if (itemDone)
            itemDone(int(result.trashed.size()));
    }
    return result;
}

FileSystemService::TrashResult FileSystemService::moveItemsToTrash(const QList<FileItem> &items)
{
    QStringList paths;
    paths.reserve(items.size());
    for (const FileItem &item : items)
        paths.append(item.path);
    return moveToTrash(paths);
}

FileResult<QString> FileSystemService::createFolder(const QString &parent, const QString &name)
{
    FileResult<QString> result;
    const QString cleanParent = cleanAbsolutePath(parent);
    const QString requested = QDir::cleanPath(joined(cleanParent, name));
    if (!FileNames::isRepresentable(requested)) {
        result.error = FileSystemError::operation(FileOperationError::unrepresentableName, {requested});
        return result;
    }
    // "a/b" makes nested folders; anything that ends outside the parent does not.
    if (name.contains(QChar(0)) || requested == cleanParent || !isSameOrBelow(requested, cleanParent)) {
        result.error = FileSystemError::operation(FileOperationError::invalidDestination);
        return result;
    }
    for (int attempt = 0;; ++attempt) {
        const QString target = uniqueURL(requested);
        int error = makeFolders(parentOf(target));
        if (error == 0 && ::mkdir(QFile::encodeName(target).constData(), 0777) != 0)
            error = errno;
        if (error == 0) {
            result.value = target;
            return result;
        }
        if (error != EEXIST || attempt >= maximumCollisionRetries) {
            result.error = FileSystemError::system(error, target, QStringLiteral("created"));
            return result;
        }
    }
}

FileResult<QList<FileItem>> FileSystemService::readDirectory(const QString &folder, EntryKinds kinds)
{
    return readFolder(folder, kinds, {});
}

FileResult<QList<FileItem>> FileSystemService::readFolder(const QString &folder, EntryKinds kinds,
                                                          const FolderReader::ItemFilter &keepItem)
{
    // Read with one readdir pass and one stat per entry, relative to the
    // folder's descriptor. QFileInfo would cost as much again: it stats by
    // full path and turns each date into local time through tzset(), which
    // stats the zone file every time. The date is kept as a plain count and
    // turned into a local time only where it is shown.
    FileResult<QList<FileItem>> result;
    const QString path = cleanAbsolutePath(folder);
    // Pipes, sockets and devices are no files to show or to read a picture
    // from (opening a pipe blocks), nor are entries that cannot be read.
    const auto keepEntry = [kinds](bool readable, mode_t mode) {
        return kinds == EntryKinds::all || (readable && (S_ISDIR(mode) || S_ISREG(mode)));
    };
    int errorNumber = 0;
    result.value = FolderReader::read(path, keepEntry, keepItem, &errorNumber);
    if (errorNumber != 0) {
        result.value.clear();
        result.error = FileSystemError::system(errorNumber, path, QStringLiteral("listed"));
    }
    return result;
}

FileResult<QList<FileItem>> FileSystemService::listDirectory(const QString &folder, FileTypeFilter filter) const
{
    // Filtered as the items are made, by the threads that make them.
    FileResult<QList<FileItem>> result = readFolder(folder, EntryKinds::foldersAndFiles,
                                                    [filter](const FileItem &item) { return matches(filter, item); });
    if (result.error)
        return result;
    result.value = sortFoldersFirst(std::move(result.value));
    return result;
}

QList<FileSystemService::ConflictInfo> FileSystemService::detectConflicts(const QStringList &sources,
                                                                          const QString &destination) const
{
    QList<ConflictInfo> conflicts;
    const QString folder = FileSystemService::cleanAbsolutePath(destination);
    for (const QString &path : sources) {
        const QString source = cleanAbsolutePath(path);
        const QString target = joined(folder, fileName(source));
        if (!FileTransfer::exists(target))
            continue;
        ConflictInfo info;
        info.sourceURL = source;
        info.destinationURL = target;
        const QFileInfo existing(target);
        if (existing.exists()) {
            info.existingFileSize = existing.isDir() ? 0 : existing.size();
            info.existingFileDate = existing.lastModified();
        }
        const QFileInfo sourceInfo(source);
        if (sourceInfo.exists()) {
            info.sourceFileSize = sourceInfo.isDir() ? 0 : sourceInfo.size();
            info.sourceFileDate = sourceInfo.lastModified();
        }
        conflicts.append(info);
    }
    return conflicts;
}

QString FileSystemService::uniqueURL(const QString &path) const
{
    if (!FileTransfer::exists(path))
        return path;
    const QString folder = parentOf(path);
    const QString name = fileName(path);
    // The extension is the text after the last "."; a leading dot alone
    // (".profile") starts a name, it does not make an extension.
    const qsizetype dot = name.lastIndexOf(u'.');
    const bool hasExtension = dot > 0 && dot < name.size() - 1;
    const QString base = hasExtension ? name.left(dot) : name;
    const QString extension = hasExtension ? name.mid(dot) : QString();
    for (qint64 n = 1;; ++n) {
        const QString candidate = joined(folder, base + u' ' + QString::number(n) + extension);
        if (!FileTransfer::exists(candidate))
            return candidate;
    }
}

QString FileSystemService::cleanAbsolutePath(const QString &path)
{
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}
