/*
 * Tests the main window's menu bar and toolbar on a MainWindow whose panes are plain widgets, with
 * logging silenced. Each test gets a fresh AppState and window from init; cleanup destroys the
 * window before the state it was built on. Notifications are watched with a QSignalSpy on
 * NotificationHub::posted, state changes through AppState::changed, and the stored session filter
 * through UserDefaults. Data-driven tests pair each menu item with its title, shortcut and the
 * notification or value it must produce, while the rest check enablement, the search palette, undo
 * failure, help links, Quit and the toolbar's pickers.
 */
#include "views/MainMenuBar.h"
#include "views/MainToolbar.h"
#include "views/MainWindow.h"

#include "platform/LogSink.h"
#include "platform/NotificationHub.h"
#include "platform/NotificationNames.h"
#include "platform/UserDefaults.h"
#include "state/AppState.h"
#include "support/FakeItems.h"

#include <QAbstractButton>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QToolButton>
#include <QtTest>

namespace {
// Returns the first action whose text matches exactly, or null when none does.
QAction *findAction(QMenu *menu, const QString &text)
{
    for (QAction *action : menu->actions())
        if (action->text() == text)
            return action;
    return nullptr;
}

// Separators become "-", so a whole menu compares as one list of strings.
QStringList texts(QMenu *menu)
{
    QStringList result;
    for (QAction *action : menu->actions())
        result.append(action->isSeparator() ? QStringLiteral("-") : action->text());
    return result;
}
} // namespace

// The main window's menus and toolbar: what each item says, which key it
// holds, what it posts or sets, and when it is enabled.
class MainMenuBarTest : public QObject
{
    Q_OBJECT
private:
    std::unique_ptr<AppState> m_state;
    std::unique_ptr<MainWindow> m_window;

    MainMenuBar &menus() { return *m_window->menus(); }
    MainToolbar &toolbar() { return *m_window->toolbar(); }

private Q_SLOTS:
    void initTestCase()
    {
        LogSink::setSink([](const LogRecord &) {});
    }
    void init()
    {
        m_state = std::make_unique<AppState>();
        // Each pane is a bare QWidget, so only the window's menus and toolbar are exercised.
        m_window = std::make_unique<MainWindow>(*m_state, [](PaneIdentifier) { return new QWidget; });
    }
    void cleanup()
    {
        m_window.reset();
        m_state.reset();
    }

    void menusInOrder()
    {
        QStringList titles;
        for (QAction *menu : m_window->menuBar()->actions())
            titles.append(menu->text());
        // The menu bar holds exactly five menus, in this order.
        QCOMPARE(titles, (QStringList{"File", "Edit", "View", "Search", "Help"}));
        QCOMPARE(texts(menus().fileMenu()), (QStringList{"New Folder", "-", "Delete", "-", "Quit"}));
        QCOMPARE(texts(menus().editMenu()), (QStringList{"Undo", "Redo", "-", "Copy", "Cut", "Paste", "-", "Select All",
                                                         "-", "Rename", "-", "Get Info", "-", "Preferences…"}));
        QCOMPARE(texts(menus().viewMenu()), (QStringList{"Toggle View Mode", "Refresh", "-", "Show All Files",
                                                         "Show Photos Only", "Show Combined (RAW+Photo)"}));
        QCOMPARE(texts(menus().searchMenu()), QStringList{"Search / Command Palette"});
        QCOMPARE(texts(menus().helpMenu()), (QStringList{"Privacy Policy", "Terms of Service"}));
        // One main window: nothing offers another.
        for (QAction *menu : m_window->menuBar()->actions())
            QVERIFY(!findAction(menu->menu(), "New Window"));
    }

