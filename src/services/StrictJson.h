#pragma once

#include "services/JsonDecodingError.h"

#include <QJsonArray>
#include <QJsonObject>

#include <optional>

// Strict readers of decoded JSON: a required member that is missing, null or
// of another JSON type throws JsonDecodingError; an optional member that is
// missing or null is absent, and one of another type throws as well. Members
// that no reader asks for are ignored.
namespace StrictJson {

// The top-level object of `bytes`; dataCorrupted when it is not a JSON object.
QJsonObject parseObject(const QByteArray &bytes);

QString requiredString(const QJsonObject &object, const QString &key, const QStringList &path);
std::optional<QString> optionalString(const QJsonObject &object, const QString &key, const QStringList &path);
bool requiredBool(const QJsonObject &object, const QString &key, const QStringList &path);
qint64 requiredInt(const QJsonObject &object, const QString &key, const QStringList &path);
std::optional<qint64> optionalInt(const QJsonObject &object, const QString &key, const QStringList &path);
QJsonArray requiredArray(const QJsonObject &object, const QString &key, const QStringList &path);
std::optional<QJsonArray> optionalArray(const QJsonObject &object, const QString &key, const QStringList &path);
std::optional<QJsonObject> optionalObject(const QJsonObject &object, const QString &key, const QStringList &path);
// An element of an array that must be an object.
QJsonObject objectAt(const QJsonArray &array, qsizetype index, const QStringList &path);

} // namespace StrictJson
