/*
 * Tests DirectoryWatcher, which keeps a set of watched folders for the two panes and, after a
 * pending interval, posts a "refreshFileExplorers" notification with no payload. Each test starts
 * from a new temporary root holding folders A and B and a new watcher. It counts refreshes through
 * an observer on NotificationHub and captures log lines through LogSink. The cases cover how the
 * watched set follows the panes, folders that are missing, deleted or renamed, and how a run of
 * changes becomes a single refresh.
 */
#include "services/DirectoryWatcher.h"

#include "platform/LogSink.h"
#include "platform/NotificationHub.h"
#include "services/FileSystemService.h"
#include "support/TestFiles.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

class DirectoryWatcherTest : public QObject
{
    Q_OBJECT

private:
    QString path(const QString &relative) const { return m_root->filePath(relative); }
    // The order of watchedDirectories() is not fixed by these tests, so two-folder comparisons
    // sort both sides first.
    static QStringList sorted(QStringList list)
    {
        list.sort();
        return list;
    }

    std::unique_ptr<QTemporaryDir> m_root;
    std::unique_ptr<DirectoryWatcher> m_watcher;
    // Receiver for the hub's refresh notifications; a new one is made in each init and deleted in
    // cleanup.
    QObject *m_observer = nullptr;
    int m_refreshes = 0;
    QStringList m_logLines;

private Q_SLOTS:
    void init()
    {
        m_root = std::make_unique<QTemporaryDir>();
        QVERIFY(m_root->isValid());
        TestFiles::createFolder(path("A"));
        TestFiles::createFolder(path("B"));
        m_watcher = std::make_unique<DirectoryWatcher>();
        m_refreshes = 0;
        m_observer = new QObject(this);
        NotificationHub::instance().observe(QStringLiteral("refreshFileExplorers"), m_observer,
                                            [this](const QVariant &object) {
                                                // The refresh carries no object. Each one raises
                                                // m_refreshes, which is the count every test checks.
                                                QVERIFY(!object.isValid());
                                                ++m_refreshes;
                                            });
        m_logLines.clear();
        // Capturing log lines lets tests assert that a step logged nothing, or exactly one failure
        // line.
        LogSink::setSink([this](const LogRecord &record) { m_logLines.append(record.line); });
    }
    void cleanup()
    {
        // The sink lambda captures this, so it is cleared before any teardown that could still log
        // into m_logLines.
        LogSink::setSink({});
        delete m_observer;
        m_watcher.reset();
        m_root.reset();
    }

    void watchedSetFollowsThePanes()
    {
        // The same folder shown in both panes is watched once.
        m_watcher->updateWatchedDirectories(path("A"), path("A"));
        QCOMPARE(m_watcher->watchedDirectories(), QStringList{path("A")});
        m_watcher->updateWatchedDirectories(path("A"), path("B"));
        QCOMPARE(sorted(m_watcher->watchedDirectories()), (QStringList{path("A"), path("B")}));
        // An empty path for a pane drops that pane's folder from the set; with both empty, nothing
        // is watched.
        m_watcher->updateWatchedDirectories(path("A"), QString());
        QCOMPARE(m_watcher->watchedDirectories(), QStringList{path("A")});
        m_watcher->updateWatchedDirectories(QString(), QString());
        QVERIFY(m_watcher->watchedDirectories().isEmpty());
        m_watcher->watch(path("B"));
        // Watching a folder that is already watched adds no second entry.
        m_watcher->watch(path("B"));
        QCOMPARE(m_watcher->watchedDirectories(), QStringList{path("B")});
        m_watcher->stopWatchingAll();
        QVERIFY(m_watcher->watchedDirectories().isEmpty());
        // None of these steps is a failure, so nothing is logged.
        QVERIFY(m_logLines.isEmpty());
    }

    void unwatchedFolderNoLongerRefreshes()
    {
        m_watcher->updateWatchedDirectories(path("A"), path("B"));
        m_watcher->updateWatchedDirectories(path("A"), QString());
        // B was dropped by the previous update, so only the file in A counts. The wait ends at one
        // refresh and the set still holds only A.
        TestFiles::createFile(path("B/new.jpg"), "x");
        TestFiles::createFile(path("A/new.jpg"), "x");
        QTRY_COMPARE(m_refreshes, 1);
        QCOMPARE(m_watcher->watchedDirectories(), QStringList{path("A")});
    }

    void missingFolderIsLoggedAndRetried()
    {
        const QString later = path("later");
        // A folder that does not exist is left out of the set. Exactly one line is logged, ending
        // with that folder's path, and the other pane's folder is still watched.
        m_watcher->updateWatchedDirectories(later, path("A"));
        QCOMPARE(m_watcher->watchedDirectories(), QStringList{path("A")});
        QCOMPARE(m_logLines.size(), 1);
        QVERIFY(
            m_logLines.first().endsWith(QStringLiteral("DirectoryWatcher: Failed to open %1 for watching").arg(later)));
        TestFiles::createFolder(later);
        // The retry is the next update call: once the folder exists, the same call adds it.
        m_watcher->updateWatchedDirectories(later, path("A"));
        QCOMPARE(sorted(m_watcher->watchedDirectories()), sorted({later, path("A")}));
    }