    void itemsPostTheirNotificationOnce_data()
    {
        QTest::addColumn<QString>("menu");
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("shortcut");
        QTest::addColumn<QString>("posted");
        QTest::newRow("New Folder") << "File"
                                    << "New Folder"
                                    << "Ctrl+Shift+N" << NotificationNames::createNewFolder;
        QTest::newRow("Delete") << "File"
                                << "Delete"
                                << "Del" << NotificationNames::deleteSelectedFiles;
        QTest::newRow("Copy") << "Edit"
                              << "Copy"
                              << "Ctrl+C" << NotificationNames::copySelectedFiles;
        QTest::newRow("Cut") << "Edit"
                             << "Cut"
                             << "Ctrl+X" << NotificationNames::cutSelectedFiles;
        QTest::newRow("Paste") << "Edit"
                               << "Paste"
                               << "Ctrl+V" << NotificationNames::pasteFiles;
        QTest::newRow("Select All") << "Edit"
                                    << "Select All"
                                    << "Ctrl+A" << NotificationNames::selectAllFiles;
        QTest::newRow("Rename") << "Edit"
                                << "Rename"
                                << "F2" << NotificationNames::renameSelectedFile;
        QTest::newRow("Get Info") << "Edit"
                                  << "Get Info"
                                  << "Ctrl+I" << NotificationNames::getInfo;
        QTest::newRow("Toggle View Mode") << "View"
                                          << "Toggle View Mode"
                                          << "Ctrl+1" << NotificationNames::toggleViewMode;
        QTest::newRow("Refresh") << "View"
                                 << "Refresh"
                                 << "Ctrl+R" << NotificationNames::refreshFileExplorers;
    }
    void itemsPostTheirNotificationOnce()
    {
        QFETCH(QString, menu);
        QFETCH(QString, item);
        QFETCH(QString, shortcut);
        QFETCH(QString, posted);
        // Rename and Get Info are made available first, since availability decides whether
        // isEnabled passes.
        menus().setCommandAvailable(MainMenuBar::Command::rename, true);
        menus().setCommandAvailable(MainMenuBar::Command::getInfo, true);
        QMenu *owner = nullptr;
        // Finds the menu by its title in the menu bar.
        for (QAction *entry : m_window->menuBar()->actions())
            if (entry->text() == menu)
                owner = entry->menu();
        QAction *action = findAction(owner, item);
        QVERIFY(action);
        QCOMPARE(action->shortcut().toString(), shortcut);
        QVERIFY(action->isEnabled());
        // Each post carries the name first and an optional object second; an invalid second
        // argument means nothing was attached.
        QSignalSpy spy(&NotificationHub::instance(), &NotificationHub::posted);
        action->trigger();
        // Triggering posts exactly once, so no item posts a second time through another path.
        QCOMPARE(spy.size(), 1);
        QCOMPARE(spy.at(0).at(0).toString(), posted);
        QVERIFY(!spy.at(0).at(1).isValid());
    }

    void commandsWaitForTheirTargets()
    {
        // Rename and Search start disabled until their commands are made available.
        QVERIFY(!menus().renameAction()->isEnabled());
        QVERIFY(menus().getInfoAction()->isEnabled()); // the panes open the information sheet
        QVERIFY(!menus().searchAction()->isEnabled());
        QCOMPARE(menus().renameAction()->shortcut().toString(), QStringLiteral("F2"));
        QVERIFY(!toolbar().button("Search")->isEnabled());
        menus().setCommandAvailable(MainMenuBar::Command::searchPalette, true);
        // Making the search palette available also enables the toolbar's Search button.
        QVERIFY(toolbar().button("Search")->isEnabled());
    }

    void searchOpensThePaletteFromMenuAndToolbar()
    {
        menus().setCommandAvailable(MainMenuBar::Command::searchPalette, true);
        QCOMPARE(menus().searchAction()->shortcut().toString(), QStringLiteral("Ctrl+K"));
        QSignalSpy changes(m_state.get(), &AppState::changed);
        toolbar().button("Search")->click();
        // Search sets the active modal directly and AppState reports a change.
        QCOMPARE(m_state->modalState().activeModal(), std::optional(UIModalState::ActiveModal::search));
        QVERIFY(!changes.isEmpty());
        QCOMPARE(toolbar().button("Search")->toolTip(), QStringLiteral("Search files and commands (Ctrl+K)"));
        // Exactly one action holds Ctrl+K, or Qt would drop it as ambiguous.
        int holders = 0;
        for (QAction *action : m_window->findChildren<QAction *>())
            holders += action->shortcut() == QKeySequence(QStringLiteral("Ctrl+K")) ? 1 : 0;
        QCOMPARE(holders, 1);
        // Clears the modal so the key press below must open the palette again.
        m_state->modalState().setActiveModal(std::nullopt);
        m_window->show();
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
        // Ctrl+K sent to the window itself must reach the one action that holds it.
        QTest::keyClick(m_window.get(), Qt::Key_K, Qt::ControlModifier);
        QCOMPARE(m_state->modalState().activeModal(), std::optional(UIModalState::ActiveModal::search));
    }

