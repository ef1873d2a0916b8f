/*
 * Turns the service's own error codes, errno values and raw platform texts into user-facing
 * messages. Each is wrapped in a FileSystemError together with the path it concerns.
 */
#include "services/FileOperationError.h"

#include "platform/FileNames.h"

#include <QFileInfo>

QString fileOperationErrorText(FileOperationError error, const QStringList &paths)
{
    switch (error) {
    case FileOperationError::fileExists:
        // With no path the message has an empty name.
        return QStringLiteral("A file named '%1' already exists.")
            .arg(paths.isEmpty() ? QString() : QFileInfo(paths.first()).fileName());
    case FileOperationError::renameConflicts:
        return QStringLiteral("Rename conflicts detected for %1 file(s).").arg(paths.size());
    case FileOperationError::permissionDenied:
        return QStringLiteral("Permission denied.");
    case FileOperationError::invalidDestination:
        return QStringLiteral("Invalid destination folder.");
    case FileOperationError::operationCancelled:
        return QStringLiteral("The operation was cancelled by the user.");
    case FileOperationError::unrepresentableName:
        return FileNames::refusalText(paths.isEmpty() ? QString() : paths.first());
    }
    // Reached only for a value outside the listed enumerators; the text is then empty.
    return {};
}

FileSystemError FileSystemError::operation(FileOperationError error, const QStringList &paths)
{
    FileSystemError result;
    result.operationError = error;
    // Only the first path is kept, even for renameConflicts, where the message counts all of them.
    result.path = paths.isEmpty() ? QString() : paths.first();
    result.message = fileOperationErrorText(error, paths);
    return result;
}

FileSystemError FileSystemError::system(int errnum, const QString &path, const QString &action)
{
    FileSystemError result;
    result.systemError = errnum;
    result.path = path;
    // A path ending in a separator has an empty fileName, so the whole path is shown instead.
    const QString name = QFileInfo(path).fileName();
    result.message =
        QStringLiteral("“%1” could not be %2: %3").arg(name.isEmpty() ? path : name, action, qt_error_string(errnum));
    return result;
}

FileSystemError FileSystemError::systemText(const QString &text, const QString &path, const QString &action)
{
    // Both error fields are left unset, so is() is false for every FileOperationError.
    FileSystemError result;
    result.path = path;
    const QString name = QFileInfo(path).fileName();
    result.message = QStringLiteral("“%1” could not be %2: %3").arg(name.isEmpty() ? path : name, action, text);
    return result;
}
