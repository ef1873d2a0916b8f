#include "services/OllamaWireRecords.h"

#include "models/OrderedJson.h"
#include "services/StrictJson.h"

namespace OllamaWire {

using namespace StrictJson;

QByteArray GenerateRequest::toJson() const
{
    QByteArray out = "{";
    OrderedJson::member(out, "model", OrderedJson::string(model));
    OrderedJson::member(out, "prompt", OrderedJson::string(prompt));
    OrderedJson::member(out, "images", OrderedJson::stringArray(images));
    OrderedJson::member(out, "stream", OrderedJson::boolean(stream));
    if (options) {
        QByteArray inner = "{";
        if (options->temperature)
            OrderedJson::member(inner, "temperature", QByteArray::number(*options->temperature, 'g', 17));
        if (options->num_predict)
            OrderedJson::member(inner, "num_predict", OrderedJson::integer(*options->num_predict));
        inner += '}';
        OrderedJson::member(out, "options", inner);
    }
    out += '}';
    return out;
}

GenerateResponse GenerateResponse::fromJson(const QByteArray &json)
{
    const QJsonObject object = parseObject(json);
    GenerateResponse response;
    response.model = requiredString(object, QStringLiteral("model"), {});
    response.createdAt = requiredString(object, QStringLiteral("created_at"), {});
    response.response = requiredString(object, QStringLiteral("response"), {});
    response.done = requiredBool(object, QStringLiteral("done"), {});
    if (const std::optional<QJsonArray> context = optionalArray(object, QStringLiteral("context"), {})) {
        QList<qint64> values;
        for (qsizetype i = 0; i < context->size(); ++i) {
            const QJsonObject wrapper{{QStringLiteral("Index %1").arg(i), context->at(i)}};
            values.append(requiredInt(wrapper, QStringLiteral("Index %1").arg(i), {QStringLiteral("context")}));
        }
        response.context = values;
    }
    response.totalDuration = optionalInt(object, QStringLiteral("total_duration"), {});
    response.loadDuration = optionalInt(object, QStringLiteral("load_duration"), {});
    response.promptEvalDuration = optionalInt(object, QStringLiteral("prompt_eval_duration"), {});
    response.evalDuration = optionalInt(object, QStringLiteral("eval_duration"), {});
    response.evalCount = optionalInt(object, QStringLiteral("eval_count"), {});
    return response;
}

TagsResponse TagsResponse::fromJson(const QByteArray &json)
{
    const QJsonObject object = parseObject(json);
    const QJsonArray models = requiredArray(object, QStringLiteral("models"), {});
    TagsResponse response;
    for (qsizetype i = 0; i < models.size(); ++i) {
        const QStringList path{QStringLiteral("models"), QStringLiteral("Index %1").arg(i)};
        const QJsonObject entry = objectAt(models, i, {QStringLiteral("models")});
        ModelInfo info;
        info.name = requiredString(entry, QStringLiteral("name"), path);
        info.model = optionalString(entry, QStringLiteral("model"), path);
        info.modifiedAt = requiredString(entry, QStringLiteral("modified_at"), path);
        info.size = requiredInt(entry, QStringLiteral("size"), path);
        info.digest = requiredString(entry, QStringLiteral("digest"), path);
        if (const std::optional<QJsonObject> details = optionalObject(entry, QStringLiteral("details"), path)) {
            const QStringList detailsPath = path + QStringList{QStringLiteral("details")};
            ModelDetails d;
            d.parentModel = optionalString(*details, QStringLiteral("parent_model"), detailsPath);
            d.format = optionalString(*details, QStringLiteral("format"), detailsPath);
            d.family = optionalString(*details, QStringLiteral("family"), detailsPath);
            if (const std::optional<QJsonArray> families =
                    optionalArray(*details, QStringLiteral("families"), detailsPath)) {
                QStringList names;
                for (qsizetype f = 0; f < families->size(); ++f) {
                    const QJsonObject wrapper{{QStringLiteral("Index %1").arg(f), families->at(f)}};
                    names.append(requiredString(wrapper, QStringLiteral("Index %1").arg(f),
                                                detailsPath + QStringList{QStringLiteral("families")}));
                }
                d.families = names;
            }
            d.parameterSize = optionalString(*details, QStringLiteral("parameter_size"), detailsPath);
            d.quantizationLevel = optionalString(*details, QStringLiteral("quantization_level"), detailsPath);
            info.details = d;
        }
        response.models.append(info);
    }
    return response;
}

QByteArray PullRequest::toJson() const
{
    QByteArray out = "{";
    OrderedJson::member(out, "name", OrderedJson::string(name));
    OrderedJson::member(out, "stream", OrderedJson::boolean(stream));
    out += '}';
    return out;
}

PullResponse PullResponse::fromJson(const QByteArray &json)
{
    const QJsonObject object = parseObject(json);
    PullResponse response;
    response.status = requiredString(object, QStringLiteral("status"), {});
    response.digest = optionalString(object, QStringLiteral("digest"), {});
    response.total = optionalInt(object, QStringLiteral("total"), {});
    response.completed = optionalInt(object, QStringLiteral("completed"), {});
    return response;
}

QByteArray DeleteRequest::toJson() const
{
    QByteArray out = "{";
    OrderedJson::member(out, "name", OrderedJson::string(name));
    out += '}';
    return out;
}

} // namespace OllamaWire
