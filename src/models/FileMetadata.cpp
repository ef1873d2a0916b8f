#include "models/FileMetadata.h"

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
        return value.isString() ? std::optional<QString>(value.toString()) : std::nullopt;
    };
    auto number = [&](const char *key) -> std::optional<double> {
        const QJsonValue value = object.value(QLatin1String(key));
        return value.isDouble() ? std::optional<double>(value.toDouble()) : std::nullopt;
    };
    if (auto date = text("dateTaken")) {
        const QDateTime parsed = QDateTime::fromString(*date, Qt::ISODateWithMs);
        if (parsed.isValid())
            metadata.dateTaken = parsed;
    }
    metadata.cameraModel = text("cameraModel");
    metadata.cameraMake = text("cameraMake");
    if (auto value = number("iso"))
        metadata.iso = int(*value);
    metadata.aperture = number("aperture");
    metadata.focalLength = number("focalLength");
    metadata.shutterSpeed = text("shutterSpeed");
    if (auto value = number("width"))
        metadata.width = int(*value);
    if (auto value = number("height"))
        metadata.height = int(*value);
    return metadata;
}
