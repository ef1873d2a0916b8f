/*
 * Delivers log records either to a sink installed for the whole process or, by default, to the
 * systemd journal at error priority, with stderr as the fallback.
 */
#include "platform/LogSink.h"

#include <systemd/sd-journal.h>

#include <QMutex>

#include <cstdio>
#include <sys/stat.h>

namespace {
// Guards customSink, since setSink() and write() may run on different threads.
QMutex sinkMutex;
LogSink::Sink customSink;

bool journalAvailable()
{
    // sd_journal_send silently succeeds into nothing when journald is absent
    // (containers, CI); fall back to stderr there so lines are never lost.
    static const bool available = [] {
        // The socket's existence is checked once per process and then cached.
        struct stat info;
        return ::stat("/run/systemd/journal/socket", &info) == 0;
    }();
    return available;
}
} // namespace

void LogSink::setSink(Sink sink)
{
    QMutexLocker lock(&sinkMutex);
    customSink = std::move(sink);
}

void LogSink::write(const LogRecord &record)
{
    Sink sink;
    {
        QMutexLocker lock(&sinkMutex);
        // The sink is copied under the lock and called outside it, so a sink that logs again or
        // replaces the sink does not block on the mutex.
        sink = customSink;
    }
    if (sink)
        sink(record);
    else
        writeToJournal(record);
}

void LogSink::writeToJournal(const LogRecord &record)
{
    const QByteArray line = record.line.toUtf8();
    if (journalAvailable()) {
        const QByteArray identifier = record.subsystem.toUtf8();
        const QByteArray category = record.category.toUtf8();
        // Priority 3 is the syslog error level, and the category travels in its own journal field.
        const int result =
            sd_journal_send("MESSAGE=%s", line.constData(), "PRIORITY=%i", 3, "SYSLOG_IDENTIFIER=%s",
                            identifier.constData(), "QUORVELA_CATEGORY=%s", category.constData(), nullptr);
        // A failed send falls through to stderr, so the line is still written.
        if (result >= 0)
            return;
    }
    std::fprintf(stderr, "%s[%s] %s\n", record.subsystem.toUtf8().constData(), record.category.toUtf8().constData(),
                 line.constData());
}
