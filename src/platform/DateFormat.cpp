/*
 * Formats and parses dates through ICU's udat API, using a per-thread formatter cache keyed by the
 * current QLocale name and the two styles. format() and parse() both get the formatter from
 * formatterFor(). When no formatter can be opened or ICU reports a failure, format() falls back to
 * QLocale's short format, while parse() gives nothing.
 */
#include "platform/DateFormat.h"

#include <QLocale>

#include <unicode/udat.h>

namespace {
UDateFormatStyle toIcu(DateFormat::Style style)
{
    switch (style) {
    case DateFormat::Style::none:
        return UDAT_NONE;
    case DateFormat::Style::shortStyle:
        return UDAT_SHORT;
    case DateFormat::Style::medium:
        return UDAT_MEDIUM;
    case DateFormat::Style::longStyle:
        return UDAT_LONG;
    }
    return UDAT_NONE;
}

// One ICU formatter per thread, made again only when the locale or the
// styles change: opening one costs far more than formatting a date.
UDateFormat *formatterFor(DateFormat::Style dateStyle, DateFormat::Style timeStyle)
{
    struct Cached
    {
        QByteArray key;
        UDateFormat *formatter = nullptr;
        ~Cached()
        {
            if (formatter)
                udat_close(formatter);
        }
    };
    thread_local Cached cached;
    const QByteArray locale = QLocale().name().toUtf8();
    // The key joins the locale name with both styles as numbers, for example "de_DE/2/1" for a
    // medium date and short time. A change in any part rebuilds the formatter.
    const QByteArray key = locale + '/' + QByteArray::number(int(dateStyle)) + '/' + QByteArray::number(int(timeStyle));
    if (cached.formatter && cached.key == key)
        return cached.formatter;
    if (cached.formatter)
        udat_close(cached.formatter);
    UErrorCode status = U_ZERO_ERROR;
    // ICU takes the time style before the date style. The Cached destructor closes the last
    // formatter when the thread ends.
    cached.formatter =
        udat_open(toIcu(timeStyle), toIcu(dateStyle), locale.constData(), nullptr, -1, nullptr, -1, &status);
    if (U_FAILURE(status)) {
        if (cached.formatter)
            udat_close(cached.formatter);
        cached.formatter = nullptr;
    }
    // The key is stored even after a failure, so the same failing combination returns null at once
    // without another udat_open call.
    cached.key = key;
    return cached.formatter;
}
} // namespace

QString DateFormat::format(const QDateTime &dateTime, Style dateStyle, Style timeStyle)
{
    if (!dateTime.isValid())
        return {};
    UDateFormat *formatter = formatterFor(dateStyle, timeStyle);
    if (!formatter)
        return QLocale().toString(dateTime, QLocale::ShortFormat);
    UErrorCode status = U_ZERO_ERROR;
    UChar buffer[256];
    // UDate is milliseconds since the epoch, held as a double.
    const int32_t length = udat_format(formatter, UDate(dateTime.toMSecsSinceEpoch()), buffer, 256, nullptr, &status);
    if (U_FAILURE(status))
        return QLocale().toString(dateTime, QLocale::ShortFormat);
    return QString(reinterpret_cast<const QChar *>(buffer), qMin<int32_t>(length, 255));
}

std::optional<QDateTime> DateFormat::parse(const QString &text, Style dateStyle, Style timeStyle)
{
    UDateFormat *formatter = formatterFor(dateStyle, timeStyle);
    if (!formatter || text.isEmpty() || text.size() > 255)
        return std::nullopt;
    // Strict parsing rejects a text such as "Feb 30" instead of rolling it over. This setting
    // stays on the shared cached formatter.
    udat_setLenient(formatter, false);
    UErrorCode status = U_ZERO_ERROR;
    int32_t position = 0;
    const UDate date =
        udat_parse(formatter, reinterpret_cast<const UChar *>(text.utf16()), int32_t(text.size()), &position, &status);
    // The whole text must be the date, not only a leading part of it.
    if (U_FAILURE(status) || position != text.size())
        return std::nullopt;
    return QDateTime::fromMSecsSinceEpoch(qint64(date));
}

QString DateFormat::fileDate(const FileTime &modificationDate)
{
    if (!modificationDate.isValid())
        return QStringLiteral("--");
    return format(modificationDate.toDateTime(), Style::medium, Style::shortStyle);
}
