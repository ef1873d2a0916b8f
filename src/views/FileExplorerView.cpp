/*
 * Builds one explorer pane around a per-pane ExplorerPaneState, which the selection controller,
 * model, file commands, command handlers, drag and drop and context menus all share by reference.
 * Progress, placeholder, grid and list pages sit in one QStackedWidget, and updateContent picks
 * the page whenever the state's content, view mode or items change. The pane lists its folder on
 * first show and on each new path from NavigationState, then preloads thumbnails for the first
 * listed images. Mouse presses caught by an event filter make the pane active. The active-pane
 * state also decides the shade and which pane takes keyboard focus. Alerts and the conflict dialog
 * delete themselves on close and are tracked through QPointer members.
 */
#include "views/FileExplorerView.h"

#include "explorer/PaneAnalysisRoad.h"
#include "views/MainWindow.h"

#include <QMessageBox>
#include <QPushButton>

#include "explorer/DisplayItemModel.h"
#include "explorer/ExplorerPaneState.h"
#include "explorer/InfoSheetRequests.h"
#include "explorer/PaneCommandHandlers.h"
#include "explorer/PaneFileCommands.h"
#include "explorer/PaneSelectionController.h"
#include "views/explorer/EmptyFolderView.h"
#include "views/explorer/ExplorerGridView.h"
#include "views/explorer/ExplorerListView.h"
#include "views/explorer/FileCommandPrompts.h"
#include "views/explorer/FileConflictDialog.h"
#include "views/explorer/FolderErrorView.h"
#include "views/explorer/NoFolderView.h"
#include "views/explorer/PaneContextMenus.h"
#include "views/explorer/PaneDragDrop.h"
#include "views/explorer/PaneHeaderBar.h"
#include "views/explorer/PaneStatusBar.h"
#include "views/explorer/PathBreadcrumb.h"
#include "views/explorer/SelectionSummaryBar.h"
#include "views/info/FileInfoView.h"
#include "views/info/MetadataEditorView.h"
#include "views/style/Labels.h"

#include "state/AppState.h"

#include <QApplication>
#include <QDir>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {
// Opacity of the text colour laid over a pane that is not the active one.
constexpr double inactiveShade = 0.02;

// After a listing, thumbnails are made ahead of time for the first photos in
// display order: about the first screens of a grid. Visible cells ask for their
// own; preloading a whole 50,000-file folder would only churn the 1000-entry
// cache and queue the cells the user is looking at behind it.
constexpr qsizetype preloadLimit = 300;
} // namespace

