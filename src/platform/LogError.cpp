/*
 * Builds the one-line error text "[file:line] function: message" and hands it, together with the
 * subsystem and the category name, to LogSink::write().
 */
#include "platform/LogError.h"

#include "platform/LogSink.h"

#include <QCoreApplication>

QString logCategoryText(LogCategory category)
{
    switch (category) {
    case LogCategory::General:
        return QStringLiteral("General");
    case LogCategory::FileManager:
        return QStringLiteral("FileManager");
    case LogCategory::ExifTool:
        return QStringLiteral("ExifTool");
    case LogCategory::Ollama:
        return QStringLiteral("Ollama");
    case LogCategory::UI:
        return QStringLiteral("UI");
    case LogCategory::Performance:
        return QStringLiteral("Performance");
    case LogCategory::Network:
        return QStringLiteral("Network");
    }
    // Reached only for a value outside the enumeration.
    return QStringLiteral("General");
}

QString logSubsystem()
{
    // Evaluated on the first call only, so a later change to the organization domain is not seen.
    static const QString subsystem = [] {
        const QString domain = QCoreApplication::organizationDomain();
        return domain.isEmpty() ? QStringLiteral("com.quorvela.app") : domain;
    }();
    return subsystem;
}

void logError(const QString &message, LogCategory category, const char *file, const char *function, long line)
{
    // A null file or function becomes empty text, and only the part after the last '/' is kept, so
    // "src/ui/View.cpp" becomes "View.cpp".
    QString fileName = QString::fromUtf8(file ? file : "");
    const qsizetype slash = fileName.lastIndexOf(u'/');
    if (slash >= 0)
        fileName = fileName.mid(slash + 1);
    // One multi-argument substitution, so a "%1" inside a message is kept as is.
    const QString text =
        QStringLiteral("[%1:%2] %3: %4")
            .arg(fileName, QString::number(line), QString::fromUtf8(function ? function : ""), message);
    LogSink::write({logSubsystem(), logCategoryText(category), text});
}
