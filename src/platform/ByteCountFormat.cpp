/*
 * Turns a signed byte count into locale-formatted decimal units. It divides by 1000 until the
 * rounded value falls below 1000 or the largest allowed unit is reached. number() then writes the
 * value with that unit's decimals and trims trailing zeros.
 */
#include "platform/ByteCountFormat.h"

#include <QLocale>

#include <array>
#include <cmath>

namespace {
struct Unit
{
    const char *name;
    int decimals;
};
constexpr std::array<Unit, 6> units{{{"KB", 0}, {"MB", 1}, {"GB", 2}, {"TB", 2}, {"PB", 2}, {"EB", 2}}};
constexpr double step = 1000.0;

QString number(double value, int decimals)
{
    const QLocale locale;
    QString text = locale.toString(value, 'f', decimals);
    if (decimals > 0) {
        const QString point = locale.decimalPoint();
        while (text.endsWith(u'0'))
            text.chop(1);
        if (text.endsWith(point))
            text.chop(point.size());
    }
    return text;
}
} // namespace

QString ByteCountFormat::format(qint64 bytes, LargestUnit largest)
{
    const bool negative = bytes < 0;
    const double magnitude = std::abs(double(bytes));
    const QString sign = negative ? QLocale().negativeSign() : QString();
    if (magnitude < step)
        return sign + QLocale().toString(qint64(magnitude)) +
               (magnitude == 1 ? QStringLiteral(" byte") : QStringLiteral(" bytes"));
    // Index 3 is TB, so with terabytes, 2e15 bytes stays as 2000 TB instead of becoming 2 PB.
    const std::size_t last = largest == LargestUnit::terabytes ? 3 : units.size() - 1;
    double value = magnitude / step;
    std::size_t index = 0;
    for (;;) {
        const double scale = std::pow(10.0, units[index].decimals);
        const double rounded = std::round(value * scale) / scale;
        // Rounding before the test carries a value up to the next unit. For example, 999,999 bytes
        // is 999.999 KB, which rounds to 1000. It becomes 0.999999 MB, rounds to 1.0 and is
        // written "1 MB".
        if (rounded < step || index == last) {
            value = rounded;
            break;
        }
        value /= step;
        ++index;
    }
    return sign + number(value, units[index].decimals) + u' ' + QLatin1String(units[index].name);
}
