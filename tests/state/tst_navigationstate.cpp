/*
 * Exercises how NavigationState keeps favorites, recent folders and the two pane paths in
 * UserDefaults. It reads them on construction and filters them against the file system. It writes
 * back only once the initialising phase ends after the first event-loop pass. Each test starts
 * from cleared settings, and comparing settingsSnapshot before and after proves when nothing was
 * written. Folders live under a temporary directory, so a path there that was never created is one
 * that does not exist on disk.
 */
#include "platform/LogSink.h"
#include "platform/UserDefaults.h"
#include "state/NavigationState.h"
#include "support/SettingsSnapshot.h"
#include "support/TestFiles.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QtTest>

namespace {
// Encodes paths as a compact JSON array, the same byte form these tests store for the favorites
// and recent lists.
QByteArray jsonList(const QStringList &paths)
{
    return QJsonDocument(QJsonArray::fromStringList(paths)).toJson(QJsonDocument::Compact);
}

// Decodes a stored JSON array back into strings; a missing key or bytes that are not a JSON array
// give an empty list, because fromJson then yields an empty document.
QStringList storedList(const QString &key)
{
    QStringList out;
    for (const QJsonValue &value : QJsonDocument::fromJson(UserDefaults::store().value(key).toByteArray()).array())
        out.append(value.toString());
    return out;
}

// A restart: a fresh object whose constructor restores the store, with the
// event loop run once so the initialising phase ends.
std::unique_ptr<NavigationState> launch()
{
    auto state = std::make_unique<NavigationState>();
    QCoreApplication::processEvents();
    return state;
}
} // namespace

class NavigationStateTest : public QObject
{
    Q_OBJECT
private:
    QTemporaryDir m_dir;
    QString folder(const QString &name) { return TestFiles::createFolder(m_dir.filePath(name)); }

private Q_SLOTS:
    void initTestCase()
    {
        LogSink::setSink([](const LogRecord &) {});
    }
    // Clears settings before every test so keys saved by one test never leak into the next.
    void init() { clearSettings(); }

    // A fresh store gives the home folder as the only favorite and empty panes, and even after
    // initialising ends these defaults are not written, so the snapshot stays empty.
    void firstLaunchWritesNothing()
    {
        NavigationState state;
        QCOMPARE(state.favorites(), QStringList{QDir::homePath()});
        QVERIFY(state.recentFolders().isEmpty());
        QVERIFY(state.leftPanePath().isEmpty());
        QVERIFY(state.rightPanePath().isEmpty());
        QVERIFY(state.isInitializing());
        QCoreApplication::processEvents();
        QVERIFY(!state.isInitializing());
        QVERIFY(settingsSnapshot().isEmpty());
    }

    void paneFoldersSurviveARestart()
    {
        const QString left = folder(QStringLiteral("left ü"));
        // A non-ASCII name and a name containing a newline check that pane paths are stored as
        // plain text and come back unchanged.
        const QString right = folder(QStringLiteral("right\nnewline"));
        {
            auto state = launch();
            state->setLeftPanePath(left);
            state->setRightPanePath(right);
        }
        QCOMPARE(UserDefaults::store().value(QStringLiteral("sessionLeftPaneBookmark")).toString(), left);
        auto state = launch();
        QCOMPARE(state->leftPanePath(), left);
        QCOMPARE(state->rightPanePath(), right);

        // Clearing a pane removes its key instead of storing an empty string.
        state->setRightPanePath(QString());
        QVERIFY(!UserDefaults::store().contains(QStringLiteral("sessionRightPaneBookmark")));
    }

    // Restored pane and favorite values must not be rewritten on construction: the snapshot taken
    // beforehand still matches afterwards.
    void restoringWritesNothingBack()
    {
        const QString left = folder(QStringLiteral("restored"));
        UserDefaults::store().setValue(QStringLiteral("sessionLeftPaneBookmark"), left);
        UserDefaults::store().setValue(QStringLiteral("favoritesBookmarks"), jsonList({left}));
        const auto before = settingsSnapshot();
        NavigationState state;
        QCOMPARE(state.leftPanePath(), left);
        state.saveSessionState(); // still initialising: a no-op
        QCOMPARE(settingsSnapshot(), before);
    }

    // A stored path to a folder that does not exist and a number where a path belongs both leave
    // the pane empty, and the bad left key is also removed from the store.
    void paneWhoseFolderIsGoneStartsEmpty()
    {
        UserDefaults::store().setValue(QStringLiteral("sessionLeftPaneBookmark"),
                                       m_dir.filePath(QStringLiteral("gone")));
        UserDefaults::store().setValue(QStringLiteral("sessionRightPaneBookmark"), 42);
        NavigationState state;
        QVERIFY(state.leftPanePath().isEmpty());
        QVERIFY(state.rightPanePath().isEmpty());
        QVERIFY(!UserDefaults::store().contains(QStringLiteral("sessionLeftPaneBookmark")));
    }

