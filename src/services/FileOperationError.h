#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// The file services' own failures, besides the platform's errors.
enum class FileOperationError
{
    fileExists,
    renameConflicts,
    permissionDenied,
    invalidDestination,
    operationCancelled,
    // The item's name is not valid UTF-8 (see FileNames); nothing acts on it.
    unrepresentableName
};

// A failed file operation as the user sees it. Either one of the service's own
// errors (`operationError`, with the paths its text needs) or a platform error
// (`systemError` is the errno value) whose text is the system's own
// description, prefixed with the item it concerns.
struct FileSystemError
{
    std::optional<FileOperationError> operationError;
    int systemError = 0;
    QString path;    // the item the failure concerns, when there is one
    QString message; // the user-facing description

    // fileExists and unrepresentableName take one path, renameConflicts the
    // conflicting paths; the other cases take none.
    static FileSystemError operation(FileOperationError error, const QStringList &paths = {});
    // `action` completes "“name” could not be …", e.g. "copied".
    static FileSystemError system(int errnum, const QString &path, const QString &action);
    // A platform failure known only by its text (e.g. QFile::errorString()).
    static FileSystemError systemText(const QString &text, const QString &path, const QString &action);

    bool is(FileOperationError error) const { return operationError == error; }
};

// A value or the failure that prevented it.
template <typename T> struct FileResult
{
    T value{};
    std::optional<FileSystemError> error;
    bool ok() const { return !error; }
};

// The user-facing text of one of the service's own errors.
QString fileOperationErrorText(FileOperationError error, const QStringList &paths = {});
