/*
 * Writes an Ollama model record as JSON with a fixed key order, and reads one back strictly,
 * returning nothing when any field is missing or has the wrong type; the hash mixes the same five
 * fields that equality compares.
 */
#include "models/OllamaModel.h"

#include "models/JsonDates.h"
#include "models/OrderedJson.h"

#include <QJsonObject>

#include <cmath>

QByteArray OllamaModel::toJson() const
{
    QByteArray out = "{";
    OrderedJson::member(out, "id", OrderedJson::string(id));
    OrderedJson::member(out, "name", OrderedJson::string(name));
    // Size is written as an exact integer text, not through a double.
    OrderedJson::member(out, "size", OrderedJson::integer(size));
    OrderedJson::member(out, "modifiedAt", OrderedJson::string(JsonDates::format(modifiedAt)));
    if (family)
        OrderedJson::member(out, "family", OrderedJson::string(*family));
    out += '}';
    return out;
}

std::optional<OllamaModel> OllamaModel::fromJson(const QByteArray &json)
{
    const QJsonDocument document = QJsonDocument::fromJson(json);
    if (!document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();
    const QJsonValue id = object.value(QStringLiteral("id"));
    const QJsonValue name = object.value(QStringLiteral("name"));
    const QJsonValue size = object.value(QStringLiteral("size"));
    const QJsonValue modifiedAt = object.value(QStringLiteral("modifiedAt"));
    const QJsonValue family = object.value(QStringLiteral("family"));
    if (!id.isString() || !name.isString() || !size.isDouble() || !modifiedAt.isString())
        return std::nullopt;
    const double bytes = size.toDouble();
    // The size must be whole and within about ±9.2e18, below the qint64 limit, so the cast further
    // down is defined; 1.5 and 1e19 are both refused.
    if (std::trunc(bytes) != bytes || std::fabs(bytes) > 9.2e18)
        return std::nullopt;
    const std::optional<QDateTime> date = JsonDates::parse(modifiedAt.toString());
    if (!date)
        return std::nullopt;
    OllamaModel model{id.toString(), name.toString(), qint64(bytes), *date, std::nullopt};
    // A missing or null family leaves the field absent, while any other value that is not a string
    // rejects the whole record.
    if (!family.isUndefined() && !family.isNull()) {
        if (!family.isString())
            return std::nullopt;
        model.family = family.toString();
    }
    return model;
}

size_t qHash(const OllamaModel &model, size_t seed)
{
    // Hashing has_value alongside the text keeps an absent family and an empty-string family from
    // hashing the same, matching equality, which tells them apart.
    return qHashMulti(seed, model.id, model.name, model.size, model.modifiedAt, model.family.has_value(),
                      model.family.value_or(QString()));
}
