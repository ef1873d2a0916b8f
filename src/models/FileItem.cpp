/*
 * Builds FileItems from file-system entries and converts them to and from JSON. fromFileInfo
 * derives the cleaned path, the name and the type. toJson and toJsonText write the same values,
 * the latter in a fixed key order. fromJson checks each member's type and range and keeps the
 * saved id. The metadata box is neither written nor read here.
 */
#include "models/FileItem.h"

#include "utilities/Uuid.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>

#include <cmath>

// Delegates, so the path is cleaned and a fresh id made exactly as for a listing entry.
FileItem::FileItem(const QString &filePath) : FileItem(fromFileInfo(QFileInfo(filePath))) {}

FileItem FileItem::fromFileInfo(const QFileInfo &info)
{
    FileItem item;
    item.id = makeUuid();
    // absoluteFilePath resolves a relative path against the current directory; cleanPath drops "."
    // and ".." parts, doubled separators and a trailing slash.
    item.path = QDir::cleanPath(info.absoluteFilePath());
    // The last component of the cleaned path: "/photos/" names "photos" and
    // "a.jpg/" names "a.jpg" (QFileInfo gives an empty name for both); the
    // root's own name is "/".
    const qsizetype slash = item.path.lastIndexOf(u'/');
    item.name = item.path == QStringLiteral("/") ? item.path : item.path.mid(slash + 1);
    if (info.exists()) {
        item.isDirectory = info.isDir();
        // Folders report their block size on Linux; a folder's size is 0 here.
        item.size = item.isDirectory ? 0 : info.size();
        item.modificationDate = FileTime::fromMSecsSinceEpoch(info.lastModified().toMSecsSinceEpoch());
    }
    // Runs last, because the type depends on both the name and whether the entry is a folder.
    item.fileType = detectFileType(item.name, item.isDirectory);
    return item;
}

namespace {
QByteArray jsonValueText(const QJsonValue &value)
{
    // A one-element array is the only way to have Qt write a lone value with
    // its escaping; the brackets are cut off.
    const QByteArray array = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    // The compact array is "[" value "]", so cutting the first and last byte leaves the value
    // alone; a string comes out quoted and escaped.
    return array.mid(1, array.size() - 2);
}
} // namespace

QByteArray FileItem::toJsonText() const
{
    const QJsonObject object = toJson();
    QByteArray text = "{";
    // The keys come from this list, not from the object, so the order stays fixed whatever the
    // object's own order.
    for (const char *key : {"id", "url", "name", "isDirectory", "size", "modificationDate", "fileType"}) {
        if (text.size() > 1)
            text += ',';
        text += jsonValueText(QString::fromLatin1(key)) + ':' + jsonValueText(object.value(QLatin1String(key)));
    }
    return text + '}';
}

QJsonObject FileItem::toJson() const
{
    QJsonObject object;
    object.insert(QStringLiteral("id"), id.toString(QUuid::WithoutBraces));
    object.insert(QStringLiteral("url"), url().toString());
    object.insert(QStringLiteral("name"), name);
    object.insert(QStringLiteral("isDirectory"), isDirectory);
    // JSON numbers are doubles, so sizes above 2^53 bytes lose precision.
    object.insert(QStringLiteral("size"), double(size));
    object.insert(QStringLiteral("modificationDate"),
                  modificationDate.isValid() ? QJsonValue(modificationDate.toDateTime().toString(Qt::ISODateWithMs))
                                             : QJsonValue(QJsonValue::Null));
    object.insert(QStringLiteral("fileType"), fileTypeName(fileType));
    return object;
}

std::optional<FileItem> FileItem::fromJson(const QJsonObject &object)
{
    const QJsonValue id = object.value(QStringLiteral("id"));
    const QJsonValue url = object.value(QStringLiteral("url"));
    const QJsonValue name = object.value(QStringLiteral("name"));
    const QJsonValue isDirectory = object.value(QStringLiteral("isDirectory"));
    const QJsonValue size = object.value(QStringLiteral("size"));
    const QJsonValue fileType = object.value(QStringLiteral("fileType"));
    if (!id.isString() || !url.isString() || !name.isString() || !isDirectory.isBool() || !size.isDouble() ||
        !fileType.isString())
        return std::nullopt;
    // A size beyond 64 bits cannot be converted (that would be undefined).
    if (!(std::abs(size.toDouble()) < 9223372036854775808.0))
        return std::nullopt;
    // Malformed id text parses to the null uuid, and a URL without the file scheme fails
    // isLocalFile; either one rejects the whole object.
    const QUuid uuid = QUuid::fromString(id.toString());
    const QUrl fileUrl(url.toString());
    const std::optional<FileType> type = fileTypeFromName(fileType.toString());
    if (uuid.isNull() || !fileUrl.isLocalFile() || !type)
        return std::nullopt;
    FileItem item;
    item.id = uuid;
    // The saved path is cleaned again, so the item compares equal, by path, to the same entry in a
    // fresh listing.
    item.path = QDir::cleanPath(fileUrl.toLocalFile());
    item.name = name.toString();
    item.isDirectory = isDirectory.toBool();
    // The range test above keeps this conversion defined; any fraction is truncated toward zero.
    item.size = qint64(size.toDouble());
    const QJsonValue date = object.value(QStringLiteral("modificationDate"));
    // A missing member, or the null that toJson writes for no date, leaves the date unset.
    if (date.isString())
        item.modificationDate = QDateTime::fromString(date.toString(), Qt::ISODateWithMs);
    item.fileType = *type;
    return item;
}
