#pragma once

#include <QHash>
#include <QString>

// The key under which image facts and thumbnails are cached: the path together
// with the file's size and modification time (to the nanosecond), so a file
// that is rewritten in place (a tag written by exiftool) or replaced by
// another one under the same name gets a new key and is read again instead of
// being served stale. The old entry simply ages out of the LRU order.
struct FileCacheKey
{
    QString path;
    qint64 size = -1;         // -1 when the file could not be examined
    qint64 modifiedNanos = 0; // since the epoch

    // Examines the file now (one stat call; never cached).
    static FileCacheKey of(const QString &path);

    bool operator==(const FileCacheKey &) const = default;
};

inline size_t qHash(const FileCacheKey &key, size_t seed = 0)
{
    return qHashMulti(seed, key.path, key.size, key.modifiedNanos);
}
