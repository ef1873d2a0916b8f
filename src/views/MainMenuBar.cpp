/*
 * Builds the File, Edit, View, Search and Help menus on a given QMenuBar and keeps some items
 * enabled in step with app state. Most items only post a named notification through
 * NotificationHub for whatever listens to act on. Undo and Redo call FileHistoryCommands, and the
 * filter items set preferences. Search opens the search modal, while Quit and Preferences call the
 * functions passed in. Enabled states are recomputed on signals from the history, the transfer
 * activity and the active pane, because Qt menus are not rebuilt when they open.
 */
#include "views/MainMenuBar.h"

#include "explorer/FileHistoryCommands.h"
#include "platform/NotificationHub.h"
#include "platform/NotificationNames.h"
#include "state/AppState.h"

#include <QAction>
#include <QDesktopServices>
#include <QMenu>
#include <QMenuBar>

// The Help menu opens this through m_urlOpener, which by default passes it to QDesktopServices.
QUrl MainMenuBar::privacyPolicyURL()
{
    return QUrl(QStringLiteral("https://quorvela.com/privacy"));
}

QUrl MainMenuBar::termsOfServiceURL()
{
    return QUrl(QStringLiteral("https://quorvela.com/terms"));
}

// The name is captured by value, so each action posts its own notification every time it triggers;
// the menu owns the action.
QAction *MainMenuBar::postingAction(QMenu *menu, const QString &text, const QKeySequence &shortcut, const QString &name)
{
    QAction *action = menu->addAction(text);
    action->setShortcut(shortcut);
    connect(action, &QAction::triggered, this, [name] { NotificationHub::instance().post(name); });
    return action;
}

