#pragma once

#include "services/ActorLRUCache.h"
#include "services/FileCacheKey.h"
#include "utilities/SerialExecutor.h"

#include <QFuture>
#include <QHash>
#include <QList>
#include <QPromise>
#include <QThread>
#include <QThreadPool>

#include <algorithm>
#include <memory>
#include <optional>
#include <utility>

// What the file services that read something out of a file and keep it share
// (the thumbnail and the image facts): an LRU cache keyed by path, size and
// modification time; a serial executor whose turn holds the bookkeeping; a
// low-priority pool on which the misses are read, outside that turn; and the
// requests waiting for each read under way.
//
// A request looks the file up in the cache in the executor's turn; a miss
// either joins the read already under way for the file (`Joining::join`: one
// read per file however many ask) or starts a read of its own
// (`Joining::readEach`). The owner starts the read (on `pool()`) and reports
// its result with `finish` in the executor's turn, which caches a present
// value and answers the waiting requests. An absent value is not cached, so
// the next request reads again.
//
// The owner declares its loader after everything its reads use: the loader's
// destructor waits until no read and no turn is left, in whichever order they
// hand work to each other.
template <typename Value> class CachedFileLoader
{
public:
    using Result = std::optional<Value>;
    using Promise = std::shared_ptr<QPromise<Result>>;

    enum class Joining
    {
        join,     // a request for a file being read waits for that read
        readEach, // every missed request reads the file itself
    };

    // `name` names the executor and, with `poolSuffix`, the pool's threads.
    CachedFileLoader(const QString &name, const QString &poolSuffix, int cacheCapacity, Joining joining,
                     int maxThreads = QThread::idealThreadCount())
        : m_joining(joining), m_cache(cacheCapacity), m_executor(name)
    {
        m_pool.setObjectName(name + u' ' + poolSuffix);
        m_pool.setMaxThreadCount(std::max(1, maxThreads));
        // Reads are background work: the UI thread comes first.
        m_pool.setThreadPriority(QThread::LowPriority);
    }

    ~CachedFileLoader()
    {
        // A read reports back through the executor, and a turn may start a
        // read: wait for both until neither has work left.
        do {
            m_pool.waitForDone();
            m_executor.waitForIdle();
        } while (!m_pool.waitForDone(0));
    }

    CachedFileLoader(const CachedFileLoader &) = delete;
    CachedFileLoader &operator=(const CachedFileLoader &) = delete;

    // The value for the file at `path`. In the executor's turn: a cached
    // value answers at once; else, when joining, a read under way for the file
    // is joined and `joined(key)` is called; else the request is registered
    // and `start(key)` starts its read, which ends with finish(key, ...).
    template <typename Start, typename Joined> QFuture<Result> request(const QString &path, Start start, Joined joined)
    {
        auto promise = std::make_shared<QPromise<Result>>();
        QFuture<Result> future = promise->future();
        promise->start();
        m_executor.submit([this, path, promise, start = std::move(start), joined = std::move(joined)]() mutable {
            const FileCacheKey key = FileCacheKey::of(path);
            if (Result cached = m_cache.innerCache().get(key)) {
                promise->addResult(std::move(cached));
                promise->finish();
                return;
            }
            auto running = m_waiting.find(key);
            if (m_joining == Joining::join && running != m_waiting.end()) {
                running->append(promise);
                joined(key);
                return;
            }
            m_waiting[key].append(promise);
            start(key);
        });
        return future;
    }

    // A request whose read is `read(path)` on the pool at `priority`.
    template <typename Read> QFuture<Result> requestRead(const QString &path, Read read, int priority = 0)
    {
        return request(
            path, [this, read = std::move(read), priority](const FileCacheKey &key) { startRead(key, read, priority); },
            [](const FileCacheKey &) {});
    }

    // Runs `read(key.path)` on the pool, then finishes with its result.
    template <typename Read> void startRead(const FileCacheKey &key, Read read, int priority = 0)
    {
        m_pool.start(
            [this, key, read] {
                Result result = read(key.path);
                m_executor.submit([this, key, result = std::move(result)] { finish(key, result); });
            },
            priority);
    }

    // In the executor's turn: caches a present value and answers the requests
    // waiting for the read of `key` (all of them when joining; the oldest
    // otherwise, as each read answers one request).
    void finish(const FileCacheKey &key, const Result &result)
    {
        if (result)
            m_cache.innerCache().set(key, *result);
        auto running = m_waiting.find(key);
        if (running == m_waiting.end())
            return;
        QList<Promise> answered;
        if (m_joining == Joining::join || running->size() == 1) {
            answered = std::move(*running);
            m_waiting.erase(running);
        } else {
            answered.append(running->takeFirst());
        }
        for (const Promise &promise : answered) {
            promise->addResult(result);
            promise->finish();
        }
    }

    // Runs `function` in the executor's turn.
    template <typename Function> auto submit(Function &&function)
    {
        return m_executor.submit(std::forward<Function>(function));
    }

    // How many files are being read (in the executor's turn only).
    int runningCount() const { return int(m_waiting.size()); }

    LRUCache<FileCacheKey, Value> &cache() { return m_cache.innerCache(); }
    const LRUCache<FileCacheKey, Value> &cache() const { return m_cache.innerCache(); }
    QThreadPool &pool() { return m_pool; }

private:
    const Joining m_joining;
    ActorLRUCache<FileCacheKey, Value> m_cache;
    // Touched only in the executor's turn.
    QHash<FileCacheKey, QList<Promise>> m_waiting;
    SerialExecutor m_executor;
    QThreadPool m_pool;
};
