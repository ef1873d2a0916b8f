/*
 * Tests SearchPaletteState against a real AppState. Each Opened fixture makes the search modal
 * active, builds a palette for it and records every name posted on NotificationHub. A query
 * produces rows, commands first and then at most maxFileResults files from the index, and moveUp
 * and moveDown move the highlight over both sections. Running a row posts a notification, opens a
 * sheet, sets the file filter or opens a file's folder in a pane.
 */
#include "platform/NotificationHub.h"
#include "platform/NotificationNames.h"
#include "platform/UserDefaults.h"
#include "state/AppState.h"
#include "state/SearchPaletteState.h"
#include "support/FakeItems.h"
#include "support/SettingsSnapshot.h"

#include <QSignalSpy>
#include <QtTest>

using FakeItems::item;
using Modal = UIModalState::ActiveModal;

// One opening of the palette: its rows, the highlight and its keys, and what
// running a row does.
class SearchPaletteStateTest : public QObject
{
    Q_OBJECT
private:
    struct Opened
    {
        // Declared before the palette, so it is built first and destroyed last; the palette takes
        // it in its constructor.
        AppState appState;
        SearchPaletteState palette{appState};
        QStringList posted;

        Opened()
        {
            appState.modalState().setActiveModal(Modal::search);
            // Using the palette as context object disconnects the lambda when the fixture's
            // palette is destroyed, so the shared hub never calls into a fixture from an earlier
            // test.
            QObject::connect(&NotificationHub::instance(), &NotificationHub::posted, &palette,
                             [this](const QString &name) { posted.append(name); });
        }
        bool isOpen() { return appState.modalState().activeModal() == Modal::search; }
        // Runs the command of that name through the palette.
        void run(const QString &name)
        {
            palette.setQuery(name);
            // A failing check here marks the calling test failed but only returns from run(), so
            // the caller carries on.
            QVERIFY(!palette.results().isEmpty());
            QCOMPARE(palette.results().first().title, name);
            palette.executeSelectedResult();
        }
    };

    // Names are zero-padded to three digits, so img_000.jpg is the first name and img_019.jpg the
    // twentieth.
    static QList<FileItem> images(int count)
    {
        QList<FileItem> files;
        for (int i = 0; i < count; ++i)
            files.append(item(QStringLiteral("img_%1.jpg").arg(i, 3, 10, QLatin1Char('0'))));
        return files;
    }

private Q_SLOTS:
    void init() { clearSettings(); }

    // An empty query gives no rows even with files indexed, the arrow keys leave the highlight at
    // 0 and running does nothing, so the modal stays open; a query that matches nothing behaves
    // the same.
    void anEmptyFieldShowsNoRowsAndRunsNothing()
    {
        Opened opened;
        opened.appState.searchService().indexFiles(images(3));
        SearchPaletteState &palette = opened.palette;
        QVERIFY(palette.results().isEmpty());
        palette.moveDown();
        palette.moveUp();
        QCOMPARE(palette.selectedIndex(), 0);
        palette.executeSelectedResult();
        QVERIFY(opened.isOpen());
        QVERIFY(!palette.isClosed());

        palette.setQuery("no such thing");
        QVERIFY(palette.results().isEmpty());
        palette.executeSelectedResult();
        QVERIFY(opened.isOpen());
    }

    // With 30 matching images the file section is cut to maxFileResults after the one command,
    // img_000.jpg to img_019.jpg. A single space matches all 14 commands and, here, no file.
    void rowsAreCommandsThenTheBestTwentyFiles()
    {
        Opened opened;
        opened.appState.searchService().indexFiles(images(30));
        SearchPaletteState &palette = opened.palette;
        palette.setQuery("im");
        // "images only" finds one command.
        QCOMPARE(palette.commandCount(), 1);
        QCOMPARE(palette.results().first().title, QStringLiteral("Show Photos Only"));
        QCOMPARE(palette.results().size(), 1 + SearchPaletteState::maxFileResults);
        QCOMPARE(palette.results().at(1).title, QStringLiteral("img_000.jpg"));
        QCOMPARE(palette.results().last().title, QStringLiteral("img_019.jpg"));

        palette.setQuery(" ");
        QCOMPARE(palette.commandCount(), 14);
        QCOMPARE(palette.results().size(), 14);
    }

