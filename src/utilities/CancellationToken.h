#pragma once

#include <QMutex>

#include <functional>
#include <memory>
#include <vector>

// A request to stop work that is already under way, shared by whoever started
// the work and every step that may end it early (a network request aborts its
// reply, a step not started yet does not start). Thread-safe: cancel() may be
// called from any thread, once or many times; the callbacks run once, on the
// thread that cancels (or, for one added after the cancel, at once on the
// thread that adds it), so they must only post or flip flags.
class CancellationToken
{
public:
    using Ptr = std::shared_ptr<CancellationToken>;

    static Ptr make() { return std::make_shared<CancellationToken>(); }

    void cancel()
    {
        std::vector<std::function<void()>> callbacks;
        {
            QMutexLocker lock(&m_mutex);
            if (m_cancelled)
                return;
            m_cancelled = true;
            callbacks.swap(m_callbacks);
        }
        for (const auto &callback : callbacks)
            callback();
    }

    bool isCancelled() const
    {
        QMutexLocker lock(&m_mutex);
        return m_cancelled;
    }

    // Runs `callback` when the token is cancelled, or at once when it already is.
    void onCancel(std::function<void()> callback)
    {
        {
            QMutexLocker lock(&m_mutex);
            if (!m_cancelled) {
                m_callbacks.push_back(std::move(callback));
                return;
            }
        }
        callback();
    }

    // Whether `token` (which may be null: nobody can cancel) is cancelled.
    static bool cancelled(const Ptr &token) { return token && token->isCancelled(); }

private:
    mutable QMutex m_mutex;
    bool m_cancelled = false;
    std::vector<std::function<void()>> m_callbacks;
};
