/*
 * Tests AppState: the order in which it builds its parts, and how it forwards the sub-states'
 * changes and properties. It also tests how it loads AI settings from UserDefaults, that
 * construction writes nothing, the current path of the active pane, and its folder listing. init
 * clears the stored settings and installs a sink that keeps only lines in the Ollama category. The
 * AI-settings messages are checked against those lines.
 */
#include "platform/LogSink.h"
#include "platform/UserDefaults.h"
#include "state/AppState.h"
#include "support/FakeItems.h"
#include "support/SettingsSnapshot.h"
#include "support/TestFiles.h"

#include <QtTest>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>

class AppStateTest : public QObject
{
    Q_OBJECT
private:
    QStringList m_lines;
    // A folder for the files and folders the tests create; it is shared by all test functions of
    // this object.
    QTemporaryDir m_dir;

private Q_SLOTS:
    void init()
    {
        clearSettings();
        m_lines.clear();
        LogSink::setSink([this](const LogRecord &record) {
            // Only Ollama-category lines are kept, so other parts' logging does not change the
            // counts.
            if (record.category == QStringLiteral("Ollama"))
                m_lines.append(record.line);
        });
    }
    void cleanup() { LogSink::setSink({}); }

    void buildsItsPartsInOrder()
    {
        AppState state;
        const QStringList order = state.constructionOrder();
        const QStringList expectedPrefix{QStringLiteral("UIModalState"), QStringLiteral("SelectionState"),
                                         QStringLiteral("NavigationState"), QStringLiteral("PreferencesState"),
                                         QStringLiteral("SelectionTracker")};
        // The five sub-states and the tracker must come first, in exactly this order.
        QCOMPARE(order.mid(0, expectedPrefix.size()), expectedPrefix);
        // Services follow in their fixed order wherever they exist.
        const QStringList serviceOrder{QStringLiteral("FileSystemService"),    QStringLiteral("MetadataService"),
                                       QStringLiteral("PairingService"),       QStringLiteral("TemplateService"),
                                       QStringLiteral("SearchService"),        QStringLiteral("CommandService"),
                                       QStringLiteral("ThumbnailService"),     QStringLiteral("UndoService"),
                                       QStringLiteral("ExifToolService"),      QStringLiteral("DirectoryWatcher"),
                                       QStringLiteral("OllamaProcessManager"), QStringLiteral("MarkdownService"),
                                       QStringLiteral("AIAnalysisService"),    QStringLiteral("OllamaService"),
                                       QStringLiteral("LLMProviderFactory")};
        // Services that are absent are skipped, and each one present must come after the previous
        // one found; with FileSystemService at 5 and MetadataService absent, PairingService at 7
        // passes.
        qsizetype last = -1;
        for (const QString &name : serviceOrder) {
            const qsizetype at = order.indexOf(name);
            if (at < 0)
                continue;
            QVERIFY2(at > last, qPrintable(name));
            last = at;
        }
    }

    void forwardsEverySubStateChange()
    {
        AppState state;
        QSignalSpy spy(&state, &AppState::changed);
        state.modalState().setShowAnalysisProgress(true);
        state.selectionState().setActivePane(PaneIdentifier::right);
        state.navigationState().setFavorites({});
        state.preferencesState().setViewMode(ViewMode::list);
        // One change on each of four sub-states gives four forwarded signals; setting an empty
        // favorites list also counts.
        QCOMPARE(spy.size(), 4);
    }

