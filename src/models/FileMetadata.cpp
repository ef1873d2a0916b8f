/*
 * Converts FileMetadata to and from a JSON object field by field. toJson writes only the fields
 * that are present. fromJson never fails: it takes a member only when it has the right JSON type
 * and, for the integers and the date, a usable value, and otherwise leaves the field empty.
 */
#include "models/FileMetadata.h"

#include <limits>

QJsonObject FileMetadata::toJson() const
{
    QJsonObject object;
    if (dateTaken)
        object.insert(QStringLiteral("dateTaken"), dateTaken->toString(Qt::ISODateWithMs));
    if (cameraModel)
        object.insert(QStringLiteral("cameraModel"), *cameraModel);
    if (cameraMake)
        object.insert(QStringLiteral("cameraMake"), *cameraMake);
    if (iso)
        object.insert(QStringLiteral("iso"), *iso);
    if (aperture)
        object.insert(QStringLiteral("aperture"), *aperture);
    if (focalLength)
        object.insert(QStringLiteral("focalLength"), *focalLength);
    if (shutterSpeed)
        object.insert(QStringLiteral("shutterSpeed"), *shutterSpeed);
    if (width)
        object.insert(QStringLiteral("width"), *width);
    if (height)
        object.insert(QStringLiteral("height"), *height);
    return object;
}

FileMetadata FileMetadata::fromJson(const QJsonObject &object)
{
    FileMetadata metadata;
    auto text = [&](const char *key) -> std::optional<QString> {
        const QJsonValue value = object.value(QLatin1String(key));
        // A missing key reads as undefined, so it gives nothing here, just as a non-string value
        // does.
        return value.isString() ? std::optional<QString>(value.toString()) : std::nullopt;
    };
    auto number = [&](const char *key) -> std::optional<double> {
        const QJsonValue value = object.value(QLatin1String(key));
        return value.isDouble() ? std::optional<double>(value.toDouble()) : std::nullopt;
    };
    // Only numbers an int holds; converting any other is undefined.
    auto integer = [&](const char *key) -> std::optional<int> {
        const std::optional<double> value = number(key);
        // The bounds lie one past each end of int and are exclusive, so any double that truncates
        // into range passes: 2147483647.9 becomes 2147483647, and NaN fails both tests.
        if (!value || !(*value > double(std::numeric_limits<int>::min()) - 1.0 &&
                        *value < double(std::numeric_limits<int>::max()) + 1.0))
            return std::nullopt;
        return int(*value);
    };
    if (auto date = text("dateTaken")) {
        const QDateTime parsed = QDateTime::fromString(*date, Qt::ISODateWithMs);
        // An unparsable date string is dropped rather than stored as an invalid QDateTime.
        if (parsed.isValid())
            metadata.dateTaken = parsed;
    }
    metadata.cameraModel = text("cameraModel");
    metadata.cameraMake = text("cameraMake");
    metadata.iso = integer("iso");
    metadata.aperture = number("aperture");
    metadata.focalLength = number("focalLength");
    metadata.shutterSpeed = text("shutterSpeed");
    metadata.width = integer("width");
    metadata.height = integer("height");
    return metadata;
}
