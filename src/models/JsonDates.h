#pragma once

#include <QDateTime>

#include <optional>

// The date form inside the JSON codings of the AI value types: ISO 8601 in
// UTC with milliseconds ("2024-05-01T12:34:56.789Z").
namespace JsonDates {

inline QString format(const QDateTime &date)
{
    return date.toUTC().toString(Qt::ISODateWithMs);
}

inline std::optional<QDateTime> parse(const QString &text)
{
    const QDateTime date = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!date.isValid())
        return std::nullopt;
    return date;
}

} // namespace JsonDates
