#pragma once

#include "preview/PreviewImage.h"
#include "services/FileCacheKey.h"

#include <QHash>
#include <QMutex>

#include <list>

// The decoded pictures of the preview panel and Quick Look, shared by both
// and bounded in bytes: opening Quick Look on the photo the panel shows, or
// stepping back to the photo before, paints at once instead of decoding again.
//
// Keyed by path, size and modification time, so a rewritten file is decoded
// afresh. Least recently used pictures go first once the bound is passed; a
// single picture larger than the bound is still kept (alone) while it is the
// newest. Thread-safe: loaders insert from their workers, look up from the UI
// thread.
class PreviewImageCache
{
public:
    // Two 24-megapixel photos with their smaller copies (about 122 MiB each),
    // or one 50-megapixel one: enough for stepping back and for Quick Look,
    // small beside the memory a photo browser is expected to use.
    static constexpr qint64 kDefaultByteLimit = 256ll * 1024 * 1024;

    explicit PreviewImageCache(qint64 byteLimit = kDefaultByteLimit) : m_byteLimit(byteLimit) {}

    PreviewImagePtr find(const FileCacheKey &key);
    void insert(const FileCacheKey &key, const PreviewImagePtr &image);
    void clear();

    qint64 byteCount() const;
    int count() const;
    qint64 byteLimit() const { return m_byteLimit; }

private:
    using Entry = std::pair<FileCacheKey, PreviewImagePtr>;

    void evict();

    const qint64 m_byteLimit;
    mutable QMutex m_lock;
    std::list<Entry> m_order; // most recent first
    QHash<FileCacheKey, std::list<Entry>::iterator> m_index;
    qint64 m_bytes = 0;
};
