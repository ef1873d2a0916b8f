#pragma once

#include <QString>

// Orders texts by their Unicode code points after canonical composition, so
// canonically equal names sort together and characters beyond the Basic
// Multilingual Plane (emoji, rare ideographs) sort after every other
// character, as they do in a code point order (plain UTF-16 comparison puts
// them before U+E000–U+FFFF).
namespace CodePointOrder {

// <0, 0 or >0 as `a` sorts before, with or after `b`.
int compare(const QString &a, const QString &b);

inline bool less(const QString &a, const QString &b)
{
    return compare(a, b) < 0;
}

} // namespace CodePointOrder
