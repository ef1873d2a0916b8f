/*
 * Checks a pane's item and background context menus: which entries they hold for a given folder,
 * selection, clipboard and favourites, and what triggering them does. Panes are shown through
 * PaneTest::showPane with application listing and launching replaced by stubs, so Open With
 * entries are fixed and launches are recorded rather than run. Menus are compared by the texts of
 * their top-level entries, with separators written as "-", and entries are looked up with entry
 * and triggered directly. Each test makes a fresh app state with the combined filter in init and
 * releases it in cleanup.
 */
#include "explorer/ExplorerPaneState.h"
#include "explorer/PaneFileCommands.h"
#include "platform/LogSink.h"
#include "state/AppState.h"
#include "support/TestFiles.h"
#include "views/FileExplorerView.h"
#include "views/PaneTest.h"
#include "views/explorer/PaneContextMenus.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMenu>
#include <QtTest>

namespace {
// Only top-level entries are listed; a submenu appears as its title, and its contents are read by
// calling this on entry(...)->menu().
QStringList texts(const QMenu *menu)
{
    QStringList result;
    for (QAction *action : menu->actions())
        result.append(action->isSeparator() ? QStringLiteral("-") : action->text());
    return result;
}

QList<OpenWith::Application> applications(int count)
{
    QList<OpenWith::Application> list;
    for (int i = 0; i < count; ++i)
        list.append({QStringLiteral("app%1.desktop").arg(i), QStringLiteral("App %1").arg(i, 2, 10, QChar('0'))});
    return list;
}
} // namespace

// A pane's item and background menus: their entries as the pane's state
// decides them, and what the item actions do.
class PaneContextMenusTest : public PaneTest
{
    Q_OBJECT
private:
    // Each (application id, file path) pair passed to the launcher stub, cleared in init.
    QList<std::pair<QString, QString>> m_launched;

    std::unique_ptr<FileExplorerView> makePane(PaneIdentifier side, const QString &folder, int applicationCount = 0)
    {
        // The setup callback installs the stubs on the pane; applicationCount chooses how many
        // applications the lister reports for any file.
        return showPane(side, folder, [this, applicationCount](FileExplorerView &pane) {
            pane.contextMenus().setApplicationLister(
                [applicationCount](const QString &) { return applications(applicationCount); });
            pane.contextMenus().setApplicationLauncher([this](const QString &id, const QString &path) {
                m_launched.append({id, path});
            });
        });
    }

private Q_SLOTS:
    void initTestCase()
    {
        LogSink::setSink([](const LogRecord &) {});
    }
    void init()
    {
        QVERIFY(m_dir.isValid());
        // With the combined filter a RAW and a photo of the same base name form one item, which is
        // how "IMG_1" below names both files.
        makeAppState(FileTypeFilter::combined);
        m_launched.clear();
    }
    void cleanup() { releaseAppState(); }

    void backgroundMenuWithoutAFolder()
    {
        auto pane = makePane(PaneIdentifier::left, {});
        // The test owns the returned menu and deletes it at the end of the scope.
        std::unique_ptr<QMenu> menu(pane->contextMenus().backgroundMenu(pane.get()));
        QCOMPARE(texts(menu.get()), (QStringList{"New Folder", "-", "Paste", "-", "Select All", "-", "View", "Filter",
                                                 "-", "Refresh", "-"}));
        // The closing divider is drawn too, not dropped as a trailing one.
        menu->popup(pane->mapToGlobal(QPoint(10, 10)));
        // Action geometry exists only once the menu is laid out on screen; a non-empty rectangle
        // for the final separator proves it is drawn.
        QVERIFY(QTest::qWaitForWindowExposed(menu.get()));
        QVERIFY(!menu->actionGeometry(menu->actions().last()).isEmpty());
        menu->hide();
        QVERIFY(!entry(menu.get(), "Paste")->isEnabled());
        QVERIFY(!entry(menu.get(), "Select All")->isEnabled());
        QCOMPARE(texts(entry(menu.get(), "View")->menu()), (QStringList{"as Grid", "as List", "-", "Sort By"}));
        QCOMPARE(texts(entry(menu.get(), "Filter")->menu()),
                 (QStringList{"All Files", "Photos Only", "Combined (RAW+Photo)"}));
    }

    void backgroundMenuFollowsTheFolder()
    {
        const QString path = TestFiles::createFolder(m_dir.filePath("bg"));
        TestFiles::createFile(path + "/a.jpg");
        auto pane = makePane(PaneIdentifier::left, path);
        std::unique_ptr<QMenu> menu(pane->contextMenus().backgroundMenu(pane.get()));
        // The first eleven entries match the no-folder menu; the rest depend on the folder.
        QCOMPARE(texts(menu.get()).mid(11), (QStringList{"Show in File Manager", "Add to Favorites", "Get Info"}));
        QVERIFY(entry(menu.get(), "Select All")->isEnabled());
        // Written since the last load: offered at once. A favourite loses its entry.
        TestFiles::createFile(path + "/index.md", "# notes");
        m_appState->navigationState().addFavorite(path);
        // Each call builds a new menu from the current state, so the menu is rebuilt after every
        // change.
        menu.reset(pane->contextMenus().backgroundMenu(pane.get()));
        QCOMPARE(texts(menu.get()).mid(11), (QStringList{"Show in File Manager", "Open Metadata File", "Get Info"}));
        // Copy elsewhere enables Paste.
        m_appState->selectionState().setClipboard({FileItem(path + "/a.jpg")});
        menu.reset(pane->contextMenus().backgroundMenu(pane.get()));
        QVERIFY(entry(menu.get(), "Paste")->isEnabled());
        // "as List" switches this pane; "Photos Only" both.
        entry(entry(menu.get(), "View")->menu(), "as List")->trigger();
        QCOMPARE(pane->state().viewMode(), ViewMode::list);
        entry(entry(menu.get(), "Filter")->menu(), "Photos Only")->trigger();
        QCOMPARE(m_appState->preferencesState().fileTypeFilter(), FileTypeFilter::photosOnly);
    }

