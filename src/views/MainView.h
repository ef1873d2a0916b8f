#pragma once

#include "state/AppEnums.h"

#include <QWidget>

#include <functional>

class AppState;
class QSplitter;
class SidebarView;

// The content of the main window: a sidebar column and a detail column, side
// by side in a splitter whose sidebar the user can collapse and restore.
//
// The detail column is arranged by the session's layout mode, as two parts
// with a draggable divider, each never narrower than its minimum width:
//   dualExplorer          left pane (400)  | right pane (400)
//   explorerPreviewRight  left pane (350)  | preview (400)
//   previewExplorerLeft   preview (400)    | right pane (350)
// Until a preview is supplied, the layouts with a preview show the pane alone.
//
// The panes and the preview are built by factories, so this class does not
// depend on them. A layout change builds the detail column afresh: a pane's
// own view state starts over while its folder and selection, which live in
// the shared state, carry over. When the new layout hides the active pane,
// the shown pane becomes active, so commands never go to a pane that is not
// on screen.
class MainView : public QWidget
{
    Q_OBJECT
public:
    using PaneFactory = std::function<QWidget *(PaneIdentifier pane)>;
    using PreviewFactory = std::function<QWidget *()>;

    MainView(AppState &appState, PaneFactory paneFactory, PreviewFactory previewFactory = {},
             QWidget *parent = nullptr);

    SidebarView *sidebar() const { return m_sidebar; }
    // The pane of that side as now shown; null when the layout hides it.
    QWidget *pane(PaneIdentifier pane) const;
    // The preview as now shown; null when the layout has none or none is supplied.
    QWidget *preview() const { return m_preview; }
    // The splitter of the detail column's parts.
    QSplitter *layoutSplitter() const { return m_layoutSplitter; }
    LayoutMode shownLayout() const { return m_shownLayout; }
    // The detail column; overlays are drawn over it.
    QWidget *detailColumn() const { return m_detailColumn; }

    // Gives the keyboard to the active pane when the layout shows it.
    void focusActivePane();

    bool isSidebarVisible() const;
    void setSidebarVisible(bool visible);

    static constexpr int explorerMinimumWidth = 400;
    static constexpr int explorerBesidePreviewMinimumWidth = 350;
    static constexpr int previewMinimumWidth = 400;
    // The starting size of both panes of the dual layout: equal values share
    // the width evenly, whatever it turns out to be.
    static constexpr int equalShare = 100000;

    // Which panes a layout shows.
    static bool showsPane(LayoutMode mode, PaneIdentifier pane);

private:
    void applyLayout(LayoutMode mode);
    void makeShownPaneActive(LayoutMode mode);
    QWidget *addPart(QWidget *part, int minimumWidth);

    AppState &m_appState;
    PaneFactory m_paneFactory;
    PreviewFactory m_previewFactory;
    QSplitter *m_columns = nullptr;
    SidebarView *m_sidebar = nullptr;
    QWidget *m_detailColumn = nullptr;
    QSplitter *m_layoutSplitter = nullptr;
    QWidget *m_leftPane = nullptr;
    QWidget *m_rightPane = nullptr;
    QWidget *m_preview = nullptr;
    LayoutMode m_shownLayout = LayoutMode::dualExplorer;
};
