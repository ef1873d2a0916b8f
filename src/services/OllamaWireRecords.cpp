/*
 * Turns each wire record into JSON bytes by appending members in a fixed order through
 * OrderedJson, and reads it back through the StrictJson readers, which carry a path of member
 * names and "Index n" steps into any error. The helpers cover what those readers and writers lack:
 * arrays whose members must all be integers or strings, an optional floating-point member, a
 * 17-digit number writer, an integer array writer, and optionalMember, which leaves an absent
 * value out and picks its writer by type at compile time.
 */
#include "services/OllamaWireRecords.h"

#include "models/OrderedJson.h"
#include "services/StrictJson.h"

namespace OllamaWire {

using namespace StrictJson;

namespace {

// Members of an array that must each be of one type, read through the strict
// readers so a failure names its place ("Index n").
QList<qint64> integersAt(const QJsonArray &array, const QStringList &path)
{
    QList<qint64> values;
    for (qsizetype i = 0; i < array.size(); ++i) {
        // Each member goes alone into a fresh one-member object under the very key the reader then
        // asks for, so requiredInt's own type check applies to every member in turn and the first
        // bad one, say the string in [1, "x"], stops the whole read.
        const QJsonObject wrapper{{QStringLiteral("Index %1").arg(i), array.at(i)}};
        values.append(requiredInt(wrapper, QStringLiteral("Index %1").arg(i), path));
    }
    return values;
}

QStringList stringsAt(const QJsonArray &array, const QStringList &path)
{
    QStringList values;
    for (qsizetype i = 0; i < array.size(); ++i) {
        const QJsonObject wrapper{{QStringLiteral("Index %1").arg(i), array.at(i)}};
        values.append(requiredString(wrapper, QStringLiteral("Index %1").arg(i), path));
    }
    return values;
}

std::optional<double> optionalNumber(const QJsonObject &object, const QString &key, const QStringList &path)
{
    // A missing member and an explicit null both read as absent; any other non-number, such as the
    // string "0.7", throws a type mismatch whose path ends in the key, with Double as the expected
    // type. QJsonValue keeps every number as a double, so an integer such as 1 is accepted as 1.0.
    const QJsonValue value = object.value(key);
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    if (!value.isDouble())
        throw JsonDecodingError(JsonDecodingError::Kind::typeMismatch, path + QStringList{key},
                                QStringLiteral("Double"));
    return value.toDouble();
}

QByteArray number(double value)
{
    // Seventeen significant digits let any double read back as the same value, at the cost of long
    // text for simple decimals: 0.7 is written as 0.69999999999999996, while 1 stays 1.
    return QByteArray::number(value, 'g', 17);
}

QByteArray integerArray(const QList<qint64> &values)
{
    QByteArray out = "[";
    for (qint64 value : values) {
        // A size above one means something already follows the opening bracket, so the comma goes
        // before every value but the first: [3,4] grows as "[", "[3", "[3,4" and is then closed.
        if (out.size() > 1)
            out += ',';
        out += OrderedJson::integer(value);
    }
    return out + ']';
}

template <typename T> void optionalMember(QByteArray &out, const char *key, const std::optional<T> &value)
{
    // An absent value writes nothing, not even its key; the last branch writes every remaining
    // type, qint64 here, as an integer.
    if (!value)
        return;
    if constexpr (std::is_same_v<T, QString>)
        OrderedJson::member(out, key, OrderedJson::string(*value));
    else if constexpr (std::is_same_v<T, QStringList>)
        OrderedJson::member(out, key, OrderedJson::stringArray(*value));
    else if constexpr (std::is_same_v<T, QList<qint64>>)
        OrderedJson::member(out, key, integerArray(*value));
    else if constexpr (std::is_same_v<T, double>)
        OrderedJson::member(out, key, number(*value));
    else
        OrderedJson::member(out, key, OrderedJson::integer(*value));
}

} // namespace

QByteArray GenerateRequest::toJson() const
{
    QByteArray out = "{";
    OrderedJson::member(out, "model", OrderedJson::string(model));
    OrderedJson::member(out, "prompt", OrderedJson::string(prompt));
    OrderedJson::member(out, "images", OrderedJson::stringArray(images));
    OrderedJson::member(out, "stream", OrderedJson::boolean(stream));
    // Options present with both members absent are written as an empty object, "options":{}, which
    // fromJson reads back as options holding two absent values rather than as no options.
    if (options) {
        QByteArray inner = "{";
        optionalMember(inner, "temperature", options->temperature);
        optionalMember(inner, "num_predict", options->num_predict);
        inner += '}';
        OrderedJson::member(out, "options", inner);
    }
    out += '}';
    return out;
}

GenerateRequest GenerateRequest::fromJson(const QByteArray &json)
{
    const QJsonObject object = parseObject(json);
    GenerateRequest request;
    request.model = requiredString(object, QStringLiteral("model"), {});
    request.prompt = requiredString(object, QStringLiteral("prompt"), {});
    // The images array must hold only strings; an empty array is fine, but a missing one throws,
    // since the member is required even when no image is sent.
    request.images = stringsAt(requiredArray(object, QStringLiteral("images"), {}), {QStringLiteral("images")});
    request.stream = requiredBool(object, QStringLiteral("stream"), {});
    if (const std::optional<QJsonObject> options = optionalObject(object, QStringLiteral("options"), {})) {
        const QStringList path{QStringLiteral("options")};
        request.options = GenerateOptions{optionalNumber(*options, QStringLiteral("temperature"), path),
                                          optionalInt(*options, QStringLiteral("num_predict"), path)};
    }
    return request;
}

QByteArray GenerateResponse::toJson() const
{
    QByteArray out = "{";
    OrderedJson::member(out, "model", OrderedJson::string(model));
    OrderedJson::member(out, "created_at", OrderedJson::string(createdAt));
    OrderedJson::member(out, "response", OrderedJson::string(response));
    OrderedJson::member(out, "done", OrderedJson::boolean(done));
    // Context goes out as a JSON array of integers through integerArray; the durations and the
    // count go out as plain integers.
    optionalMember(out, "context", context);
    optionalMember(out, "total_duration", totalDuration);
    optionalMember(out, "load_duration", loadDuration);
    optionalMember(out, "prompt_eval_duration", promptEvalDuration);
    optionalMember(out, "eval_duration", evalDuration);
    optionalMember(out, "eval_count", evalCount);
    return out + '}';
}

GenerateResponse GenerateResponse::fromJson(const QByteArray &json)
{
    const QJsonObject object = parseObject(json);
    GenerateResponse response;
    response.model = requiredString(object, QStringLiteral("model"), {});
    response.createdAt = requiredString(object, QStringLiteral("created_at"), {});
    response.response = requiredString(object, QStringLiteral("response"), {});
    response.done = requiredBool(object, QStringLiteral("done"), {});
    // A context array is checked member by member under the path "context", so one non-integer
    // among thousands rejects the whole response.
    if (const std::optional<QJsonArray> context = optionalArray(object, QStringLiteral("context"), {}))
        response.context = integersAt(*context, {QStringLiteral("context")});
    response.totalDuration = optionalInt(object, QStringLiteral("total_duration"), {});
    response.loadDuration = optionalInt(object, QStringLiteral("load_duration"), {});
    response.promptEvalDuration = optionalInt(object, QStringLiteral("prompt_eval_duration"), {});
    response.evalDuration = optionalInt(object, QStringLiteral("eval_duration"), {});
    response.evalCount = optionalInt(object, QStringLiteral("eval_count"), {});
    return response;
}

QByteArray TagsResponse::toJson() const
{
    // The list is built apart and wrapped only at the end, so no models gives {"models":[]}; the
    // same size check as in integerArray puts commas between entries.
    QByteArray list = "[";
    for (const ModelInfo &info : models) {
        if (list.size() > 1)
            list += ',';
        QByteArray entry = "{";
        OrderedJson::member(entry, "name", OrderedJson::string(info.name));
        optionalMember(entry, "model", info.model);
        OrderedJson::member(entry, "modified_at", OrderedJson::string(info.modifiedAt));
        OrderedJson::member(entry, "size", OrderedJson::integer(info.size));
        OrderedJson::member(entry, "digest", OrderedJson::string(info.digest));
        // Details are written only when present; present details with every member absent come out
        // as "details":{}.
        if (info.details) {
            QByteArray details = "{";
            optionalMember(details, "parent_model", info.details->parentModel);
            optionalMember(details, "format", info.details->format);
            optionalMember(details, "family", info.details->family);
            optionalMember(details, "families", info.details->families);
            optionalMember(details, "parameter_size", info.details->parameterSize);
            optionalMember(details, "quantization_level", info.details->quantizationLevel);
            OrderedJson::member(entry, "details", details + '}');
        }
        list += entry + '}';
    }
    QByteArray out = "{";
    OrderedJson::member(out, "models", list + ']');
    return out + '}';
}

TagsResponse TagsResponse::fromJson(const QByteArray &json)
{
    const QJsonObject object = parseObject(json);
    const QJsonArray models = requiredArray(object, QStringLiteral("models"), {});
    TagsResponse response;
    for (qsizetype i = 0; i < models.size(); ++i) {
        // Errors inside an entry carry "models" and its index, so a missing digest in the third
        // entry is reported under models, Index 2.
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
                    optionalArray(*details, QStringLiteral("families"), detailsPath))
                d.families = stringsAt(*families, detailsPath + QStringList{QStringLiteral("families")});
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

PullRequest PullRequest::fromJson(const QByteArray &json)
{
    const QJsonObject object = parseObject(json);
    // The two values fill name and then stream, the order in which the struct declares them; both
    // members are required.
    return {requiredString(object, QStringLiteral("name"), {}), requiredBool(object, QStringLiteral("stream"), {})};
}

QByteArray PullResponse::toJson() const
{
    QByteArray out = "{";
    OrderedJson::member(out, "status", OrderedJson::string(status));
    // Only status is always written; a status-only line, with no digest, total or completed, is
    // still a whole record.
    optionalMember(out, "digest", digest);
    optionalMember(out, "total", total);
    optionalMember(out, "completed", completed);
    return out + '}';
}

PullResponse PullResponse::fromJson(const QByteArray &json)
{
    const QJsonObject object = parseObject(json);
    PullResponse response;
    response.status = requiredString(object, QStringLiteral("status"), {});
    response.digest = optionalString(object, QStringLiteral("digest"), {});
    // total and completed are read independently, so either can be present without the other; a
    // progress fraction needs both.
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

DeleteRequest DeleteRequest::fromJson(const QByteArray &json)
{
    // A body without a string name throws; any other members are ignored.
    return {requiredString(parseObject(json), QStringLiteral("name"), {})};
}

} // namespace OllamaWire
