#pragma once

#include <QColor>
#include <QPalette>

namespace Style {

// The colours the views use, taken from the palette so that light and dark
// desktop themes both work. The secondary and tertiary styles are the text
// colour at reduced strength, for less important labels and icons.
enum class ColorRole
{
    primary,
    secondary,
    tertiary,
    accent,
    blue,
    separator
};

QColor color(ColorRole role);
QColor color(ColorRole role, const QPalette &palette);

} // namespace Style