    void forwardsTheSubStatesPropertiesReadOnly()
    {
        AppState state;
        const FileItem left = FakeItems::item(QStringLiteral("l.jpg"));
        const FileItem right = FakeItems::item(QStringLiteral("r.jpg"));
        const QString leftFolder = TestFiles::createFolder(m_dir.filePath(QStringLiteral("FL")));
        const QString rightFolder = TestFiles::createFolder(m_dir.filePath(QStringLiteral("FR")));
        state.modalState().setShowAnalysisProgress(true);
        state.selectionState().setLeftPaneSelection({left});
        state.selectionState().setRightPaneSelection({right});
        state.navigationState().setLeftPanePath(leftFolder);
        state.navigationState().setRightPanePath(rightFolder);
        state.preferencesState().setLayoutMode(LayoutMode::explorerPreviewRight);
        state.preferencesState().setFileTypeFilter(FileTypeFilter::photosOnly);
        // A const reference, so only the read-only forwarding accessors are used.
        const AppState &view = state;
        QVERIFY(view.showAnalysisProgress());
        QCOMPARE(view.leftPaneSelection(), QSet<FileItem>{left});
        QCOMPARE(view.rightPaneSelection(), QSet<FileItem>{right});
        QCOMPARE(view.leftPanePath(), leftFolder);
        QCOMPARE(view.rightPanePath(), rightFolder);
        QCOMPARE(view.layoutMode(), LayoutMode::explorerPreviewRight);
        QCOMPARE(view.fileTypeFilter(), FileTypeFilter::photosOnly);
        // Values are read through the live sub-state: the change shows at once through the view.
        state.modalState().setShowAnalysisProgress(false);
        QVERIFY(!view.showAnalysisProgress());
    }

    void firstLaunchUsesDefaultSettingsAndLogsOnce()
    {
        AppState state;
        // With nothing stored, the defaults are used and exactly one line says so, naming the
        // loading function.
        QCOMPARE(state.analysisSettings(), AIAnalysisSettings());
        QCOMPARE(m_lines.size(), 1);
        QVERIFY(m_lines.first().endsWith(QStringLiteral(
            "No saved AI settings found, using defaults - Provider: Ollama (Local), Model: llava:latest")));
        QVERIFY(m_lines.first().contains(QStringLiteral("loadAISettings")));
    }

    void storedSettingsLoadWithEnabledForced()
    {
        AIAnalysisSettings stored;
        // Stored as disabled, yet loaded as enabled, while the provider and model are kept as
        // stored.
        stored.enabled = false;
        stored.selectedProvider = LLMProviderType::gemini;
        stored.selectedModel = QStringLiteral("gemini-2.0-flash");
        UserDefaults::store().setValue(QStringLiteral("aiAnalysisSettings"), stored.toJson());
        AppState state;
        QVERIFY(state.analysisSettings().enabled);
        QCOMPARE(state.analysisSettings().selectedProvider, LLMProviderType::gemini);
        QCOMPARE(state.analysisSettings().selectedModel, QStringLiteral("gemini-2.0-flash"));
        // Loading stored settings logs nothing.
        QVERIFY(m_lines.isEmpty());
    }

    void unreadableSettingsFallBackWithoutErasingOtherKeys()
    {
        // Truncated JSON: the defaults are used and one line is logged, the stored bytes stay as
        // they were, and other keys such as the view mode still load.
        UserDefaults::store().setValue(QStringLiteral("aiAnalysisSettings"), QByteArray("{\"enabled\": tru"));
        UserDefaults::store().setValue(QStringLiteral("sessionViewMode"), QStringLiteral("list"));
        AppState state;
        QCOMPARE(state.analysisSettings(), AIAnalysisSettings());
        QCOMPARE(m_lines.size(), 1);
        QCOMPARE(state.preferencesState().viewMode(), ViewMode::list);
        QCOMPARE(UserDefaults::store().value(QStringLiteral("aiAnalysisSettings")).toByteArray(),
                 QByteArray("{\"enabled\": tru"));
    }

