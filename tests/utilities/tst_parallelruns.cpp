/*
 * Tests of ParallelRuns: forEachRun(count, runs, f) calls f once per run with the run index and a
 * half-open range [begin, end), and runsFor picks a run count from an element count and a second
 * size argument. The data-driven slots check that the ranges tile [0, count) in run order for
 * even, uneven, empty and oversplit inputs. They also check that an exception thrown by one run
 * reaches the caller only after the other runs have finished.
 */
#include "utilities/ParallelRuns.h"

#include <QTest>
#include <QThread>

#include <atomic>
#include <stdexcept>
#include <vector>

class ParallelRunsTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Every element belongs to exactly one run, the runs in order and
    // neighbouring, whatever the split.
    void runsCoverEveryElementOnce_data()
    {
        QTest::addColumn<qsizetype>("count");
        QTest::addColumn<int>("runs");
        QTest::newRow("one run") << qsizetype(10) << 1;
        QTest::newRow("even split") << qsizetype(4000) << 4;
        QTest::newRow("uneven split") << qsizetype(4099) << 3;
        // With 2 elements and 4 runs, at least two runs get empty ranges, yet the chain check
        // below still expects every run to be called.
        QTest::newRow("more runs than elements") << qsizetype(2) << 4;
        QTest::newRow("nothing") << qsizetype(0) << 3;
    }
    void runsCoverEveryElementOnce()
    {
        QFETCH(qsizetype, count);
        QFETCH(int, runs);
        // Atomic counters, because runs may execute on different threads; after the call every
        // element must have been visited exactly once.
        std::vector<std::atomic<int>> visits(static_cast<size_t>(count));
        // Each run writes only its own slot, indexed by run number, so the slots need no lock; a
        // run that was never called leaves {0, 0}, which breaks the chain check unless count is 0.
        std::vector<std::pair<qsizetype, qsizetype>> bounds(static_cast<size_t>(runs));
        ParallelRuns::forEachRun(count, runs, [&](int run, qsizetype begin, qsizetype end) {
            bounds[size_t(run)] = {begin, end};
            for (qsizetype i = begin; i < end; ++i)
                ++visits[size_t(i)];
        });
        for (qsizetype i = 0; i < count; ++i)
            QCOMPARE(visits[size_t(i)].load(), 1);
        // The first range must start at 0, the last must end at count, and each range must begin
        // where the previous one ended.
        QCOMPARE(bounds.front().first, 0);
        QCOMPARE(bounds.back().second, count);
        for (size_t run = 1; run < bounds.size(); ++run)
            QCOMPARE(bounds[run].first, bounds[run - 1].second);
    }

    void runsForStaysWithinItsBounds()
    {
        // An empty input, or 150 elements against 100, still yields one run, never zero.
        QCOMPARE(ParallelRuns::runsFor(0, 100), 1);
        QCOMPARE(ParallelRuns::runsFor(150, 100), 1);
        // The cap for a large input is mostRuns, further limited by the machine's ideal thread
        // count, which is raised to at least 1.
        const int most = std::min(ParallelRuns::mostRuns, std::max(1, QThread::idealThreadCount()));
        QCOMPARE(ParallelRuns::runsFor(1'000'000, 100), most);
        QVERIFY(ParallelRuns::runsFor(250, 100) <= 2);
    }

    // A failing run is passed on to the caller, but only once every other
    // run has finished with what it was given.
    void aFailureWaitsForTheOtherRuns_data()
    {
        QTest::addColumn<int>("failingRun");
        QTest::newRow("the caller's run") << 0;
        QTest::newRow("another thread's run") << 2;
    }
    void aFailureWaitsForTheOtherRuns()
    {
        QFETCH(int, failingRun);
        // Counts the runs that did not throw; each sleeps 50 ms first, so an exception passed on
        // early would see fewer than 3.
        std::atomic<int> finished{0};
        bool thrown = false;
        try {
            // Four elements in four runs gives one element per run; the row's run throws at once.
            ParallelRuns::forEachRun(4, 4, [&](int run, qsizetype, qsizetype) {
                if (run == failingRun)
                    throw std::runtime_error("no memory");
                QThread::msleep(50);
                ++finished;
            });
        } catch (...) {
            thrown = true;
            // This check runs inside the catch, so all three other runs had already finished when
            // the exception arrived.
            QCOMPARE(finished.load(), 3);
        }
        QVERIFY(thrown);
    }
};

// Needs no GUI, as only threads and atomics are exercised.
QTEST_GUILESS_MAIN(ParallelRunsTest)
#include "tst_parallelruns.moc"