FileExplorerView::FileExplorerView(AppState &appState, PaneIdentifier pane, QWidget *parent)
    : QWidget(parent), m_appState(appState), m_pane(pane)
{
    // Created first because every helper below takes the state by reference; the command handlers
    // also need the selection and file commands, so this order is required.
    m_state = new ExplorerPaneState(appState, pane, this);
    m_selection = new PaneSelectionController(*m_state, this);
    m_model = new DisplayItemModel(*m_state, appState.selectionTracker(), this);
    m_fileCommands = new PaneFileCommands(*m_state, this);
    m_fileCommands->setPrompts(FileCommandPrompts::forPane(this));
    m_commands = new PaneCommandHandlers(*m_state, *m_selection, *m_fileCommands, this);
    // The alerts follow the state's two flags: each change makes updateAnalysisAlerts open, keep
    // or close an alert.
    connect(m_state, &ExplorerPaneState::analysisAlertsChanged, this, &FileExplorerView::updateAnalysisAlerts);
    auto *infoRequests = new InfoSheetRequests(*m_state, this);
    connect(infoRequests, &InfoSheetRequests::fileInfoRequested, this, &FileExplorerView::showFileInfo);
    // Needs m_selection and m_model, which already exist here; it also hooks the preload onto each
    // applied listing.
    connectImageServices();

    m_header = new PaneHeaderBar(*m_state, *m_selection, this);
    m_header->setIndexEditorAvailable(true);
    connect(m_header, &PaneHeaderBar::indexEditorRequested, this, &FileExplorerView::showIndexEditor);

    m_content = new QStackedWidget(this);
    auto *progressPage = new QWidget(m_content);
    auto *progressLayout = new QVBoxLayout(progressPage);
    auto *progressBar = new QProgressBar(progressPage);
    // A 0..0 range makes QProgressBar show a busy indicator instead of a percentage.
    progressBar->setRange(0, 0);
    progressBar->setTextVisible(false);
    progressBar->setMaximumWidth(160);
    progressLayout->addWidget(progressBar, 0, Qt::AlignCenter);
    m_progress = progressPage;
    m_noFolder = new NoFolderView(m_content);
    m_empty = new EmptyFolderView(m_content);
    m_errorView = new FolderErrorView(m_content);
    m_grid = new ExplorerGridView(*m_state, *m_selection, *m_model, m_content);
    m_list = new ExplorerListView(*m_state, *m_selection, *m_model, m_content);
    // Pages are chosen with setCurrentWidget, never by index, so their order here does not matter.
    for (QWidget *page :
         {m_progress, static_cast<QWidget *>(m_noFolder), static_cast<QWidget *>(m_empty),
          static_cast<QWidget *>(m_errorView), static_cast<QWidget *>(m_grid), static_cast<QWidget *>(m_list)})
        m_content->addWidget(page);
    m_summaryBar = new SelectionSummaryBar(*m_state, this);
    m_statusBar = new PaneStatusBar(*m_state, this);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_header);
    layout->addWidget(Style::divider(this));
    layout->addWidget(m_content, 1);
    layout->addWidget(m_summaryBar);
    layout->addWidget(Style::divider(this));
    layout->addWidget(m_statusBar);

    // Any press inside the pane makes it the active one.
    for (QWidget *watched :
         {static_cast<QWidget *>(this), static_cast<QWidget *>(m_header), m_grid->viewport(), m_list->viewport(),
          static_cast<QWidget *>(m_noFolder), static_cast<QWidget *>(m_empty), static_cast<QWidget *>(m_errorView),
          m_progress, static_cast<QWidget *>(m_summaryBar), static_cast<QWidget *>(m_statusBar)})
        watched->installEventFilter(this);

    // Drops onto the empty-folder placeholder still reach the file commands, since that page
    // replaces the item views when nothing is listed.
    auto *dragDrop = new PaneDragDrop(*m_state, *m_fileCommands, *m_model, this);
    dragDrop->attachItemView(m_grid);
    dragDrop->attachItemView(m_list);
    dragDrop->attachDropTarget(m_empty);
    // File Info from the menus goes through this pane, so the sheet hands focus back here when it
    // closes.
    m_menus = new PaneContextMenus(
        *m_state, *m_selection, *m_fileCommands, [this](const DisplayItem &item) { showFileInfo(item); }, this);
    m_menus->attachItemView(m_grid);
    m_menus->attachItemView(m_list);
    m_menus->attachBackground(m_empty);

    connect(m_noFolder, &NoFolderView::openFolderRequested, m_header, &PaneHeaderBar::openFolderPanel);
    // Retry lists the same folder again through the state.
    connect(m_errorView, &FolderErrorView::retryRequested, m_state, &ExplorerPaneState::loadFiles);
    connect(m_empty, &EmptyFolderView::newFolderRequested, m_fileCommands, &PaneFileCommands::createNewFolder);
    connect(m_empty, &EmptyFolderView::pasteRequested, m_fileCommands, &PaneFileCommands::pasteFiles);
    // Paste on the empty placeholder depends on the shared clipboard and on the file commands
    // being idle, so both signals refresh it.
    connect(&appState.selectionState(), &SelectionState::changed, this, &FileExplorerView::updateEmptyFolderActions);
    connect(m_fileCommands, &PaneFileCommands::busyChanged, this, &FileExplorerView::updateEmptyFolderActions);
    connect(m_fileCommands, &PaneFileCommands::conflictDialogRequested, this, &FileExplorerView::showConflictDialog);
    updateEmptyFolderActions();

    // Seeded with the state's path so a notification for the folder already held does not list it
    // twice; the first listing comes from showEvent.
    m_shownPath = m_state->path();
    NavigationState &navigation = appState.navigationState();
    // Only this pane's side of the navigation state is followed.
    connect(&navigation,
            pane == PaneIdentifier::right ? &NavigationState::rightPanePathChanged
                                          : &NavigationState::leftPanePathChanged,
            this, &FileExplorerView::pathChanged);
    // A filter change re-derives the shown items without listing the folder again.
    connect(&appState.preferencesState(), &PreferencesState::fileTypeFilterChanged, m_state,
            [this] { m_state->updateDisplayItems(); });
    // The shade changes only when the pane gains or loses the active role.
    m_wasActive = m_state->isActivePane();
    connect(&appState.selectionState(), &SelectionState::activePaneChanged, this, [this] {
        // The signal is shared by both panes; only a change of this pane's own role repaints it or
        // moves focus.
        if (m_state->isActivePane() != m_wasActive) {
            m_wasActive = !m_wasActive;
            update();
            // A pane made active by other means than a click in it (the other
            // pane was hidden) takes the keys from the other pane; focus
            // elsewhere (a text field) is left where it is.
            QWidget *focus = QApplication::focusWidget();
            FileExplorerView *owner = nullptr;
            // Walks up from the focused widget to find which pane, if any, contains it.
            for (QWidget *w = focus; w && !owner; w = w->parentWidget())
                owner = qobject_cast<FileExplorerView *>(w);
            // Example: the left pane holds focus and is hidden, so this pane becomes active; owner
            // is the left pane, so this pane takes focus. With a text field outside both panes
            // focused, owner is null and focus stays there.
            if (m_wasActive && (!focus || (owner && owner != this)))
                takeFocus();
        }
    });
    // Each of these can change which page should show, so all of them route to updateContent.
    connect(m_state, &ExplorerPaneState::contentStateChanged, this, &FileExplorerView::updateContent);
    connect(m_state, &ExplorerPaneState::viewModeChanged, this, &FileExplorerView::updateContent);
    connect(m_state, &ExplorerPaneState::displayItemsChanged, this, &FileExplorerView::updateContent);
    // Run once now so the stack starts on the page that matches the initial state.
    updateContent();
}

