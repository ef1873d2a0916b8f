#pragma once

#include <QFuture>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <utility>

// Runs the calls handed to it one at a time, in order, on a worker thread of
// its own. Serialised services own one executor each: the service's state is
// touched only from inside submitted calls, so it needs no further locking.
// Results come back as futures; callers continue on the UI thread with
// future.then(contextObject, ...).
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

    template <typename Function>
    auto submit(Function &&function)
    {
        return QtConcurrent::run(&m_pool, std::forward<Function>(function));
    }

    // Blocks until every call submitted so far has finished.
    void waitForIdle() { m_pool.waitForDone(); }

private:
    QThreadPool m_pool;
};
