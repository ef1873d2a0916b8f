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

    // Work with no result: its end calls the handler; a throw or a
    // cancellation calls the failure handler with a text to show.
    void voidFuturesEndInOneOfTheTwoHandlers()
    {
        QObject context;
        int done = 0;
        QList<QString> failures;
        auto onFailure = [&](const FutureFailure &f) { failures.append(f.text()); };
        continueOn(
            QtConcurrent::run([] {}), &context, [&] { ++done; }, onFailure);
        continueOn(
            QtConcurrent::run([] { throw std::runtime_error("read-only volume"); }), &context, [&] { ++done; },
            onFailure);
        QPromise<void> cancelled;
        continueOn(
            cancelled.future(), &context, [&] { ++done; }, onFailure);
        cancelled.start();
        cancelled.future().cancel();
        cancelled.finish();
        QTRY_COMPARE(done + failures.size(), 3);
        QCOMPARE(done, 1);
        QVERIFY(failures.contains(QStringLiteral("read-only volume")));
        QVERIFY(failures.contains(QStringLiteral("Unknown error")));
    }

    // A callback handed to other threads runs on the UI thread, and not at
    // all once its context is gone, even for calls made before that.
    void callbackOnReportsToTheUiThreadWhileTheContextLives()
    {
        auto context = std::make_unique<QObject>();
        QList<int> received;
        const std::function<void(int)> record = [&](int value) {
            QCOMPARE(QThread::currentThread(), QCoreApplication::instance()->thread());
            received.append(value);
        };
        const std::function<void(int)> report = callbackOn(context.get(), record);
        QtConcurrent::run([report] { report(1); }).waitForFinished();
        QTRY_COMPARE(received, QList<int>{1});
        QtConcurrent::run([report] { report(2); }).waitForFinished();
        context.reset();
        QtConcurrent::run([report] { report(3); }).waitForFinished();
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        QCOMPARE(received, QList<int>{1});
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
