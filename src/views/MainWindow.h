#pragma once

#include <QMainWindow>

class AppState;

// The one main window: titled "Quorvela", never smaller than 1200 by 700.
// Closing it quits the application, even while another window is open.
class MainWindow : public QMainWindow
{
    Q_OBJECT
public:
    static constexpr int minimumWidth = 1200;
    static constexpr int minimumHeight = 700;

    explicit MainWindow(AppState &appState, QWidget *parent = nullptr);

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    AppState &m_appState;
};
