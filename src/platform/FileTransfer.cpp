#include "platform/FileTransfer.h"

#include "platform/Trash.h"

#include <QFile>
#include <QRandomGenerator>

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

namespace FileTransfer {
namespace {

// Bytes moved per copy call: large enough for full throughput on disks and
// cards, small enough that the buffer of the read/write fallback stays modest.
constexpr size_t copyChunkSize = 1 << 20;

// Closes a descriptor when it goes out of scope.
class Descriptor
{
public:
    explicit Descriptor(int fd = -1) : m_fd(fd) {}
    ~Descriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Descriptor(const Descriptor &) = delete;
    Descriptor &operator=(const Descriptor &) = delete;
    int get() const { return m_fd; }
    bool isValid() const { return m_fd >= 0; }
    // Closes now and reports the close's own failure (a delayed write error).
    int close()
    {
        const int fd = m_fd;
        m_fd = -1;
        return fd >= 0 && ::close(fd) != 0 ? errno : 0;
    }

private:
    int m_fd;
};

Status failure(int errnum, const QString &path)
{
    return Failure{errnum, path};
}

QString childPath(const QString &folder, const QByteArray &name)
{
    return folder + u'/' + QFile::decodeName(name);
}

struct SplitPath
{
    QString parent;
    QByteArray name;
};

SplitPath splitPath(const QString &path)
{
    const qsizetype slash = path.lastIndexOf(u'/');
    if (slash < 0)
        return {QStringLiteral("."), QFile::encodeName(path)};
    return {slash == 0 ? QStringLiteral("/") : path.left(slash), QFile::encodeName(path.mid(slash + 1))};
}

int openFolder(const QString &path)
{
    return ::open(QFile::encodeName(path).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

QByteArray temporaryName()
{
    return QByteArray(temporaryPrefix) + QByteArray::number(QRandomGenerator::global()->generate64(), 16) +
           QByteArrayLiteral(".partial");
}

// renameat2 with RENAME_NOREPLACE; returns 0 or the errno value. File systems
// that cannot refuse an existing name themselves (some network and FUSE file
// systems answer EINVAL) get an explicit existence check first; the window
// between the check and the rename is the best such a file system allows.
int renameNoReplace(int fromFolder, const char *from, int toFolder, const char *to)
{
    if (::renameat2(fromFolder, from, toFolder, to, RENAME_NOREPLACE) == 0)
        return 0;
    const int error = errno;
    if (error != EINVAL && error != ENOSYS)
        return error;
    struct stat st;
    if (::fstatat(toFolder, to, &st, AT_SYMLINK_NOFOLLOW) == 0)
        return EEXIST;
    if (::fstatat(fromFolder, from, &st, AT_SYMLINK_NOFOLLOW) != 0)
        return errno;
    return ::renameat(fromFolder, from, toFolder, to) == 0 ? 0 : errno;
}

// The names in a folder besides "." and "..".
int readNames(int folder, std::vector<QByteArray> &names)
{
    const int fd = ::dup(folder);
    if (fd < 0)
        return errno;
    DIR *dir = ::fdopendir(fd);
    if (!dir) {
        const int error = errno;
        ::close(fd);
        return error;
    }
    ::rewinddir(dir);
    int error = 0;
    for (;;) {
        errno = 0;
        const dirent *entry = ::readdir(dir);
        if (!entry) {
            error = errno;
            break;
        }
        const char *name = entry->d_name;
        if (name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0)))
            continue;
        names.emplace_back(name);
    }
    ::closedir(dir);
    return error;
}

int copyData(int in, int out)
{
    // copy_file_range lets the kernel (and file systems with shared extents)
    // do the work; where it cannot, fall back to reading and writing from the
    // offsets reached so far. Some file systems answer "nothing copied" at
    // once for a file that has data (pseudo and some network file systems);
    // that, too, falls back, so a copy is never silently empty.
    bool copiedAnything = false;
    for (;;) {
        const ssize_t copied = ::copy_file_range(in, nullptr, out, nullptr, copyChunkSize, 0);
        if (copied > 0) {
            copiedAnything = true;
            continue;
        }
        if (copied == 0) {
            if (copiedAnything)
                return 0;
            break;
        }
        if (errno == EINTR)
            continue;
        if (errno == EXDEV || errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP || errno == EBADF)
            break;
        return errno;
    }
    std::vector<char> buffer(copyChunkSize);
    for (;;) {
        const ssize_t got = ::read(in, buffer.data(), buffer.size());
        if (got == 0)
            return 0;
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        for (ssize_t written = 0; written < got;) {
            const ssize_t put = ::write(out, buffer.data() + written, size_t(got - written));
            if (put < 0) {
                if (errno == EINTR)
                    continue;
                return errno;
            }
            written += put;
        }
    }
}

Status removeEntry(int folder, const QByteArray &name, const QString &path, bool makeWritable, bool &removedAnything);

Status copyEntry(int fromFolder, const QByteArray &fromName, const QString &fromPath, int toFolder,
                 const QByteArray &toName, bool durable)
{
    struct stat st;
    if (::fstatat(fromFolder, fromName.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        return failure(errno, fromPath);
    const timespec times[2] = {st.st_atim, st.st_mtim};

    if (S_ISREG(st.st_mode)) {
        Descriptor in(::openat(fromFolder, fromName.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
        if (!in.isValid())
            return failure(errno, fromPath);
        Descriptor out(::openat(toFolder, toName.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                                S_IRUSR | S_IWUSR));
        if (!out.isValid())
            return failure(errno, fromPath);
        if (const int error = copyData(in.get(), out.get()))
            return failure(error, fromPath);
        // A copy shorter than its source (the source grew while it was read, or
        // the file system reported less than it holds) is a failure: a move
        // would otherwise delete data that never reached the destination.
        struct stat inAfter;
        struct stat outAfter;
        if (::fstat(in.get(), &inAfter) != 0 || ::fstat(out.get(), &outAfter) != 0)
            return failure(errno, fromPath);
        if (outAfter.st_size < inAfter.st_size)
            return failure(EIO, fromPath);
        if (::fchmod(out.get(), st.st_mode & 07777) != 0 || ::futimens(out.get(), times) != 0)
            return failure(errno, fromPath);
        if (durable && ::fsync(out.get()) != 0)
            return failure(errno, fromPath);
        if (const int error = out.close())
            return failure(error, fromPath);
        return {};
    }

    if (S_ISDIR(st.st_mode)) {
        // Made private and writable while it fills; its own mode is set last.
        if (::mkdirat(toFolder, toName.constData(), S_IRWXU) != 0)
            return failure(errno, fromPath);
        Descriptor from(::openat(fromFolder, fromName.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (!from.isValid())
            return failure(errno, fromPath);
        Descriptor to(::openat(toFolder, toName.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (!to.isValid())
            return failure(errno, fromPath);
        std::vector<QByteArray> names;
        if (const int error = readNames(from.get(), names))
            return failure(error, fromPath);
        for (const QByteArray &name : names)
            if (Status status = copyEntry(from.get(), name, childPath(fromPath, name), to.get(), name, durable))
                return status;
        if (::fchmod(to.get(), st.st_mode & 07777) != 0 || ::futimens(to.get(), times) != 0)
            return failure(errno, fromPath);
        if (durable && ::fsync(to.get()) != 0)
            return failure(errno, fromPath);
        return {};
    }

    if (S_ISLNK(st.st_mode)) {
        // The link itself is copied; what it points to is never read.
        QByteArray target(qMax<qsizetype>(st.st_size, 64) + 1, Qt::Uninitialized);
        for (;;) {
            const ssize_t length = ::readlinkat(fromFolder, fromName.constData(), target.data(), size_t(target.size()));
            if (length < 0)
                return failure(errno, fromPath);
            if (length < target.size()) {
                target.truncate(length);
                break;
            }
            target.resize(target.size() * 2);
        }
        if (::symlinkat(target.constData(), toFolder, toName.constData()) != 0)
            return failure(errno, fromPath);
        ::utimensat(toFolder, toName.constData(), times, AT_SYMLINK_NOFOLLOW); // a link's date is not essential
        return {};
    }

    if (S_ISFIFO(st.st_mode)) {
        if (::mkfifoat(toFolder, toName.constData(), st.st_mode & 07777) != 0)
            return failure(errno, fromPath);
        return {};
    }
    // Sockets and device nodes are not files a copy can reproduce.
    return failure(EOPNOTSUPP, fromPath);
}

Status removeEntry(int folder, const QByteArray &name, const QString &path, bool makeWritable, bool &removedAnything)
{
    struct stat st;
    if (::fstatat(folder, name.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        return errno == ENOENT ? Status() : failure(errno, path);
    if (S_ISDIR(st.st_mode)) {
        Descriptor sub(::openat(folder, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (!sub.isValid())
            return failure(errno, path);
        // Our own temporary trees may hold read-only folders copied as such.
        if (makeWritable)
            ::fchmod(sub.get(), S_IRWXU);
        std::vector<QByteArray> names;
        if (const int error = readNames(sub.get(), names))
            return failure(error, path);
        for (const QByteArray &child : names)
            if (Status status = removeEntry(sub.get(), child, childPath(path, child), makeWritable, removedAnything))
                return status;
        if (::unlinkat(folder, name.constData(), AT_REMOVEDIR) != 0)
            return errno == ENOENT ? Status() : failure(errno, path);
    } else if (::unlinkat(folder, name.constData(), 0) != 0) {
        return errno == ENOENT ? Status() : failure(errno, path);
    }
    removedAnything = true;
    return {};
}

// Whether the folder `path` lets its entries be removed; 0 or the errno value.
int folderAllowsRemoval(const QString &path)
{
    return ::faccessat(AT_FDCWD, QFile::encodeName(path).constData(), W_OK | X_OK, AT_EACCESS) == 0 ? 0 : errno;
}

// Checks, before anything is copied, that the whole tree at `path` could be
// removed afterwards: its own folder and every folder inside it allow their
// entries to be removed (a read-only card, an immutable folder). Links are
// not followed.
Status checkRemovable(const QString &path)
{
    const SplitPath split = splitPath(path);
    if (const int error = folderAllowsRemoval(split.parent))
        return failure(error, path);
    struct stat st;
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return failure(errno, path);
    if (!S_ISDIR(st.st_mode))
        return {};
    Descriptor folder(openFolder(path));
    if (!folder.isValid())
        return failure(errno, path);
    std::vector<QByteArray> names;
    if (const int error = readNames(folder.get(), names))
        return failure(error, path);
    for (const QByteArray &name : names) {
        struct stat child;
        if (::fstatat(folder.get(), name.constData(), &child, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(child.st_mode))
            if (Status status = checkRemovable(childPath(path, name)))
                return status;
    }
    return {};
}

// The freedesktop info file that goes with an item in a Trash's "files" folder.
QString trashInfoPath(const QString &inTrash)
{
    const qsizetype slash = inTrash.lastIndexOf(u'/');
    const QString filesFolder = inTrash.left(slash);
    const QString trash = filesFolder.left(filesFolder.lastIndexOf(u'/'));
    return trash + QStringLiteral("/info/") + inTrash.mid(slash + 1) + QStringLiteral(".trashinfo");
}

// Removes a temporary tree of our own; its failure is not the caller's concern.
void discardTemporary(int folder, const QByteArray &name, const QString &folderPath)
{
    bool removed = false;
    removeEntry(folder, name, childPath(folderPath, name), true, removed);
}

} // namespace

bool exists(const QString &path)
{
    struct stat st;
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0;
}

bool isSameItem(const QString &a, const QString &b)
{
    struct stat sa;
    struct stat sb;
    if (::lstat(QFile::encodeName(a).constData(), &sa) != 0 || ::lstat(QFile::encodeName(b).constData(), &sb) != 0)
        return false;
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

Status copyItem(const QString &source, const QString &target, bool durable)
{
    const SplitPath from = splitPath(source);
    const SplitPath to = splitPath(target);
    if (from.name.isEmpty() || to.name.isEmpty())
        return failure(EINVAL, source);
    Descriptor fromFolder(openFolder(from.parent));
    if (!fromFolder.isValid())
        return failure(errno, source);
    Descriptor toFolder(openFolder(to.parent));
    if (!toFolder.isValid())
        return failure(errno, to.parent);

    const QByteArray temporary = temporaryName();
    if (Status status = copyEntry(fromFolder.get(), from.name, source, toFolder.get(), temporary, durable)) {
        discardTemporary(toFolder.get(), temporary, to.parent);
        return status;
    }
    if (const int error = renameNoReplace(toFolder.get(), temporary.constData(), toFolder.get(), to.name.constData())) {
        discardTemporary(toFolder.get(), temporary, to.parent);
        return failure(error, target);
    }
    if (durable)
        ::fsync(toFolder.get());
    return {};
}

Status moveItem(const QString &source, const QString &target)
{
    const QByteArray from = QFile::encodeName(source);
    const QByteArray to = QFile::encodeName(target);
    const int error = renameNoReplace(AT_FDCWD, from.constData(), AT_FDCWD, to.constData());
    if (error == 0)
        return {};
    if (error != EXDEV)
        return failure(error, source);

    if (Status status = checkRemovable(source))
        return status;
    if (Status status = copyItem(source, target, true))
        return status;
    bool removedAnything = false;
    if (Status status = removeTree(source, &removedAnything)) {
        // Nothing of the source went: take the copy back so the move fails
        // as a whole. Otherwise the complete copy stays where it is.
        if (!removedAnything) {
            bool ignored = false;
            const SplitPath split = splitPath(target);
            Descriptor folder(openFolder(split.parent));
            if (folder.isValid())
                removeEntry(folder.get(), split.name, target, true, ignored);
        }
        return status;
    }
    return {};
}

Status replaceItem(const QString &source, const QString &target, bool move, QString *leftover)
{
    const SplitPath to = splitPath(target);
    if (to.name.isEmpty())
        return failure(EINVAL, target);
    Descriptor folder(openFolder(to.parent));
    if (!folder.isValid())
        return failure(errno, to.parent);

    // 1. Stage the new item under a temporary name beside the target.
    const QByteArray staged = temporaryName();
    bool stagedByRename = false;
    bool copiedForMove = false;
    if (move) {
        const int error =
            renameNoReplace(AT_FDCWD, QFile::encodeName(source).constData(), folder.get(), staged.constData());
        if (error == 0) {
            stagedByRename = true;
        } else if (error == EXDEV) {
            // The source goes after the copy; when it cannot go, nothing is
            // done at all.
            if (Status status = checkRemovable(source))
                return status;
            copiedForMove = true;
        } else {
            return failure(error, source);
        }
    }
    if (!stagedByRename) {
        const SplitPath from = splitPath(source);
        Descriptor fromFolder(openFolder(from.parent));
        if (!fromFolder.isValid())
            return failure(errno, source);
        if (Status status = copyEntry(fromFolder.get(), from.name, source, folder.get(), staged, true)) {
            discardTemporary(folder.get(), staged, to.parent);
            return status;
        }
        ::fsync(folder.get());
    }

    // 2. A move across file systems removes its source before anything at the
    // target changes: a source that cannot be removed (a read-only card)
    // fails the move as a whole and the target keeps its item. Once part of
    // the source is gone the complete copy must take its place, and the
    // failure is reported after the replace.
    Status sourceFailure;
    if (copiedForMove) {
        bool removedAnything = false;
        sourceFailure = removeTree(source, &removedAnything);
        if (sourceFailure && !removedAnything) {
            discardTemporary(folder.get(), staged, to.parent);
            return sourceFailure;
        }
    }
    // Puts the source back as it was; a copy whose source is already removed
    // is kept (and named in `leftover`).
    auto unstage = [&] {
        if (stagedByRename)
            renameNoReplace(folder.get(), staged.constData(), AT_FDCWD, QFile::encodeName(source).constData());
        else if (!copiedForMove)
            discardTemporary(folder.get(), staged, to.parent);
        else if (leftover)
            *leftover = childPath(to.parent, staged); // the source is gone: the only copy left
    };

    // 3. Displace the old item. It goes to the Trash under its own name, so
    // it can be restored, and the new item then takes the free name. A link
    // holds no data of its own and is deleted as below.
    struct stat old;
    const bool isLink =
        ::fstatat(folder.get(), to.name.constData(), &old, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(old.st_mode);
    if (!isLink) {
        QString inTrash;
        if (Trash::moveToTrash(target, &inTrash, nullptr)) {
            if (const int e = renameNoReplace(folder.get(), staged.constData(), folder.get(), to.name.constData())) {
                // Someone took the name meanwhile: bring the old item back
                // unless that would overwrite the newcomer (then it stays in
                // the Trash, where it can still be restored).
                if (renameNoReplace(AT_FDCWD, QFile::encodeName(inTrash).constData(), folder.get(),
                                    to.name.constData()) == 0)
                    QFile::remove(trashInfoPath(inTrash));
                unstage();
                return failure(e, target);
            }
            ::fsync(folder.get());
            return sourceFailure;
        }
    }

    // Where the Trash cannot take it: swap the new item in (atomically; file
    // systems without the exchange get a two-step swap that puts the old item
    // back if the second step fails), then delete the old one for good.
    QByteArray oldName = staged;
    if (::renameat2(folder.get(), staged.constData(), folder.get(), to.name.constData(), RENAME_EXCHANGE) != 0) {
        const int error = errno;
        if (error != EINVAL && error != ENOSYS) {
            unstage();
            return failure(error, target);
        }
        oldName = temporaryName();
        if (const int e = renameNoReplace(folder.get(), to.name.constData(), folder.get(), oldName.constData())) {
            unstage();
            return failure(e, target);
        }
        if (const int e = renameNoReplace(folder.get(), staged.constData(), folder.get(), to.name.constData())) {
            renameNoReplace(folder.get(), oldName.constData(), folder.get(), to.name.constData());
            unstage();
            return failure(e, target);
        }
    }
    bool ignored = false;
    if (removeEntry(folder.get(), oldName, childPath(to.parent, oldName), false, ignored) && leftover)
        *leftover = childPath(to.parent, oldName);
    return sourceFailure;
}

Status removeTree(const QString &path, bool *removedAnything)
{
    const SplitPath split = splitPath(path);
    if (split.name.isEmpty())
        return failure(EINVAL, path);
    Descriptor folder(openFolder(split.parent));
    if (!folder.isValid())
        return errno == ENOENT ? Status() : failure(errno, path);
    bool removed = false;
    Status status = removeEntry(folder.get(), split.name, path, false, removed);
    if (removedAnything)
        *removedAnything = removed;
    return status;
}

} // namespace FileTransfer
