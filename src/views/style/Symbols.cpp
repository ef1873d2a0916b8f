/*
 * Turns the symbol names the views use into icons. Each call first looks the symbol up in a fixed
 * table of freedesktop names and uses the desktop theme's icon when the theme has one. Otherwise
 * it falls back to an SVG compiled into the application, which is wrapped in a SymbolIconEngine so
 * that it is drawn in a tint or in the palette's text colour. The table also serves as the
 * registry of known symbols: a name that is missing from it gets a null icon even if a drawing
 * exists for it. Function-local statics hold the shared state: the name table, a per-symbol cache
 * of drawing bytes, and the one-time registration of the resource.
 */
#include "views/style/Symbols.h"

#include "views/style/private/SymbolIconEngine.h"

#include <QFile>
#include <QHash>

// Q_INIT_RESOURCE has to be called from outside any namespace, so this helper sits above namespace
// Style and is only reached through bundledDrawing.
static void initSymbolResources()
{
    // The drawings live in a static library; referencing the resource keeps the
    // linker from dropping it.
    Q_INIT_RESOURCE(symbols);
}

namespace Style {

namespace {
// Built once, on the first call, and then returned by reference. Both themeIconName and
// knownSymbols read its keys, and bundledSymbolIcon uses them to decide whether a name is accepted
// at all.
const QHash<QString, QString> &themeNames()
{
    // Symbol name -> freedesktop icon name. Empty: neither the standard icon
    // names nor the common themes have anything close enough.
    static const QHash<QString, QString> names{
        {QStringLiteral("folder"), QStringLiteral("folder")},
        {QStringLiteral("folder.fill"), QStringLiteral("folder")},
        {QStringLiteral("photo"), QStringLiteral("image-x-generic")},
        {QStringLiteral("photo.on.rectangle"), QStringLiteral("folder-pictures")},
        {QStringLiteral("photo.on.rectangle.angled"), QStringLiteral("image-x-generic")},
        {QStringLiteral("house"), QStringLiteral("user-home")},
        {QStringLiteral("star"), QStringLiteral("emblem-favorite")},
        {QStringLiteral("clock"), QStringLiteral("document-open-recent")},
        {QStringLiteral("bolt"), QString()},
        {QStringLiteral("plus"), QStringLiteral("list-add")},
        {QStringLiteral("menubar.dock.rectangle"), QStringLiteral("user-desktop")},
        {QStringLiteral("arrow.down.circle"), QStringLiteral("folder-download")},
        {QStringLiteral("desktopcomputer"), QStringLiteral("computer")},
        {QStringLiteral("externaldrive"), QStringLiteral("drive-removable-media")},
        {QStringLiteral("internaldrive"), QStringLiteral("drive-harddisk")},
        {QStringLiteral("opticaldiscdrive"), QStringLiteral("drive-optical")},
        {QStringLiteral("trash"), QStringLiteral("user-trash")},
        {QStringLiteral("sidebar.left"), QStringLiteral("sidebar-show")},
        {QStringLiteral("sidebar.leading"), QString()},
        {QStringLiteral("sidebar.trailing"), QString()},
        {QStringLiteral("square.split.2x1"), QStringLiteral("view-split-left-right")},
        {QStringLiteral("chevron.left"), QStringLiteral("go-previous")},
        {QStringLiteral("chevron.right"), QStringLiteral("go-next")},
        {QStringLiteral("list.bullet"), QStringLiteral("view-list")},
        {QStringLiteral("square.grid.2x2"), QStringLiteral("view-grid")},
        {QStringLiteral("doc.text"), QStringLiteral("text-x-generic")},
        {QStringLiteral("doc.on.doc"), QStringLiteral("edit-copy")},
        {QStringLiteral("magnifyingglass"), QStringLiteral("edit-find")},
        {QStringLiteral("list.bullet.rectangle"), QString()},
        {QStringLiteral("pencil.and.list.clipboard"), QStringLiteral("edit-rename")},
        {QStringLiteral("arrow.down.right.and.arrow.up.left"), QStringLiteral("transform-scale")},
        {QStringLiteral("info.circle"), QStringLiteral("dialog-information")},
        {QStringLiteral("wand.and.stars"), QStringLiteral("tools-wizard")},
        {QStringLiteral("cpu"), QString()},
        {QStringLiteral("photo.fill"), QStringLiteral("image-x-generic")},
        {QStringLiteral("gear"), QStringLiteral("preferences-system")},
        {QStringLiteral("gearshape"), QStringLiteral("preferences-system")},
        {QStringLiteral("paintbrush"), QStringLiteral("preferences-desktop-theme")},
        {QStringLiteral("hand.point.up.left"), QString()},
        {QStringLiteral("square.stack.3d.up"), QString()},
        {QStringLiteral("square.stack.3d.up.fill"), QString()},
        {QStringLiteral("square.and.pencil"), QStringLiteral("document-edit")},
        {QStringLiteral("aspectratio"), QString()},
        {QStringLiteral("calendar"), QStringLiteral("x-office-calendar")},
        {QStringLiteral("camera"), QStringLiteral("camera-photo")},
        {QStringLiteral("camera.aperture"), QString()},
        {QStringLiteral("pencil"), QString()},
        {QStringLiteral("plus.square"), QString()},
        {QStringLiteral("checkmark.square"), QStringLiteral("edit-select-all")},
        {QStringLiteral("folder.badge.plus"), QStringLiteral("folder-new")},
        {QStringLiteral("folder.badge.gearshape"), QString()},
        {QStringLiteral("doc"), QString()},
        {QStringLiteral("command"), QString()},
        {QStringLiteral("pencil"), QStringLiteral("document-edit")},
        {QStringLiteral("tag"), QString()},
        {QStringLiteral("minus"), QStringLiteral("list-remove")},
        {QStringLiteral("doc"), QStringLiteral("text-x-generic")},
        {QStringLiteral("questionmark.circle"), QStringLiteral("help-about")},
        {QStringLiteral("checkmark.circle.fill"), QString()},
        {QStringLiteral("exclamationmark.circle.fill"), QString()},
        {QStringLiteral("arrow.right.circle"), QString()},
        {QStringLiteral("circle"), QString()},
        {QStringLiteral("checkmark"), QString()},
        {QStringLiteral("arrow.right"), QString()},
        {QStringLiteral("minus.magnifyingglass"), QStringLiteral("zoom-out")},
        {QStringLiteral("plus.magnifyingglass"), QStringLiteral("zoom-in")},
        {QStringLiteral("arrow.up.left.and.arrow.down.right"), QStringLiteral("zoom-fit-best")},
        {QStringLiteral("xmark.circle.fill"), QStringLiteral("window-close")},
        {QStringLiteral("folder.badge.plus"), QStringLiteral("folder-new")},
        {QStringLiteral("folder.badge.questionmark"), QString()},
        {QStringLiteral("doc.on.clipboard"), QStringLiteral("edit-paste")},
        {QStringLiteral("exclamationmark.triangle"), QStringLiteral("dialog-warning")},
        {QStringLiteral("exclamationmark.triangle.fill"), QStringLiteral("dialog-warning")},
        {QStringLiteral("archivebox.fill"), QString()},
        {QStringLiteral("clock.fill"), QString()},
        {QStringLiteral("cube.fill"), QString()},
        {QStringLiteral("doc.fill"), QStringLiteral("text-x-generic")},
        {QStringLiteral("arrow.right"), QStringLiteral("go-next")},
        {QStringLiteral("arrow.up.forward.square"), QString()},
        {QStringLiteral("arrow.up.forward.app"), QString()},
        {QStringLiteral("scissors"), QStringLiteral("edit-cut")},
        {QStringLiteral("plus.square.on.square"), QStringLiteral("edit-copy")},
        {QStringLiteral("pencil"), QStringLiteral("edit-rename")},
        {QStringLiteral("link"), QStringLiteral("insert-link")},
        {QStringLiteral("checkmark.circle"), QStringLiteral("edit-select-all")},
        {QStringLiteral("arrow.clockwise"), QStringLiteral("view-refresh")},
        {QStringLiteral("app"), QStringLiteral("application-x-executable")},
        {QStringLiteral("ellipsis.circle"), QString()},
        {QStringLiteral("arrow.right.circle.fill"), QString()},
        {QStringLiteral("minus.circle"), QString()},
        {QStringLiteral("doc.text.magnifyingglass"), QString()},
        {QStringLiteral("chevron.down"), QStringLiteral("go-down")},
        {QStringLiteral("circle.fill"), QString()},
        {QStringLiteral("info.circle.fill"), QStringLiteral("dialog-information")},
        {QStringLiteral("largecircle.fill.circle"), QString()},
        {QStringLiteral("xmark"), QString()},
    };
    // Returning the static by reference means no call ever copies or rebuilds the table.
    return names;
}

// Returns the raw SVG bytes for a symbol, or an empty array when the resource has no file for it.
QByteArray bundledDrawing(const QString &symbol)
{
    // The lambda runs only on the first call, so the resource is registered before any file is
    // opened from it, and never again after that.
    static const bool initialised = [] {
        initSymbolResources();
        return true;
    }();
    Q_UNUSED(initialised);
    // Caches each result, empty ones included, so a symbol without a drawing costs one failed open
    // and then only hash lookups.
    static QHash<QString, QByteArray> cache;
    const auto found = cache.constFind(symbol);
    if (found != cache.constEnd())
        return *found;
    // For example, the symbol "folder" reads ":/symbols/folder.svg".
    QFile file(QStringLiteral(":/symbols/%1.svg").arg(symbol));
    // A file that cannot be opened gives an empty array, which bundledSymbolIcon treats as "no
    // drawing".
    const QByteArray svg = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    cache.insert(symbol, svg);
    return svg;
}
} // namespace

// Returns a null QIcon in two cases: the name is not in the table, or it has no drawing. Otherwise
// the QIcon takes ownership of a new engine. With no tint, the engine picks the palette colour
// each time it paints, not now.
QIcon bundledSymbolIcon(const QString &symbol, std::optional<QColor> tint)
{
    // Unknown names are turned away before any file is read, so the cache only ever holds entries
    // for names in the table.
    if (!themeNames().contains(symbol))
        return {};
    const QByteArray svg = bundledDrawing(symbol);
    if (svg.isEmpty())
        return {};
    return QIcon(new SymbolIconEngine(svg, tint));
}

QIcon symbolIcon(const QString &symbol)
{
    // The theme is asked only when the table gives a name. "bolt" maps to an empty name, so it
    // always goes to the bundled drawing, while "folder" uses the theme's folder icon whenever the
    // theme has one.
    const QString themeName = themeIconName(symbol);
    if (!themeName.isEmpty() && QIcon::hasThemeIcon(themeName))
        return QIcon::fromTheme(themeName);
    return bundledSymbolIcon(symbol);
}

QIcon symbolIcon(const QString &symbol, const QColor &tint)
{
    // The tint only reaches the bundled drawing; a theme icon is returned with its own colours.
    const QString themeName = themeIconName(symbol);
    if (!themeName.isEmpty() && QIcon::hasThemeIcon(themeName))
        return QIcon::fromTheme(themeName);
    return bundledSymbolIcon(symbol, tint);
}

// An unknown symbol and a symbol mapped to an empty name both come back as an empty string here.
QString themeIconName(const QString &symbol)
{
    return themeNames().value(symbol);
}

QStringList knownSymbols()
{
    // QHash keys come in no fixed order, so they are sorted to give callers a stable list.
    QStringList symbols = themeNames().keys();
    symbols.sort();
    return symbols;
}

} // namespace Style
