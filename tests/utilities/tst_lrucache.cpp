/*
 * Unit tests of LRUCache: each slot fills a bounded cache with set, reads it with get and
 * contains, and checks count, membership and keysByRecency, which lists keys most recent first, to
 * pin down which key an over-capacity insertion drops. The last slot runs eight concurrent workers
 * on one cache and then checks that the bound and the recency list still agree.
 */
#include "utilities/LRUCache.h"

#include <QtConcurrent/QtConcurrentRun>
#include <QtTest>

// The recency order and the eviction rule of the LRU cache.
class TestLRUCache : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void evictsTheLeastRecentAtTheFirstInsertionOverCapacity()
    {
        // Key 0 is inserted first and never read, so at capacity 1000 it is the least recent key;
        // the single insertion of key 1000 must drop exactly it and leave the count at capacity.
        LRUCache<int, QString> cache(1000);
        for (int i = 0; i < 1000; ++i)
            cache.set(i, QString::number(i));
        QCOMPARE(cache.count(), 1000);
        QVERIFY(cache.contains(0));
        cache.set(1000, QStringLiteral("1000"));
        QCOMPARE(cache.count(), 1000);
        QVERIFY(!cache.contains(0));
        QVERIFY(cache.contains(1) && cache.contains(1000));
    }

    // get protects an entry from the next eviction; contains does not.
    void getRefreshesContainsDoesNot()
    {
        LRUCache<int, int> cache(3);
        cache.set(1, 10);
        cache.set(2, 20);
        cache.set(3, 30);
        QVERIFY(cache.contains(1));
        // The recency order is still 3, 2, 1, because contains did not touch it, so inserting the
        // fourth key evicts key 1.
        cache.set(4, 40);
        QVERIFY(!cache.contains(1)); // contains gave no protection
        // After the get the order goes from 4, 3, 2 to 2, 4, 3, so the next insertion evicts 3 and
        // leaves 5, 2, 4.
        QCOMPARE(cache.get(2), std::optional<int>(20));
        cache.set(5, 50);
        QVERIFY(cache.contains(2)); // get did
        QVERIFY(!cache.contains(3));
        QCOMPARE(cache.keysByRecency(), (QList<int>{5, 2, 4}));
    }

    void replacingMovesToFrontWithoutEvicting()
    {
        LRUCache<int, int> cache(3);
        cache.set(1, 10);
        cache.set(2, 20);
        cache.set(3, 30);
        // Key 1 is already present, so this set replaces its value and moves it to the front
        // without evicting: the order becomes 1, 3, 2.
        cache.set(1, 11);
        QCOMPARE(cache.count(), 3);
        QCOMPARE(cache.keysByRecency(), (QList<int>{1, 3, 2}));
        QCOMPARE(cache.get(1), std::optional<int>(11));
    }

    void missLeavesOrderUnchanged()
    {
        LRUCache<int, int> cache(3);
        cache.set(1, 10);
        cache.set(2, 20);
        // A miss returns nullopt and must not reorder the keys that are present.
        QCOMPARE(cache.get(7), std::nullopt);
        QCOMPARE(cache.keysByRecency(), (QList<int>{2, 1}));
    }

    void singleEntry()
    {
        LRUCache<int, int> cache(2);
        cache.set(1, 10);
        QCOMPARE(cache.get(1), std::optional<int>(10));
        QCOMPARE(cache.keysByRecency(), QList<int>{1});
        // With capacity 2, the third insertion drops key 1 even though key 1 was the last one read
        // before keys 2 and 3 arrived.
        cache.set(2, 20);
        cache.set(3, 30);
        QCOMPARE(cache.keysByRecency(), (QList<int>{3, 2}));
    }

    // Many threads hammering one cache keep its invariants.
    void concurrentUseKeepsTheBound()
    {
        LRUCache<int, int> cache(64);
        QList<QFuture<void>> workers;
        for (int t = 0; t < 8; ++t) {
            workers.append(QtConcurrent::run([&cache, t] {
                for (int i = 0; i < 20000; ++i) {
                    // There are 200 distinct keys, over three times the capacity, so evictions
                    // happen all the time; the writes use keys (21j + 13t) mod 200, and since 21
                    // and 200 share no factor, every thread sets all 200 keys.
                    const int key = (i * 7 + t * 13) % 200;
                    // Every set stores a key as its own value, so any hit read by another thread
                    // must equal its key.
                    if (i % 3 == 0)
                        cache.set(key, key);
                    else if (std::optional<int> value = cache.get(key))
                        QCOMPARE(*value, key);
                }
            }));
        }
        for (QFuture<void> &worker : workers)
            worker.waitForFinished();
        // All 200 keys were written, so the cache must end full, and the recency list must have
        // exactly as many keys as the count.
        QCOMPARE(cache.count(), 64);
        QCOMPARE(cache.keysByRecency().size(), 64);
    }
};

// Only containers and threads are used, so no widget application object is needed.
QTEST_GUILESS_MAIN(TestLRUCache)
#include "tst_lrucache.moc"
