#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QString>

// Pieces for writing JSON objects whose keys keep a fixed order (QJsonObject
// writes its keys sorted). Each value is escaped by Qt's own writer.
namespace OrderedJson {

// Any JSON value (a number, an object...) as Qt's writer writes it.
inline QByteArray value(const QJsonValue &value)
{
    const QByteArray array = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    return array.mid(1, array.size() - 2);
}

inline QByteArray string(const QString &text)
{
    return value(text);
}

inline QByteArray boolean(bool value)
{
    return value ? QByteArrayLiteral("true") : QByteArrayLiteral("false");
}

inline QByteArray integer(qint64 value)
{
    return QByteArray::number(value);
}

inline QByteArray stringArray(const QStringList &texts)
{
    QJsonArray array;
    for (const QString &text : texts)
        array.append(text);
    return QJsonDocument(array).toJson(QJsonDocument::Compact);
}

// Appends "key":value to an object being written, with a comma when needed.
inline void member(QByteArray &out, const char *key, const QByteArray &value)
{
    if (out.size() > 1)
        out += ',';
    out += '"';
    out += key;
    out += "\":";
    out += value;
}

} // namespace OrderedJson
