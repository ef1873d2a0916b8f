#pragma once

#include "models/FileItem.h"
#include "utilities/Uuid.h"

#include <QList>
#include <QStringList>

// File items built in memory, for tests of ordering, filtering and selection
// that need no file on disk.
namespace FakeItems {
inline FileItem item(const QString &name, qint64 size = 0, const QDateTime &date = {}, bool folder = false,
                     const QString &folderPath = QStringLiteral("/photos"))
{
    FileItem item;
    item.id = makeUuid();
    item.path = folderPath + QLatin1Char('/') + name;
    item.name = name;
    item.size = size;
    item.modificationDate = date;
    item.isDirectory = folder;
    item.fileType = detectFileType(name, folder);
    return item;
}

inline FileItem folder(const QString &name)
{
    return item(name, 0, {}, true);
}

inline QStringList names(const QList<FileItem> &items)
{
    QStringList result;
    for (const FileItem &entry : items)
        result.append(entry.name);
    return result;
}
} // namespace FakeItems
