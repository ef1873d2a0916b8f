#pragma once

#include <QColor>
#include <QIcon>
#include <QStringList>

#include <optional>

namespace Style {

// Icons for the symbol names the views use ("folder", "star", "clock"...).
// Each symbol maps to a freedesktop icon name looked up in the desktop's icon
// theme; when the theme has none (or there is no theme at all), a small SVG
// bundled with the application is drawn instead. The bundled drawings use the
// text colour of the palette, or the colour asked for.

// The symbol's icon: the theme's, else the bundled drawing in the text colour.
// A null icon for a name that is not known.
QIcon symbolIcon(const QString &symbol);
// As above, with the bundled drawing in `tint`; a theme icon keeps its colours.
QIcon symbolIcon(const QString &symbol, const QColor &tint);

// The bundled drawing alone, in `tint` or the palette's text colour.
QIcon bundledSymbolIcon(const QString &symbol, std::optional<QColor> tint = std::nullopt);

// The freedesktop icon name a symbol maps to; empty when the standard icon
// names have nothing close, so only the bundled drawing is used.
QString themeIconName(const QString &symbol);

// Every symbol name that has an icon.
QStringList knownSymbols();

} // namespace Style
