#pragma once

#include <QString>

#include <functional>

// Where error log lines go. By default the systemd journal (error priority,
// identifier "com.quorvela.app", the category as a field), or stderr when no
// journal is reachable. Tests replace the sink to read the exact lines.
struct LogRecord
{
    QString subsystem;
    QString category;
    QString line; // "[file:line] function: message"
};

namespace LogSink {
using Sink = std::function<void(const LogRecord &)>;

// Installs a sink for the whole process; an empty function restores the default.
void setSink(Sink sink);
void write(const LogRecord &record);
void writeToJournal(const LogRecord &record);
} // namespace LogSink
