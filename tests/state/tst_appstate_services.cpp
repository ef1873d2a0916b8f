#include "state/AppState.h"

#include "platform/UserDefaults.h"
#include "support/TestFiles.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

// The file services inside the application state: where they are built, and
// the directory watcher following both pane folders.
class AppStateServicesTest : public QObject
{
    Q_OBJECT

private:
    static QStringList sorted(QStringList list)
    {
        list.sort();
        return list;
    }

    QTemporaryDir m_root;

private Q_SLOTS:
    void init() { UserDefaults::store().clear(); }

    void servicesAreBuiltInOrder()
    {
        AppState state;
        const QStringList &order = state.constructionOrder();
        const QStringList expected{"SelectionTracker",     "FileSystemService", "PairingService",    "TemplateService",
                                   "SearchService",        "CommandService",    "UndoService",       "DirectoryWatcher",
                                   "OllamaProcessManager", "OllamaService",     "LLMProviderFactory"};
        qsizetype previous = -1;
        for (const QString &name : expected) {
            const qsizetype index = order.indexOf(name);
            QVERIFY2(index > previous, qPrintable(name));
            previous = index;
        }
        QCOMPARE(state.pairingService().metadataService(), &state.metadataService());
        // The factory holds the application's own local model service and process manager.
        QCOMPARE(state.providerFactory().ollamaService(), &state.ollamaService());
        QCOMPARE(state.providerFactory().processManager(), &state.ollamaProcessManager());
        QCOMPARE(state.ollamaService().processManager(), &state.ollamaProcessManager());
        QCOMPARE(state.ollamaProcessManager().status(), ProcessStatus());
        // The template store is loaded while the state is built: a first run
        // has the built-in templates, already stored under their key.
        QCOMPARE(state.templateService().storageKey(), QStringLiteral("savedTemplatesV2"));
        QCOMPARE(state.templateService().templates().size(), 6);
        QVERIFY(UserDefaults::store().contains(QStringLiteral("savedTemplatesV2")));
    }

    void watcherFollowsBothPanes()
    {
        const QString a = TestFiles::createFolder(m_root.filePath("A"));
        const QString b = TestFiles::createFolder(m_root.filePath("B"));
        const QString c = TestFiles::createFolder(m_root.filePath("C"));
        AppState state;
        DirectoryWatcher &watcher = state.directoryWatcher();
        NavigationState &navigation = state.navigationState();
        QVERIFY(watcher.watchedDirectories().isEmpty());

        navigation.setLeftPanePath(a);
        QCOMPARE(watcher.watchedDirectories(), QStringList{a});
        navigation.setRightPanePath(b);
        QCOMPARE(sorted(watcher.watchedDirectories()), (QStringList{a, b}));
        // A to C on the left: C and the right pane's B are watched, A no longer.
        navigation.setLeftPanePath(c);
        QCOMPARE(sorted(watcher.watchedDirectories()), (QStringList{b, c}));
        navigation.setRightPanePath(QString());
        QCOMPARE(watcher.watchedDirectories(), QStringList{c});
        navigation.setRightPanePath(c);
        QCOMPARE(watcher.watchedDirectories(), QStringList{c});
    }

    void restoredPaneFoldersAreWatchedFromLaunch()
    {
        const QString a = TestFiles::createFolder(m_root.filePath("A"));
        const QString b = TestFiles::createFolder(m_root.filePath("B"));
        {
            AppState first;
            // Pane folders save once construction has finished.
            QTRY_VERIFY(!first.navigationState().isInitializing());
            first.navigationState().setLeftPanePath(a);
            first.navigationState().setRightPanePath(b);
        }
        AppState state;
        QCOMPARE(state.navigationState().leftPanePath(), a);
        QCOMPARE(sorted(state.directoryWatcher().watchedDirectories()), (QStringList{a, b}));
    }
};

QTEST_GUILESS_MAIN(AppStateServicesTest)
#include "tst_appstate_services.moc"
