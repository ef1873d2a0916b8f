/*
 * Helpers that pick a failed run's message, make a file argument absolute, and turn a refused path
 * into a thrown error.
 */
#include "services/ExifToolFailure.h"

#include "platform/RegularFile.h"
#include "services/ExifToolError.h"

#include <QFileInfo>

namespace ExifToolFailure {

QString message(const ProcessResult &result)
{
    // An error that decoded wins even when empty, because only a missing optional moves on to
    // stdout.
    if (result.error)
        return *result.error;
    if (result.output)
        return *result.output;
    return QStringLiteral("Unknown error");
}

QString fileArgument(const QString &path)
{
    // The path is resolved against the current working directory, and symlinks are not resolved.
    return QFileInfo(path).absoluteFilePath();
}

void requireOpenable(const QString &path)
{
    if (const std::optional<QString> refused = RegularFile::refusal(path))
        throw ExifToolError::executionFailed(*refused);
}

} // namespace ExifToolFailure
