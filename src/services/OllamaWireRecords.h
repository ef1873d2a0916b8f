#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// The JSON records of the local model server's HTTP interface, with the member
// names it uses. Writers leave absent optional members out; readers ignore
// unknown members, take a missing or null optional member as absent and throw
// JsonDecodingError for a required member that is missing or of the wrong type.
namespace OllamaWire {

struct GenerateOptions
{
    std::optional<double> temperature;
    std::optional<qint64> num_predict;
};

struct GenerateRequest
{
    QString model;
    QString prompt;
    QStringList images;
    bool stream = false;
    std::optional<GenerateOptions> options;
    QByteArray toJson() const;
};

struct GenerateResponse
{
    QString model;
    QString createdAt;
    QString response;
    bool done = false;
    std::optional<QList<qint64>> context;
    std::optional<qint64> totalDuration;
    std::optional<qint64> loadDuration;
    std::optional<qint64> promptEvalDuration;
    std::optional<qint64> evalDuration;
    std::optional<qint64> evalCount;
    static GenerateResponse fromJson(const QByteArray &json);
};

struct ModelDetails
{
    std::optional<QString> parentModel;
    std::optional<QString> format;
    std::optional<QString> family;
    std::optional<QStringList> families;
    std::optional<QString> parameterSize;
    std::optional<QString> quantizationLevel;
};

struct ModelInfo
{
    QString name;
    std::optional<QString> model;
    QString modifiedAt;
    qint64 size = 0;
    QString digest;
    std::optional<ModelDetails> details;
};

struct TagsResponse
{
    QList<ModelInfo> models;
    static TagsResponse fromJson(const QByteArray &json);
};

struct PullRequest
{
    QString name;
    bool stream = true;
    QByteArray toJson() const;
};

struct PullResponse
{
    QString status;
    std::optional<QString> digest;
    std::optional<qint64> total;
    std::optional<qint64> completed;
    static PullResponse fromJson(const QByteArray &json);
};

struct DeleteRequest
{
    QString name;
    QByteArray toJson() const;
};

} // namespace OllamaWire
