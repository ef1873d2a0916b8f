#include "views/MainWindow.h"

#include "state/AppState.h"
#include "views/MainMenuBar.h"
#include "views/MainToolbar.h"
#include "views/SettingsWindow.h"
#include "views/explorer/FileCommandPrompts.h"
#include "views/layers/MainLayerHost.h"

#include <QApplication>
#include <QCloseEvent>
#include <QMenuBar>

#include <array>
#include <utility>

MainWindow::MainWindow(AppState &appState, MainView::PaneFactory paneFactory, MainView::PreviewFactory previewFactory,
                       LayerFactories layerFactories, QWidget *parent)
    : QMainWindow(parent), m_appState(appState)
{
    setWindowTitle(QStringLiteral("Quorvela"));
    setMinimumSize(minimumWidth, minimumHeight);
    m_mainView = new MainView(appState, std::move(paneFactory), std::move(previewFactory), this);
    setCentralWidget(m_mainView);
    // A tool becomes usable once its layer can be built.
    const bool hasPalette = bool(layerFactories.search);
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
    // The panes answer "getInfo" with the information sheet.
    m_menus->setCommandAvailable(MainMenuBar::Command::getInfo, true);
    m_menus->setCommandAvailable(MainMenuBar::Command::searchPalette, hasPalette);
    for (const auto &[tool, available] : tools)
        m_toolbar->setToolAvailable(tool, available);
    setUnifiedTitleAndToolBarOnMac(true);
    connect(&appState.undoService(), &UndoService::alertRequested, this,
            [this](const QString &message, const QString &informativeText) {
                FileCommandPrompts::showAlert(this, message, informativeText);
            });
}

void MainWindow::showSettings()
{
    if (!m_settingsWindow)
        m_settingsWindow = new SettingsWindow(m_appState, this);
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
