/*
 * Encodes a metadata field as JSON with key, label and placeholder in that order, and decodes it
 * back. Decoding rejects the document unless it is an object holding all three as strings.
 */
#include "models/MetadataField.h"

#include "models/OrderedJson.h"

#include <QJsonObject>

QByteArray MetadataField::encode() const
{
    QByteArray out = "{";
    OrderedJson::member(out, "key", OrderedJson::string(key));
    OrderedJson::member(out, "label", OrderedJson::string(label));
    OrderedJson::member(out, "placeholder", OrderedJson::string(placeholder));
    out += '}';
    return out;
}

std::optional<MetadataField> MetadataField::decode(const QByteArray &json)
{
    const QJsonDocument document = QJsonDocument::fromJson(json);
    if (!document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();
    const QJsonValue key = object.value(QLatin1String("key"));
    const QJsonValue label = object.value(QLatin1String("label"));
    const QJsonValue placeholder = object.value(QLatin1String("placeholder"));
    // Empty strings are accepted; only an absent or non-string value, such as a number, gives
    // none.
    if (!key.isString() || !label.isString() || !placeholder.isString())
        return std::nullopt;
    return MetadataField{key.toString(), label.toString(), placeholder.toString()};
}
