#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

// Date and time texts in exiftool's and EXIF's form "yyyy:MM:dd HH:mm:ss":
// always the Gregorian calendar and plain ASCII digits (whatever the user's
// locale or calendar), in the local time zone, as EXIF dates carry no zone.
namespace ExifDateText {

inline constexpr const char *pattern = "yyyy:MM:dd HH:mm:ss";

// The whole text must match; anything else (dashes, a zone suffix, trailing
// text, an impossible date such as 0000:00:00 00:00:00) gives absent.
std::optional<QDateTime> parse(const QString &text);
// The local time of `dateTime` in the pattern; empty for an invalid date.
QString format(const QDateTime &dateTime);

} // namespace ExifDateText
