#pragma once

#include <QString>

#include <optional>

// What a listed entry is. Stored by the case names.
enum class FileType
{
    directory,
    photo,
    raw,
    other
};

QString fileTypeName(FileType type);
std::optional<FileType> fileTypeFromName(const QString &name);
// Photo and RAW files count as images.
bool isImage(FileType type);
// The symbol a row or sheet shows for an item of this type.
QString fileTypeSymbol(FileType type);

// The type of a path: a folder, a photo or RAW file by the fixed extension
// lists, else by the MIME database's type for the extension. Safe from any thread.
FileType detectFileType(const QString &path);
// The same decision for a path already known to be (or not be) a folder.
FileType detectFileType(const QString &name, bool isDirectory);

bool isRawExtension(const QString &lowerCaseExtension);
bool isPhotoExtension(const QString &lowerCaseExtension);
