#pragma once

#include "models/DisplayItem.h"
#include "state/AppEnums.h"

#include <QMessageBox>
#include <QPointer>
#include <QWidget>

#include <functional>

class AppState;
class DisplayItemModel;
class ExplorerGridView;
class ExplorerListView;
class ExplorerPaneState;
class PaneAnalysisRoad;
class PaneCommandHandlers;
class PaneSelectionController;

class PathBreadcrumb;
class QLabel;
class QStackedWidget;

// One explorer pane: the folder of `pane` (NavigationState) shown as a
// thumbnail grid or a list, with the path breadcrumb above it. The pane lists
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
    PathBreadcrumb &breadcrumb() const { return *m_breadcrumb; }
    // The row above the content; the header's other controls are added here.
    QWidget &headerRow() const { return *m_headerRow; }
    // The text shown when the folder cannot be listed.
    QLabel &messageLabel() const { return *m_message; }
    // The widget the pane shows right now (progress, message, grid or list).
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
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Thumbnails for visible cells and preloading, and the facts of a single selected image.
    void connectImageServices();
    void pathChanged(const QString &path);
    void updateContent();
    // Opens or closes the analysis road's alerts as the pane's flags say.
    void updateAnalysisAlerts();
    void openSettings();

    AppState &m_appState;
    const PaneIdentifier m_pane;
    ExplorerPaneState *m_state = nullptr;
    PaneCommandHandlers *m_commands = nullptr;
    QPointer<QMessageBox> m_analysisAlert;
    std::function<void()> m_openSettings;
    PaneSelectionController *m_selection = nullptr;
    DisplayItemModel *m_model = nullptr;
    QWidget *m_headerRow = nullptr;
    PathBreadcrumb *m_breadcrumb = nullptr;
    QStackedWidget *m_content = nullptr;
    QWidget *m_progress = nullptr;
    QLabel *m_message = nullptr;
    ExplorerGridView *m_grid = nullptr;
    ExplorerListView *m_list = nullptr;
    QString m_shownPath;
    bool m_hasLoaded = false;
    bool m_wasActive = false;
};
