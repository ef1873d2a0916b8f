/*
 * Exercises the sidebar view over a real AppState and the real UserDefaults store, with HOME and
 * XDG_CONFIG_HOME pointed into a temporary folder for the whole run. Favorites and recent folders
 * are seeded before AppState is built, as JSON arrays of paths under "favoritesBookmarks" and
 * "recentFoldersBookmarks". The same keys are read back to check what was saved. Rows are found by
 * object name or type. Each case checks that the rows, the navigation state and the stored lists
 * agree after clicks, menu actions, key presses or a folder choice. init clears the store and
 * removes Desktop, Pictures and Downloads, so those quick-access entries start out unavailable.
 */
#include "platform/UserDefaults.h"
#include "state/AppState.h"
#include "support/TestFiles.h"
#include "views/sidebar/FolderRow.h"
#include "views/sidebar/QuickAccessRow.h"
#include "views/sidebar/SidebarView.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocument>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <functional>

namespace {
// Reads the JSON array stored under key as a list of path strings.
QStringList storedList(const QString &key)
{
    QStringList list;
    // A missing or non-JSON value gives an empty array and so an empty list. Entries that are not
    // strings become empty strings.
    const QJsonArray array = QJsonDocument::fromJson(UserDefaults::store().value(key).toByteArray()).array();
    for (const QJsonValue &value : array)
        list.append(value.toString());
    return list;
}

void storeList(const QString &key, const QStringList &paths)
{
    // Stored as JSON text bytes, the same form storedList parses.
    UserDefaults::store().setValue(key, QJsonDocument(QJsonArray::fromStringList(paths)).toJson());
}

QList<FolderRow *> favoriteRows(const SidebarView &sidebar)
{
    // Favorite rows are told apart from recent rows only by object name. The comparisons below
    // take findChildren's order as the order shown.
    return sidebar.findChildren<FolderRow *>(QStringLiteral("favoriteRow"));
}

QList<FolderRow *> recentRows(const SidebarView &sidebar)
{
    return sidebar.findChildren<FolderRow *>(QStringLiteral("recentRow"));
}

QStringList paths(const QList<FolderRow *> &rows)
{
    QStringList result;
    for (const FolderRow *row : rows)
        result.append(row->path());
    return result;
}

QuickAccessRow *quickAccessRow(const SidebarView &sidebar, const QString &name)
{
    // Returns the first row whose name matches, or nullptr.
    for (QuickAccessRow *row : sidebar.findChildren<QuickAccessRow *>())
        if (row->name() == name)
            return row;
    return nullptr;
}

// The text the tooltip of `widget` shows to the user, as it would be read off
// the screen (markup interpreted when the tooltip takes the text as rich text).
QString shownToolTip(QWidget *widget)
{
    // A ToolTip help event at (2, 2) makes the widget show its tooltip as hovering would. Qt shows
    // that tooltip as a top-level QLabel named "qtooltip_label".
    QHelpEvent event(QEvent::ToolTip, QPoint(2, 2), widget->mapToGlobal(QPoint(2, 2)));
    QApplication::sendEvent(widget, &event);
    for (QWidget *top : QApplication::topLevelWidgets())
        if (auto *label = qobject_cast<QLabel *>(top);
            label && label->objectName() == "qtooltip_label" && label->isVisible()) {
            // AutoText counts as rich only when Qt::mightBeRichText says so, the same guess QLabel
            // makes.
            const bool rich = label->textFormat() == Qt::RichText ||
                              (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(label->text()));
            if (!rich)
                return label->text();
            QTextDocument document;
            // Rendering through QTextDocument turns markup into the text a user reads, for example
            // "&amp;" back into "&".
            document.setHtml(label->text());
            return document.toPlainText();
        }
    // Empty when no tooltip label became visible.
    return {};
}

QAction *menuAction(QMenu *menu, const QString &text)
{
    for (QAction *action : menu->actions())
        if (action->text() == text)
            return action;
    return nullptr;
}
} // namespace

