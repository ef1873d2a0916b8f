#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFuture>

#include <optional>

// Waits for a future while the test's event loop keeps running (the fake peers
// and the process manager live on the test's thread). A bound, not a timing:
// a healthy call finishes long before it.
template <typename T> bool waitFor(const QFuture<T> &future, int boundMs = 20'000)
{
    QDeadlineTimer deadline(boundMs);
    while (!future.isFinished() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    // Let continuations queued on this thread run.
    QCoreApplication::processEvents();
    return future.isFinished();
}

// The error a finished future failed with, when it is of type E.
template <typename E, typename T> std::optional<E> failureOf(const QFuture<T> &future)
{
    try {
        QFuture<T>(future).waitForFinished();
    } catch (const E &error) {
        return error;
    } catch (...) {
    }
    return std::nullopt;
}

// The text of the error a finished future failed with; empty when it succeeded.
template <typename T> QString failureText(const QFuture<T> &future)
{
    try {
        QFuture<T>(future).waitForFinished();
    } catch (const std::exception &error) {
        return QString::fromUtf8(error.what());
    } catch (...) {
        return QStringLiteral("?");
    }
    return {};
}