FileExplorerView::~FileExplorerView() = default;

PaneAnalysisRoad &FileExplorerView::analysisRoad() const
{
    return m_commands->analysisRoad();
}

void FileExplorerView::updateAnalysisAlerts()
{
    // Both flags are read each time; when both are set the override confirmation is chosen, since
    // only one alert is open at a time.
    const bool wantOverride = m_state->showAnalysisOverrideConfirmation();
    const bool wantSetup = m_state->showSetupRequiredAlert();
    if (m_analysisAlert) {
        // The property tags which alert is open, so the current one is kept while its own flag is
        // still set.
        const bool isOverride = m_analysisAlert->property("analysisAlert").toString() == QLatin1String("override");
        if ((isOverride && wantOverride) || (!isOverride && wantSetup))
            return;
        // The flag was cleared elsewhere: the alert goes without acting.
        m_analysisAlert->disconnect(this);
        // The disconnect above keeps this alert's destroyed handlers from dismissing on the road;
        // close then deletes it through WA_DeleteOnClose.
        m_analysisAlert->close();
        // Cleared by hand because the QPointer only empties once the deferred deletion has
        // actually happened.
        m_analysisAlert = nullptr;
    }
    if (!wantOverride && !wantSetup)
        return;

    // Parented to the pane's window and window modal, so it blocks only that window; it frees
    // itself after any button.
    auto *alert = new QMessageBox(window());
    alert->setAttribute(Qt::WA_DeleteOnClose);
    alert->setWindowModality(Qt::WindowModal);
    alert->setTextFormat(Qt::PlainText);
    alert->setIcon(QMessageBox::Warning);
    // The road is captured by reference in the handlers below; those connections use this as
    // context, so they end with the pane.
    PaneAnalysisRoad &road = analysisRoad();
    if (wantOverride) {
        alert->setProperty("analysisAlert", QStringLiteral("override"));
        alert->setWindowTitle(QStringLiteral("Override Existing Analysis?"));
        alert->setText(QStringLiteral("Override Existing Analysis?"));
        alert->setInformativeText(QStringLiteral("One or more selected images already have AI analysis. Do you want "
                                                 "to skip files with existing analysis or override all?"));
        // One role for all three: the button box keeps buttons of one role
        // in the order added, so no desktop moves "Override All" first. The
        // default and Escape buttons are set below instead.
        QPushButton *cancel = alert->addButton(QStringLiteral("Cancel"), QMessageBox::ActionRole);
        QPushButton *skip = alert->addButton(QStringLiteral("Skip Existing"), QMessageBox::ActionRole);
        QPushButton *overrideAll = alert->addButton(QStringLiteral("Override All"), QMessageBox::ActionRole);
        // Enter picks Skip Existing and Escape picks Cancel, set explicitly because all three
        // buttons share one role.
        alert->setDefaultButton(skip);
        alert->setEscapeButton(cancel);
        // Skip passes false and Override All passes true to applyOverrideChoice; any other button,
        // that is Cancel, dismisses the confirmation.
        connect(alert, &QMessageBox::buttonClicked, this, [&road, skip, overrideAll](QAbstractButton *button) {
            if (button == skip)
                road.applyOverrideChoice(false);
            else if (button == overrideAll)
                road.applyOverrideChoice(true);
            else
                road.dismissOverrideConfirmation();
        });
        // Fires on every destruction, including after a button has answered, so
        // dismissOverrideConfirmation may follow applyOverrideChoice.
        connect(alert, &QObject::destroyed, this, [&road] { road.dismissOverrideConfirmation(); });
    } else {
        alert->setProperty("analysisAlert", QStringLiteral("setup"));
        alert->setWindowTitle(QStringLiteral("Setup Required"));
        alert->setText(QStringLiteral("Setup Required"));
        alert->setInformativeText(m_state->setupRequiredMessage());
        // Here the standard roles are used, so the box may order the two buttons by platform
        // convention.
        QPushButton *cancel = alert->addButton(QStringLiteral("Cancel"), QMessageBox::RejectRole);
        QPushButton *settings = alert->addButton(QStringLiteral("Open Settings"), QMessageBox::AcceptRole);
        alert->setDefaultButton(settings);
        alert->setEscapeButton(cancel);
        // Either button clears the flag first; only Open Settings goes on to the settings.
        connect(alert, &QMessageBox::buttonClicked, this, [this, &road, settings](QAbstractButton *button) {
            road.dismissSetupRequired();
            if (button == settings)
                openSettings();
        });
        // Fires on any destruction, so the flag is cleared even if the alert goes without a
        // button.
        connect(alert, &QObject::destroyed, this, [&road] { road.dismissSetupRequired(); });
    }
    m_analysisAlert = alert;
    // open() returns at once; the answer arrives later through buttonClicked.
    alert->open();
}

