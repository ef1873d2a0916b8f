#pragma once

#include <QString>

#include <optional>

// Whatever is read as a photo or as a side file must be a plain file. Opening
// a named pipe for reading waits until something writes to it, which may be
// never: a worker stuck there holds its queue and, at the end, the quit. A
// device or a socket is no photo either. The test is a stat (links followed),
// which never waits, made before any open that could.
namespace RegularFile {

enum class Kind
{
    regular,
    missing,   // nothing there, or its attributes cannot be read
    notRegular // a pipe, socket, device or folder
};

Kind kindOf(const QString &path);
inline bool isRegular(const QString &path)
{
    return kindOf(path) == Kind::regular;
}
// A representable name (see FileNames) naming a regular file: safe to open.
bool isOpenable(const QString &path);
// The message of a refusal: "“name” is not a regular file."
QString notRegularText(const QString &path);
// Why `path` may not be opened (FileNames::refusalText or notRegularText);
// absent when isOpenable. A missing file is left to the open to report.
std::optional<QString> refusal(const QString &path);

} // namespace RegularFile
