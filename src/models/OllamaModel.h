#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

// A model installed on the local Ollama server.
struct OllamaModel
{
    QString id;
    QString name;
    qint64 size = 0;
    QDateTime modifiedAt;
    std::optional<QString> family;

    bool operator==(const OllamaModel &) const = default;

    // A plain substring test on the lower-cased name for the known vision families.
    bool isVisionModel() const
    {
        const QString lower = name.toLower();
        for (const char *keyword : {"llava", "bakllava", "vision", "gemma3"})
            if (lower.contains(QLatin1String(keyword)))
                return true;
        return false;
    }
};
