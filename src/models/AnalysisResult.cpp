/*
 * Converts one analysis to JSON with its four keys in a fixed order and parses it back. fromJson
 * rejects the whole value if any key is missing, has the wrong JSON type, holds a non-string tag
 * or has an unparsable timestamp. qHash combines the same four fields that operator== compares.
 */
#include "models/AnalysisResult.h"

#include "models/JsonDates.h"
#include "models/OrderedJson.h"

#include <QJsonObject>

QByteArray AnalysisResult::toJson() const
{
    QByteArray out = "{";
    OrderedJson::member(out, "description", OrderedJson::string(description));
    OrderedJson::member(out, "tags", OrderedJson::stringArray(tags));
    OrderedJson::member(out, "model", OrderedJson::string(model));
    OrderedJson::member(out, "timestamp", OrderedJson::string(JsonDates::format(timestamp)));
    out += '}';
    return out;
}

std::optional<AnalysisResult> AnalysisResult::fromJson(const QByteArray &json)
{
    // Unparsable input gives a null document, which fails the object test, so no separate parse
    // error check is needed.
    const QJsonDocument document = QJsonDocument::fromJson(json);
    if (!document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();
    const QJsonValue description = object.value(QStringLiteral("description"));
    const QJsonValue tags = object.value(QStringLiteral("tags"));
    const QJsonValue model = object.value(QStringLiteral("model"));
    const QJsonValue timestamp = object.value(QStringLiteral("timestamp"));
    if (!description.isString() || !tags.isArray() || !model.isString() || !timestamp.isString())
        return std::nullopt;
    AnalysisResult result;
    result.description = description.toString();
    for (const QJsonValue &tag : tags.toArray()) {
        // A single non-string tag rejects the whole result instead of being skipped.
        if (!tag.isString())
            return std::nullopt;
        result.tags.append(tag.toString());
    }
    result.model = model.toString();
    // The timestamp goes through JsonDates, the same helper toJson formats it with.
    const std::optional<QDateTime> date = JsonDates::parse(timestamp.toString());
    if (!date)
        return std::nullopt;
    result.timestamp = *date;
    return result;
}

size_t qHash(const AnalysisResult &result, size_t seed)
{
    // Hashing all four fields keeps results that compare equal on the same hash.
    return qHashMulti(seed, result.description, result.tags, result.model, result.timestamp);
}
