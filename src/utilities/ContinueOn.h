#pragma once

#include <QCoreApplication>
#include <QFuture>
#include <QPointer>

#include <utility>

// Runs `handler(result)` on the UI thread once `future` has its result, unless
// `context` (an object of the UI thread) has been destroyed by then; a late
// answer for a closed view is dropped. A future that ends without a result
// (cancelled, or failed with an exception) calls nothing.
//
// Used instead of future.then(context, ...): in Qt 6.4 that continuation
// asserts when its context dies first and leaves its own future unfinished.
template <typename T, typename Handler> void continueOn(QFuture<T> future, QObject *context, Handler handler)
{
    future.then(QtFuture::Launch::Sync,
                [guard = QPointer<QObject>(context), handler = std::move(handler)](QFuture<T> done) mutable {
                    if (done.isCanceled() || done.resultCount() == 0)
                        return;
                    QMetaObject::invokeMethod(
                        QCoreApplication::instance(),
                        [guard, handler = std::move(handler), value = done.result()]() mutable {
                            if (guard)
                                handler(value);
                        },
                        Qt::QueuedConnection);
                });
}