    void burstGivesOneRefresh()
    {
        m_watcher->updateWatchedDirectories(path("A"), path("B"));
        // Each new file restarts the pending refresh. Across the burst the refresh stays pending
        // and the count stays 0, and after the last file exactly one refresh is posted.
        for (int i = 0; i < 3; ++i) {
            TestFiles::createFile(path("A/IMG_%1.JPG").arg(i), "x");
            QTRY_VERIFY(m_watcher->isRefreshPending());
            QCOMPARE(m_refreshes, 0);
            if (i < 2)
                QTest::qWait(200); // the spacing of the burst itself
        }
        QTRY_COMPARE(m_refreshes, 1);
        QVERIFY(!m_watcher->isRefreshPending());
    }

    void changesInBothFoldersGiveOneRefresh()
    {
        m_watcher->updateWatchedDirectories(path("A"), path("B"));
        // Changes in the two watched folders share one pending refresh rather than giving one
        // each.
        TestFiles::createFile(path("A/a.jpg"), "x");
        TestFiles::createFile(path("B/b.jpg"), "x");
        QTRY_COMPARE(m_refreshes, 1);
        QVERIFY(!m_watcher->isRefreshPending());
    }

    void eachChangeRestartsTheTimer()
    {
        // handleChange can be called directly, with no watched folder, to start the pending
        // refresh.
        m_watcher->handleChange(path("A"));
        QVERIFY(m_watcher->isRefreshPending());
        QCOMPARE(m_refreshes, 0);
        // A second change while the refresh is pending adds no refresh of its own.
        m_watcher->handleChange(path("B"));
        QCOMPARE(m_refreshes, 0);
        QTRY_COMPARE(m_refreshes, 1);
    }

    void ownCopyRefreshes()
    {
        const QString source = TestFiles::createFile(path("elsewhere/IMG_1.JPG"), "x");
        m_watcher->updateWatchedDirectories(path("A"), QString());
        FileSystemService files;
        // A copy made by the application's own FileSystemService into a watched folder is seen
        // like any outside change.
        QVERIFY(files.copyFiles({source}, path("A"), FileSystemService::ConflictResolution::keepBoth).ok());
        QTRY_COMPARE(m_refreshes, 1);
    }

    void deletedFolderIsWatchedAgainOnceRecreated()
    {
        m_watcher->updateWatchedDirectories(path("A"), path("B"));
        QVERIFY(QDir(path("B")).removeRecursively());
        QTRY_COMPARE(m_refreshes, 1); // the deletion itself is a change
        // The watcher drops the deleted B from its set by itself. Recreating B is not enough; it
        // takes another update call to watch it again.
        QTRY_COMPARE(m_watcher->watchedDirectories(), QStringList{path("A")});
        TestFiles::createFolder(path("B"));
        m_watcher->updateWatchedDirectories(path("A"), path("B"));
        QCOMPARE(sorted(m_watcher->watchedDirectories()), (QStringList{path("A"), path("B")}));
        TestFiles::createFile(path("B/back.jpg"), "x");
        // Only after the re-watch does the change in the new B give the second refresh.
        QTRY_COMPARE(m_refreshes, 2);
    }

    // Another program renames or moves the shown folder itself: the pane
    // must hear of it, and a folder made later under the old name is a new
    // folder to watch.
    void folderRenamedOrMovedAwayRefreshes_data()
    {
        // One row renames A in place; the other moves it into the watched B.
        QTest::addColumn<QString>("newPlace");
        QTest::newRow("renamed") << "A renamed";
        QTest::newRow("moved into another folder") << "B/A";
    }
    void folderRenamedOrMovedAwayRefreshes()
    {
        QFETCH(QString, newPlace);
        m_watcher->updateWatchedDirectories(path("A"), path("B"));
        QVERIFY(QDir().rename(path("A"), path(newPlace)));
        QTRY_COMPARE(m_refreshes, 1);
        // The watcher does not follow the folder to its new place. Only B stays watched, even when
        // A now sits inside B.
        QTRY_COMPARE(m_watcher->watchedDirectories(), QStringList{path("B")});

        TestFiles::createFolder(path("A"));
        // A new folder under the old name is watched as a new folder, and its change gives the
        // second refresh.
        m_watcher->updateWatchedDirectories(path("A"), path("B"));
        QCOMPARE(sorted(m_watcher->watchedDirectories()), (QStringList{path("A"), path("B")}));
        TestFiles::createFile(path("A/new.jpg"), "x");
        QTRY_COMPARE(m_refreshes, 2);
        // Unlike a missing folder handed to an update call, a folder that disappears while watched
        // is dropped without a log line.
        QVERIFY(m_logLines.isEmpty());
    }
};

QTEST_GUILESS_MAIN(DirectoryWatcherTest)
#include "tst_directorywatcher.moc"