    // Only a well-formed empty JSON array counts as an explicit empty list; unparsable text, an
    // object, an array of non-strings, an integer or an empty string all fall back to the home
    // folder alone.
    void favoritesFromTheStore_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<bool>("expectHome");
        QTest::addColumn<int>("expectedCount");
        QTest::newRow("empty array") << QVariant(jsonList({})) << false << 0;
        QTest::newRow("not json") << QVariant(QByteArray("nonsense")) << true << 1;
        QTest::newRow("object") << QVariant(QByteArray("{\"a\":1}")) << true << 1;
        QTest::newRow("array of numbers") << QVariant(QByteArray("[1,2]")) << true << 1;
        QTest::newRow("integer") << QVariant(7) << true << 1;
        QTest::newRow("empty string") << QVariant(QString()) << true << 1;
    }
    void favoritesFromTheStore()
    {
        QFETCH(QVariant, stored);
        QFETCH(bool, expectHome);
        QFETCH(int, expectedCount);
        UserDefaults::store().setValue(QStringLiteral("favoritesBookmarks"), stored);
        UserDefaults::store().setValue(QStringLiteral("sessionViewMode"), QStringLiteral("list"));
        NavigationState state;
        QCOMPARE(state.favorites().size(), expectedCount);
        if (expectHome)
            QCOMPARE(state.favorites().first(), QDir::homePath());
        // Other keys are never erased by a bad value.
        QCOMPARE(UserDefaults::store().value(QStringLiteral("sessionViewMode")).toString(), QStringLiteral("list"));
    }

    // Entries pointing at a missing path are hidden from the shown lists but survive later saves
    // in the store; clearRecentFolders is the one call here that drops them too.
    void missingFavoriteStaysStoredButHidden()
    {
        const QString present = folder(QStringLiteral("present"));
        const QString unplugged = QStringLiteral("/media/unplugged/Photos");
        UserDefaults::store().setValue(QStringLiteral("favoritesBookmarks"), jsonList({unplugged, present}));
        UserDefaults::store().setValue(QStringLiteral("recentFoldersBookmarks"), jsonList({unplugged}));
        auto state = launch();
        QCOMPARE(state->favorites(), QStringList{present});
        QVERIFY(state->recentFolders().isEmpty());

        state->addFavorite(folder(QStringLiteral("added")));
        state->addToRecentFolders(present);
        QVERIFY(storedList(QStringLiteral("favoritesBookmarks")).contains(unplugged));
        QVERIFY(storedList(QStringLiteral("recentFoldersBookmarks")).contains(unplugged));
        // The newly added recent goes to the front of the stored list, ahead of the hidden entry.
        QCOMPARE(storedList(QStringLiteral("recentFoldersBookmarks")).first(), present);

        state->clearRecentFolders();
        QVERIFY(storedList(QStringLiteral("recentFoldersBookmarks")).isEmpty());
        QVERIFY(storedList(QStringLiteral("favoritesBookmarks")).contains(unplugged));
    }

    // A folder that is missing for a while keeps its place in the stored
    // order, and the stored recent list never passes ten entries.
    void hiddenFoldersKeepTheirPlace()
    {
        const QString a = folder(QStringLiteral("a")), b = folder(QStringLiteral("b")), c = folder(QStringLiteral("c"));
        const QString gone = m_dir.filePath(QStringLiteral("unplugged"));
        UserDefaults::store().setValue(QStringLiteral("favoritesBookmarks"), jsonList({a, gone, b}));
        UserDefaults::store().setValue(QStringLiteral("recentFoldersBookmarks"), jsonList({a, gone, b}));
        auto state = launch();
        QCOMPARE(state->favorites(), (QStringList{a, b}));
        QCOMPARE(state->recentFolders(), (QStringList{a, b}));

        state->addFavorite(c);
        // A new favorite is appended after every stored entry, hidden one included, while a new
        // recent goes first with a, gone and b keeping their order.
        QCOMPARE(storedList(QStringLiteral("favoritesBookmarks")), (QStringList{a, gone, b, c}));
        state->addToRecentFolders(c);
        QCOMPARE(storedList(QStringLiteral("recentFoldersBookmarks")), (QStringList{c, a, gone, b}));
        // The sidebar removes the entry before the hidden one.
        state->setFavorites({b, c});
        state->saveFavorites();
        // Trace: the shown {a, b} became {b, c}, so a is dropped from storage, while gone, never
        // shown, keeps its place in front of b.
        QCOMPARE(storedList(QStringLiteral("favoritesBookmarks")), (QStringList{gone, b, c}));

        // Back again: shown where it was.
        TestFiles::createFolder(gone);
        auto restarted = launch();
        QCOMPARE(restarted->recentFolders(), (QStringList{c, a, gone, b}));
        QCOMPARE(restarted->favorites(), (QStringList{gone, b, c}));
    }

    // Nine real folders with a missing one inserted at index 4 make a stored list of ten, of which
    // nine are shown.
    void storedRecentListHoldsTenWithHiddenOnes()
    {
        QStringList stored;
        for (int i = 0; i < 9; ++i)
            stored.append(folder(QStringLiteral("R%1").arg(i)));
        const QString gone = m_dir.filePath(QStringLiteral("unplugged-card"));
        stored.insert(4, gone);
        UserDefaults::store().setValue(QStringLiteral("recentFoldersBookmarks"), jsonList(stored));
        auto state = launch();
        QCOMPARE(state->recentFolders().size(), 9);

        for (int i = 0; i < 3; ++i) {
            const QString added = folder(QStringLiteral("N%1").arg(i));
            state->addToRecentFolders(added);
            const QStringList now = storedList(QStringLiteral("recentFoldersBookmarks"));
            QCOMPARE(now.size(), 10);
            QCOMPARE(now.first(), added);
            // The shown list equals the stored list minus the hidden entry, the only name not
            // ending in R or N plus one digit.
            QCOMPARE(state->recentFolders(), QStringList(now).filter(QRegularExpression("/[RN]\\d$")));
        }
        // Three newer folders pushed the three oldest out; the hidden one is
        // still in its place, eighth of ten, once it is back.
        const QStringList now = storedList(QStringLiteral("recentFoldersBookmarks"));
        // Trace: N2, N1, N0, R0 to R3, then gone at index 7, then R4 and R5; R6 to R8 fell off the
        // end.
        QCOMPARE(now.indexOf(gone), 7);
        TestFiles::createFolder(gone);
        auto restarted = launch();
        QCOMPARE(restarted->recentFolders(), now);
        QVERIFY(!now.contains(stored.last()));
    }

    // Re-adding a folder moves it to the front instead of duplicating it, so a, b, a gives {a, b};
    // ten more folders push both out, F9 ends first, and a restart restores the same list.
    void recentFoldersKeepTenNewestFirst()
    {
        auto state = launch();
        const QString a = folder(QStringLiteral("A"));
        const QString b = folder(QStringLiteral("B"));
        state->addToRecentFolders(a);
        state->addToRecentFolders(b);
        state->addToRecentFolders(a);
        QCOMPARE(state->recentFolders(), (QStringList{a, b}));
        for (int i = 0; i < 10; ++i)
            state->addToRecentFolders(folder(QStringLiteral("F%1").arg(i)));
        QCOMPARE(state->recentFolders().size(), 10);
        QVERIFY(!state->recentFolders().contains(b));
        QVERIFY(!state->recentFolders().contains(a));
        QCOMPARE(state->recentFolders().first(), folder(QStringLiteral("F9")));

        auto restarted = launch();
        QCOMPARE(restarted->recentFolders(), state->recentFolders());
    }

    // Adding the same folder again, or with a trailing slash, changes neither the list nor the
    // store, as the unchanged snapshot shows.
    void favoritesSurviveARestartWithoutDuplicates()
    {
        auto state = launch();
        const QString a = folder(QStringLiteral("fav"));
        state->setFavorites({});
        state->addFavorite(a);
        const auto before = settingsSnapshot();
        state->addFavorite(a);
        state->addFavorite(a + QStringLiteral("/"));
        QCOMPARE(state->favorites(), QStringList{a});
        QCOMPARE(settingsSnapshot(), before);
        auto restarted = launch();
        QCOMPARE(restarted->favorites(), QStringList{a});
    }

    // Keys under these older names are deleted on construction even though no event-loop pass
    // runs, and as nothing else is stored the snapshot ends up empty.
    void oldKeysAreRemoved()
    {
        for (const char *key : {"favorites", "recentFolders", "sessionLeftPanePath", "sessionRightPanePath"})
            UserDefaults::store().setValue(QString::fromLatin1(key), QStringLiteral("old"));
        NavigationState state;
        QVERIFY(settingsSnapshot().isEmpty());
    }

    // Assigning the same path again is not skipped: it emits changed once and writes the key back
    // after the test removed it.
    void everyPaneAssignmentSaves()
    {
        auto state = launch();
        const QString a = folder(QStringLiteral("same"));
        state->setLeftPanePath(a);
        UserDefaults::store().remove(QStringLiteral("sessionLeftPaneBookmark"));
        QSignalSpy spy(state.get(), &NavigationState::changed);
        state->setLeftPanePath(a);
        QCOMPARE(spy.size(), 1);
        QCOMPARE(UserDefaults::store().value(QStringLiteral("sessionLeftPaneBookmark")).toString(), a);
    }
};

QTEST_GUILESS_MAIN(NavigationStateTest)
#include "tst_navigationstate.moc"
