#pragma once

#include <QHash>
#include <QList>
#include <QMutex>
#include <QMutexLocker>

#include <list>
#include <optional>
#include <utility>

// A thread-safe least-recently-used map with a fixed capacity. Every
// operation takes the cache's own lock for its whole duration and never calls
// out while holding it, so lookups, reordering and eviction never interleave.
//
// The recency order is a linked list (most recent at the front, the "head");
// the hash holds each key's position in it, so get, set and contains are a
// hash lookup plus a constant number of link changes.
template <typename Key, typename Value> class LRUCache
{
public:
    explicit LRUCache(int maxSize) : m_maxSize(maxSize) {}

    LRUCache(const LRUCache &) = delete;
    LRUCache &operator=(const LRUCache &) = delete;

    // The stored value, which becomes the most recently used; absent (and
    // nothing changes) when the key is not stored.
    std::optional<Value> get(const Key &key)
    {
        const QMutexLocker locker(&m_lock);
        const auto it = m_index.constFind(key);
        if (it == m_index.constEnd())
            return std::nullopt;
        moveToHead(*it);
        return (*it)->second;
    }

    // Stores or replaces the value and makes it the most recently used.
    // Inserting a new key beyond the capacity evicts exactly one entry, the
    // least recently used; replacing never evicts.
    void set(const Key &key, const Value &value)
    {
        const QMutexLocker locker(&m_lock);
        const auto it = m_index.constFind(key);
        if (it != m_index.constEnd()) {
            (*it)->second = value;
            moveToHead(*it);
            return;
        }
        m_order.emplace_front(key, value);
        m_index.insert(key, m_order.begin());
        if (m_index.size() > m_maxSize && !m_order.empty()) {
            m_index.remove(m_order.back().first);
            m_order.pop_back();
        }
    }

    void remove(const Key &key)
    {
        const QMutexLocker locker(&m_lock);
        const auto it = m_index.constFind(key);
        if (it == m_index.constEnd())
            return;
        m_order.erase(*it);
        m_index.erase(it);
    }

    // Whether the key is stored; does not change the order.
    bool contains(const Key &key) const
    {
        const QMutexLocker locker(&m_lock);
        return m_index.contains(key);
    }

    int count() const
    {
        const QMutexLocker locker(&m_lock);
        return int(m_index.size());
    }

    int maxSize() const { return m_maxSize; }

    // The keys from most to least recently used (for diagnostics and tests).
    QList<Key> keysByRecency() const
    {
        const QMutexLocker locker(&m_lock);
        QList<Key> keys;
        keys.reserve(qsizetype(m_order.size()));
        for (const auto &entry : m_order)
            keys.append(entry.first);
        return keys;
    }

private:
    using Entry = std::pair<Key, Value>;
    using Position = typename std::list<Entry>::iterator;

    void moveToHead(Position position)
    {
        if (position != m_order.begin())
            m_order.splice(m_order.begin(), m_order, position); // iterators stay valid
    }

    const int m_maxSize;
    mutable QMutex m_lock;
    std::list<Entry> m_order;
    QHash<Key, Position> m_index;
};
