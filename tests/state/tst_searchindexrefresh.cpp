/*
 * Checks the search index AppState builds from the two pane folders. refreshSearchIndex lists each
 * pane's folder in the background and then replaces the SearchService index, announced by
 * indexedFilesChanged. Tests either wait on that signal through refresh() or poll with QTRY macros
 * after an ExplorerPaneState load, which starts a refresh of its own.
 */
#include "explorer/ExplorerPaneState.h"
#include "state/AppState.h"
#include "support/FakeItems.h"
#include "support/TestFiles.h"

#include <QSignalSpy>
#include <QtTest>

// The palette's services inside AppState, and the file index following the
// folders of the two panes.
class SearchIndexRefreshTest : public QObject
{
    Q_OBJECT
private:
    QTemporaryDir m_dir;

    // Creates a folder under the temporary directory, creates each named file inside it and
    // returns the folder's path.
    QString folderWith(const QString &name, const QStringList &files)
    {
        const QString folder = TestFiles::createFolder(m_dir.filePath(name));
        for (const QString &file : files)
            TestFiles::createFile(folder + u'/' + file);
        return folder;
    }

    static QStringList sortedNames(const QList<FileItem> &files)
    {
        QStringList names = FakeItems::names(files);
        names.sort();
        return names;
    }

    // Refreshes and waits for the index to be replaced.
    static bool refresh(AppState &state)
    {
        // The spy has to exist before the refresh starts so a quick replacement is not missed;
        // wait() returns false if no signal arrives within its default timeout.
        QSignalSpy replaced(&state.searchService(), &SearchService::indexedFilesChanged);
        state.refreshSearchIndex();
        return replaced.wait();
    }

private Q_SLOTS:
    // Checks exact adjacency as well: CommandService and then ThumbnailService must come
    // immediately after SearchService.
    void servicesAreBuiltInTheirPlace()
    {
        AppState state;
        const QStringList &order = state.constructionOrder();
        const qsizetype search = order.indexOf("SearchService");
        QVERIFY(search > order.indexOf("PairingService"));
        QCOMPARE(order.indexOf("CommandService"), search + 1);
        QCOMPARE(order.indexOf("ThumbnailService"), search + 2);
        // Commands are registered at once; the index waits for a pane.
        QCOMPARE(state.commandService().commands().size(), 14);
        QVERIFY(state.searchService().indexedFiles().isEmpty());
        QVERIFY(!state.searchService().isIndexing());
        QVERIFY(state.searchService().metadataCache().isEmpty());
    }

    void indexesLeftThenRight()
    {
        // Only direct children are indexed: the hidden file and the nested deep.jpg are left out
        // while the sub folder itself is an entry, and left-pane entries come before right-pane
        // ones.
        const QString left = folderWith("left", {"a.jpg", "b.txt", ".hidden.jpg"});
        const QString right = folderWith("right", {"c.cr2"});
        TestFiles::createFolder(right + "/sub");
        TestFiles::createFile(right + "/sub/deep.jpg");
        AppState state;
        state.navigationState().setLeftPanePath(left);
        state.navigationState().setRightPanePath(right);
        QVERIFY(refresh(state));
        const QList<FileItem> &files = state.searchService().indexedFiles();
        QCOMPARE(files.size(), 4);
        // The order inside one pane is not fixed, so each pane's slice is sorted before comparing.
        QCOMPARE(sortedNames(files.mid(0, 2)), (QStringList{"a.jpg", "b.txt"}));
        QCOMPARE(sortedNames(files.mid(2)), (QStringList{"c.cr2", "sub"}));

        // One folder in both panes: everything twice, each with its own id.
        state.navigationState().setRightPanePath(left);
        QVERIFY(refresh(state));
        // Both panes now show left, so a.jpg and b.txt each appear twice, four entries in all.
        QCOMPARE(state.searchService().indexedFiles().size(), 4);
        QCOMPARE(state.searchService().searchFiles("a.jpg").size(), 2);
        QVERIFY(state.searchService().searchFiles("a.jpg").at(0).id !=
                state.searchService().searchFiles("a.jpg").at(1).id);
    }

    // A pane whose folder was deleted after being set adds no entries, yet the refresh still
    // completes with the other pane's files.
    void aFolderThatCannotBeListedContributesNothing()
    {
        const QString left = folderWith("gone", {"a.jpg"});
        const QString right = folderWith("kept", {"k.jpg"});
        AppState state;
        state.navigationState().setLeftPanePath(left);
        state.navigationState().setRightPanePath(right);
        QVERIFY(QDir(left).removeRecursively());
        QVERIFY(refresh(state));
        QCOMPARE(FakeItems::names(state.searchService().indexedFiles()), QStringList{"k.jpg"});

        // No folder at all: an empty index.
        state.navigationState().setLeftPanePath(QString());
        state.navigationState().setRightPanePath(QString());
        QVERIFY(refresh(state));
        QVERIFY(state.searchService().indexedFiles().isEmpty());
    }

    void theNewestRefreshWins()
    {
        const QString first = folderWith("first", {"one.jpg"});
        const QString second = folderWith("second", {"two.jpg"});
        AppState state;
        QSignalSpy replaced(&state.searchService(), &SearchService::indexedFilesChanged);
        state.navigationState().setLeftPanePath(first);
        state.refreshSearchIndex();
        state.navigationState().setLeftPanePath(second);
        state.refreshSearchIndex();
        // Results arrive in the order the refreshes were made, so the first
        // replacement would be the older one's if it were not dropped.
        QVERIFY(replaced.wait());
        // A single signal shows the older result never reached the index, not even briefly.
        QCOMPARE(replaced.size(), 1);
        QCOMPARE(FakeItems::names(state.searchService().indexedFiles()), QStringList{"two.jpg"});
    }

    // Each pane's loadFiles starts a refresh, so once the right pane loads the index holds both
    // folders' files, left first.
    void everyPaneLoadRefreshesTheIndex()
    {
        const QString left = folderWith("paneLeft", {"l.jpg"});
        const QString right = folderWith("paneRight", {"r.jpg"});
        AppState state;
        ExplorerPaneState leftPane(state, PaneIdentifier::left);
        ExplorerPaneState rightPane(state, PaneIdentifier::right);
        state.navigationState().setLeftPanePath(left);
        leftPane.loadFiles();
        QTRY_COMPARE(FakeItems::names(state.searchService().indexedFiles()), QStringList{"l.jpg"});
        state.navigationState().setRightPanePath(right);
        rightPane.loadFiles();
        QTRY_COMPARE(FakeItems::names(state.searchService().indexedFiles()), (QStringList{"l.jpg", "r.jpg"}));

        // A load that fails leaves the index as the last good one made it.
        QSignalSpy replaced(&state.searchService(), &SearchService::indexedFilesChanged);
        state.navigationState().setRightPanePath(m_dir.filePath("missing"));
        rightPane.loadFiles();
        // Waiting for the error confirms the failed load has finished, so a zero count means no
        // replacement followed it.
        QTRY_VERIFY(rightPane.error().has_value());
        QCOMPARE(replaced.size(), 0);
    }
};

QTEST_GUILESS_MAIN(SearchIndexRefreshTest)
#include "tst_searchindexrefresh.moc"