    void arrowsMoveAcrossBothSectionsAndStopAtTheEnds()
    {
        Opened opened;
        opened.appState.searchService().indexFiles(images(3));
        SearchPaletteState &palette = opened.palette;
        // Four moveDown calls on four rows reach index 3 with three signals: neither the last
        // press at the end nor the moveUp at 0 emits one.
        QSignalSpy moves(&palette, &SearchPaletteState::selectedIndexChanged);
        palette.setQuery("im");
        palette.moveUp();
        QCOMPARE(palette.selectedIndex(), 0);
        // From the last (only) command to the first file in one step.
        palette.moveDown();
        QCOMPARE(palette.selectedIndex(), 1);
        QCOMPARE(palette.results().at(palette.selectedIndex()).type, SearchResultType::file);
        palette.moveDown();
        palette.moveDown();
        palette.moveDown();
        QCOMPARE(palette.selectedIndex(), 3);
        QCOMPARE(moves.size(), 3);
        // A new query highlights the first row again.
        palette.setQuery("img");
        QCOMPARE(palette.selectedIndex(), 0);
    }

    // Replacing the index reruns the query, so resultsChanged fires once for setQuery and once for
    // the new index, but the highlight is not clamped: it stays at 8 over 3 rows, moveDown keeps
    // it there, running it does nothing and moveUp goes to 7.
    void theListMayShrinkUnderTheHighlight()
    {
        Opened opened;
        SearchService &search = opened.appState.searchService();
        search.indexFiles(images(10));
        SearchPaletteState &palette = opened.palette;
        QSignalSpy rows(&palette, &SearchPaletteState::resultsChanged);
        palette.setQuery("img");
        for (int i = 0; i < 8; ++i)
            palette.moveDown();
        QCOMPARE(palette.selectedIndex(), 8);

        // The index is replaced while the palette is open.
        search.indexFiles(images(3));
        QCOMPARE(rows.size(), 2);
        QCOMPARE(palette.results().size(), 3);
        QCOMPARE(palette.selectedIndex(), 8);
        palette.moveDown();
        QCOMPARE(palette.selectedIndex(), 8);
        palette.executeSelectedResult();
        QVERIFY(opened.isOpen());
        palette.moveUp();
        QCOMPARE(palette.selectedIndex(), 7);
    }

    // Closing clears the active modal and AppState::changed fires at least twice over the query
    // and the close, with nothing posted; afterwards neither run method posts anything either.
    void closingRunsNothing()
    {
        Opened opened;
        QSignalSpy changes(&opened.appState, &AppState::changed);
        opened.palette.setQuery("copy");
        opened.palette.close();
        QVERIFY(!opened.appState.modalState().activeModal());
        QVERIFY(changes.size() >= 2);
        QVERIFY(opened.posted.isEmpty());
        // Nothing runs once closed.
        opened.palette.executeSelectedResult();
        opened.palette.executeResultAt(0);
        QVERIFY(opened.posted.isEmpty());
    }

    // The first executeResultAt closes the palette, so the second call and executeSelectedResult
    // do nothing and exactly one copy notification is posted.
    void aRowRunsOnce()
    {
        Opened opened;
        opened.palette.setQuery("copy");
        opened.palette.executeResultAt(0);
        opened.palette.executeResultAt(0);
        opened.palette.executeSelectedResult();
        QCOMPARE(opened.posted, QStringList{NotificationNames::copySelectedFiles});
        QVERIFY(!opened.appState.modalState().activeModal());
    }