    void undoFollowsTheHistoryAndWarnsWhenItFails()
    {
        QVERIFY(!menus().undoAction()->isEnabled());
        QVERIFY(!menus().redoAction()->isEnabled());
        // Records the deletion of a path that is not there, so undoing it fails.
        m_state->undoService().record(UndoService::UndoableOperation::make(
            UndoService::UndoableOperation::OperationType::deletion, {QStringLiteral("/gone/a.jpg")}));
        QVERIFY(menus().undoAction()->isEnabled());
        m_window->show();
        menus().undoAction()->trigger();
        QMessageBox *alert = nullptr;
        // The assignment inside QTRY keeps the alert once it appears; the double brackets mark it
        // as intended.
        QTRY_VERIFY((alert = m_window->findChild<QMessageBox *>(QStringLiteral("fileAlert"))));
        QCOMPARE(alert->text(), QStringLiteral("Undo Failed"));
        QCOMPARE(alert->informativeText(), QStringLiteral("Cannot undo delete. Check the Trash to restore files."));
        // A failed undo leaves the operation available.
        QVERIFY(menus().undoAction()->isEnabled());
        alert->close();
    }

    void filterItemsStoreTheSessionFilter_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("shortcut");
        QTest::addColumn<QString>("stored");
        QTest::newRow("photos") << "Show Photos Only"
                                << "Ctrl+3"
                                << "photosOnly";
        QTest::newRow("combined") << "Show Combined (RAW+Photo)"
                                  << "Ctrl+4"
                                  << "combined";
        QTest::newRow("all") << "Show All Files"
                             << "Ctrl+2"
                             << "all";
    }
    void filterItemsStoreTheSessionFilter()
    {
        QFETCH(QString, item);
        QFETCH(QString, shortcut);
        QFETCH(QString, stored);
        // Waits for preferences to finish initialising before setting the filter.
        QTRY_VERIFY(!m_state->preferencesState().isInitializing());
        // Starts from a filter other than the one chosen, combined for "all" and all otherwise, so
        // each trigger is a real change.
        m_state->preferencesState().setFileTypeFilter(stored == "all" ? FileTypeFilter::combined : FileTypeFilter::all);
        QAction *action = findAction(menus().viewMenu(), item);
        QCOMPARE(action->shortcut().toString(), shortcut);
        QSignalSpy changes(m_state.get(), &AppState::changed);
        action->trigger();
        // The value is stored under sessionFileTypeFilter as the filter's name.
        QCOMPARE(UserDefaults::store().value(QStringLiteral("sessionFileTypeFilter")).toString(), stored);
        QVERIFY(!changes.isEmpty());
        // The toolbar's picker follows.
        const int index = stored == "all" ? 0 : stored == "photosOnly" ? 1 : 2;
        QVERIFY(toolbar().filterSegment(index)->isChecked());
    }

    void helpLinksGoThroughTheOpener()
    {
        QList<QUrl> opened;
        // A replaced opener records the links instead of opening them.
        menus().setUrlOpener([&opened](const QUrl &url) { opened.append(url); });
        findAction(menus().helpMenu(), "Privacy Policy")->trigger();
        findAction(menus().helpMenu(), "Terms of Service")->trigger();
        // Each item opens its own URL, in the order triggered.
        QCOMPARE(opened, (QList<QUrl>{MainMenuBar::privacyPolicyURL(), MainMenuBar::termsOfServiceURL()}));
        for (const QUrl &url : opened)
            QCOMPARE(url.scheme(), QStringLiteral("https"));
    }

    void quitClosesTheMainWindow()
    {
        m_window->show();
        QAction *quit = findAction(menus().fileMenu(), "Quit");
        QCOMPARE(quit->shortcut().toString(), QStringLiteral("Ctrl+Q"));
        // Quit is triggered from inside the event loop exec starts below.
        QTimer::singleShot(0, quit, &QAction::trigger);
        // If Quit never ends the loop, this exits it with 1 after ten seconds and the comparison
        // with 0 fails.
        QTimer::singleShot(10000, [] { QCoreApplication::exit(1); });
        QCOMPARE(QCoreApplication::exec(), 0);
        QVERIFY(!m_window->isVisible());
    }

    void toolbarEnablementFollowsTheActiveSelection_data()
    {
        QTest::addColumn<QStringList>("selected"); // names; a trailing "/" marks a folder
        QTest::addColumn<bool>("inOtherPane");
        QTest::addColumn<bool>("rename");
        QTest::addColumn<bool>("images"); // Resize, Metadata, Analyze
        QTest::newRow("empty") << QStringList{} << false << false << false;
        QTest::newRow("folders only") << QStringList{"A/", "B/"} << false << true << false;
        QTest::newRow("other files only") << QStringList{"notes.txt"} << false << true << false;
        QTest::newRow("a RAW among folders") << QStringList{"A/", "x.cr2"} << false << true << true;
        QTest::newRow("a photo") << QStringList{"x.jpg"} << false << true << true;
        QTest::newRow("photos in the other pane") << QStringList{"x.jpg"} << true << false << false;
    }
    void toolbarEnablementFollowsTheActiveSelection()
    {
        QFETCH(QStringList, selected);
        QFETCH(bool, inOtherPane);
        QFETCH(bool, rename);
        QFETCH(bool, images);
        // Every tool is made available, so enablement depends only on the selection.
        for (MainToolbar::Tool tool :
             {MainToolbar::Tool::templates, MainToolbar::Tool::rename, MainToolbar::Tool::resize,
              MainToolbar::Tool::metadata, MainToolbar::Tool::analyze})
            toolbar().setToolAvailable(tool, true);
        QSet<FileItem> items;
        for (const QString &name : selected)
            items.insert(name.endsWith(u'/') ? FakeItems::folder(name.chopped(1)) : FakeItems::item(name));
        m_state->selectionState().setActivePane(PaneIdentifier::left);
        // The left pane is active, so a selection placed in the right pane enables no selection
        // tools.
        m_state->selectionState().setPaneSelection(inOtherPane ? PaneIdentifier::right : PaneIdentifier::left, items);
        // Rename needs any selection, folders included; the image tools need at least one photo or
        // RAW, so "A/" with "x.cr2" enables both.
        QCOMPARE(toolbar().button("Rename")->isEnabled(), rename);
        for (const char *title : {"Resize", "Metadata", "Analyze"})
            QCOMPARE(toolbar().button(title)->isEnabled(), images);
        // Templates and Settings stay enabled whatever is selected.
        for (const char *title : {"Templates", "Settings"})
            QVERIFY(toolbar().button(title)->isEnabled());
        QVERIFY(toolbar().layoutPicker()->isEnabled());
        QVERIFY(toolbar().filterPicker()->isEnabled());
    }

    void toolbarItemsAndPickers()
    {
        // Fixed widths of 140 and 200 px for the two pickers.
        QCOMPARE(toolbar().layoutPicker()->width(), 140);
        QCOMPARE(toolbar().filterPicker()->width(), 200);
        QCOMPARE(toolbar().layoutPicker()->toolTip(), QStringLiteral("Change layout mode"));
        QCOMPARE(toolbar().filterPicker()->toolTip(), QStringLiteral("Filter files by type"));
        QCOMPARE(toolbar().layoutSegment(1)->toolTip(), QStringLiteral("Explorer + Preview"));
        QCOMPARE(toolbar().filterSegment(2)->accessibleName(), QStringLiteral("Combined"));
        // Until their sheets are connected the tools wait, disabled.
        QVERIFY(!toolbar().button("Templates")->isEnabled());
        const QList<std::pair<const char *, const char *>> help{
            {"Templates", "Manage templates for renaming, organizing, resizing, and metadata"},
            {"Rename", "Batch rename selected files"},
            {"Resize", "Resize selected images"},
            {"Metadata", "Edit metadata of selected images"},
            {"Analyze", "Analyze selected images with AI"},
            {"Settings", "Open application preferences"}};
        for (const auto &[title, text] : help)
            QCOMPARE(toolbar().button(title)->toolTip(), QString::fromUtf8(text));
        QTRY_VERIFY(!m_state->preferencesState().isInitializing());
        // Segment 1 of the filter picker selects photos only and stores it for the session.
        toolbar().filterSegment(1)->click();
        QCOMPARE(m_state->preferencesState().fileTypeFilter(), FileTypeFilter::photosOnly);
        QCOMPARE(UserDefaults::store().value(QStringLiteral("sessionFileTypeFilter")).toString(),
                 QStringLiteral("photosOnly"));
        // Segment 2 of the layout picker is preview-explorer-left.
        toolbar().layoutSegment(2)->click();
        QCOMPARE(m_state->preferencesState().layoutMode(), LayoutMode::previewExplorerLeft);
        // The tools set the modal that the main window shows; Analyze posts.
        toolbar().setToolAvailable(MainToolbar::Tool::templates, true);
        toolbar().button("Templates")->click();
        QCOMPARE(m_state->modalState().activeModal(), std::optional(UIModalState::ActiveModal::templateManager));
        toolbar().setToolAvailable(MainToolbar::Tool::analyze, true);
        // One photo in the active pane is selected so Analyze is enabled before it is clicked.
        m_state->selectionState().setPaneSelection(m_state->selectionState().activePane(), {FakeItems::item("x.jpg")});
        QSignalSpy spy(&NotificationHub::instance(), &NotificationHub::posted);
        toolbar().button("Analyze")->click();
        QCOMPARE(spy.size(), 1);
        QCOMPARE(spy.at(0).at(0).toString(), NotificationNames::analyzeSelectedImages);
        toolbar().button("Settings")->click();
        // Settings creates the window's settings window.
        QVERIFY(m_window->settingsWindow());
    }
};

QTEST_MAIN(MainMenuBarTest)
#include "tst_mainmenubar.moc"
