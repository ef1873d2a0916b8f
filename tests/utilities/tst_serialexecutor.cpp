#include "utilities/SerialExecutor.h"

#include <QSemaphore>
#include <QtConcurrent/QtConcurrentRun>
#include <QtTest>

#include <stdexcept>

// Order and exclusivity of a serial executor, also when callers block on its
// futures.
class TestSerialExecutor : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Waiting on a later call must not run it ahead of an earlier one that is
    // still blocked (no work stealing onto the waiting thread).
    void waitingDoesNotJumpTheQueue()
    {
        SerialExecutor executor;
        QSemaphore gate;
        QAtomicInt order;
        QFuture<int> first = executor.submit([&] {
            gate.acquire();
            return order.fetchAndAddOrdered(1);
        });
        QFuture<int> second = executor.submit([&] { return order.fetchAndAddOrdered(1); });
        // Another thread blocks on the second call while the first is held.
        QFuture<void> waiter = QtConcurrent::run([second]() mutable { second.waitForFinished(); });
        QVERIFY(!QTest::qWaitFor([&] { return second.isFinished(); }, 300));
        gate.release();
        waiter.waitForFinished();
        QCOMPARE(second.result(), 1);
        QCOMPARE(first.result(), 0);
    }

    void exceptionsTravelWithTheFuture()
    {
        SerialExecutor executor;
        QFuture<void> failing = executor.submit([] { throw std::runtime_error("boom"); });
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, failing.waitForFinished());
        QCOMPARE(executor.submit([] { return 7; }).result(), 7);
    }
};

QTEST_GUILESS_MAIN(TestSerialExecutor)
#include "tst_serialexecutor.moc"