MainMenuBar::MainMenuBar(AppState &appState, QMenuBar *menuBar, std::function<void()> openSettings,
                         std::function<void()> quit, QObject *parent)
    : QObject(parent), m_appState(appState), m_urlOpener([](const QUrl &url) { QDesktopServices::openUrl(url); })
{
    m_file = menuBar->addMenu(QStringLiteral("File"));
    m_newFolder = postingAction(m_file, QStringLiteral("New Folder"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_N),
                                NotificationNames::createNewFolder);
    m_file->addSeparator();
    // Kept in m_delete so updatePaneFileCommands can disable it while the active pane's transfers
    // run.
    m_delete = postingAction(m_file, QStringLiteral("Delete"), QKeySequence(Qt::Key_Delete),
                             NotificationNames::deleteSelectedFiles);
    m_file->addSeparator();
    QAction *quitAction = m_file->addAction(QStringLiteral("Quit"));
    quitAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    // QuitRole lets Qt move the item to where the platform places Quit.
    quitAction->setMenuRole(QAction::QuitRole);
    // The quit function is moved into the lambda; an empty one makes Quit do nothing.
    connect(quitAction, &QAction::triggered, this, [quit = std::move(quit)] {
        if (quit)
            quit();
    });

    m_edit = menuBar->addMenu(QStringLiteral("Edit"));
    m_history = new FileHistoryCommands(appState, this);
    m_undo = m_edit->addAction(QStringLiteral("Undo"));
    m_undo->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
    connect(m_undo, &QAction::triggered, m_history, &FileHistoryCommands::undo);
    m_redo = m_edit->addAction(QStringLiteral("Redo"));
    m_redo->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z));
    connect(m_redo, &QAction::triggered, m_history, &FileHistoryCommands::redo);
    m_edit->addSeparator();
    postingAction(m_edit, QStringLiteral("Copy"), QKeySequence(Qt::CTRL | Qt::Key_C),
                  NotificationNames::copySelectedFiles);
    postingAction(m_edit, QStringLiteral("Cut"), QKeySequence(Qt::CTRL | Qt::Key_X),
                  NotificationNames::cutSelectedFiles);
    m_paste = postingAction(m_edit, QStringLiteral("Paste"), QKeySequence(Qt::CTRL | Qt::Key_V),
                            NotificationNames::pasteFiles);
    m_edit->addSeparator();
    postingAction(m_edit, QStringLiteral("Select All"), QKeySequence(Qt::CTRL | Qt::Key_A),
                  NotificationNames::selectAllFiles);
    m_edit->addSeparator();
    // F2, the desktop's rename key: Return opens the selected item in a pane.
    m_rename = postingAction(m_edit, QStringLiteral("Rename"), QKeySequence(Qt::Key_F2),
                             NotificationNames::renameSelectedFile);
    m_edit->addSeparator();
    m_getInfo = postingAction(m_edit, QStringLiteral("Get Info"), QKeySequence(Qt::CTRL | Qt::Key_I),
                              NotificationNames::getInfo);
    m_edit->addSeparator();
    QAction *preferences = m_edit->addAction(QStringLiteral("Preferences…"));
    preferences->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Comma));
    preferences->setMenuRole(QAction::PreferencesRole);
    connect(preferences, &QAction::triggered, this, [openSettings = std::move(openSettings)] {
        if (openSettings)
            openSettings();
    });

    m_view = menuBar->addMenu(QStringLiteral("View"));
    postingAction(m_view, QStringLiteral("Toggle View Mode"), QKeySequence(Qt::CTRL | Qt::Key_1),
                  NotificationNames::toggleViewMode);
    postingAction(m_view, QStringLiteral("Refresh"), QKeySequence(Qt::CTRL | Qt::Key_R),
                  NotificationNames::refreshFileExplorers);
    m_view->addSeparator();
    const std::pair<const char *, FileTypeFilter> filters[] = {{"Show All Files", FileTypeFilter::all},
                                                               {"Show Photos Only", FileTypeFilter::photosOnly},
                                                               {"Show Combined (RAW+Photo)", FileTypeFilter::combined}};
    // Shortcuts follow the array order: Ctrl+2 shows all files, Ctrl+3 photos only and Ctrl+4
    // combined, since Qt's digit key codes are consecutive.
    int key = Qt::Key_2;
    for (const auto &[text, filter] : filters) {
        QAction *action = m_view->addAction(QString::fromUtf8(text));
        action->setShortcut(QKeySequence(Qt::CTRL | Qt::Key(key++)));
        // filter is copied into an init-capture because a structured binding cannot be captured
        // directly before C++20; changed is emitted after the preference is set.
        connect(action, &QAction::triggered, this, [this, filter = filter] {
            m_appState.preferencesState().setFileTypeFilter(filter);
            Q_EMIT m_appState.changed();
        });
    }

    m_search = menuBar->addMenu(QStringLiteral("Search"));
    m_searchPalette = m_search->addAction(QStringLiteral("Search / Command Palette"));
    m_searchPalette->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_K));
    connect(m_searchPalette, &QAction::triggered, this, [this] {
        // Sets the modal state, then emits AppState's changed so its listeners see the new modal.
        m_appState.modalState().setActiveModal(UIModalState::ActiveModal::search);
        Q_EMIT m_appState.changed();
    });

    m_help = menuBar->addMenu(QStringLiteral("Help"));
    connect(m_help->addAction(QStringLiteral("Privacy Policy")), &QAction::triggered, this,
            [this] { m_urlOpener(privacyPolicyURL()); });
    connect(m_help->addAction(QStringLiteral("Terms of Service")), &QAction::triggered, this,
            [this] { m_urlOpener(termsOfServiceURL()); });

    // Rename, Get Info and Search start disabled until the owner reports them available through
    // setCommandAvailable.
    for (Command command : {Command::rename, Command::getInfo, Command::searchPalette})
        setCommandAvailable(command, false);
    // Qt menus are not rebuilt when they open: Undo and Redo follow the
    // stacks and the file work, the pane commands the active pane's work.
    connect(m_history, &FileHistoryCommands::availabilityChanged, this, &MainMenuBar::updateUndoRedo);
    // Run once now so Undo and Redo match the stacks before any signal arrives.
    updateUndoRedo();
    connect(&appState.transferActivity(), &TransferActivity::changed, this, &MainMenuBar::updatePaneFileCommands);
    connect(&appState.selectionState(), &SelectionState::activePaneChanged, this, &MainMenuBar::updatePaneFileCommands);
    updatePaneFileCommands();
}

void MainMenuBar::setCommandAvailable(Command command, bool available)
{
    // Rename is not enabled directly: updatePaneFileCommands combines its availability with the
    // active pane's idle state.
    switch (command) {
    case Command::rename:
        m_renameAvailable = available;
        updatePaneFileCommands();
        break;
    case Command::getInfo:
        m_getInfo->setEnabled(available);
        break;
    case Command::searchPalette:
        m_searchPalette->setEnabled(available);
        break;
    }
}

void MainMenuBar::updateUndoRedo()
{
    m_undo->setEnabled(m_history->canUndo());
    m_redo->setEnabled(m_history->canRedo());
}

void MainMenuBar::updatePaneFileCommands()
{
    // Only the active pane's transfers count, so work in the other pane leaves these items
    // enabled.
    const bool idle = !m_appState.transferActivity().isBusy(m_appState.selectionState().activePane());
    for (QAction *action : {m_newFolder, m_delete, m_paste})
        action->setEnabled(idle);
    // Rename needs both the owner's availability and an idle active pane.
    m_rename->setEnabled(m_renameAvailable && idle);
}
