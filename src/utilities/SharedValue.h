#pragma once

#include <QMutex>

#include <utility>

// A value that one thread sets and others read while work that outlives the
// call is running, such as a setting read again midway through a check.
template <typename T> class SharedValue
{
public:
    void set(T value)
    {
        QMutexLocker locker(&m_mutex);
        m_value = std::move(value);
    }
    T get() const
    {
        QMutexLocker locker(&m_mutex);
        return m_value;
    }

private:
    mutable QMutex m_mutex;
    T m_value{};
};
