#pragma once

#include <QException>
#include <QFuture>
#include <QPromise>
#include <QThreadPool>

#include <exception>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

// Runs the calls handed to it one at a time, in order, on a worker thread of
// its own. Serialised services own one executor each: the service's state is
// touched only from inside submitted calls, so it needs no further locking.
// Results come back as futures; callers continue on the UI thread with
// continueOn(future, contextObject, ...).
class SerialExecutor
{
public:
    explicit SerialExecutor(const QString &name = {})
    {
        m_pool.setMaxThreadCount(1);
        // The worker stays alive between calls so the order of calls is kept
        // and thread-local state (e.g. collators) is reused.
        m_pool.setExpiryTimeout(-1);
        if (!name.isEmpty())
            m_pool.setObjectName(name);
    }

    ~SerialExecutor() { m_pool.waitForDone(); }

    SerialExecutor(const SerialExecutor &) = delete;
    SerialExecutor &operator=(const SerialExecutor &) = delete;

    // Runs `function` after every call submitted before it. An exception it
    // throws is carried by the future (rethrown by result()/waitForFinished()).
    //
    // The future comes from a QPromise rather than QtConcurrent::run on
    // purpose: waiting on a QtConcurrent future runs a not-yet-started task on
    // the waiting thread ("work stealing"), which would jump the queue and run
    // two calls of one service at the same time.
    template <typename Function> auto submit(Function &&function)
    {
        using Result = std::invoke_result_t<std::decay_t<Function>>;
        auto promise = std::make_shared<QPromise<Result>>();
        QFuture<Result> future = promise->future();
        promise->start();
        m_pool.start([promise, call = std::forward<Function>(function)]() mutable {
            try {
                if constexpr (std::is_void_v<Result>)
                    call();
                else
                    promise->addResult(call());
            } catch (const QException &exception) {
                promise->setException(exception);
            } catch (...) {
                promise->setException(std::current_exception());
            }
            promise->finish();
        });
        return future;
    }

    // Blocks until every call submitted so far has finished.
    void waitForIdle() { m_pool.waitForDone(); }

private:
    QThreadPool m_pool;
};
