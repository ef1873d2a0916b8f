#pragma once

#include <QList>
#include <QString>

#include <optional>

// Small enumerations shared across the application. Those that are stored use
// their case names as text; parsing matches the whole text, case-sensitively.
enum class PaneIdentifier
{
    left,
    right
};
enum class ViewMode
{
    grid,
    list
};
enum class ToolbarStyle
{
    iconOnly,
    iconAndText
};
enum class LayoutMode
{
    dualExplorer,
    explorerPreviewRight,
    previewExplorerLeft
};
enum class ClipboardOperation
{
    copy,
    move
};

QString viewModeName(ViewMode mode);
std::optional<ViewMode> viewModeFromName(const QString &name);
QList<ViewMode> allViewModes();

QString toolbarStyleName(ToolbarStyle style);
std::optional<ToolbarStyle> toolbarStyleFromName(const QString &name);
QList<ToolbarStyle> allToolbarStyles();

QString layoutModeName(LayoutMode mode);
std::optional<LayoutMode> layoutModeFromName(const QString &name);
QList<LayoutMode> allLayoutModes();
