#include "utilities/CodePointOrder.h"

#include <algorithm>

namespace {

// UTF-16 units reordered so that comparing them compares code points: the
// surrogates (D800–DFFF) move above E000–FFFF, which move down to make room.
int codePointRank(char16_t unit)
{
    if (unit >= 0xE000)
        return unit - 0x800;
    if (unit >= 0xD800)
        return unit + 0x2000;
    return unit;
}

int compareUnits(const QString &a, const QString &b)
{
    const qsizetype length = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < length; ++i) {
        const char16_t left = a.at(i).unicode();
        const char16_t right = b.at(i).unicode();
        if (left != right)
            return codePointRank(left) - codePointRank(right);
    }
    return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}

} // namespace

int CodePointOrder::compare(const QString &a, const QString &b)
{
    if (a == b)
        return 0;
    return compareUnits(a.normalized(QString::NormalizationForm_C), b.normalized(QString::NormalizationForm_C));
}
