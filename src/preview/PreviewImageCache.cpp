/*
 * Keeps decoded previews in a list ordered from most to least recently used, with a hash from key
 * to list position so lookups need no search. Every public method takes the mutex, and the running
 * byte total follows each insert, replacement and eviction.
 */
#include "preview/PreviewImageCache.h"

PreviewImagePtr PreviewImageCache::find(const FileCacheKey &key)
{
    const QMutexLocker locker(&m_lock);
    const auto it = m_index.constFind(key);
    if (it == m_index.constEnd())
        return nullptr;
    // A hit moves the entry to the front without copying it; list iterators stay valid, so the
    // index needs no update.
    m_order.splice(m_order.begin(), m_order, *it);
    return m_order.front().second;
}

void PreviewImageCache::insert(const FileCacheKey &key, const PreviewImagePtr &image)
{
    if (!image)
        return;
    const QMutexLocker locker(&m_lock);
    const auto it = m_index.constFind(key);
    if (it != m_index.constEnd()) {
        // A replaced entry's bytes come off the total first, so inserting the same key twice
        // counts it once.
        m_bytes -= (*it)->second->byteCount();
        m_order.erase(*it);
        m_index.erase(it);
    }
    m_order.emplace_front(key, image);
    m_index.insert(key, m_order.begin());
    m_bytes += image->byteCount();
    evict();
}

void PreviewImageCache::evict()
{
    // Runs under the lock insert holds; stopping at one entry keeps a picture above the limit
    // alone.
    while (m_bytes > m_byteLimit && m_order.size() > 1) {
        const Entry &oldest = m_order.back();
        m_bytes -= oldest.second->byteCount();
        m_index.remove(oldest.first);
        m_order.pop_back();
    }
}

void PreviewImageCache::clear()
{
    const QMutexLocker locker(&m_lock);
    m_order.clear();
    m_index.clear();
    m_bytes = 0;
}

qint64 PreviewImageCache::byteCount() const
{
    const QMutexLocker locker(&m_lock);
    return m_bytes;
}

int PreviewImageCache::count() const
{
    const QMutexLocker locker(&m_lock);
    return int(m_index.size());
}
