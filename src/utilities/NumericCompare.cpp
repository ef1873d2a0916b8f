#include "utilities/NumericCompare.h"

namespace {
bool isDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// The digit run starting at `i` without its leading zeros; `i` moves past it.
QStringView digitRun(const QString &text, qsizetype &i)
{
    while (i < text.size() && text.at(i) == QLatin1Char('0') && i + 1 < text.size() && isDigit(text.at(i + 1)))
        ++i;
    const qsizetype start = i;
    while (i < text.size() && isDigit(text.at(i)))
        ++i;
    return QStringView(text).mid(start, i - start);
}
} // namespace

int numericCompare(const QString &left, const QString &right)
{
    qsizetype i = 0;
    qsizetype j = 0;
    while (i < left.size() && j < right.size()) {
        if (isDigit(left.at(i)) && isDigit(right.at(j))) {
            // Compared as numbers of any length: a longer run (without its
            // leading zeros) is the larger number, equal lengths compare digit
            // by digit.
            const QStringView a = digitRun(left, i);
            const QStringView b = digitRun(right, j);
            if (a.size() != b.size())
                return a.size() < b.size() ? -1 : 1;
            if (const int order = a.compare(b); order != 0)
                return order < 0 ? -1 : 1;
            continue;
        }
        if (left.at(i) != right.at(j))
            return left.at(i).unicode() < right.at(j).unicode() ? -1 : 1;
        ++i;
        ++j;
    }
    if (i < left.size())
        return 1;
    if (j < right.size())
        return -1;
    return 0;
}
