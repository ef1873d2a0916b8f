#pragma once

#include <QMutex>
#include <QWaitCondition>

#include <memory>

// Counts pieces of asynchronous work under way, so that their owner can wait
// for every one of them to end before it (and what the work uses) goes away.
// Held through a shared pointer by the work itself: the last step of a piece
// calls end() on the counter, never on the owner, which may be gone the moment
// the count reaches zero.
class WorkInFlight
{
public:
    void begin()
    {
        QMutexLocker lock(&m_mutex);
        ++m_count;
    }

    void end()
    {
        QMutexLocker lock(&m_mutex);
        if (--m_count == 0)
            m_idle.wakeAll();
    }

    // Blocks until every piece begun so far has ended.
    void waitUntilIdle()
    {
        QMutexLocker lock(&m_mutex);
        while (m_count > 0)
            m_idle.wait(&m_mutex);
    }

private:
    QMutex m_mutex;
    QWaitCondition m_idle;
    int m_count = 0;
};
