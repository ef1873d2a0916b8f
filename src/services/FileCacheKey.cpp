/*
 * Builds a cache key for a path from a single stat of the file.
 */
#include "services/FileCacheKey.h"

#include <QFile>

#include <sys/stat.h>

FileCacheKey FileCacheKey::of(const QString &path)
{
    FileCacheKey key;
    key.path = path;
    struct stat status
    {
    };
    // If stat fails, size stays -1 and modifiedNanos 0.
    if (::stat(QFile::encodeName(path).constData(), &status) == 0) {
        key.size = qint64(status.st_size);
        // Example: 10 s and 5 ns give 10000000005.
        key.modifiedNanos = qint64(status.st_mtim.tv_sec) * 1000000000LL + qint64(status.st_mtim.tv_nsec);
    }
    return key;
}
