#pragma once

#include "models/DisplayItem.h"
#include "state/AppEnums.h"
#include "views/explorer/FileConflictDialog.h"

#include <QMessageBox>
#include <QPointer>
#include <QWidget>

#include <functional>

class AppState;
class DisplayItemModel;
class EmptyFolderView;
class ExplorerGridView;
class ExplorerListView;
class ExplorerPaneState;
class FolderErrorView;
class NoFolderView;
class PaneAnalysisRoad;
class PaneCommandHandlers;
class PaneContextMenus;
class PaneFileCommands;
class PaneHeaderBar;
class PaneSelectionController;
class PaneStatusBar;
class PathBreadcrumb;
class QStackedWidget;
class SelectionSummaryBar;

// One explorer pane: the folder of `pane` (NavigationState) shown as a
// thumbnail grid or a list, under the header bar and above the selection
// summary and the status bar. Without a folder, with nothing to show or after
// a failed listing it shows a placeholder instead of the items. The pane lists
// its folder when it is first shown and whenever its folder changes, re-derives
// what it shows when the file-type filter changes, and keeps the selection of
// `pane` (SelectionState) in step with clicks, keys and the rubber band.
// A pane that is not the active one is faintly shaded; a click anywhere in it
// makes it active.
class FileExplorerView : public QWidget
{
    Q_OBJECT
public:
    FileExplorerView(AppState &appState, PaneIdentifier pane, QWidget *parent = nullptr);
    ~FileExplorerView() override;

    PaneIdentifier pane() const { return m_pane; }
    ExplorerPaneState &state() const { return *m_state; }
    PaneSelectionController &selection() const { return *m_selection; }
    DisplayItemModel &model() const { return *m_model; }
    ExplorerGridView &gridView() const { return *m_grid; }
    ExplorerListView &listView() const { return *m_list; }
    PaneFileCommands &fileCommands() const { return *m_fileCommands; }
    PaneContextMenus &contextMenus() const { return *m_menus; }
    PathBreadcrumb &breadcrumb() const;
    PaneHeaderBar &headerBar() const { return *m_header; }
    // The row above the content.
    QWidget &headerRow() const;
    NoFolderView &noFolderView() const { return *m_noFolder; }
    EmptyFolderView &emptyFolderView() const { return *m_empty; }
    FolderErrorView &errorView() const { return *m_errorView; }
    PaneStatusBar &statusBar() const { return *m_statusBar; }
    SelectionSummaryBar &summaryBar() const { return *m_summaryBar; }
    // The conflict dialog while it is shown.
    FileConflictDialog *conflictDialog() const { return m_conflictDialog; }
    // The widget the pane shows right now (progress, a placeholder, grid or list).
    QWidget *currentContent() const;

    PaneAnalysisRoad &analysisRoad() const;
    // What "Open Settings" of the "Setup Required" alert does; by default the
    // main window's Settings.
    void setOpenSettingsAction(std::function<void()> action) { m_openSettings = std::move(action); }
    // The analysis alert shown now, if any.
    QMessageBox *analysisAlert() const { return m_analysisAlert; }

    // Presents the "File Info" sheet of an item over the pane's window. The
    // pane opens it itself on "getInfo" and "showFileInfo".
    void showFileInfo(const DisplayItem &item);
    // Presents the editor of the shown folder's "index.md" (the header's
    // "Edit index.md" button); nothing happens without a folder.
    void showIndexEditor();

protected:
    void showEvent(QShowEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    // Focus given to the pane as a whole goes on to what it shows.
    void focusInEvent(QFocusEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Thumbnails for visible cells and preloading, and the facts of a single selected image.
    void connectImageServices();
    void pathChanged(const QString &path);
    void updateContent();
    // Opens or closes the analysis road's alerts as the pane's flags say.
    void updateAnalysisAlerts();
    void openSettings();
    void updateEmptyFolderActions();
    void showConflictDialog();
    // Gives the keyboard focus to what the pane shows (the grid or the list).
    void takeFocus();
    // A sheet of the pane has closed: its window takes the keys back, for the
    // active pane.
    void returnFocusFromSheet();

    AppState &m_appState;
    const PaneIdentifier m_pane;
    ExplorerPaneState *m_state = nullptr;
    PaneCommandHandlers *m_commands = nullptr;
    QPointer<QMessageBox> m_analysisAlert;
    std::function<void()> m_openSettings;
    PaneSelectionController *m_selection = nullptr;
    DisplayItemModel *m_model = nullptr;
    PaneFileCommands *m_fileCommands = nullptr;
    PaneContextMenus *m_menus = nullptr;
    PaneHeaderBar *m_header = nullptr;
    QStackedWidget *m_content = nullptr;
    QWidget *m_progress = nullptr;
    NoFolderView *m_noFolder = nullptr;
    EmptyFolderView *m_empty = nullptr;
    FolderErrorView *m_errorView = nullptr;
    SelectionSummaryBar *m_summaryBar = nullptr;
    PaneStatusBar *m_statusBar = nullptr;
    QPointer<FileConflictDialog> m_conflictDialog;
    ExplorerGridView *m_grid = nullptr;
    ExplorerListView *m_list = nullptr;
    QString m_shownPath;
    bool m_hasLoaded = false;
    bool m_wasActive = false;
    // Set at launch and by a folder change: once the folder is shown, the
    // active pane takes the keyboard focus, so arrow keys work at once.
    bool m_focusWhenShown = true;
};