void FileExplorerView::openSettings()
{
    // An action set by the owner takes precedence; otherwise the pane's top-level window is asked,
    // and only if it is a MainWindow.
    if (m_openSettings) {
        m_openSettings();
        return;
    }
    if (auto *main = qobject_cast<MainWindow *>(window()))
        main->showSettings();
}

QWidget *FileExplorerView::currentContent() const
{
    return m_content->currentWidget();
}

PathBreadcrumb &FileExplorerView::breadcrumb() const
{
    return m_header->breadcrumb();
}

QWidget &FileExplorerView::headerRow() const
{
    return *m_header;
}

void FileExplorerView::updateEmptyFolderActions()
{
    const bool idle = !m_fileCommands->isBusy();
    // New Folder needs only idle file commands; Paste also needs a non-empty clipboard.
    m_empty->setActionsEnabled(idle, idle && !m_appState.selectionState().clipboard().isEmpty());
}

void FileExplorerView::showConflictDialog()
{
    // Only one conflict dialog is shown at a time: a new request closes the current one, which
    // deletes itself on close.
    if (m_conflictDialog)
        m_conflictDialog->close();
    auto *dialog = new FileConflictDialog(m_fileCommands->pendingConflicts(), window());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    m_conflictDialog = dialog;
    // The QPointer lets the handler skip the call if the file commands are gone by the time the
    // dialog reports.
    QPointer<PaneFileCommands> commands(m_fileCommands);
    connect(dialog, &FileConflictDialog::resolved, this, [commands](FileSystemService::ConflictResolution resolution) {
        if (!commands)
            return;
        // Withdraws the dialog request before resolving the pending conflicts with the chosen
        // answer.
        commands->setShowConflictDialog(false);
        commands->resolveConflicts(resolution);
    });
    dialog->open();
}

void FileExplorerView::showFileInfo(const DisplayItem &item)
{
    // The sheet is parented to the pane; when it finishes, the pane hands the keys back.
    auto *sheet = new FileInfoView(m_appState, item, this);
    connect(sheet, &QDialog::finished, this, &FileExplorerView::returnFocusFromSheet);
    sheet->open();
}

void FileExplorerView::showIndexEditor()
{
    const QString folder = m_state->path();
    if (folder.isEmpty())
        return;
    // The path is built inside the shown folder: for /photos/trip it is /photos/trip/index.md.
    auto *sheet = new MetadataEditorView(QDir(folder).filePath(QStringLiteral("index.md")), this);
    connect(sheet, &QDialog::finished, this, &FileExplorerView::returnFocusFromSheet);
    sheet->open();
}

void FileExplorerView::returnFocusFromSheet()
{
    // The closed sheet may still count as the active window, and the window's
    // shortcuts (Ctrl+I, Ctrl+K) follow the active window, not the keys.
    window()->activateWindow();
    // Only the active pane reclaims focus; an inactive one leaves it where it is.
    if (m_state->isActivePane())
        takeFocus();
}

