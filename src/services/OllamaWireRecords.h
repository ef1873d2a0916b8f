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
// Every record can be written and read; the client itself writes only the
// requests and reads only the answers.
namespace OllamaWire {

struct GenerateOptions
{
    std::optional<double> temperature;
    std::optional<qint64> num_predict;
    bool operator==(const GenerateOptions &) const = default;
};

struct GenerateRequest
{
    QString model;
    QString prompt;
    QStringList images;
    bool stream = false;
    std::optional<GenerateOptions> options;
    QByteArray toJson() const;
    static GenerateRequest fromJson(const QByteArray &json);
    bool operator==(const GenerateRequest &) const = default;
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
    QByteArray toJson() const;
    static GenerateResponse fromJson(const QByteArray &json);
    bool operator==(const GenerateResponse &) const = default;
};

struct ModelDetails
{
    std::optional<QString> parentModel;
    std::optional<QString> format;
    std::optional<QString> family;
    std::optional<QStringList> families;
    std::optional<QString> parameterSize;
    std::optional<QString> quantizationLevel;
    bool operator==(const ModelDetails &) const = default;
};

struct ModelInfo
{
    QString name;
    std::optional<QString> model;
    QString modifiedAt;
    qint64 size = 0;
    QString digest;
    std::optional<ModelDetails> details;
    bool operator==(const ModelInfo &) const = default;
};

struct TagsResponse
{
    QList<ModelInfo> models;
    QByteArray toJson() const;
    static TagsResponse fromJson(const QByteArray &json);
    bool operator==(const TagsResponse &) const = default;
};

struct PullRequest
{
    QString name;
    bool stream = true;
    QByteArray toJson() const;
    static PullRequest fromJson(const QByteArray &json);
    bool operator==(const PullRequest &) const = default;
};

struct PullResponse
{
    QString status;
    std::optional<QString> digest;
    std::optional<qint64> total;
    std::optional<qint64> completed;
    QByteArray toJson() const;
    static PullResponse fromJson(const QByteArray &json);
    bool operator==(const PullResponse &) const = default;
};

struct DeleteRequest
{
    QString name;
    QByteArray toJson() const;
    static DeleteRequest fromJson(const QByteArray &json);
    bool operator==(const DeleteRequest &) const = default;
};

} // namespace OllamaWire
