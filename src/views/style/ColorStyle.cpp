#include "views/style/ColorStyle.h"

#include <QGuiApplication>

namespace Style {

namespace {
// Opacity of the text colour for the secondary and tertiary styles; the usual
// desktop values, strong enough to read, weak enough to rank below the primary.
constexpr qreal secondaryOpacity = 0.55;
constexpr qreal tertiaryOpacity = 0.3;

QColor withOpacity(QColor color, qreal opacity)
{
    color.setAlphaF(color.alphaF() * opacity);
    return color;
}

bool isDark(const QPalette &palette)
{
    return palette.color(QPalette::Window).lightnessF() < 0.5;
}
} // namespace

QColor color(ColorRole role)
{
    return color(role, QGuiApplication::palette());
}

QColor color(ColorRole role, const QPalette &palette)
{
    switch (role) {
    case ColorRole::primary:
        return palette.color(QPalette::WindowText);
    case ColorRole::secondary:
        return withOpacity(palette.color(QPalette::WindowText), secondaryOpacity);
    case ColorRole::tertiary:
        return withOpacity(palette.color(QPalette::WindowText), tertiaryOpacity);
    case ColorRole::accent:
        return palette.color(QPalette::Highlight);
    case ColorRole::blue:
        // A fixed blue, a little lighter on dark backgrounds so it keeps its contrast.
        return isDark(palette) ? QColor(0x0a, 0x84, 0xff) : QColor(0x00, 0x7a, 0xff);
    case ColorRole::separator:
        return palette.color(QPalette::Mid);
    }
    return palette.color(QPalette::WindowText);
}

} // namespace Style