    void itemMenusOfPairsAndFolders()
    {
        const QString path = TestFiles::createFolder(m_dir.filePath("items"));
        TestFiles::createFile(path + "/IMG_1.JPG", "jpeg");
        TestFiles::createFile(path + "/IMG_1.CR2", "raw");
        TestFiles::createFolder(path + "/Sub");
        // One application, so the Open With submenu holds a single entry, "App 00".
        auto pane = makePane(PaneIdentifier::left, path, 1);
        std::unique_ptr<QMenu> pair(pane->contextMenus().itemMenu(itemNamed(*pane, "IMG_1"), pane.get()));
        QCOMPARE(texts(pair.get()),
                 (QStringList{"Open", "Open With", "-", "Copy", "Cut", "-", "Duplicate", "Rename", "Move to Trash", "-",
                              "Get Info", "Show in File Manager", "-", "Copy Path"}));
        QVERIFY(entry(pair.get(), "Rename")->isEnabled());
        std::unique_ptr<QMenu> folder(pane->contextMenus().itemMenu(itemNamed(*pane, "Sub"), pane.get()));
        QCOMPARE(texts(folder.get()),
                 (QStringList{"Open", "-", "Copy", "Cut", "Paste", "-", "Rename", "Move to Trash", "-", "Get Info",
                              "Show in File Manager", "-", "Add to Favorites", "Copy Path"}));
        // The clipboard is empty, so Paste on a folder is disabled.
        QVERIFY(!entry(folder.get(), "Paste")->isEnabled());
        entry(folder.get(), "Add to Favorites")->trigger();
        folder.reset(pane->contextMenus().itemMenu(itemNamed(*pane, "Sub"), pane.get()));
        // entry gives null when no entry has that text; a folder already among the favourites gets
        // no Add to Favorites entry.
        QVERIFY(!entry(folder.get(), "Add to Favorites"));
        // The Open With entry launches the chosen application with the photo.
        entry(entry(pair.get(), "Open With")->menu(), "App 00")->trigger();
        // The application is launched with the photo of the pair, not its RAW file.
        QCOMPARE(m_launched, (QList<std::pair<QString, QString>>{{"app0.desktop", path + "/IMG_1.JPG"}}));
        // Copy Path of a pair: the photo's path alone.
        entry(pair.get(), "Copy Path")->trigger();
        QCOMPARE(QGuiApplication::clipboard()->text(), path + "/IMG_1.JPG");
        // Duplicate copies both files of the pair under numbered names, with no undo entry.
        entry(pair.get(), "Duplicate")->trigger();
        QTRY_VERIFY(!pane->fileCommands().isBusy());
        QCOMPARE(TestFiles::entryNames(path),
                 (QStringList{"IMG_1 1.CR2", "IMG_1 1.JPG", "IMG_1.CR2", "IMG_1.JPG", "Sub"}));
        // Duplicate adds no undo entry, so the undo stack stays empty.
        QVERIFY(m_appState->undoService().undoStack().isEmpty());
    }

    void openWithForms_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<QStringList>("tail"); // after the application entries
        // The number of application entries shown before the tail; with twelve applications only
        // ten are listed and the tail notes the remaining two.
        QTest::addColumn<int>("shown");
        QTest::newRow("one") << 1 << QStringList{"-", "Other..."} << 1;
        QTest::newRow("ten") << 10 << QStringList{"-", "Other..."} << 10;
        QTest::newRow("twelve") << 12 << QStringList{"-", "2 more apps...", "-", "Other..."} << 10;
    }
    void openWithForms()
    {
        QFETCH(int, count);
        QFETCH(QStringList, tail);
        QFETCH(int, shown);
        QMenu menu;
        QStringList opened;
        int others = 0;
        PaneContextMenus::fillOpenWith(
            &menu, applications(count), [&opened](const OpenWith::Application &app) { opened.append(app.id); },
            [&others] { ++others; });
        const QStringList all = texts(&menu);
        // Skipping the first shown entries leaves exactly the expected tail.
        QCOMPARE(all.mid(shown), tail);
        QCOMPARE(all.first(), QStringLiteral("App 00"));
        // The first entry is App 00, whose callback receives its id "app0.desktop".
        menu.actions().first()->trigger();
        QCOMPARE(opened, QStringList{"app0.desktop"});
        entry(&menu, "Other...")->trigger();
        QCOMPARE(others, 1);
        // The overflow note is only a label and cannot be triggered.
        if (count > 10)
            QVERIFY(!entry(&menu, "2 more apps...")->isEnabled());
    }

    void noApplicationMeansTheDefaultApp()
    {
        const QString path = TestFiles::createFolder(m_dir.filePath("none"));
        TestFiles::createFile(path + "/a.jpg");
        auto pane = makePane(PaneIdentifier::left, path, 0);
        std::unique_ptr<QMenu> menu(pane->contextMenus().itemMenu(itemNamed(*pane, "a.jpg"), pane.get()));
        // With no application listed, the item menu offers a single "Open With Default App" entry
        // in place of an Open With submenu.
        QCOMPARE(texts(menu.get()).mid(0, 2), (QStringList{"Open", "Open With Default App"}));
    }
};

// Generates main, which runs each private slot as a test; openWithForms runs once for each row of
// its data function.
QTEST_MAIN(PaneContextMenusTest)
#include "tst_panecontextmenus.moc"
