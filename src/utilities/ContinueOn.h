#pragma once

#include <QCoreApplication>
#include <QException>
#include <QFuture>
#include <QPointer>
#include <QString>

#include <exception>
#include <functional>
#include <type_traits>
#include <utility>

// Why a future ended without a result: it was cancelled, or its work threw.
struct FutureFailure
{
    bool cancelled = false;
    QString message; // the exception's own text; empty for a cancellation

    // The text to show the user: the exception's, or "Unknown error" for a
    // cancellation, which carries none.
    QString text() const { return cancelled ? QStringLiteral("Unknown error") : message; }

    // The exception's text, unwrapping what QtConcurrent wraps in a
    // QUnhandledException; "Unknown error" for one that carries no text.
    static FutureFailure fromException(std::exception_ptr exception)
    {
        FutureFailure failure;
        try {
            std::rethrow_exception(exception);
        } catch (const QUnhandledException &unhandled) {
            if (unhandled.exception())
                return fromException(unhandled.exception());
            failure.message = QStringLiteral("Unknown error");
        } catch (const std::exception &error) {
            failure.message = QString::fromLocal8Bit(error.what());
        } catch (...) {
            failure.message = QStringLiteral("Unknown error");
        }
        return failure;
    }
};

namespace ContinueOnDetail {
// Calls `body` on the UI thread unless `context` is gone by then.
template <typename Body> void post(const QPointer<QObject> &guard, Body body)
{
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [guard, body = std::move(body)]() mutable {
            if (guard)
                body();
        },
        Qt::QueuedConnection);
}
} // namespace ContinueOnDetail

// Runs `handler(result)` (`handler()` for a QFuture<void>) on the UI thread
// once `future` has finished with its result, unless `context` (an object of
// the UI thread) has been destroyed by then; a late answer for a closed view is
// dropped. When the future ends without a result (cancelled, or its work
// threw), `onFailure(FutureFailure)` runs instead, on the UI thread and under
// the same guard, so a view can say why its work failed. The form without
// `onFailure` ignores such an end.
//
// Used instead of future.then(context, ...): in Qt 6.4 that continuation
// asserts when its context dies first and leaves its own future unfinished.
template <typename T, typename Handler, typename FailureHandler>
void continueOn(QFuture<T> future, QObject *context, Handler handler, FailureHandler onFailure)
{
    const QPointer<QObject> guard(context);
    // A continuation that takes the future runs for a result and for a stored
    // exception; a cancelled future skips it and cancels the continuation's
    // own future, which onCanceled answers.
    future
        .then(QtFuture::Launch::Sync,
              [guard, handler = std::move(handler), onFailure](QFuture<T> done) mutable {
                  if constexpr (!std::is_void_v<T>) {
                      if (done.resultCount() > 0 && !done.isCanceled()) {
                          ContinueOnDetail::post(guard, [handler = std::move(handler),
                                                         value = done.result()]() mutable { handler(value); });
                          return;
                      }
                  }
                  // A stored exception is thrown again by waiting; a plain
                  // cancellation waits without one.
                  FutureFailure failure;
                  failure.cancelled = true;
                  try {
                      done.waitForFinished();
                      if constexpr (std::is_void_v<T>) {
                          if (!done.isCanceled()) {
                              ContinueOnDetail::post(guard, [handler = std::move(handler)]() mutable { handler(); });
                              return;
                          }
                      }
                  } catch (...) {
                      failure = FutureFailure::fromException(std::current_exception());
                  }
                  ContinueOnDetail::post(guard, [onFailure, failure]() mutable { onFailure(failure); });
              })
        .onCanceled([guard, onFailure]() mutable {
            FutureFailure failure;
            failure.cancelled = true;
            ContinueOnDetail::post(guard, [onFailure, failure]() mutable { onFailure(failure); });
        });
}

template <typename T, typename Handler> void continueOn(QFuture<T> future, QObject *context, Handler handler)
{
    continueOn(std::move(future), context, std::move(handler), [](const FutureFailure &) {});
}

// `callback` made callable from any thread: each call runs it on the UI
// thread, unless `context` has been destroyed by then (a null `context` always
// runs it). The guard is taken here, on the context's own thread while the
// context surely lives, so the thread that reports never touches the context
// itself, not even to ask whether it still lives.
template <typename... Args>
std::function<void(Args...)> callbackOn(QObject *context, std::function<void(Args...)> callback)
{
    if (!callback)
        return {};
    return [guard = QPointer<QObject>(context), hasContext = context != nullptr,
            callback = std::move(callback)](Args... args) {
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [guard, hasContext, callback, args...] {
                if (!hasContext || guard)
                    callback(args...);
            },
            Qt::QueuedConnection);
    };
}
