#pragma once

#include "models/FileMetadata.h"
#include "models/FileTime.h"
#include "models/FileType.h"
#include "utilities/BoxedOptional.h"

#include <QDateTime>
#include <QFileInfo>
#include <QHash>
#include <QJsonObject>
#include <QMetaType>
#include <QUrl>
#include <QUuid>

#include <optional>

// One file or folder of a listing. A plain value: `id` is new for every
// construction, while equality and hashing use the path alone, so a selection
// keeps matching the items of a fresh listing of the same folder.
//
// Files are identified by their absolute, cleaned local path; `url()` gives the
// file URL for the places that need one (drag and drop, desktop services).
//
// A listing holds one item per entry, up to hundreds of thousands: the
// rarely filled image facts are kept out of line and the date as a count
// (FileTime), so items stay small to build, copy and sort.
struct FileItem
{
    QUuid id;
    QString path;
    QString name;
    bool isDirectory = false;
    qint64 size = 0;           // bytes; 0 for folders and when unreadable
    FileTime modificationDate; // invalid when unknown; converts to QDateTime
    FileType fileType = FileType::other;
    BoxedOptional<FileMetadata> metadata; // filled later, never by listing

    FileItem() = default;
    // Reads the entry's attributes; never fails (a missing file gives size 0,
    // no date and the type its extension alone gives).
    explicit FileItem(const QString &path);
    // Builds an item from attributes already read by a directory listing.
    static FileItem fromFileInfo(const QFileInfo &info);

    QUrl url() const { return QUrl::fromLocalFile(path); }

    QJsonObject toJson() const;
    // The JSON text with the keys in their declared order ("id", "url",
    // "name", "isDirectory", "size", "modificationDate", "fileType"), which a
    // QJsonObject would sort.
    QByteArray toJsonText() const;
    static std::optional<FileItem> fromJson(const QJsonObject &object);

    bool operator==(const FileItem &other) const { return path == other.path; }
};

inline size_t qHash(const FileItem &item, size_t seed = 0)
{
    return qHash(item.path, seed);
}

Q_DECLARE_METATYPE(FileItem)
