#include "views/style/LiteralText.h"

namespace Style {

// Example: "R&D" becomes "R&&D", which a mnemonic-reading control shows as "R&D".
QString literalText(const QString &text)
{
    QString result = text;
    return result.replace(u'&', QStringLiteral("&&"));
}

} // namespace Style