void FileExplorerView::pathChanged(const QString &path)
{
    // Setting the folder the pane already shows does not list it again.
    if (path == m_shownPath)
        return;
    // A new folder asks for focus once its items show, then the state lists it.
    m_shownPath = path;
    m_focusWhenShown = true;
    m_state->loadFiles();
}

void FileExplorerView::updateContent()
{
    // The grid or list gives up the focus while the progress or a message
    // shows; it takes it back once the items show again.
    if (m_content->currentWidget() && m_content->currentWidget()->hasFocus())
        m_focusWhenShown = true;
    // Precedence is loading, then error, then no folder, then empty, then items, so an error shows
    // only once loading has ended.
    if (m_state->isLoading()) {
        m_content->setCurrentWidget(m_progress);
    } else if (m_state->error()) {
        m_errorView->setError(*m_state->error());
        m_content->setCurrentWidget(m_errorView);
    } else if (m_state->path().isEmpty()) {
        m_content->setCurrentWidget(m_noFolder);
    } else if (m_state->displayItems().isEmpty()) {
        m_content->setCurrentWidget(m_empty);
    } else {
        QWidget *items = m_state->viewMode() == ViewMode::grid ? static_cast<QWidget *>(m_grid) : m_list;
        // Read before switching, because the page being left may hold focus, which then passes to
        // the items.
        const bool hadFocus = m_content->currentWidget() && m_content->currentWidget()->hasFocus();
        m_content->setCurrentWidget(items);
        // Example: at launch m_focusWhenShown is true, so the active pane's grid takes focus when
        // its first listing shows, while the inactive pane's grid does not.
        if (hadFocus || (m_focusWhenShown && m_state->isActivePane()))
            items->setFocus();
        // Before the first listing has started, the folder is still to come.
        if (m_hasLoaded || m_state->path().isEmpty())
            m_focusWhenShown = false;
    }
}

void FileExplorerView::takeFocus()
{
    // While progress or a placeholder shows, focus is deferred until updateContent next shows the
    // items.
    QWidget *shown = m_content->currentWidget();
    if (shown == m_grid || shown == m_list)
        shown->setFocus();
    else
        m_focusWhenShown = true; // once the folder has loaded
}

void FileExplorerView::focusInEvent(QFocusEvent *event)
{
    QWidget::focusInEvent(event);
    // The pane never keeps focus itself; it passes focus on at once, or defers it.
    takeFocus();
}

void FileExplorerView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Listing waits for the first show, so a pane that is never shown does not list; later shows
    // do not list again.
    if (!m_hasLoaded) {
        m_hasLoaded = true;
        m_state->loadFiles();
    }
}

void FileExplorerView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // The base fill comes first. On an inactive pane the text colour is laid over it at alpha 0.02
    // (inactiveShade), a faint tint in either theme.
    painter.fillRect(rect(), palette().color(QPalette::Base));
    if (!m_state->isActivePane()) {
        QColor shade = palette().color(QPalette::WindowText);
        shade.setAlphaF(float(inactiveShade));
        painter.fillRect(rect(), shade);
    }
}

bool FileExplorerView::eventFilter(QObject *watched, QEvent *event)
{
    // The event is never consumed: the press only activates the pane, and the watched widget still
    // handles it.
    if (event->type() == QEvent::MouseButtonPress && !m_state->isActivePane())
        m_state->activatePane();
    return QWidget::eventFilter(watched, event);
}

void FileExplorerView::connectImageServices()
{
    // The lambdas capture AppState by reference and look the service up on each call.
    AppState &appState = m_appState;
    m_selection->setMetadataReader(
        [&appState](const QString &path) { return appState.metadataService().metadata(path); });
    m_model->setThumbnailSource(
        [&appState](const QString &path) { return appState.thumbnailService().thumbnail(path); });
    // Runs after each applied listing, in display order.
    connect(m_state, &ExplorerPaneState::listingApplied, this, [this] {
        QStringList paths;
        // Only what the cells show: a pair's RAW half never appears in the
        // grid (the photo stands for both), so it is not decoded ahead.
        for (const DisplayItem &item : m_state->displayItems()) {
            const FileItem &shown = item.primaryFile();
            if (isImage(shown.fileType))
                paths.append(shown.path);
            // Checked after each item, so at most preloadLimit (300) paths are collected however
            // long the listing is; a folder without images sends no preload.
            if (paths.size() >= preloadLimit)
                break;
        }
        if (!paths.isEmpty())
            m_appState.thumbnailService().preloadThumbnails(paths);
    });
}
