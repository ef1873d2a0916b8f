#include "views/MainWindow.h"

#include "state/AppState.h"
#include "views/DeleteKeyScope.h"
#include "views/MainMenuBar.h"
#include "views/MainToolbar.h"
#include "views/SettingsWindow.h"
#include "views/explorer/FileCommandPrompts.h"
#include "views/layers/MainLayerHost.h"
#include "views/style/ScrollWheelGuard.h"

#include <QApplication>
#include <QCloseEvent>
#include <QMenuBar>
#include <QPointer>

#include <array>
#include <utility>

MainWindow::MainWindow(AppState &appState, MainView::PaneFactory paneFactory, MainView::PreviewFactory previewFactory,
                       LayerFactories layerFactories, QWidget *parent)
    : QMainWindow(parent), m_appState(appState)
{
    setWindowTitle(QStringLiteral("Quorvela"));
    setMinimumSize(minimumWidth, minimumHeight);
    // Scrolling any window of the application never turns a value control
    // that happens to pass under the pointer.
    ScrollWheelGuard::install();
    m_mainView = new MainView(appState, std::move(paneFactory), std::move(previewFactory), this);
    setCentralWidget(m_mainView);
    // A tool becomes usable once its layer can be built.
    const bool hasPalette = bool(layerFactories.search);
    const bool hasRenameSheet = bool(layerFactories.rename);
    const std::array<std::pair<MainToolbar::Tool, bool>, 5> tools{{
        {MainToolbar::Tool::templates, bool(layerFactories.templateManager)},
        {MainToolbar::Tool::rename, bool(layerFactories.rename)},
        {MainToolbar::Tool::resize, bool(layerFactories.resize)},
        {MainToolbar::Tool::metadata, bool(layerFactories.metadataAdjustment)},
        {MainToolbar::Tool::analyze, bool(layerFactories.analysisProgress)},
    }};
    m_layerHost = new MainLayerHost(appState, m_mainView->detailColumn(), std::move(layerFactories), this);

    m_menus = new MainMenuBar(
        appState, menuBar(), [this] { showSettings(); }, [this] { close(); }, this);
    m_toolbar = new MainToolbar(
        appState, m_menus->searchAction(), [this] { showSettings(); }, this);
    addToolBar(Qt::TopToolBarArea, m_toolbar);
    // The keys go back to the active pane when a layer closes, and Delete
    // acts only from a pane or the window itself.
    m_layerHost->setFocusReturn([view = QPointer<MainView>(m_mainView)] {
        if (view)
            view->focusActivePane();
    });
    new DeleteKeyScope(*this, *m_menus->deleteAction());
    // The panes answer "getInfo" with the information sheet.
    m_menus->setCommandAvailable(MainMenuBar::Command::getInfo, true);
    m_menus->setCommandAvailable(MainMenuBar::Command::searchPalette, hasPalette);
    if (hasRenameSheet) {
        // Edit > Rename (F2) opens the rename sheet for the active pane's
        // selection: usable while there is one (the menus hold it back while
        // a transfer of that pane is still moving its files).
        auto updateRename = [this] {
            m_menus->setCommandAvailable(MainMenuBar::Command::rename,
                                         !m_appState.selectionState().currentSelection().isEmpty());
        };
        connect(&appState.selectionState(), &SelectionState::changed, this, updateRename);
        updateRename();
    }
    for (const auto &[tool, available] : tools)
        m_toolbar->setToolAvailable(tool, available);
    setUnifiedTitleAndToolBarOnMac(true);
    connect(&appState.undoService(), &UndoService::alertRequested, this,
            [this](const QString &message, const QString &informativeText) {
                FileCommandPrompts::showAlert(this, message, informativeText);
            });
}

MainWindow::~MainWindow()
{
    delete m_settingsWindow;
}

void MainWindow::showSettings()
{
    // Without a parent window: a window-modal sheet of the main window (the
    // information sheet asks for setup this way) would otherwise block the
    // very window it sends the user to.
    if (!m_settingsWindow)
        m_settingsWindow = new SettingsWindow(m_appState);
    m_settingsWindow->show();
    m_settingsWindow->raise();
    m_settingsWindow->activateWindow();
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    // The Settings window is a top-level window of its own; closing the main
    // window ends the application even while it is open.
    QMainWindow::closeEvent(event);
    if (event->isAccepted())
        QCoreApplication::quit();
}
