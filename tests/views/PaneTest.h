#pragma once

#include "explorer/ExplorerPaneState.h"
#include "state/AppState.h"
#include "views/FileExplorerView.h"

#include <QMenu>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>
#include <memory>

// The base of tests that drive one explorer pane on its own over real
// temporary folders: it makes the shared state, shows a pane on a folder once
// the test has set it up, and finds the pane's items and menu entries. The
// test classes add their own slots.
class PaneTest : public QObject
{
protected:
    QTemporaryDir m_dir;
    std::unique_ptr<AppState> m_appState;

    void makeAppState(FileTypeFilter filter)
    {
        m_appState = std::make_unique<AppState>();
        m_appState->preferencesState().setFileTypeFilter(filter);
    }

    // Lets the state's workers finish before it goes.
    void releaseAppState()
    {
        m_appState->fileOperationQueue().waitForIdle();
        m_appState->fileSystemService().waitForListings();
        m_appState.reset();
    }

    void setPanePath(PaneIdentifier side, const QString &folder)
    {
        if (side == PaneIdentifier::left)
            m_appState->navigationState().setLeftPanePath(folder);
        else
            m_appState->navigationState().setRightPanePath(folder);
    }

    // A pane of `side` on `folder`, handed to `prepare` (prompts, application
    // lister) before it is shown, and returned once it has listed the folder.
    std::unique_ptr<FileExplorerView> showPane(PaneIdentifier side, const QString &folder,
                                               const std::function<void(FileExplorerView &)> &prepare = {})
    {
        setPanePath(side, folder);
        auto pane = std::make_unique<FileExplorerView>(*m_appState, side);
        if (prepare)
            prepare(*pane);
        pane->resize(700, 500);
        pane->show();
        [&] { QTRY_VERIFY(!pane->state().isLoading()); }();
        return pane;
    }

    static const DisplayItem &itemNamed(FileExplorerView &pane, const QString &name)
    {
        for (const DisplayItem &item : pane.state().displayItems())
            if (item.displayName() == name)
                return item;
        qFatal("no item %s", qPrintable(name));
    }

    static QAction *entry(const QMenu *menu, const QString &text)
    {
        for (QAction *action : menu->actions())
            if (action->text() == text)
                return action;
        return nullptr;
    }
};
