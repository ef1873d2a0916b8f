#pragma once

#include <QDateTime>
#include <QString>

// Locale-aware date texts in the platform's short/medium/long styles, through
// ICU (QLocale has no medium style). Empty for an invalid date.
namespace DateFormat {
enum class Style
{
    none,
    shortStyle,
    medium,
    longStyle
};

QString format(const QDateTime &dateTime, Style dateStyle, Style timeStyle);
} // namespace DateFormat
