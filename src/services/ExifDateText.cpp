#include "services/ExifDateText.h"

#include <QCalendar>

namespace ExifDateText {

std::optional<QDateTime> parse(const QString &text)
{
    // QDateTime's own parser reads in the C locale and, given a Gregorian
    // calendar, ignores the user's calendar; the result is local time.
    const QDateTime parsed =
        QDateTime::fromString(text, QLatin1String(pattern), QCalendar(QCalendar::System::Gregorian));
    if (!parsed.isValid())
        return std::nullopt;
    return parsed;
}

QString format(const QDateTime &dateTime)
{
    if (!dateTime.isValid())
        return {};
    return dateTime.toLocalTime().toString(QLatin1String(pattern), QCalendar(QCalendar::System::Gregorian));
}

} // namespace ExifDateText
