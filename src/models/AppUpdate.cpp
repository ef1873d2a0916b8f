/*
 * Decodes the update service's answer into an AppUpdate, and gives nothing unless the answer is a
 * JSON object holding all three fields as strings.
 */
#include "models/AppUpdate.h"

#include <QJsonDocument>
#include <QJsonObject>

std::optional<AppUpdate> AppUpdate::fromJson(const QByteArray &json)
{
    const QJsonDocument document = QJsonDocument::fromJson(json);
    if (!document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();
    const QJsonValue version = object.value(QLatin1String("version"));
    const QJsonValue downloadURL = object.value(QLatin1String("download_url"));
    const QJsonValue releaseNotes = object.value(QLatin1String("release_notes"));
    // An absent member reads as undefined, so this one test rejects missing and mistyped fields
    // alike.
    if (!version.isString() || !downloadURL.isString() || !releaseNotes.isString())
        return std::nullopt;
    return AppUpdate{version.toString(), downloadURL.toString(), releaseNotes.toString()};
}
