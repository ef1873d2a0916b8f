#pragma once

#include "models/FileTime.h"

#include <QDateTime>
#include <QString>

#include <optional>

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
// Reads a text in the same styles, locale and time zone as format() writes
// it; nothing when the text does not match the whole pattern.
std::optional<QDateTime> parse(const QString &text, Style dateStyle, Style timeStyle);
// A file's modification date as lists and the information sheet show it: the
// medium date and short time style, or "--" when it is unknown.
QString fileDate(const FileTime &modificationDate);
} // namespace DateFormat
