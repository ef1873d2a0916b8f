#pragma once

#include <QString>

// The application's one log facility: failures that are not shown to the user
// (and some that are) go to the system log at error level, one line each, in
// the form "[file:line] function: message". Informational messages are never
// logged. Callable from any thread.
enum class LogCategory
{
    General,
    FileManager,
    ExifTool,
    Ollama,
    UI,
    Performance,
    Network
};

QString logCategoryText(LogCategory category);

// The log subsystem: the application identifier, or "com.quorvela.app" when
// the process has none.
QString logSubsystem();

void logError(const QString &message, LogCategory category, const char *file, const char *function, long line);

// Logs with the caller's source file, function and line.
#define QV_LOG_ERROR(message, category) ::logError((message), (category), __FILE__, __func__, __LINE__)
