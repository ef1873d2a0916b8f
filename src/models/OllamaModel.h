#pragma once

#include <QDateTime>
#include <QHashFunctions>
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

    // All five fields.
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

    // {"id","name","size","modifiedAt","family"} in that order, family left
    // out when absent; the date as ISO 8601 UTC with milliseconds.
    QByteArray toJson() const;
    static std::optional<OllamaModel> fromJson(const QByteArray &json);
};

size_t qHash(const OllamaModel &model, size_t seed = 0);
