#pragma once

#include "utilities/LRUCache.h"

// The holder through which a service owns its cache. The inner cache locks
// itself, so its users call get, set and contains directly from any thread;
// the holder only fixes the capacity and the cache's lifetime to the service's.
template <typename Key, typename Value> class ActorLRUCache
{
public:
    explicit ActorLRUCache(int maxSize) : m_innerCache(maxSize) {}

    LRUCache<Key, Value> &innerCache() { return m_innerCache; }
    const LRUCache<Key, Value> &innerCache() const { return m_innerCache; }

private:
    LRUCache<Key, Value> m_innerCache;
};
