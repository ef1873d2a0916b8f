#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// A newer version named by the update service. Decoded from its answer, never
// stored.
struct AppUpdate
{
    QString version;
    QString downloadURL;
    QString releaseNotes;

    // The answer's JSON object with "version", "download_url" and
    // "release_notes", all text; other members are ignored. Anything else
    // (not an object, a member missing or not text) gives nothing.
    static std::optional<AppUpdate> fromJson(const QByteArray &json);

    bool operator==(const AppUpdate &) const = default;
};
