#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QTemporaryDir>

#include <functional>

// Small helpers for tests over real temporary folders.
namespace TestFiles {
// Writes `bytes` to `path` (creating parent folders) and, when given, sets its
// modification time. Returns the cleaned absolute path.
QString createFile(const QString &path, const QByteArray &bytes = {}, const QDateTime &mtime = {});
QString createFolder(const QString &path);
// Creates the folder `path` holding `entries`: a name ending in "/" is a
// sub-folder, any other a file with the bytes `contents` gives for its name.
// Returns the folder's path.
QString createFolderWith(const QString &path, const QStringList &entries,
                         const std::function<QByteArray(const QString &name)> &contents);
QByteArray readAll(const QString &path);
// Sorted names of the entries of a folder, hidden ones included.
QStringList entryNames(const QString &folder);
} // namespace TestFiles
