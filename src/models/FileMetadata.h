#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QString>

#include <optional>

// Image facts read from a photo; every field may be missing.
struct FileMetadata
{
    std::optional<QDateTime> dateTaken;
    std::optional<QString> cameraModel;
    std::optional<QString> cameraMake;
    std::optional<int> iso;
    std::optional<double> aperture;      // f-number
    std::optional<double> focalLength;   // millimetres
    std::optional<QString> shutterSpeed; // display text such as "1/250s"
    std::optional<int> width;
    std::optional<int> height;

    bool operator==(const FileMetadata &) const = default;

    // Only the present fields are written, under their field names.
    QJsonObject toJson() const;
    static FileMetadata fromJson(const QJsonObject &object);
};