    // Each command title maps to one notification name; Move posts the cut notification.
    void commandsPostTheirNotifications_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("notification");
        QTest::newRow("Rename") << "Rename" << NotificationNames::renameSelectedFile;
        QTest::newRow("Copy") << "Copy" << NotificationNames::copySelectedFiles;
        QTest::newRow("Move") << "Move" << NotificationNames::cutSelectedFiles;
        QTest::newRow("Delete") << "Delete" << NotificationNames::deleteSelectedFiles;
        QTest::newRow("New Folder") << "New Folder" << NotificationNames::createNewFolder;
        QTest::newRow("Select All") << "Select All" << NotificationNames::selectAllFiles;
        QTest::newRow("Toggle View Mode") << "Toggle View Mode" << NotificationNames::toggleViewMode;
    }

    void commandsPostTheirNotifications()
    {
        QFETCH(QString, command);
        QFETCH(QString, notification);
        Opened opened;
        opened.run(command);
        QCOMPARE(opened.posted, QStringList{notification});
        QVERIFY(!opened.appState.modalState().activeModal());
    }

    void commandsOpenTheirSheets_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<Modal>("modal");
        // Mass Rename opens the rename sheet, and all three template commands open the template
        // manager.
        QTest::newRow("Mass Rename") << "Mass Rename" << Modal::rename;
        QTest::newRow("Create Template") << "Create Template" << Modal::templateManager;
        QTest::newRow("Manage Templates") << "Manage Templates" << Modal::templateManager;
        QTest::newRow("Organize by Template") << "Organize by Template" << Modal::templateManager;
    }

    void commandsOpenTheirSheets()
    {
        QFETCH(QString, command);
        QFETCH(Modal, modal);
        Opened opened;
        QList<std::optional<Modal>> modals;
        // Records the active modal after every change, which makes the order of closing and
        // opening visible.
        connect(&opened.appState.modalState(), &UIModalState::changed, &opened.palette,
                [&] { modals.append(opened.appState.modalState().activeModal()); });
        opened.run(command);
        // The palette closes first; the sheet replaces it.
        QCOMPARE(modals, (QList<std::optional<Modal>>{std::nullopt, modal}));
        QVERIFY(opened.posted.isEmpty());
    }

    void filterCommandsSetAndStoreTheFilter_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<FileTypeFilter>("filter");
        QTest::newRow("photos") << "Show Photos Only" << FileTypeFilter::photosOnly;
        QTest::newRow("combined") << "Show Combined (RAW+Photo)" << FileTypeFilter::combined;
        QTest::newRow("all") << "Show All Files" << FileTypeFilter::all;
    }

    void filterCommandsSetAndStoreTheFilter()
    {
        QFETCH(QString, command);
        QFETCH(FileTypeFilter, filter);
        Opened opened;
        QCoreApplication::processEvents(); // start-up is over: settings are written from now on
        // Show All Files is run from combined, so the test sees the command move the filter away
        // from another value rather than leave the default in place.
        if (filter == FileTypeFilter::all)
            opened.appState.preferencesState().setFileTypeFilter(FileTypeFilter::combined);
        opened.run(command);
        QCOMPARE(opened.appState.preferencesState().fileTypeFilter(), filter);
        // The stored text must equal the enum name that fileTypeFilterName gives.
        QCOMPARE(UserDefaults::store().value("sessionFileTypeFilter").toString(), fileTypeFilterName(filter));
        QVERIFY(!opened.appState.modalState().activeModal());
        QVERIFY(opened.posted.isEmpty());
    }

    // With no active pane chosen, running a folder row opens the folder containing it in the left
    // pane and selects only that folder, replacing the earlier selection, while the right pane
    // stays empty.
    void aFolderIsSelectedInItsParent()
    {
        Opened opened;
        const FileItem folder = FakeItems::item("2024", 0, {}, true, "/photos/trips");
        const FileItem other = item("other.jpg", 0, {}, false, "/photos/trips");
        AppState &app = opened.appState;
        app.navigationState().setLeftPanePath("/photos");
        app.selectionState().setLeftPaneSelection({other, item("x.jpg")});
        app.searchService().indexFiles({folder});
        opened.palette.setQuery("2024");
        opened.palette.executeSelectedResult();
        QCOMPARE(app.navigationState().leftPanePath(), QStringLiteral("/photos/trips"));
        QCOMPARE(app.selectionState().leftPaneSelection(), QSet<FileItem>{folder});
        QVERIFY(app.navigationState().rightPanePath().isEmpty());
    }

    // The file lies in the left pane's folder, yet it opens in the right pane because that pane is
    // active: the right pane moves to the file's folder and selects it, and the left selection
    // stays empty.
    void aFileOfTheOtherPaneOpensInTheActivePane()
    {
        Opened opened;
        AppState &app = opened.appState;
        const FileItem file = item("beach.jpg", 0, {}, false, "/left/folder");
        app.navigationState().setLeftPanePath("/left/folder");
        app.navigationState().setRightPanePath("/right");
        app.selectionState().setActivePane(PaneIdentifier::right);
        app.searchService().indexFiles({file});
        QSignalSpy changes(&app, &AppState::changed);
        opened.palette.setQuery("beach");
        opened.palette.executeSelectedResult();
        QCOMPARE(app.navigationState().rightPanePath(), QStringLiteral("/left/folder"));
        QCOMPARE(app.selectionState().rightPaneSelection(), QSet<FileItem>{file});
        QVERIFY(app.selectionState().leftPaneSelection().isEmpty());
        QVERIFY(changes.size() >= 4);

        // At the root the folder is "/".
        SearchPaletteState::openFileResult(app, item("top.jpg", 0, {}, false, QString()));
        QCOMPARE(app.navigationState().rightPanePath(), QStringLiteral("/"));
    }
};

QTEST_GUILESS_MAIN(SearchPaletteStateTest)
#include "tst_searchpalettestate.moc"
