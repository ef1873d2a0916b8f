#include "services/FolderReader.h"

#include "platform/FileNames.h"
#include "utilities/ParallelRuns.h"
#include "utilities/Uuid.h"

#include <QFile>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

namespace {
// A run of names shorter than this is not worth a thread of its own.
constexpr qsizetype shortestRun = 2048;

// The names of one read, each ended by a zero byte in one buffer.
struct Names
{
    std::string bytes;
    std::vector<quint32> starts;

    const char *at(size_t index) const { return bytes.data() + starts[index]; }
    size_t size() const { return starts.size(); }
};

void makeItems(int fd, const QString &prefix, const Names &names, size_t begin, size_t end,
               const FolderReader::EntryFilter &keepEntry, const FolderReader::ItemFilter &keepItem,
               QList<FileItem> &items)
{
    items.reserve(qsizetype(end - begin));
    for (size_t i = begin; i < end; ++i) {
        const char *name = names.at(i);
        // Links are followed, as for any file the user opens. An entry whose
        // attributes cannot be read gets the defaults: no folder, size 0, no
        // date.
        struct stat st;
        const bool readable = ::fstatat(fd, name, &st, 0) == 0;
        if (!keepEntry(readable, readable ? st.st_mode : 0))
            continue;
        const bool isFolder = readable && S_ISDIR(st.st_mode);
        FileItem &item = items.emplaceBack();
        item.id = makeUuid();
        item.name = FileNames::decode(name);
        item.path = prefix + item.name;
        item.isDirectory = isFolder;
        if (readable) {
            item.size = isFolder ? 0 : qint64(st.st_size);
            item.modificationDate = FileTime::fromTimespec(st.st_mtim.tv_sec, st.st_mtim.tv_nsec);
        }
        item.fileType = detectFileType(item.name, item.isDirectory);
        if (keepItem && !keepItem(item))
            items.removeLast();
    }
}
} // namespace

QList<FileItem> FolderReader::read(const QString &folder, const EntryFilter &keepEntry, const ItemFilter &keepItem,
                                   int *errorNumber)
{
    *errorNumber = 0;
    DIR *dir = ::opendir(QFile::encodeName(folder).constData());
    if (!dir) {
        *errorNumber = errno;
        return {};
    }
    const int fd = ::dirfd(dir);
    Names names;
    // Room for about as many entries as the folder's own size suggests (a
    // directory entry takes some 24 to 40 bytes).
    struct stat folderStat;
    if (::fstat(fd, &folderStat) == 0 && folderStat.st_size > 0) {
        const size_t expected = size_t(std::min<off_t>(folderStat.st_size / 24, 1 << 20));
        names.starts.reserve(expected);
        names.bytes.reserve(expected * 16);
    }
    for (;;) {
        errno = 0;
        const dirent *entry = ::readdir(dir);
        if (!entry) {
            *errorNumber = errno;
            break;
        }
        // Hidden entries (and "." and "..") are never listed.
        if (entry->d_name[0] == '.')
            continue;
        names.starts.push_back(quint32(names.bytes.size()));
        names.bytes.append(entry->d_name, std::strlen(entry->d_name) + 1);
    }
    QList<FileItem> items;
    if (*errorNumber == 0) {
        const QString prefix = folder.endsWith(u'/') ? folder : folder + u'/';
        const qsizetype count = qsizetype(names.size());
        const int runs = count < FolderReader::parallelFrom ? 1 : ParallelRuns::runsFor(count, shortestRun);
        if (runs == 1) {
            makeItems(fd, prefix, names, 0, size_t(count), keepEntry, keepItem, items);
        } else {
            std::vector<QList<FileItem>> made(static_cast<size_t>(runs));
            ParallelRuns::forEachRun(count, runs, [&](int run, qsizetype begin, qsizetype end) {
                makeItems(fd, prefix, names, size_t(begin), size_t(end), keepEntry, keepItem, made[size_t(run)]);
            });
            qsizetype total = 0;
            for (const QList<FileItem> &part : made)
                total += part.size();
            items = std::move(made[0]);
            items.reserve(total);
            for (size_t run = 1; run < made.size(); ++run)
                std::move(made[run].begin(), made[run].end(), std::back_inserter(items));
        }
    }
    ::closedir(dir);
    return items;
}
