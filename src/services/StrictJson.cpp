/*
 * Decoded JSON is read member by member. `member` settles whether a member is present or null for
 * every reader, and each typed reader then checks the JSON type and throws typeMismatch with the
 * member's path and the expected type name. Each error carries the enclosing path with the key
 * appended, so a caller reading nested objects passes the growing path down. parseObject comes
 * first and turns the bytes into the top-level object that the readers take apart.
 */
#include "services/StrictJson.h"

#include <QJsonDocument>

#include <cmath>

namespace StrictJson {

namespace {
using Kind = JsonDecodingError::Kind;

// The member, or nothing when it is missing or null; `typeName` names what was
// expected for the error texts.
std::optional<QJsonValue> member(const QJsonObject &object, const QString &key, const QStringList &path, bool required,
                                 const QString &typeName)
{
    const auto found = object.constFind(key);
    // A missing key reports the enclosing object's path and the key apart.
    if (found == object.constEnd()) {
        // Required readers dereference the result without a check; that holds because every
        // required case that would return nothing throws here first.
        if (required)
            throw JsonDecodingError(Kind::keyNotFound, path, key);
        return std::nullopt;
    }
    // A null value reports the path with the key appended: the member was found but holds nothing.
    if (found->isNull()) {
        if (required)
            throw JsonDecodingError(Kind::valueNotFound, path + QStringList{key}, typeName);
        return std::nullopt;
    }
    return *found;
}

// Being [[noreturn]] lets each reader fall through after this call without a return value of its
// own.
[[noreturn]] void mismatch(const QStringList &path, const QString &key, const QString &typeName)
{
    throw JsonDecodingError(Kind::typeMismatch, path + QStringList{key}, typeName);
}

bool isInteger(const QJsonValue &value)
{
    if (!value.isDouble())
        return false;
    const double number = value.toDouble();
    // Only a finite whole number inside the signed 64-bit range passes: 42.0 and -7 pass, 2.5
    // fails, and 1e19 fails because it lies beyond about 9.22e18.
    return std::isfinite(number) && std::trunc(number) == number && std::fabs(number) < 9.2e18;
}
} // namespace

QJsonObject parseObject(const QByteArray &bytes)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    // Malformed bytes give dataCorrupted with an empty path; well-formed JSON whose top level is
    // an array or a scalar gives typeMismatch naming "Dictionary".
    if (error.error != QJsonParseError::NoError)
        throw JsonDecodingError(Kind::dataCorrupted, {}, QStringLiteral("The given data was not valid JSON."));
    if (!document.isObject())
        throw JsonDecodingError(Kind::typeMismatch, {}, QStringLiteral("Dictionary"));
    return document.object();
}

QString requiredString(const QJsonObject &object, const QString &key, const QStringList &path)
{
    const QJsonValue value = *member(object, key, path, true, QStringLiteral("String"));
    if (!value.isString())
        mismatch(path, key, QStringLiteral("String"));
    return value.toString();
}

std::optional<QString> optionalString(const QJsonObject &object, const QString &key, const QStringList &path)
{
    const std::optional<QJsonValue> value = member(object, key, path, false, QStringLiteral("String"));
    if (!value)
        return std::nullopt;
    if (!value->isString())
        mismatch(path, key, QStringLiteral("String"));
    return value->toString();
}

bool requiredBool(const QJsonObject &object, const QString &key, const QStringList &path)
{
    const QJsonValue value = *member(object, key, path, true, QStringLiteral("Bool"));
    if (!value.isBool())
        mismatch(path, key, QStringLiteral("Bool"));
    return value.toBool();
}

qint64 requiredInt(const QJsonObject &object, const QString &key, const QStringList &path)
{
    const QJsonValue value = *member(object, key, path, true, QStringLiteral("Int64"));
    if (!isInteger(value))
        mismatch(path, key, QStringLiteral("Int64"));
    // Read as an integer where the parser kept one: a double holds only 53 bits.
    return value.toInteger(qint64(value.toDouble()));
}

std::optional<qint64> optionalInt(const QJsonObject &object, const QString &key, const QStringList &path)
{
    const std::optional<QJsonValue> value = member(object, key, path, false, QStringLiteral("Int64"));
    if (!value)
        return std::nullopt;
    if (!isInteger(*value))
        mismatch(path, key, QStringLiteral("Int64"));
    // Read as in requiredInt, but a missing or null member gives nothing instead of throwing.
    return value->toInteger(qint64(value->toDouble()));
}

QJsonArray requiredArray(const QJsonObject &object, const QString &key, const QStringList &path)
{
    const QJsonValue value = *member(object, key, path, true, QStringLiteral("Array"));
    if (!value.isArray())
        mismatch(path, key, QStringLiteral("Array"));
    return value.toArray();
}

std::optional<QJsonArray> optionalArray(const QJsonObject &object, const QString &key, const QStringList &path)
{
    const std::optional<QJsonValue> value = member(object, key, path, false, QStringLiteral("Array"));
    if (!value)
        return std::nullopt;
    if (!value->isArray())
        mismatch(path, key, QStringLiteral("Array"));
    return value->toArray();
}

std::optional<QJsonObject> optionalObject(const QJsonObject &object, const QString &key, const QStringList &path)
{
    const std::optional<QJsonValue> value = member(object, key, path, false, QStringLiteral("Dictionary"));
    if (!value)
        return std::nullopt;
    if (!value->isObject())
        mismatch(path, key, QStringLiteral("Dictionary"));
    return value->toObject();
}

QJsonObject objectAt(const QJsonArray &array, qsizetype index, const QStringList &path)
{
    // The index should lie within the array; the error names the element as "Index N", so the
    // fourth element is "Index 3".
    const QJsonValue value = array.at(index);
    if (!value.isObject())
        mismatch(path, QStringLiteral("Index %1").arg(index), QStringLiteral("Dictionary"));
    return value.toObject();
}

} // namespace StrictJson
