#pragma once

#include <QString>

// The form in which the palette compares texts: canonically composed (NFC),
// then lower-cased with Unicode's locale-independent rules. A name stored
// decomposed, as some file systems and copy tools write it ("e" followed by a
// combining accent), thus matches the same text typed as one character.
namespace SearchText {

QString key(const QString &text);

} // namespace SearchText
