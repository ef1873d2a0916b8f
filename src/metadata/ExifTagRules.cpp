/*
 * Turns the keys and values of an exiftool JSON read into labelled, grouped and sorted items, and
 * decides which keys are locked. splitKey splits a key into group and label, and fullKey rebuilds
 * it for writing. valueText turns values into text through scalarText and numberText.
 * groupedMetadata applies these to a whole object, and isReadOnly checks a key against a fixed
 * list and three prefixes.
 */
#include "metadata/ExifTagRules.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QMap>

#include <algorithm>
#include <cmath>

namespace ExifTagRules {

SplitKey splitKey(const QString &fullKey)
{
    // Example: "::EXIF:Make" skips two colons, finds the next one at index 6 and splits into group
    // "EXIF" and label "Make"; "A:B:C" gives group "A" and label "B:C".
    qsizetype start = 0;
    while (start < fullKey.size() && fullKey.at(start) == QLatin1Char(':'))
        ++start;
    const qsizetype colon = fullKey.indexOf(QLatin1Char(':'), start);
    // A key with no colon ("Make") or with nothing after its colon ("EXIF:") is filed whole, as
    // read, under otherGroup with hasGroup false.
    if (colon < 0 || colon + 1 >= fullKey.size())
        return {otherGroup, fullKey, false};
    return {fullKey.mid(start, colon - start), fullKey.mid(colon + 1), true};
}

QString fullKey(const SplitKey &split)
{
    // A key that was split comes back as its group, one colon and its label.
    if (!split.hasGroup)
        return split.key;
    return split.group + QLatin1Char(':') + split.key;
}

namespace {

QString numberText(const QJsonValue &value)
{
    // Integers are stored exactly by the JSON reader when they fit in 64 bits;
    // reading them through a double would round a 19-digit serial number.
    const qint64 sentinel = std::numeric_limits<qint64>::min();
    // toInteger returns the sentinel whenever the value is not an integer that fits in qint64; the
    // second test keeps the one value that really equals the sentinel, -9223372036854775808.
    const qint64 integer = value.toInteger(sentinel);
    if (integer != sentinel || value.toDouble() == double(sentinel))
        return QString::number(integer);
    const double number = value.toDouble();
    if (std::isfinite(number) && number == std::floor(number) && std::fabs(number) < 1e15)
        return QString::number(qint64(number));
    // The remaining values use the shortest text that reads back as the same double: 2.5 gives
    // "2.5" and 1e20 gives "1e+20".
    return QString::number(number, 'g', QLocale::FloatingPointShortest);
}

QString scalarText(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::String:
        return value.toString();
    case QJsonValue::Double:
        return numberText(value);
    case QJsonValue::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Null:
        return QStringLiteral("null");
    case QJsonValue::Array:
        return QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
    case QJsonValue::Object:
        return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
    case QJsonValue::Undefined:
        break;
    }
    return {};
}

} // namespace

QString valueText(const QJsonValue &value)
{
    if (!value.isArray())
        return scalarText(value);
    QStringList parts;
    // Only the top level is split: [1, "a", [2, 3]] gives "1, a, [2,3]", with the inner list as
    // compact JSON. An empty list gives an empty text.
    for (const QJsonValue &element : value.toArray())
        parts.append(scalarText(element));
    return parts.join(QStringLiteral(", "));
}

const QStringList &readOnlyFields()
{
    static const QStringList fields = {
        QStringLiteral("SourceFile"),
        QStringLiteral("File:FileSize"),
        QStringLiteral("File:FileType"),
        QStringLiteral("File:FileTypeExtension"),
        QStringLiteral("File:MIMEType"),
        QStringLiteral("File:Directory"),
        QStringLiteral("File:FileName"),
        QStringLiteral("File:FilePermissions"),
        QStringLiteral("File:FileModifyDate"),
        QStringLiteral("File:FileAccessDate"),
        QStringLiteral("File:FileInodeChangeDate"),
        QStringLiteral("EXIF:ImageWidth"),
        QStringLiteral("EXIF:ImageHeight"),
        QStringLiteral("EXIF:ExifImageWidth"),
        QStringLiteral("EXIF:ExifImageHeight"),
        QStringLiteral("EXIF:ThumbnailImage"),
        QStringLiteral("EXIF:PreviewImage"),
        QStringLiteral("EXIF:JpgFromRaw"),
        QStringLiteral("EXIF:OtherImage"),
        QStringLiteral("EXIF:SubSecTime"),
        QStringLiteral("EXIF:SubSecTimeOriginal"),
        QStringLiteral("EXIF:SubSecTimeDigitized"),
        QStringLiteral("Composite:ImageSize"),
        QStringLiteral("Composite:Megapixels"),
        QStringLiteral("System:FileSystem"),
        QStringLiteral("System:FileSystemFlags"),
        QStringLiteral("System:FileSystemNumber"),
        QStringLiteral("System:DeviceID"),
        QStringLiteral("System:InodeNumber"),
        QStringLiteral("System:HardLink"),
        QStringLiteral("System:UserID"),
        QStringLiteral("System:GroupID"),
    };
    return fields;
}

bool isReadOnly(const QString &fullKey)
{
    // Built once, on the first call. Many listed keys also match a prefix; the list adds
    // SourceFile and the EXIF keys, which no prefix covers. The prefix tests are case-sensitive.
    static const QSet<QString> listed(readOnlyFields().cbegin(), readOnlyFields().cend());
    return listed.contains(fullKey) || fullKey.startsWith(QLatin1String("File:")) ||
           fullKey.startsWith(QLatin1String("System:")) || fullKey.startsWith(QLatin1String("Composite:"));
}

bool codePointLess(const QString &a, const QString &b)
{
    // Comparing UCS-4 lists orders characters outside the Basic Multilingual Plane by code point,
    // which UTF-16 units would not; "Z" sorts before "a".
    return QStringView(a).toUcs4() < QStringView(b).toUcs4();
}

QList<Group> groupedMetadata(const QJsonObject &metadata)
{
    QMap<QString, QList<Item>> byGroup;
    for (auto it = metadata.constBegin(); it != metadata.constEnd(); ++it) {
        // SourceFile names the file that was read and is not one of its tags, so it gets no item.
        if (it.key() == QLatin1String("SourceFile"))
            continue;
        const SplitKey split = splitKey(it.key());
        byGroup[split.group].append({split.key, valueText(it.value()), fullKey(split)});
    }
    QList<Group> groups;
    for (auto it = byGroup.begin(); it != byGroup.end(); ++it) {
        std::sort(it->begin(), it->end(), [](const Item &a, const Item &b) { return codePointLess(a.key, b.key); });
        groups.append({it.key(), *it});
    }
    // The QMap already orders groups by UTF-16 comparison; sorting again by code point keeps the
    // group order in line with the item order.
    std::sort(groups.begin(), groups.end(),
              [](const Group &a, const Group &b) { return codePointLess(a.group, b.group); });
    return groups;
}

} // namespace ExifTagRules
