/*
 * Creates and reads bench folders with raw POSIX calls. createEmpty creates or truncates a file
 * and closes it at once. readAndStat walks a folder with readdir and one fstatat per entry,
 * relative to the directory's own descriptor.
 */
#include "support/BenchFiles.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace BenchFiles {

bool createEmpty(const QByteArray &path)
{
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
}

qint64 readAndStat(const QByteArray &folder, int statFlags)
{
    qint64 total = 0;
    DIR *dir = ::opendir(folder.constData());
    if (!dir)
        return -1;
    const int fd = ::dirfd(dir);
    // readdir also yields "." and "..", so they are stat'ed and summed too.
    while (const dirent *entry = ::readdir(dir)) {
        struct stat st;
        if (::fstatat(fd, entry->d_name, &st, statFlags) == 0)
            total += st.st_size + st.st_mtim.tv_sec;
    }
    ::closedir(dir);
    return total;
}

} // namespace BenchFiles
