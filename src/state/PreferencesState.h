/*
 * Declares the session's view settings: view mode, toolbar style, layout mode and file type
 * filter. Each has a getter and a setter that signals and saves. The member defaults hold until
 * loadSessionState finds a stored name for that setting.
 */
#pragma once

#include "models/FileTypeFilter.h"
#include "state/AppEnums.h"

#include <QObject>

// The session's view settings, restored at launch and rewritten (all four
// keys) on every assignment once the event loop has run after construction.
class PreferencesState : public QObject
{
    Q_OBJECT
public:
    explicit PreferencesState(QObject *parent = nullptr);

    ViewMode viewMode() const { return m_viewMode; }
    void setViewMode(ViewMode mode);
    ToolbarStyle toolbarStyle() const { return m_toolbarStyle; }
    void setToolbarStyle(ToolbarStyle style);
    LayoutMode layoutMode() const { return m_layoutMode; }
    void setLayoutMode(LayoutMode mode);
    FileTypeFilter fileTypeFilter() const { return m_fileTypeFilter; }
    void setFileTypeFilter(FileTypeFilter filter);

    // True from construction until the event loop has run once. saveSessionState writes nothing
    // while this is true.
    bool isInitializing() const { return m_isInitializing; }

    void loadSessionState();
    void saveSessionState();

Q_SIGNALS:
    void changed();
    // Only layout mode and file type filter have signals of their own. View mode and toolbar style
    // announce themselves through changed alone.
    void layoutModeChanged(LayoutMode mode);
    void fileTypeFilterChanged(FileTypeFilter filter);

private:
    ViewMode m_viewMode = ViewMode::grid;
    ToolbarStyle m_toolbarStyle = ToolbarStyle::iconAndText;
    LayoutMode m_layoutMode = LayoutMode::dualExplorer;
    FileTypeFilter m_fileTypeFilter = FileTypeFilter::all;
    bool m_isInitializing = true;
};
