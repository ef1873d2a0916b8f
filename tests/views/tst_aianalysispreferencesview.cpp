/*
 * Widget tests of the AI analysis preferences tab against a real AppState. A scripted HTTP peer on
 * the local host answers the local model server's paths and a cloud model list, a keychain
 * subclass refuses every write, and the local program's search paths point either at a written
 * program file or at a path that does not exist. Each slot builds its own AppState and replaces
 * the view's callbacks so alerts are collected and no dialog or browser opens. It then starts work
 * with handleAppear or a key action, waits with QTRY_ macros or a signal spy, and checks visible
 * labels, buttons, sections and saved settings.
 */
#include "models/AIAnalysisSettings.h"
#include "platform/ServiceAddresses.h"
#include "services/KeychainError.h"
#include "services/KeychainManager.h"
#include "services/OllamaService.h"
#include "state/AppState.h"
#include "support/FakeHttpPeer.h"
#include "support/FakeOllama.h"
#include "support/FutureWait.h"
#include "views/ai/AIAnalysisPreferencesView.h"
#include "views/preferences/PreferencesView.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QtConcurrent>
#include <QtTest>

using Answer = FakeHttpPeer::Answer;

namespace {

// A keyring that refuses to store or delete while it says a key is there.
class RefusingKeychain : public KeychainManager
{
public:
    // A keychain whose save and delete always fail while it reports a stored key, so the view's
    // failure handling can be checked.
    RefusingKeychain() : KeychainManager(QStringLiteral("com.quorvela.test.refusing")) {}
    // The error is thrown on a worker thread inside the future, so the view only sees it when it
    // waits on the result, as it would with a slow real keyring.
    QFuture<void> saveAPIKey(const QString &, LLMProviderType) override
    {
        return QtConcurrent::run([] { throw KeychainError::unhandledError(5); });
    }
    QFuture<void> deleteAPIKey(LLMProviderType) override
    {
        return QtConcurrent::run([] { throw KeychainError::unhandledError(5); });
    }
    // The answer is ready at once and is always true, so any status refresh after a refused
    // operation shows the key as present.
    QFuture<bool> hasAPIKey(LLMProviderType) override { return QtFuture::makeReadyFuture(true); }
};

// Returns the first push button under root whose text matches exactly, or nullptr when none does.
QPushButton *button(QWidget *root, const QString &text)
{
    for (QPushButton *candidate : root->findChildren<QPushButton *>())
        if (candidate->text() == text)
            return candidate;
    return nullptr;
}

// isVisibleTo(root) judges visibility relative to root, so the check works even though the view
// itself is never shown.
bool shows(QWidget *root, const QString &buttonText)
{
    QPushButton *found = button(root, buttonText);
    return found && found->isVisibleTo(root);
}

// Returns the group box with this exact title, or nullptr; the slots call isVisibleTo on the
// result directly.
QGroupBox *sectionOf(QWidget *root, const QString &title)
{
    for (QGroupBox *box : root->findChildren<QGroupBox *>())
        if (box->title() == title)
            return box;
    return nullptr;
}

// Only labels count: the text must match exactly and the label must be visible relative to root.
bool showsText(QWidget *root, const QString &text)
{
    for (QLabel *label : root->findChildren<QLabel *>())
        if (label->text() == text && label->isVisibleTo(root))
            return true;
    return false;
}

// The picker's display texts in row order, which differ from the item data when a suffix is
// appended.
QStringList pickerRows(QComboBox *picker)
{
    QStringList rows;
    for (int i = 0; i < picker->count(); ++i)
        rows << picker->itemText(i);
    return rows;
}

// Three models in an order that differs from the expected picker order, two of them with llava in
// different letter case, so the tests can tell the sort order apart from the server's order.
const QByteArray kTags = R"({"models":[
    {"name":"llama3:8b","modified_at":"2024-05-01T12:34:56Z","size":4000000000,"digest":"b"},
    {"name":"zeta-llava:7b","modified_at":"2024-05-01T12:34:56Z","size":4000000000,"digest":"c"},
    {"name":"LLaVA:13b","modified_at":"2024-05-01T12:34:56Z","size":8000000000,"digest":"a"}]})";

} // namespace

