#include "utilities/ContinueOn.h"

#include <QPromise>
#include <QtConcurrent/QtConcurrentRun>
#include <QtTest>

#include <optional>
#include <stdexcept>

// Results, failures and cancellations of background work reach the UI thread
// through continueOn, and nothing reaches a context that is gone.
class ContinueOnTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void resultReachesTheHandler()
    {
        QObject context;
        std::optional<int> value;
        bool failed = false;
        continueOn(
            QtConcurrent::run([] { return 42; }), &context, [&](int v) { value = v; },
            [&](const FutureFailure &) { failed = true; });
        QTRY_COMPARE(value, std::optional<int>(42));
        QVERIFY(!failed);
    }

    // A write that throws tells the editor why.
    void exceptionReachesTheFailureHandler()
    {
        QObject context;
        std::optional<FutureFailure> failure;
        continueOn(
            QtConcurrent::run([]() -> int { throw std::runtime_error("disk full"); }), &context,
            [](int) { QFAIL("no result expected"); }, [&](const FutureFailure &f) { failure = f; });
        QTRY_VERIFY(failure.has_value());
        QVERIFY(!failure->cancelled);
        QCOMPARE(failure->message, QStringLiteral("disk full"));
    }

    void cancellationReachesTheFailureHandler()
    {
        QObject context;
        std::optional<FutureFailure> failure;
        QPromise<int> promise;
        continueOn(
            promise.future(), &context, [](int) { QFAIL("no result expected"); },
            [&](const FutureFailure &f) { failure = f; });
        promise.start();
        promise.future().cancel();
        promise.finish();
        QTRY_VERIFY(failure.has_value());
        QVERIFY(failure->cancelled);
        QVERIFY(failure->message.isEmpty());
    }

    void nothingReachesADestroyedContext()
    {
        auto context = std::make_unique<QObject>();
        bool called = false;
        QPromise<int> ok;
        QPromise<int> cancelled;
        continueOn(ok.future(), context.get(), [&](int) { called = true; });
        continueOn(
            cancelled.future(), context.get(), [&](int) { called = true; },
            [&](const FutureFailure &) { called = true; });
        context.reset();
        ok.start();
        ok.addResult(1);
        ok.finish();
        cancelled.start();
        cancelled.future().cancel();
        cancelled.finish();
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        QVERIFY(!called);
    }
};

QTEST_GUILESS_MAIN(ContinueOnTest)
#include "tst_continueon.moc"
