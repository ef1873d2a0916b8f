#include "utilities/SearchText.h"

namespace SearchText {

QString key(const QString &text)
{
    // Composing first: lower-casing a decomposed text leaves it decomposed,
    // and the two forms would then never compare equal.
    return text.normalized(QString::NormalizationForm_C).toLower();
}

} // namespace SearchText