// The sidebar over a real NavigationState and the real store, in a fresh home.
class TestSidebarView : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_home;
    QTemporaryDir m_root;
    // Creates the folder under the temporary root and returns the path TestFiles gives back.
    QString folder(const QString &name) { return TestFiles::createFolder(m_root.filePath(name)); }

private Q_SLOTS:
    void initTestCase()
    {
        // A home and settings of the test's own, so the user folders and the
        // store can be reset freely between cases.
        qputenv("HOME", QFile::encodeName(m_home.path()));
        // Set before any AppState exists, so QDir::homePath and the settings location both resolve
        // inside the test's own folder.
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_home.filePath(QStringLiteral(".config"))));
    }

    void init()
    {
        UserDefaults::store().clear();
        // With these folders removed, every case starts with them missing unless it creates them
        // itself.
        for (const char *name : {"Desktop", "Pictures", "Downloads"})
            QDir(QDir::home().filePath(QString::fromLatin1(name))).removeRecursively();
    }

    void showsTheThreeSectionsInOrder()
    {
        // Favorites are stored in B, A order, so the check on the first row shows that stored
        // order is kept rather than sorted.
        storeList(QStringLiteral("favoritesBookmarks"), {folder("Fav B"), folder("Fav A")});
        storeList(QStringLiteral("recentFoldersBookmarks"), {folder("Recent 1"), folder("Recent 2")});
        AppState appState;
        SidebarView sidebar(appState);

        QStringList headers;
        for (QWidget *header : sidebar.findChildren<QWidget *>(QStringLiteral("sectionHeader")))
            headers.append(header->property("title").toString());
        // Each header reports its title through a "title" property.
        QCOMPARE(headers, (QStringList{"Favorites", "Recent", "Quick Access"}));
        QCOMPARE(paths(favoriteRows(sidebar)), appState.navigationState().favorites());
        QCOMPARE(favoriteRows(sidebar).constFirst()->text(), QStringLiteral("Fav B"));
        QCOMPARE(paths(recentRows(sidebar)), appState.navigationState().recentFolders());

        QStringList quickNames;
        QStringList quickSymbols;
        for (QuickAccessRow *row : sidebar.findChildren<QuickAccessRow *>()) {
            quickNames.append(row->name());
            // Icons are symbol names held as strings and compared as given.
            quickSymbols.append(row->icon());
        }
        QCOMPARE(quickNames, (QStringList{"Home", "Desktop", "Pictures", "Downloads"}));
        QCOMPARE(quickSymbols,
                 (QStringList{"house", "menubar.dock.rectangle", "photo.on.rectangle", "arrow.down.circle"}));

        auto *add = sidebar.findChild<QToolButton *>(QStringLiteral("addFolderButton"));
        QVERIFY(add);
        QCOMPARE(add->text(), QStringLiteral("Add Folder..."));
        QCOMPARE(add->toolTip(), QStringLiteral("Add a folder to favorites"));
        auto *clear = sidebar.findChild<QToolButton *>(QStringLiteral("clearRecentButton"));
        QVERIFY(clear);
        QCOMPARE(clear->toolTip(), QStringLiteral("Clear all recent folders"));
        // The view is never narrower than its published column width.
        QVERIFY(sidebar.minimumWidth() >= SidebarView::minimumColumnWidth);
    }

    void firstLaunchShowsHomeAsTheOnlyFavoriteAndNoClearButton()
    {
        AppState appState;
        SidebarView sidebar(appState);
        // With nothing stored, the home folder is the only favorite. There are no recent rows, and
        // so no clear button.
        QCOMPARE(paths(favoriteRows(sidebar)), QStringList{QDir::homePath()});
        QVERIFY(recentRows(sidebar).isEmpty());
        QVERIFY(!sidebar.findChild<QToolButton *>(QStringLiteral("clearRecentButton")));
    }

    void showsOnlyTheFirstTenRecentFolders()
    {
        QStringList stored;
        for (int i = 0; i < 11; ++i)
            stored.append(folder(QStringLiteral("recent%1").arg(i)));
        storeList(QStringLiteral("recentFoldersBookmarks"), stored);
        AppState appState;
        // All 11 stay in the navigation state; the view alone caps the rows at 10, showing entries
        // 0 to 9.
        QCOMPARE(appState.navigationState().recentFolders().size(), 11);
        SidebarView sidebar(appState);
        QCOMPARE(paths(recentRows(sidebar)), stored.mid(0, 10));
    }

    void missingFavoritesAreHiddenButKept()
    {
        const QString present = folder("present");
        const QString missing = m_root.filePath("unplugged-drive/photos");
        // The missing path is listed first in both lists, so hiding it changes which row comes
        // first.
        storeList(QStringLiteral("favoritesBookmarks"), {missing, present});
        storeList(QStringLiteral("recentFoldersBookmarks"), {missing});
        AppState appState;
        SidebarView sidebar(appState);
        QCOMPARE(paths(favoriteRows(sidebar)), QStringList{present});
        QVERIFY(recentRows(sidebar).isEmpty());

        // A later change saves the list without losing the hidden folder.
        const QString added = folder("added");
        // The chooser is replaced by a lambda, so addFavoriteWithPanel receives "added" without
        // any dialog.
        sidebar.setFolderChooser([&](QWidget *) { return added; });
        sidebar.addFavoriteWithPanel();
        // The save after the addition still holds the missing path, while the rows show only
        // present and added.
        QVERIFY(storedList(QStringLiteral("favoritesBookmarks")).contains(missing));
        QCOMPARE(paths(favoriteRows(sidebar)), (QStringList{present, added}));
    }

    void clickOpensTheFolderInTheActivePane_data()
    {
        QTest::addColumn<PaneIdentifier>("active");
        QTest::newRow("left pane active") << PaneIdentifier::left;
        QTest::newRow("right pane active") << PaneIdentifier::right;
    }

    void clickOpensTheFolderInTheActivePane()
    {
        QFETCH(PaneIdentifier, active);
        const QString favorite = folder("favorite");
        const QString other = folder("other");
        storeList(QStringLiteral("favoritesBookmarks"), {favorite});
        AppState appState;
        NavigationState &navigation = appState.navigationState();
        navigation.setLeftPanePath(other);
        navigation.setRightPanePath(other);
        appState.selectionState().setActivePane(active);
        SidebarView sidebar(appState);
        // The spy is made after construction, so only changes caused by the click are counted.
        QSignalSpy changes(&appState, &AppState::changed);

        QTest::mouseClick(favoriteRows(sidebar).constFirst(), Qt::LeftButton);

        // Only the active pane's path changes. With the right pane active, left stays "other" and
        // right becomes the favorite.
        const bool right = active == PaneIdentifier::right;
        QCOMPARE(navigation.leftPanePath(), right ? other : favorite);
        QCOMPARE(navigation.rightPanePath(), right ? favorite : other);
        // Opening a favorite also records it as the only recent folder, which is saved and shown
        // as a row.
        QCOMPARE(navigation.recentFolders(), QStringList{favorite});
        QCOMPARE(storedList(QStringLiteral("recentFoldersBookmarks")), QStringList{favorite});
        QVERIFY(changes.count() >= 1);
        QCOMPARE(paths(recentRows(sidebar)), QStringList{favorite});
    }

    void clickOnARecentFolderMovesItToTheFront()
    {
        const QString a = folder("a");
        const QString b = folder("b");
        const QString c = folder("c");
        storeList(QStringLiteral("recentFoldersBookmarks"), {a, b, c});
        AppState appState;
        SidebarView sidebar(appState);

        // Clicking c, the third of a, b, c, moves it to the front, giving c, a, b.
        QTest::mouseClick(recentRows(sidebar).at(2), Qt::LeftButton);
        QCOMPARE(appState.navigationState().recentFolders(), (QStringList{c, a, b}));
        // The newest folder again: the order stays as it is.
        QTest::mouseClick(recentRows(sidebar).at(0), Qt::LeftButton);
        QCOMPARE(appState.navigationState().recentFolders(), (QStringList{c, a, b}));
        QCOMPARE(appState.navigationState().leftPanePath(), c);
    }

    void doubleClickActsOnlyOnce()
    {
        const QString favorite = folder("favorite");
        storeList(QStringLiteral("favoritesBookmarks"), {favorite});
        AppState appState;
        SidebarView sidebar(appState);
        FolderRow *row = favoriteRows(sidebar).constFirst();
        QSignalSpy clicks(row, &SidebarRow::clicked);
        // The events a double click delivers: press, release, press, double
        // click, release.
        const QPoint at = row->rect().center();
        // Each event names LeftButton as the causing button, and the buttons argument gives the
        // held state. Releases pass NoButton because nothing stays held.
        auto send = [row, at](QEvent::Type type, Qt::MouseButtons buttons) {
            QMouseEvent event(type, at, row->mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
            QApplication::sendEvent(row, &event);
        };
        send(QEvent::MouseButtonPress, Qt::LeftButton);
        send(QEvent::MouseButtonRelease, Qt::NoButton);
        send(QEvent::MouseButtonPress, Qt::LeftButton);
        send(QEvent::MouseButtonDblClick, Qt::LeftButton);
        send(QEvent::MouseButtonRelease, Qt::NoButton);
        // Two press-release pairs plus the double-click event produce a single clicked signal.
        QCOMPARE(clicks.count(), 1);
    }

    void quickAccessFollowsTheUsersFolders()
    {
        const QString desktop = TestFiles::createFolder(QDir::home().filePath("Desktop"));
        AppState appState;
        SidebarView sidebar(appState);

        // Home's url is the cleaned home path. Desktop exists and shows at full opacity; Downloads
        // does not, so its url is empty and it is dimmed.
        QCOMPARE(quickAccessRow(sidebar, "Home")->url(), std::optional<QString>(QDir::cleanPath(QDir::homePath())));
        QCOMPARE(quickAccessRow(sidebar, "Desktop")->url(), std::optional<QString>(desktop));
        QCOMPARE(quickAccessRow(sidebar, "Desktop")->opacity(), 1.0);
        QuickAccessRow *downloads = quickAccessRow(sidebar, "Downloads");
        QVERIFY(!downloads->url());
        QCOMPARE(downloads->opacity(), QuickAccessRow::unavailableOpacity);

        // A missing location does nothing when clicked...
        QTest::mouseClick(downloads, Qt::LeftButton);
        // Clicking the unavailable row leaves the pane path and the recent list empty.
        QVERIFY(appState.navigationState().leftPanePath().isEmpty());
        QVERIFY(appState.navigationState().recentFolders().isEmpty());
        // ...and is looked up again at the next click.
        const QString created = TestFiles::createFolder(QDir::home().filePath("Downloads"));
        QTest::mouseClick(quickAccessRow(sidebar, "Downloads"), Qt::LeftButton);
        QCOMPARE(appState.navigationState().leftPanePath(), created);

        QTest::mouseClick(quickAccessRow(sidebar, "Desktop"), Qt::LeftButton);
        QCOMPARE(appState.navigationState().leftPanePath(), desktop);
        // Recent folders run newest first: Desktop, then the Downloads folder opened before it.
        QCOMPARE(appState.navigationState().recentFolders(), (QStringList{desktop, created}));
    }

    // A quick-access folder made after launch stops being dimmed at the next
    // change of the application's state, and one that goes away is dimmed.
    void quickAccessRedrawsOnEveryStateChange()
    {
        AppState appState;
        SidebarView sidebar(appState);
        QuickAccessRow *downloads = quickAccessRow(sidebar, "Downloads");
        QCOMPARE(downloads->opacity(), QuickAccessRow::unavailableOpacity);

        const QString created = TestFiles::createFolder(QDir::home().filePath("Downloads"));
        // A state change unrelated to folders triggers the recheck; later the view mode change
        // does the same.
        appState.selectionState().setActivePane(PaneIdentifier::right);
        // Polled because the redraw may come after the change is processed.
        QTRY_COMPARE(downloads->opacity(), 1.0);
        QCOMPARE(downloads->url(), std::optional<QString>(created));
        QVERIFY(downloads->toolTip().contains(created));

        QVERIFY(QDir(created).removeRecursively());
        appState.preferencesState().setViewMode(ViewMode::list);
        QTRY_COMPARE(downloads->opacity(), QuickAccessRow::unavailableOpacity);
        QVERIFY(!downloads->url());
    }

    // The folder chooser of "Add Folder..." opens in the home folder, not in
    // the process's working folder.
    void addFolderPanelOpensInTheHomeFolder()
    {
        QTemporaryDir elsewhere;
        const QString previous = QDir::currentPath();
        // The working folder is moved elsewhere so a chooser opening there would differ from home.
        // The scope guard restores it even when a check fails.
        QVERIFY(QDir::setCurrent(elsewhere.path()));
        const auto restore = qScopeGuard([&] { QDir::setCurrent(previous); });
        AppState appState;
        SidebarView sidebar(appState);
        sidebar.show();
        QString shownFolder;
        bool seen = false;
        // Answers the dialog from inside its own event loop.
        std::function<void()> answer = [&] {
            auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
            if (!dialog) {
                // Tries again every 10 ms until the file dialog is the active modal widget.
                QTimer::singleShot(10, this, answer);
                return;
            }
            // Records the folder and then rejects, so nothing is added and home stays the only
            // favorite.
            shownFolder = dialog->directory().absolutePath();
            seen = true;
            dialog->reject();
        };
        // The timer is queued before the click because the click blocks in the dialog's event
        // loop, where the timer then fires.
        QTimer::singleShot(0, this, answer);
        // No chooser was set, so the click opens the real dialog.
        QTest::mouseClick(sidebar.findChild<QToolButton *>(QStringLiteral("addFolderButton")), Qt::LeftButton);
        QVERIFY(seen);
        QCOMPARE(QDir::cleanPath(shownFolder), QDir::cleanPath(QDir::homePath()));
        QCOMPARE(appState.navigationState().favorites(), QStringList{QDir::homePath()});
    }

    void addFolderPanelAddsAndSaves_data()
    {
        QTest::addColumn<bool>("cancel");
        QTest::newRow("folder chosen") << false;
        QTest::newRow("cancelled") << true;
    }

    void addFolderPanelAddsAndSaves()
    {
        QFETCH(bool, cancel);
        const QString existing = folder("existing");
        storeList(QStringLiteral("favoritesBookmarks"), {existing});
        const QString chosen = folder("chosen");
        AppState appState;
        SidebarView sidebar(appState);
        int panels = 0;
        sidebar.setFolderChooser([&](QWidget *) {
            ++panels;
            // An empty path is returned on cancel, and nothing must be added.
            return cancel ? QString() : chosen;
        });

        QTest::mouseClick(sidebar.findChild<QToolButton *>(QStringLiteral("addFolderButton")), Qt::LeftButton);

        // The chooser is asked exactly once per click.
        QCOMPARE(panels, 1);
        const QStringList expected = cancel ? QStringList{existing} : QStringList{existing, chosen};
        QCOMPARE(appState.navigationState().favorites(), expected);
        QCOMPARE(storedList(QStringLiteral("favoritesBookmarks")), expected);
        QCOMPARE(paths(favoriteRows(sidebar)), expected);
    }

    void favoriteContextMenuRemovesAndSaves()
    {
        const QString a = folder("a");
        const QString b = folder("b");
        storeList(QStringLiteral("favoritesBookmarks"), {a, b});
        AppState appState;
        SidebarView sidebar(appState);

        // Built for a with no parent, so the unique_ptr owns and deletes the menu.
        std::unique_ptr<QMenu> menu(sidebar.createFavoriteMenu(a, nullptr));
        QStringList texts;
        // Separators are recorded as "-" so the whole menu layout compares as one list.
        for (QAction *action : menu->actions())
            texts.append(action->isSeparator() ? QStringLiteral("-") : action->text());
        QCOMPARE(texts, (QStringList{"Remove from Favorites", "-", "Show in File Manager"}));

        menuAction(menu.get(), "Remove from Favorites")->trigger();
        QCOMPARE(appState.navigationState().favorites(), QStringList{b});
        QCOMPARE(storedList(QStringLiteral("favoritesBookmarks")), QStringList{b});
        QCOMPARE(paths(favoriteRows(sidebar)), QStringList{b});
    }

    void recentContextMenuAddsToFavoritesOnceAndRemoves()
    {
        const QString fav = folder("fav");
        const QString other = folder("other");
        storeList(QStringLiteral("favoritesBookmarks"), {fav});
        storeList(QStringLiteral("recentFoldersBookmarks"), {fav, other});
        AppState appState;
        SidebarView sidebar(appState);

        std::unique_ptr<QMenu> menu(sidebar.createRecentMenu(fav, nullptr));
        QStringList texts;
        for (QAction *action : menu->actions())
            texts.append(action->isSeparator() ? QStringLiteral("-") : action->text());
        QCOMPARE(texts, (QStringList{"Add to Favorites", "Remove from Recent", "-", "Show in File Manager"}));
        // fav is already a favorite, so adding it again leaves the list as fav alone.
        menuAction(menu.get(), "Add to Favorites")->trigger();
        QCOMPARE(appState.navigationState().favorites(), QStringList{fav});

        std::unique_ptr<QMenu> otherMenu(sidebar.createRecentMenu(other, nullptr));
        menuAction(otherMenu.get(), "Add to Favorites")->trigger();
        QCOMPARE(appState.navigationState().favorites(), (QStringList{fav, other}));
        QCOMPARE(storedList(QStringLiteral("favoritesBookmarks")), (QStringList{fav, other}));

        QSignalSpy changes(&appState, &AppState::changed);
        // Removing other from recent leaves the favorites untouched. The recent list drops to fav,
        // is saved, and a change is signalled.
        menuAction(otherMenu.get(), "Remove from Recent")->trigger();
        QCOMPARE(appState.navigationState().recentFolders(), QStringList{fav});
        QCOMPARE(storedList(QStringLiteral("recentFoldersBookmarks")), QStringList{fav});
        QVERIFY(changes.count() >= 1);
    }

    void deletingFavoritesRemovesExactlyThose()
    {
        const QStringList all{folder("one"), folder("two"), folder("three"), folder("four")};
        storeList(QStringLiteral("favoritesBookmarks"), all);
        AppState appState;
        SidebarView sidebar(appState);

        // Indices refer to the list before any removal: 3 and 1 remove "four" and "two", leaving
        // "one" and "three".
        sidebar.deleteFavorites({3, 1});
        const QStringList expected{all.at(0), all.at(2)};
        QCOMPARE(appState.navigationState().favorites(), expected);
        QCOMPARE(storedList(QStringLiteral("favoritesBookmarks")), expected);
        QCOMPARE(paths(favoriteRows(sidebar)), expected);
    }

    void deleteKeyOnAFavoriteDoesNotTriggerTheWindowsDelete()
    {
        const QStringList all{folder("one"), folder("two"), folder("three")};
        storeList(QStringLiteral("favoritesBookmarks"), all);
        AppState appState;
        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        auto *sidebar = new SidebarView(appState, &window);
        layout->addWidget(sidebar);
        // Stands for the window's "Delete" command, which trashes pane files.
        auto *trashAction = new QAction(&window);
        trashAction->setShortcut(QKeySequence(Qt::Key_Delete));
        // The shortcut sits on the enclosing window, so a Delete the row does not consume would
        // trigger it.
        window.addAction(trashAction);
        QSignalSpy trashed(trashAction, &QAction::triggered);
        window.show();
        window.activateWindow();
        // Window shortcuts act only in the active window, so the test waits until it is active.
        QVERIFY(QTest::qWaitForWindowActive(&window));

        // A click opens the favourite (which redraws the list) and leaves the
        // keyboard on it.
        QTest::mouseClick(favoriteRows(*sidebar).at(1), Qt::LeftButton);
        // The click opened the second favorite in the left pane.
        QCOMPARE(appState.navigationState().leftPanePath(), all.at(1));
        // Rows are fetched again because the click rebuilt the list.
        FolderRow *second = favoriteRows(*sidebar).at(1);
        QTRY_VERIFY(second->hasFocus());
        QTest::keyClick(second, Qt::Key_Delete);

        QCOMPARE(trashed.count(), 0);
        // The row consumed Delete and removed its own folder, "two", from the favorites.
        QCOMPARE(appState.navigationState().favorites(), (QStringList{all.at(0), all.at(2)}));
        // The row that took its place has the focus, ready for the next removal.
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(favoriteRows(*sidebar).at(1)));
    }

    void clearRecentEmptiesTheSection()
    {
        storeList(QStringLiteral("recentFoldersBookmarks"), {folder("a"), folder("b")});
        AppState appState;
        SidebarView sidebar(appState);
        QSignalSpy changes(&appState, &AppState::changed);

        QTest::mouseClick(sidebar.findChild<QToolButton *>(QStringLiteral("clearRecentButton")), Qt::LeftButton);

        QVERIFY(appState.navigationState().recentFolders().isEmpty());
        QVERIFY(storedList(QStringLiteral("recentFoldersBookmarks")).isEmpty());
        // The key stays in the store, holding an empty list rather than being removed.
        QVERIFY(UserDefaults::store().contains(QStringLiteral("recentFoldersBookmarks")));
        QVERIFY(recentRows(sidebar).isEmpty());
        // The clear button goes away together with the last recent row.
        QVERIFY(!sidebar.findChild<QToolButton *>(QStringLiteral("clearRecentButton")));
        QVERIFY(changes.count() >= 1);
    }

    void longNamesAreShortenedInTheMiddle()
    {
        const QString path = folder("Beginning of a very long folder name that cannot fit - the end");
        storeList(QStringLiteral("favoritesBookmarks"), {path});
        AppState appState;
        SidebarView sidebar(appState);
        // At the minimum column width the long name cannot fit, so it has to be shortened.
        sidebar.resize(SidebarView::minimumColumnWidth, 400);
        sidebar.show();
        QVERIFY(QTest::qWaitForWindowExposed(&sidebar));
        const QString shown = favoriteRows(sidebar).constFirst()->shownText();
        // U+2026 is the ellipsis. With both the start and the end kept, the cut must be in the
        // middle.
        QVERIFY2(shown.contains(QChar(0x2026)), qPrintable(shown));
        QVERIFY(shown.startsWith(QStringLiteral("Beginning")));
        QVERIFY(shown.endsWith(QStringLiteral("the end")));
    }

    void folderNamesInTooltipsAreNotMarkup()
    {
        // A name holding "<h1>" and "&" would change if read as markup, so the shown tooltip must
        // equal the raw path.
        const QString path = folder("<h1>Shoot & more");
        storeList(QStringLiteral("favoritesBookmarks"), {path});
        AppState appState;
        SidebarView sidebar(appState);
        sidebar.show();
        QVERIFY(QTest::qWaitForWindowExposed(&sidebar));
        QCOMPARE(shownToolTip(favoriteRows(sidebar).constFirst()), path);
    }
};

QTEST_MAIN(TestSidebarView)
#include "tst_sidebarview.moc"
