/*
 * Returns the explorer's icons from Style::symbolIcon, mostly tinted in the secondary colour; the
 * plain folder uses the accent colour and the pair badge takes no tint.
 */
#include "views/explorer/ExplorerIcons.h"

#include "views/style/ColorStyle.h"
#include "views/style/Symbols.h"

namespace ExplorerIcons {

QIcon folder()
{
    return Style::symbolIcon(QStringLiteral("folder.fill"), Style::color(Style::ColorRole::accent));
}

QIcon forFileType(FileType type)
{
    const QColor tint = Style::color(Style::ColorRole::secondary);
    switch (type) {
    case FileType::directory:
        return Style::symbolIcon(QStringLiteral("folder.fill"), tint);
    case FileType::photo:
        return Style::symbolIcon(QStringLiteral("photo"), tint);
    case FileType::raw:
        return Style::symbolIcon(QStringLiteral("camera.aperture"), tint);
    case FileType::other:
        break;
    }
    // FileType::other, and any value not listed above, gets the generic document symbol.
    return Style::symbolIcon(QStringLiteral("doc.text"), tint);
}

QIcon pairBadge()
{
    return Style::symbolIcon(QStringLiteral("square.stack.3d.up"));
}

QIcon pairSymbol()
{
    return Style::symbolIcon(QStringLiteral("square.stack.3d.up"), Style::color(Style::ColorRole::secondary));
}

QIcon chevronRight()
{
    return Style::symbolIcon(QStringLiteral("chevron.right"), Style::color(Style::ColorRole::secondary));
}

} // namespace ExplorerIcons
