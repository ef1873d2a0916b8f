#pragma once

#include "views/MainView.h"
#include "views/layers/LayerFactories.h"

#include <QMainWindow>

class AppState;
class MainMenuBar;
class MainToolbar;
class MainLayerHost;
class SettingsWindow;

// The one main window: titled "Quorvela", never smaller than 1200 by 700, with
// the menus, the toolbar and the MainView as its content. Closing it (or File >
// Quit) quits the application, even while another window is open. A failed
// undo or redo is shown here as a warning.
class MainWindow : public QMainWindow
{
    Q_OBJECT
public:
    static constexpr int minimumWidth = 1200;
    static constexpr int minimumHeight = 700;

    MainWindow(AppState &appState, MainView::PaneFactory paneFactory, MainView::PreviewFactory previewFactory = {},
               LayerFactories layerFactories = {}, QWidget *parent = nullptr);
    ~MainWindow() override;

    MainView *mainView() const { return m_mainView; }
    // The sheets and overlays over the detail column.
    MainLayerHost *layerHost() const { return m_layerHost; }

    // Shows the Settings window, creating it on first use. It is a window of
    // its own (no parent), owned by this one.
    void showSettings();
    SettingsWindow *settingsWindow() const { return m_settingsWindow; }
    MainMenuBar *menus() const { return m_menus; }
    MainToolbar *toolbar() const { return m_toolbar; }

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    AppState &m_appState;
    SettingsWindow *m_settingsWindow = nullptr;
    MainView *m_mainView = nullptr;
    MainMenuBar *m_menus = nullptr;
    MainToolbar *m_toolbar = nullptr;
    MainLayerHost *m_layerHost = nullptr;
};
