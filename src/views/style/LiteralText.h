#pragma once

#include <QString>

namespace Style {

// The text for a control that reads "&" as the mark of a keyboard mnemonic
// (buttons, check boxes, group boxes, labels with a buddy, menu entries),
// with every "&" doubled so it shows as itself. For texts that come from
// data: category and preset names, tag groups, application names.
QString literalText(const QString &text);

} // namespace Style