    void nothingIsWrittenDuringConstruction()
    {
        const QString folder = TestFiles::createFolder(m_dir.filePath(QStringLiteral("pane")));
        UserDefaults::store().setValue(QStringLiteral("sessionLeftPaneBookmark"), folder);
        UserDefaults::store().setValue(QStringLiteral("sessionLayoutMode"), QStringLiteral("explorerPreviewRight"));
        // A readable template list: only a first run (or damaged data) makes
        // the template store write its built-in templates while it loads.
        UserDefaults::store().setValue(QStringLiteral("savedTemplatesV2"), QByteArray("[]"));
        // Taken after the test's own keys are stored, so any write by the constructor would show
        // in the comparison.
        const auto before = settingsSnapshot();
        AppState state;
        state.saveAISettings(); // before the event loop ran: stores nothing
        QCOMPARE(settingsSnapshot(), before);
        // The stored bookmark still becomes the left pane's path without anything being written.
        QCOMPARE(state.navigationState().leftPanePath(), folder);

        // After the event loop has run, saveAISettings stores the settings, and they decode back
        // to the defaults.
        QCoreApplication::processEvents();
        state.saveAISettings();
        QVERIFY(UserDefaults::store().contains(QStringLiteral("aiAnalysisSettings")));
        QCOMPARE(AIAnalysisSettings::fromJson(
                     UserDefaults::store().value(QStringLiteral("aiAnalysisSettings")).toByteArray()),
                 AIAnalysisSettings());
    }

    void currentPathFollowsTheActivePane()
    {
        AppState state;
        const QString left = TestFiles::createFolder(m_dir.filePath(QStringLiteral("L")));
        state.navigationState().setLeftPanePath(left);
        QCOMPARE(state.currentPath(), left);
        // The right pane has no path set, so the current path becomes empty when it turns active.
        state.selectionState().setActivePane(PaneIdentifier::right);
        QVERIFY(state.currentPath().isEmpty());
    }

    void listsAFolderUnsortedWithoutHiddenFiles()
    {
        const QString folder = TestFiles::createFolder(m_dir.filePath(QStringLiteral("list")));
        TestFiles::createFile(folder + QStringLiteral("/b.jpg"));
        TestFiles::createFile(folder + QStringLiteral("/a.txt"));
        TestFiles::createFile(folder + QStringLiteral("/.hidden.jpg"));
        TestFiles::createFolder(folder + QStringLiteral("/sub"));
        // Entries that are no plain files are items too: a link that leads
        // nowhere, a pipe, a socket.
        QVERIFY(QFile::link(folder + QStringLiteral("/nowhere"), folder + QStringLiteral("/dangling.jpg")));
        // Creates a named pipe that only the owner can read and write.
        QCOMPARE(::mkfifo(QFile::encodeName(folder + QStringLiteral("/pipe")).constData(), 0600), 0);
        const int socketFd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const QByteArray socketPath = QFile::encodeName(folder + QStringLiteral("/socket"));
        // The address starts zeroed, so a path shorter than sun_path keeps its terminating null.
        QVERIFY(size_t(socketPath.size()) < sizeof address.sun_path);
        std::memcpy(address.sun_path, socketPath.constData(), size_t(socketPath.size()));
        // Binding creates the socket file in the folder, and closing the descriptor leaves that
        // file in place.
        QCOMPARE(::bind(socketFd, reinterpret_cast<const sockaddr *>(&address), sizeof address), 0);
        ::close(socketFd);
        QStringList names;
        for (const FileItem &item : AppState::listDirectoryItems(folder))
            names.append(item.name);
        // The listing is unsorted, so names are sorted before comparing.
        names.sort();
        // The hidden file is left out, while the subfolder, the dangling link, the pipe and the
        // socket are all listed.
        QCOMPARE(names, (QStringList{QStringLiteral("a.txt"), QStringLiteral("b.jpg"), QStringLiteral("dangling.jpg"),
                                     QStringLiteral("pipe"), QStringLiteral("socket"), QStringLiteral("sub")}));
        // A folder that does not exist gives an empty list.
        QVERIFY(AppState::listDirectoryItems(folder + QStringLiteral("/missing")).isEmpty());
    }
};

QTEST_GUILESS_MAIN(AppStateTest)
#include "tst_appstate.moc"
