#pragma once

#include "models/AnalysisResult.h"
#include "models/InstallationStatus.h"
#include "models/OllamaModel.h"
#include "services/ModelAnswerParser.h"
#include "services/OllamaAPIClient.h"
#include "utilities/SerialExecutor.h"

#include <QDateTime>
#include <QFuture>
#include <QHash>
#include <QMutex>
#include <QStringList>

#include <functional>
#include <optional>

class OllamaProcessManager;

// The one object through which the application manages its local model
// server: finding and installing the program, starting the server (or using
// one that already answers) and waiting until it answers, stopping our own
// child, listing, pulling and deleting models, and an in-memory cache of the
// local provider's analyses.
//
// Threads: the program search and version query run on the service's own
// worker (one at a time); HTTP waits run on the network thread; the process
// manager is driven on the UI thread. Every operation answers through a
// future; failures are OllamaError, OllamaAPIError, ProcessLaunchError and
// TransportError, each with its own type.
class OllamaService
{
public:
    // `limits`: those of the HTTP client's requests (tests shorten them).
    explicit OllamaService(OllamaProcessManager *processManager, const OllamaAPIClient::Limits &limits = {});

    OllamaAPIClient &apiClient() { return m_apiClient; }
    OllamaProcessManager *processManager() const { return m_processManager; }

    // --- Finding and installing the program ---
    // The places searched for the program, in order; then the search path.
    QStringList standardPaths() const;
    void setStandardPaths(const QStringList &paths);
    QFuture<InstallationStatus> checkInstallation();
    // The version a program reports for "--version" (bounded to 10 s); none
    // when it cannot be started, hangs or prints no UTF-8. Blocking: run off
    // the UI thread.
    static std::optional<QString> getVersion(const QString &programPath);
    static std::optional<QString> findInPath();
    QFuture<void> installOllama(QObject *context, std::function<void(double)> progress);

    // --- Server ---
    // Uses a server that already answers as it is; otherwise starts our child
    // and waits up to 30 s for it to answer.
    QFuture<void> startServer();
    // Stops our child (never a server we did not start).
    QFuture<void> stopServer();
    // Whether the running server is our child (UI thread).
    bool serverIsOurs() const;
    // Tests the server every 0.5 s until it answers 200 or `timeoutSeconds`
    // have passed (serverNotRunning).
    QFuture<void> waitForServer(double timeoutSeconds);

    // --- Models ---
    QFuture<QList<OllamaModel>> listModels();
    QFuture<void> pullModel(const QString &name, QObject *context, std::function<void(double)> progress);
    QFuture<void> deleteModel(const QString &name);
    // The server's "modified_at": ISO 8601 with fractional seconds and a zone;
    // anything else gives the current time.
    static QDateTime parseModifiedAt(const QString &text);

    // --- Analysis cache ---
    // Keyed on the file (path, size, modification time), the model and the
    // prompt, so a re-analysis with another model or prompt, or of a changed
    // file, reaches the server.
    std::optional<AnalysisResult> cachedAnalysis(const QString &imagePath, const QString &model, const QString &prompt);
    void cacheAnalysis(const QString &imagePath, const QString &prompt, const AnalysisResult &result);
    int cacheSize() const;
    static constexpr int kCacheLimit = 500;
    static constexpr int kCacheTrim = 100;

    // --- Answers ---
    static ModelAnswerParser::Parsed parseResponse(const QString &answer);
    static QStringList extractKeywords(const QString &text);

    static constexpr double kStartTimeoutSeconds = 30;
    static constexpr int kServerPollMs = 500;
    static constexpr int kVersionTimeoutMs = 10'000;

private:
    struct CacheKey
    {
        QString path;
        qint64 size = -1;
        qint64 modified = 0;
        QString model;
        QString prompt;
        bool operator==(const CacheKey &) const = default;
    };
    friend size_t qHash(const CacheKey &key, size_t seed)
    {
        return qHashMulti(seed, key.path, key.size, key.modified, key.model, key.prompt);
    }
    static CacheKey cacheKey(const QString &imagePath, const QString &model, const QString &prompt);
    InstallationStatus findInstallation() const;
    QFuture<void> pollServer(qint64 deadlineMs, std::shared_ptr<class QElapsedTimer> clock);

    OllamaAPIClient m_apiClient;
    OllamaProcessManager *m_processManager;
    mutable QMutex m_mutex;
    QHash<CacheKey, AnalysisResult> m_analysisCache;
    QStringList m_standardPaths;
    SerialExecutor m_executor{QStringLiteral("com.quorvela.ollama")};
};
