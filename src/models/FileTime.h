#pragma once

#include <QDateTime>
#include <QtGlobal>

#include <compare>
#include <limits>

// A file's modification time, or none when it could not be read. Held as a
// count of milliseconds since the epoch: a listing of 100,000 files stores one
// integer per file, and a local date (a QDateTime, which needs the time zone)
// is made only where one is shown. Converts to and from QDateTime, so code
// that reads or sets an item's date as a QDateTime keeps working.
class FileTime
{
public:
    FileTime() = default;
    // An invalid date gives none.
    FileTime(const QDateTime &dateTime) // NOLINT(google-explicit-constructor)
        : m_msecs(dateTime.isValid() ? dateTime.toMSecsSinceEpoch() : none)
    {
    }
    static FileTime fromMSecsSinceEpoch(qint64 msecs)
    {
        FileTime time;
        time.m_msecs = msecs == none ? none + 1 : msecs;
        return time;
    }
    static FileTime fromTimespec(qint64 seconds, long nanoseconds)
    {
        return fromMSecsSinceEpoch(seconds * 1000 + nanoseconds / 1000000);
    }

    bool isValid() const { return m_msecs != none; }
    qint64 toMSecsSinceEpoch() const { return isValid() ? m_msecs : 0; }
    // The local date and time; an invalid QDateTime when there is none.
    QDateTime toDateTime() const
    {
        return isValid() ? QDateTime::fromMSecsSinceEpoch(m_msecs, Qt::LocalTime) : QDateTime();
    }
    operator QDateTime() const { return toDateTime(); } // NOLINT(google-explicit-constructor)
    QDateTime toLocalTime() const { return toDateTime(); }

    // No date orders before every date (the distant past).
    friend auto operator<=>(const FileTime &, const FileTime &) = default;
    friend bool operator==(const FileTime &, const FileTime &) = default;

private:
    static constexpr qint64 none = std::numeric_limits<qint64>::min();
    qint64 m_msecs = none;
};
