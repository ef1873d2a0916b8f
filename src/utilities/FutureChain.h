#pragma once

#include <QFuture>
#include <QPromise>

#include <exception>
#include <memory>
#include <type_traits>
#include <utility>

// Qt 6.4 has no QFuture::unwrap(): these helpers continue a future with a step
// that itself answers with a future, and hand on results and exceptions.
namespace FutureChain {

// Moves the outcome of `from` (its result or its exception) into `promise`.
template <typename T> void forward(QFuture<T> from, std::shared_ptr<QPromise<T>> promise)
{
    from.then(QtFuture::Launch::Sync, [promise](QFuture<T> done) {
        try {
            if constexpr (std::is_void_v<T>)
                done.waitForFinished();
            else
                promise->addResult(done.result());
        } catch (...) {
            promise->setException(std::current_exception());
        }
        promise->finish();
    });
}

template <typename T> QFuture<T> failed(std::exception_ptr error)
{
    QPromise<T> promise;
    QFuture<T> future = promise.future();
    promise.start();
    promise.setException(error);
    promise.finish();
    return future;
}

template <typename T> QFuture<T> ready(T value)
{
    QPromise<T> promise;
    QFuture<T> future = promise.future();
    promise.start();
    promise.addResult(std::move(value));
    promise.finish();
    return future;
}

inline QFuture<void> ready()
{
    QPromise<void> promise;
    QFuture<void> future = promise.future();
    promise.start();
    promise.finish();
    return future;
}

namespace detail {
template <typename T> struct FutureValue;
template <typename T> struct FutureValue<QFuture<T>>
{
    using type = T;
};

template <typename T, typename Step> struct StepResult
{
    using type = typename FutureValue<std::invoke_result_t<Step, T>>::type;
};
template <typename Step> struct StepResult<void, Step>
{
    using type = typename FutureValue<std::invoke_result_t<Step>>::type;
};

template <typename T, typename Step> void runStep(QFuture<T> &done, Step &step, auto promise)
{
    try {
        if constexpr (std::is_void_v<T>) {
            done.waitForFinished();
            forward(step(), promise);
        } else {
            forward(step(done.result()), promise);
        }
    } catch (...) {
        promise->setException(std::current_exception());
        promise->finish();
    }
}
} // namespace detail

// When `future` succeeds, runs `step(result)` (no argument for void) in the
// thread that finished it and answers with the future that step returns. A
// failure skips the step and is handed on.
template <typename T, typename Step> auto then(QFuture<T> future, Step step)
{
    using U = typename detail::StepResult<T, Step>::type;
    auto promise = std::make_shared<QPromise<U>>();
    QFuture<U> result = promise->future();
    promise->start();
    future.then(QtFuture::Launch::Sync,
                [promise, step = std::move(step)](QFuture<T> done) mutable { detail::runStep(done, step, promise); });
    return result;
}

// As then(), with the step run on the thread of `context` (which must outlive
// the call, as the process manager does).
template <typename T, typename Step> auto thenOn(QObject *context, QFuture<T> future, Step step)
{
    using U = typename detail::StepResult<T, Step>::type;
    auto promise = std::make_shared<QPromise<U>>();
    QFuture<U> result = promise->future();
    promise->start();
    future.then(context,
                [promise, step = std::move(step)](QFuture<T> done) mutable { detail::runStep(done, step, promise); });
    return result;
}

} // namespace FutureChain
