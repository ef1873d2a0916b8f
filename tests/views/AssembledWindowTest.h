#pragma once

#include "explorer/ExplorerPaneState.h"
#include "explorer/PaneFileCommands.h"
#include "state/AppState.h"
#include "views/AssembledWindow.h"
#include "views/FileExplorerView.h"
#include "views/MainView.h"
#include "views/MainWindow.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>
#include <memory>

// The base of tests that drive the window as the application assembles it,
// over real temporary folders: it makes the shared state, shows the window
// with its two panes on given folders, and presses keys where a user's keys
// would go. The test classes add their own slots.
class AssembledWindowTest : public QObject
{
protected:
    QTemporaryDir m_dir;
    std::unique_ptr<AppState> m_appState;
    std::unique_ptr<AssembledWindow> m_assembled;

    // Both panes shown, every file type listed, the left pane active.
    void makeAppState()
    {
        m_appState = std::make_unique<AppState>();
        m_appState->preferencesState().setFileTypeFilter(FileTypeFilter::all);
        m_appState->preferencesState().setLayoutMode(LayoutMode::dualExplorer);
        m_appState->selectionState().setActivePane(PaneIdentifier::left);
    }

    // Closes the window and lets the state's workers finish before it goes.
    void closeWindowAndState()
    {
        if (m_assembled)
            window().hide();
        m_assembled.reset();
        if (!m_appState)
            return;
        m_appState->fileOperationQueue().waitForIdle();
        m_appState->fileSystemService().waitForListings();
        QCoreApplication::processEvents();
        m_appState.reset();
    }

    MainWindow &window() const { return m_assembled->window(); }

    FileExplorerView *pane(PaneIdentifier side) const
    {
        return qobject_cast<FileExplorerView *>(window().mainView()->pane(side));
    }

    // Builds and shows the window with its panes on the two folders, hands
    // each shown pane `prompts` in place of real dialogs and waits until it
    // has listed its folder.
    bool showWindow(const QString &leftFolder, const QString &rightFolder, const PaneFileCommands::Prompts &prompts)
    {
        m_appState->navigationState().setLeftPanePath(leftFolder);
        m_appState->navigationState().setRightPanePath(rightFolder);
        m_assembled = std::make_unique<AssembledWindow>(*m_appState);
        window().resize(1400, 800);
        window().show();
        window().activateWindow();
        if (!QTest::qWaitForWindowActive(&window()))
            return false;
        for (PaneIdentifier side : {PaneIdentifier::left, PaneIdentifier::right}) {
            FileExplorerView *shown = pane(side);
            if (!shown)
                continue;
            shown->fileCommands().setPrompts(prompts);
            if (!QTest::qWaitFor([shown] { return !shown->state().isLoading(); }))
                return false;
        }
        return true;
    }

    // Where a real key press goes: the focused widget of the active window.
    static QWidget *keyTarget()
    {
        if (QWidget *focus = QApplication::focusWidget())
            return focus;
        return QApplication::activeWindow();
    }

    void press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QWidget *target = keyTarget();
        QVERIFY2(target, "no window takes the keys");
        QTest::keyClick(target, Qt::Key(key), modifiers);
    }
};