// The AI tab against the real services: keys on the private keyring, the local
// server and the cloud service as fake peers on 127.0.0.1, the program a
// stand-in script.
class AIAnalysisPreferencesViewTest : public QObject
{
    Q_OBJECT
private:
    // Each test gets a fresh temporary folder, HTTP peer and alert list in init.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<FakeHttpPeer> m_peer;
    QStringList m_alerts;

    // Alerts are collected instead of shown, installation is always declined, and URL opening
    // reports success without opening anything.
    void watch(AIAnalysisPreferencesView &view)
    {
        view.showError = [this](const QString &message) { m_alerts << message; };
        view.confirmInstall = [](const QString &) { return false; };
        view.openURL = [](const QUrl &) { return true; };
    }

    // Saving starts once the application state has finished starting up.
    static void started(AppState &appState) { QTRY_VERIFY(!appState.isInitializing()); }

    // Copies the current settings, changes only provider and model, and writes them back through
    // setAnalysisSettings.
    static void select(AppState &appState, LLMProviderType provider,
                       const QString &model = QStringLiteral("llava:latest"))
    {
        AIAnalysisSettings settings = appState.analysisSettings();
        settings.selectedProvider = provider;
        settings.selectedModel = model;
        appState.setAnalysisSettings(settings);
    }

private Q_SLOTS:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        m_peer = std::make_unique<FakeHttpPeer>();
        m_alerts.clear();
        // Clears any key a previous slot saved on the shared keychain, so each slot starts without
        // a stored key.
        QVERIFY(waitFor(KeychainManager::shared().deleteAPIKey(LLMProviderType::openai)));
    }

    void cloudProviderWithoutKeyShowsEmptyListAndNoAlert()
    {
        AppState appState;
        select(appState, LLMProviderType::claude, QStringLiteral("claude-x"));
        AIAnalysisPreferencesView view(appState);
        watch(view);
        // Before any check ends: red "Not configured" with "Add Key".
        QVERIFY(showsText(&view, QStringLiteral("Not configured")));
        QVERIFY(shows(&view, QStringLiteral("Add Key")));
        QVERIFY(!shows(&view, QStringLiteral("Remove Key")));
        QVERIFY(sectionOf(&view, QStringLiteral("API Configuration"))->isVisibleTo(&view));
        QVERIFY(!sectionOf(&view, QStringLiteral("Ollama Installation"))->isVisibleTo(&view));
        QVERIFY(!sectionOf(&view, QStringLiteral("Server Status"))->isVisibleTo(&view));
        QVERIFY(!shows(&view, QStringLiteral("Manage Models...")));

        // The spy exists before handleAppear, so the emission is not missed even if loading ends
        // quickly.
        QSignalSpy loaded(&view, &AIAnalysisPreferencesView::modelsLoaded);
        view.handleAppear();
        QVERIFY(loaded.wait());
        auto *models = view.findChild<QComboBox *>(QStringLiteral("modelPicker"));
        // Without a key the picker holds only its placeholder row, and the stored model name is
        // kept rather than replaced.
        QCOMPARE(pickerRows(models), QStringList{QStringLiteral("No models available")});
        QVERIFY(showsText(&view, QStringLiteral("No models available. Check your API key.")));
        QCOMPARE(appState.analysisSettings().selectedModel, QStringLiteral("claude-x"));
        QCOMPARE(m_alerts, QStringList());
    }

    void savedKeyConfiguresLoadsModelsAndRemovalKeepsThem()
    {
        // The peer serves three model ids, and the service address is pointed at the peer so the
        // view's model request reaches it.
        m_peer->script("/v1/models",
                       Answer::json(200, R"({"data":[{"id":"gpt-3.5-turbo"},{"id":"gpt-4o-mini"},{"id":"gpt-4o"}]})"));
        ServiceAddresses::setAddress(ServiceAddresses::openAIKey, m_peer->baseURL().toString());
        AppState appState;
        // A model name absent from the served list, so the view must pick a replacement.
        select(appState, LLMProviderType::openai, QStringLiteral("gone"));
        AIAnalysisPreferencesView view(appState);
        watch(view);

        QSignalSpy loaded(&view, &AIAnalysisPreferencesView::modelsLoaded);
        view.saveAPIKey(QStringLiteral("sk-test-secret"), LLMProviderType::openai);
        QTRY_VERIFY(view.hasAPIKey());
        QTRY_VERIFY(!view.availableModels().isEmpty());
        QVERIFY(showsText(&view, QStringLiteral("Configured")));
        QVERIFY(shows(&view, QStringLiteral("Update Key")));
        QVERIFY(shows(&view, QStringLiteral("Remove Key")));
        QVERIFY(!shows(&view, QStringLiteral("Add Key")));
        // The last request must carry the saved key as a bearer token, showing that the key read
        // back from the keyring is the one used.
        QCOMPARE(m_peer->requests().last().header("Authorization"), QByteArray("Bearer sk-test-secret"));
        // The missing model gave way to the first vision model in the
        // service's order, and that choice was saved.
        QCOMPARE(appState.analysisSettings().selectedModel, view.availableModels().first().name);
        QVERIFY(view.availableModels().first().isVisionCapable);
        auto *models = view.findChild<QComboBox *>(QStringLiteral("modelPicker"));
        QCOMPARE(models->currentData().toString(), appState.analysisSettings().selectedModel);
        // Paid tiers carry their suffix; the context line follows the choice.
        QVERIFY(pickerRows(models).join(u'|').contains(QStringLiteral(" (Low)")));
        // The context line reflects the model that was chosen automatically.
        QVERIFY(showsText(&view, QStringLiteral("Context: 128000 tokens")));
        QCOMPARE(m_alerts, QStringList());

        // Removing the key keeps the list already loaded; afterwards the shared keychain must
        // report no stored key.
        const QList<LLMModel> before = view.availableModels();
        view.removeAPIKey();
        QTRY_VERIFY(!view.hasAPIKey());
        QVERIFY(showsText(&view, QStringLiteral("Not configured")));
        QVERIFY(shows(&view, QStringLiteral("Add Key")));
        QCOMPARE(view.availableModels(), before);
        QFuture<bool> stored = KeychainManager::shared().hasAPIKey(LLMProviderType::openai);
        QVERIFY(waitFor(stored));
        QVERIFY(!stored.result());
    }

    void refusedSaveAndRemovalAreReported()
    {
        AppState appState;
        select(appState, LLMProviderType::gemini);
        RefusingKeychain keychain;
        AIAnalysisPreferencesView view(appState, &keychain);
        watch(view);
        QSignalSpy changed(&view, &AIAnalysisPreferencesView::stateChanged);

        view.saveAPIKey(QStringLiteral("secret-key-123"), LLMProviderType::gemini);
        QTRY_COMPARE(m_alerts.size(), 1);
        QVERIFY(m_alerts.first().startsWith(QStringLiteral("Failed to save API key: ")));
        // The failure text must not echo the key the user entered.
        QVERIFY(!m_alerts.first().contains(QStringLiteral("secret-key-123")));
        QVERIFY(!view.hasAPIKey());

        // The keyring still holds the key: the status says so after the failure.
        view.removeAPIKey();
        QTRY_COMPARE(m_alerts.size(), 2);
        QVERIFY(m_alerts.last().startsWith(QStringLiteral("Failed to remove API key: ")));
        // The refused removal leads to a status refresh, which reads the key as present from
        // hasAPIKey.
        QTRY_VERIFY(view.hasAPIKey());
        QVERIFY(showsText(&view, QStringLiteral("Configured")));
    }

    void ollamaNotInstalledOffersInstallAndReportsModelLoadFailure()
    {
        AppState appState;
        // The only search path does not exist, so the installation check finds no program.
        appState.ollamaService().setStandardPaths({m_dir->filePath(QStringLiteral("none/ollama"))});
        select(appState, LLMProviderType::ollama);
        AIAnalysisPreferencesView view(appState);
        watch(view);
        QString asked;
        view.confirmInstall = [&asked](const QString &text) {
            asked = text;
            return false;
        };

        view.handleAppear();
        // Exactly one alert: the model list cannot be read because no server answers.
        QTRY_COMPARE(m_alerts.size(), 1);
        // The server is not running, so the list cannot be read.
        QVERIFY(m_alerts.first().startsWith(QStringLiteral("Failed to load models: ")));
        QVERIFY(showsText(&view, QStringLiteral("Not Installed")));
        QVERIFY(shows(&view, QStringLiteral("Install Ollama")));
        QVERIFY(showsText(
            &view, QStringLiteral(
                       "Ollama is required for AI image analysis. It will be installed locally on this computer.")));
        QVERIFY(!sectionOf(&view, QStringLiteral("Server Status"))->isVisibleTo(&view));
        QVERIFY(!sectionOf(&view, QStringLiteral("API Configuration"))->isVisibleTo(&view));
        QVERIFY(showsText(&view, QStringLiteral("No models available. Click 'Manage Models' to download.")));

        // Declining the confirmation downloads nothing and changes nothing.
        bool managed = false;
        // Manage Models... calls onManageModels even while nothing is installed.
        view.onManageModels = [&managed] { managed = true; };
        button(&view, QStringLiteral("Manage Models..."))->click();
        QVERIFY(managed);
        button(&view, QStringLiteral("Install Ollama"))->click();
        // The confirmation names the configured archive address; declining leaves the status
        // notInstalled and sends no request to the peer.
        QVERIFY(asked.contains(ServiceAddresses::address(ServiceAddresses::ollamaArchiveKey).toString()));
        QCOMPARE(view.installationStatus().kind, InstallationStatus::Kind::notInstalled);
        QCOMPARE(m_peer->requests().size(), 0);
    }

    void installedOllamaWithForeignServerListsModelsVisionFirst()
    {
        // The peer answers the tag list and the root path, so the view finds a server running that
        // it did not start.
        m_peer->script("/api/tags", Answer::json(200, kTags));
        m_peer->script("/", Answer::text(200, "Ollama is running"));
        ServiceAddresses::setAddress(ServiceAddresses::ollamaKey, m_peer->baseURL().toString());
        const QString program = FakeOllama::write(m_dir->filePath(QStringLiteral("ollama")));
        AppState appState;
        appState.ollamaService().setStandardPaths({program});
        // An empty model name, which the view must fill in.
        select(appState, LLMProviderType::ollama, QString());
        AIAnalysisPreferencesView view(appState);
        watch(view);

        view.handleAppear();
        QTRY_COMPARE(view.installationStatus().kind, InstallationStatus::Kind::installed);
        QTRY_VERIFY(view.serverRunning());
        QTRY_COMPARE(view.availableModels().size(), 3);
        QVERIFY(sectionOf(&view, QStringLiteral("Server Status"))->isVisibleTo(&view));
        QVERIFY(showsText(&view, QStringLiteral("Running")));
        // A server this application did not start is never offered a stop.
        QVERIFY(!shows(&view, QStringLiteral("Stop Server")));
        QVERIFY(!shows(&view, QStringLiteral("Start Server")));
        QVERIFY(shows(&view, QStringLiteral("Manage Models...")));
        auto *models = view.findChild<QComboBox *>(QStringLiteral("modelPicker"));
        // Vision models first, capitals before small letters; free tiers carry no suffix.
        QCOMPARE(pickerRows(models), (QStringList{"LLaVA:13b", "zeta-llava:7b", "llama3:8b"}));
        // An empty selection is replaced by the first vision model in the server's order.
        QCOMPARE(appState.analysisSettings().selectedModel, QStringLiteral("zeta-llava:7b"));
        QCOMPARE(m_alerts, QStringList());

        // After the stop, the status must read Stopped and Start Server must be offered.
        view.stopServer();
        QTRY_VERIFY(!view.serverRunning());
        QVERIFY(showsText(&view, QStringLiteral("Stopped")));
        QVERIFY(shows(&view, QStringLiteral("Start Server")));
    }

    void providerChangeIsSavedAndSwapsSections()
    {
        AppState appState;
        appState.ollamaService().setStandardPaths({m_dir->filePath(QStringLiteral("none/ollama"))});
        // Waits for startup, because provider changes are saved only after it ends.
        started(appState);
        select(appState, LLMProviderType::ollama, QStringLiteral("kept"));
        AIAnalysisPreferencesView view(appState);
        watch(view);
        auto *picker = view.findChild<QComboBox *>(QStringLiteral("providerPicker"));
        QCOMPARE(pickerRows(picker), (QStringList{"Ollama (Local)", "Claude (Anthropic)", "OpenAI", "Google Gemini"}));
        picker->setCurrentIndex(1);
        QCOMPARE(appState.analysisSettings().selectedProvider, LLMProviderType::claude);
        QCOMPARE(appState.analysisSettings().selectedModel, QStringLiteral("kept"));
        // A second AppState reads the saved settings, showing the provider change was stored and
        // not only held in memory.
        AppState reloaded;
        QCOMPARE(reloaded.analysisSettings().selectedProvider, LLMProviderType::claude);
        QVERIFY(sectionOf(&view, QStringLiteral("API Configuration"))->isVisibleTo(&view));
        QVERIFY(!sectionOf(&view, QStringLiteral("Ollama Installation"))->isVisibleTo(&view));
        QVERIFY(showsText(&view, AIAnalysisPreferencesView::caption(LLMProviderType::claude)));
        QSignalSpy loaded(&view, &AIAnalysisPreferencesView::modelsLoaded);
        // The cloud list loads empty without a key, and the stored model name survives it.
        QVERIFY(loaded.wait());
        QCOMPARE(appState.analysisSettings().selectedModel, QStringLiteral("kept"));
    }

    void switchesNotesAndPromptAreSavedAtOnce()
    {
        AppState appState;
        started(appState);
        AIAnalysisPreferencesView view(appState);
        watch(view);
        const QString note =
            QStringLiteral("AI description and keywords will be written to the image file's IPTC metadata.");
        const QString automatic = QStringLiteral("Images will be automatically analyzed when displayed.");
        // Both notes stay hidden until their switch is turned on.
        QVERIFY(!showsText(&view, note));
        QVERIFY(!showsText(&view, automatic));
        for (QCheckBox *box : view.findChildren<QCheckBox *>())
            if (box->text() == QStringLiteral("Write to Image Metadata (IPTC)") ||
                box->text() == QStringLiteral("Automatic Analysis"))
                box->click();
        QVERIFY(showsText(&view, note));
        QVERIFY(showsText(&view, automatic));
        // A separate AppState confirms both switches were saved as soon as they were clicked.
        AppState reloaded;
        QVERIFY(reloaded.analysisSettings().writeToImageMetadata);
        QVERIFY(reloaded.analysisSettings().automaticMode);

        auto *prompt = view.findChild<QPlainTextEdit *>(QStringLiteral("promptEditor"));
        // One character per displayed character: "e" with a combining accent counts once.
        prompt->setPlainText(QStringLiteral("e\u0301<b>x</b>"));
        QVERIFY(showsText(&view, QStringLiteral("9 characters")));
        QCOMPARE(AppState().analysisSettings().customPrompt, QStringLiteral("e\u0301<b>x</b>"));
        button(&view, QStringLiteral("Reset to Default"))->click();
        QCOMPARE(prompt->toPlainText(), AIAnalysisSettings::defaultPrompt);
        // 358 is the displayed length of the default prompt, which the reset also saves at once.
        QVERIFY(showsText(&view, QStringLiteral("358 characters")));
        QCOMPARE(AppState().analysisSettings().customPrompt, AIAnalysisSettings::defaultPrompt);
    }

    void preferencesWindowHasTheTab()
    {
        AppState appState;
        PreferencesView preferences(appState);
        // Five tabs, with the AI tab fifth at index 4, and that tab's widget is the same object
        // aiAnalysisView returns.
        QCOMPARE(preferences.tabs()->count(), 5);
        QCOMPARE(preferences.tabs()->tabText(4), QStringLiteral("AI Analysis"));
        QCOMPARE(preferences.tabs()->widget(4), preferences.aiAnalysisView());
    }
};

// Widgets are created, so a full application object is needed here instead of the GUI-less one.
QTEST_MAIN(AIAnalysisPreferencesViewTest)
#include "tst_aianalysispreferencesview.moc"
