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
} // namespace

QString DateFormat::format(const QDateTime &dateTime, Style dateStyle, Style timeStyle)
{
    if (!dateTime.isValid())
        return {};
    UErrorCode status = U_ZERO_ERROR;
    const QByteArray locale = QLocale().name().toUtf8();
    UDateFormat *formatter =
        udat_open(toIcu(timeStyle), toIcu(dateStyle), locale.constData(), nullptr, -1, nullptr, -1, &status);
    if (U_FAILURE(status) || !formatter)
        return QLocale().toString(dateTime, QLocale::ShortFormat);
    UChar buffer[256];
    const int32_t length = udat_format(formatter, UDate(dateTime.toMSecsSinceEpoch()), buffer, 256, nullptr, &status);
    udat_close(formatter);
    if (U_FAILURE(status))
        return QLocale().toString(dateTime, QLocale::ShortFormat);
    return QString(reinterpret_cast<const QChar *>(buffer), qMin<int32_t>(length, 255));
}
