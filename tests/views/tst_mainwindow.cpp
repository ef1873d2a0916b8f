/*
 * Checks MainWindow's title and minimum size, its Preferences entry, whether tool actions are
 * enabled, and that closing it ends the application. Every window gets a pane factory that returns
 * plain widgets, so only the window's own behaviour is under test. initTestCase installs a LogSink
 * that drops every record, which keeps log output out of the run.
 */
#include "platform/LogSink.h"
#include "state/AppState.h"
#include "views/MainMenuBar.h"
#include "views/MainWindow.h"
#include "views/SettingsWindow.h"
#include "views/layers/LayerFactories.h"

#include <QMenuBar>
#include <QtTest>

class MainWindowTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        LogSink::setSink([](const LogRecord &) {});
    }

    void titleAndMinimumSize()
    {
        AppState state;
        MainWindow window(state, [](PaneIdentifier) { return new QWidget; });
        QCOMPARE(window.windowTitle(), QStringLiteral("Quorvela"));
        // Asking for 800x500, below the minimum, must still give a window of at least 1200x700
        // once shown.
        window.resize(800, 500);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY(window.width() >= 1200);
        QVERIFY(window.height() >= 700);
        QCOMPARE(window.minimumSize(), QSize(1200, 700));
    }

    void preferencesOpenTheSettingsWindowOnTheSameState()
    {
        AppState state;
        MainWindow window(state, [](PaneIdentifier) { return new QWidget; });
        QAction *preferences = nullptr;
        // Searches each top-level menu's actions for the entry by its text, including the ellipsis
        // character.
        for (QAction *menu : window.menuBar()->actions())
            for (QAction *action : menu->menu()->actions())
                if (action->text() == QStringLiteral("Preferences…"))
                    preferences = action;
        QVERIFY(preferences);
        QCOMPARE(preferences->shortcut(), QKeySequence(QStringLiteral("Ctrl+,")));
        // Triggering the entry must open the settings window as a separate, visible top-level
        // window.
        preferences->trigger();
        QVERIFY(window.settingsWindow());
        QVERIFY(window.settingsWindow()->isWindow());
        QVERIFY(window.settingsWindow()->isVisible());
    }

    void toolsBecomeUsableOnceTheirLayerCanBeBuilt()
    {
        AppState state;
        MainWindow bare(state, [](PaneIdentifier) { return new QWidget; });
        // With no search layer factory the search action stays disabled.
        QVERIFY(!bare.menus()->searchAction()->isEnabled());

        LayerFactories layers;
        // Passing a factory for the search layer as the fourth argument enables the action, and
        // triggering it records search as AppState's active modal.
        layers.search = [](QWidget *parent) { return new QWidget(parent); };
        MainWindow window(
            state, [](PaneIdentifier) { return new QWidget; }, {}, layers);
        QAction *search = window.menus()->searchAction();
        QVERIFY(search->isEnabled());
        search->trigger();
        QCOMPARE(state.modalState().activeModal(), std::optional(UIModalState::ActiveModal::search));
    }

    void closingTheMainWindowQuitsEvenWithSettingsOpen()
    {
        AppState state;
        MainWindow window(state, [](PaneIdentifier) { return new QWidget; });
        window.show();
        window.showSettings();
        // Closing from inside the event loop makes exec() return; 0 means the close quit the
        // application even with settings still open.
        QTimer::singleShot(0, &window, [&window] { window.close(); });
        // Guard only: if closing failed to quit, end the loop with an error code.
        QTimer::singleShot(10000, [] { QCoreApplication::exit(1); });
        QCOMPARE(QCoreApplication::exec(), 0);
    }
};

QTEST_MAIN(MainWindowTest)
#include "tst_mainwindow.moc"
