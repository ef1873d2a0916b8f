/*
 * Converts the stored enumerations to and from their case-name text. Each name function maps a
 * case to a fixed string, each all-function lists the cases, and each parser searches that list
 * for the name.
 */
#include "state/AppEnums.h"

namespace {
// Linear search over the given cases: the first case whose name equals the text exactly,
// case-sensitively, is returned. Text that names no case gives nullopt.
template <typename Enum, typename NameFn>
std::optional<Enum> fromName(const QList<Enum> &cases, NameFn nameOf, const QString &name)
{
    for (Enum value : cases)
        if (nameOf(value) == name)
            return value;
    return std::nullopt;
}
} // namespace

QString viewModeName(ViewMode mode)
{
    // Any value other than grid is named "list".
    return mode == ViewMode::grid ? QStringLiteral("grid") : QStringLiteral("list");
}

QList<ViewMode> allViewModes()
{
    return {ViewMode::grid, ViewMode::list};
}

std::optional<ViewMode> viewModeFromName(const QString &name)
{
    return fromName(allViewModes(), viewModeName, name);
}

QString toolbarStyleName(ToolbarStyle style)
{
    return style == ToolbarStyle::iconOnly ? QStringLiteral("iconOnly") : QStringLiteral("iconAndText");
}

QList<ToolbarStyle> allToolbarStyles()
{
    return {ToolbarStyle::iconOnly, ToolbarStyle::iconAndText};
}

std::optional<ToolbarStyle> toolbarStyleFromName(const QString &name)
{
    return fromName(allToolbarStyles(), toolbarStyleName, name);
}

QString layoutModeName(LayoutMode mode)
{
    switch (mode) {
    case LayoutMode::dualExplorer:
        return QStringLiteral("dualExplorer");
    case LayoutMode::explorerPreviewRight:
        return QStringLiteral("explorerPreviewRight");
    case LayoutMode::previewExplorerLeft:
        return QStringLiteral("previewExplorerLeft");
    }
    // Reached only for a value outside the three cases. The empty name it gives is never matched
    // by layoutModeFromName, whose candidates are only the named cases.
    return {};
}

QList<LayoutMode> allLayoutModes()
{
    return {LayoutMode::dualExplorer, LayoutMode::explorerPreviewRight, LayoutMode::previewExplorerLeft};
}

std::optional<LayoutMode> layoutModeFromName(const QString &name)
{
    return fromName(allLayoutModes(), layoutModeName, name);
}
