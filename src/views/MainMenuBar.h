#pragma once

#include <QObject>
#include <QUrl>

#include <functional>

class AppState;
class FileHistoryCommands;
class QAction;
class QMenu;
class QMenuBar;

// The main window's menus: File, Edit, View, Search and Help. Items that act
// on files post a notification that the active pane answers; New Folder,
// Delete, Paste and Rename are off while the active pane has a transfer under
// way.
// Undo and Redo run the undo history's file work off the UI thread; its stacks
// and the panes' file work decide their enablement; the filter
// items set the session's file-type filter; Search opens the palette.
//
// Each key sequence belongs to one action only (Qt ignores a shortcut held by
// two). A focused text field keeps its own Ctrl+C/X/V/A/Z and Delete: it
// claims those keys before the window's shortcuts see them.
//
// A command whose target is not part of the window yet keeps its place, text
// and shortcut, disabled, until `setCommandAvailable` connects it; Rename also
// waits for the active pane's transfer.
class MainMenuBar : public QObject
{
    Q_OBJECT
public:
    enum class Command
    {
        rename,
        getInfo,
        searchPalette
    };

    // The publisher's pages behind the Help menu.
    static QUrl privacyPolicyURL();
    static QUrl termsOfServiceURL();

    using UrlOpener = std::function<void(const QUrl &url)>;

    // Fills `menuBar`; `openSettings` shows the Settings window and `quit`
    // closes the main window.
    MainMenuBar(AppState &appState, QMenuBar *menuBar, std::function<void()> openSettings, std::function<void()> quit,
                QObject *parent = nullptr);

    void setCommandAvailable(Command command, bool available);
    // Opens the Help pages (the desktop's browser by default).
    void setUrlOpener(UrlOpener opener) { m_urlOpener = std::move(opener); }

    QMenu *fileMenu() const { return m_file; }
    QMenu *editMenu() const { return m_edit; }
    QMenu *viewMenu() const { return m_view; }
    QMenu *searchMenu() const { return m_search; }
    QMenu *helpMenu() const { return m_help; }
    QAction *undoAction() const { return m_undo; }
    QAction *redoAction() const { return m_redo; }
    QAction *searchAction() const { return m_searchPalette; }
    QAction *renameAction() const { return m_rename; }
    QAction *getInfoAction() const { return m_getInfo; }
    QAction *deleteAction() const { return m_delete; }

private:
    void updateUndoRedo();
    // The commands that change the active pane's files wait for its transfer.
    void updatePaneFileCommands();
    QAction *postingAction(QMenu *menu, const QString &text, const QKeySequence &shortcut, const QString &name);

    AppState &m_appState;
    FileHistoryCommands *m_history = nullptr;
    UrlOpener m_urlOpener;
    QMenu *m_file = nullptr;
    QMenu *m_edit = nullptr;
    QMenu *m_view = nullptr;
    QMenu *m_search = nullptr;
    QMenu *m_help = nullptr;
    QAction *m_undo = nullptr;
    QAction *m_redo = nullptr;
    QAction *m_rename = nullptr;
    // Whether Rename is offered apart from the active pane's transfer.
    bool m_renameAvailable = false;
    QAction *m_getInfo = nullptr;
    QAction *m_searchPalette = nullptr;
    QAction *m_newFolder = nullptr;
    QAction *m_delete = nullptr;
    QAction *m_paste = nullptr;
};
