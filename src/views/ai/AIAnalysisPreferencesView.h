#pragma once

#include "models/InstallationStatus.h"
#include "models/LLMModel.h"
#include "models/LLMProviderType.h"

#include <QList>
#include <QUrl>
#include <QWidget>

#include <functional>
#include <optional>

class AppState;
class KeychainManager;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QToolButton;

// The "AI Analysis" tab of the preferences: which service analyses photos, the
// cloud services' API keys, the local server's program and process, the model,
// the analysis switches and the prompt. Every edit is written into the
// application's analysis settings at once and saved; the work is done by the
// services the application state owns. Results of the asynchronous checks come
// back to this widget only while it exists; the last one to end wins.
class AIAnalysisPreferencesView : public QWidget
{
    Q_OBJECT
public:
    // `keychain` defaults to the process-wide store.
    explicit AIAnalysisPreferencesView(AppState &appState, KeychainManager *keychain = nullptr,
                                       QWidget *parent = nullptr);

    static QString caption(LLMProviderType provider);
    // A model's row text: its display name and, for a paid tier, the tier.
    static QString modelRowText(const LLMModel &model);

    // Run when "Manage Models..." is pressed; the owner presents the manager.
    std::function<void()> onManageModels;
    // Asks before anything is downloaded; true to go on.
    std::function<bool(const QString &text)> confirmInstall;
    // Shows the pane's one alert ("Error", "OK").
    std::function<void(const QString &message)> showError;
    // Opens a key page in the browser.
    std::function<bool(const QUrl &)> openURL;

    // The flows, public so the tab and the tests can start them.
    void handleAppear();
    void providerChanged(LLMProviderType provider);
    void checkAPIKeyStatus();
    void saveAPIKey(const QString &key, LLMProviderType provider);
    void removeAPIKey();
    void checkInstallation();
    void installOllama();
    void handleInstallProgress(double progress);
    void startServer();
    void stopServer();
    void checkServerStatus();
    void loadModelsForCurrentProvider();
    void resetPromptToDefault();
    void openAPIKeySheet();

    const InstallationStatus &installationStatus() const { return m_installationStatus; }
    bool serverRunning() const { return m_serverRunning; }
    bool hasAPIKey() const { return m_hasAPIKey; }
    const QList<LLMModel> &availableModels() const { return m_availableModels; }

Q_SIGNALS:
    // Each flow's end, for the owner and the tests.
    void stateChanged();
    void modelsLoaded();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void build();
    void refresh();
    void refreshModels();
    void updateSettings(const std::function<void(struct AIAnalysisSettings &)> &edit);
    void reportError(const QString &message);
    LLMProviderType selectedProvider() const;
    bool isLocal() const;

    AppState &m_appState;
    KeychainManager *m_keychain;

    InstallationStatus m_installationStatus;
    bool m_serverRunning = false;
    QList<LLMModel> m_availableModels;
    double m_installProgress = 0;
    bool m_hasAPIKey = false;
    LLMProviderType m_selectedProviderForKeyEntry = LLMProviderType::claude;
    bool m_updating = false;

    QComboBox *m_providerPicker = nullptr;
    QLabel *m_providerCaption = nullptr;
    QGroupBox *m_apiSection = nullptr;
    QLabel *m_keyDot = nullptr;
    QLabel *m_keyStatus = nullptr;
    QPushButton *m_addKey = nullptr;
    QPushButton *m_updateKey = nullptr;
    QPushButton *m_removeKey = nullptr;
    QLabel *m_keyLink = nullptr;
    QGroupBox *m_installSection = nullptr;
    QLabel *m_installDot = nullptr;
    QLabel *m_installStatus = nullptr;
    QPushButton *m_installButton = nullptr;
    QProgressBar *m_installBar = nullptr;
    QLabel *m_installCaption = nullptr;
    QGroupBox *m_serverSection = nullptr;
    QLabel *m_serverDot = nullptr;
    QLabel *m_serverStatus = nullptr;
    QPushButton *m_startServer = nullptr;
    QPushButton *m_stopServer = nullptr;
    QComboBox *m_modelPicker = nullptr;
    QLabel *m_contextLine = nullptr;
    QPushButton *m_manageModels = nullptr;
    QLabel *m_emptyLine = nullptr;
    QCheckBox *m_automatic = nullptr;
    QCheckBox *m_markdown = nullptr;
    QCheckBox *m_metadata = nullptr;
    QLabel *m_metadataNote = nullptr;
    QCheckBox *m_skip = nullptr;
    QLabel *m_automaticNote = nullptr;
    QPlainTextEdit *m_prompt = nullptr;
    QLabel *m_promptCount = nullptr;
};
