#include "utilities/SearchText.h"

namespace SearchText {

QString key(const QString &text)
{
    // Most names are plain ASCII, which is already composed and lower-cases
    // letter by letter; the index prepares every name, so this path matters.
    bool ascii = true;
    bool hasUpper = false;
    for (QChar c : text) {
        const char16_t u = c.unicode();
        if (u >= 0x80) {
            ascii = false;
            break;
        }
        hasUpper |= u >= u'A' && u <= u'Z';
    }
    if (ascii) {
        if (!hasUpper)
            return text;
        QString lower = text;
        for (QChar &c : lower)
            if (c >= u'A' && c <= u'Z')
                c = QChar(c.unicode() + (u'a' - u'A'));
        return lower;
    }
    // Composing first: lower-casing a decomposed text leaves it decomposed,
    // and the two forms would then never compare equal.
    return text.normalized(QString::NormalizationForm_C).toLower();
}

} // namespace SearchText
