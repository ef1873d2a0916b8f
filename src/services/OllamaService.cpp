/*
 * Fronts the local model server for the rest of the application: it finds the program, installs it
 * through OllamaInstaller, starts and stops it through the process manager, and lists, pulls and
 * deletes models only after checking that the server answers. Calls return QFutures built with
 * FutureChain, so most steps run on other threads. The standard paths and the analysis cache are
 * shared across those threads under m_mutex. Cached analyses are keyed by the image's path, size
 * and modification time plus model and prompt, so an edited file misses the cache.
 */
#include "services/OllamaService.h"

#include "platform/NetworkSession.h"
#include "platform/ServiceAddresses.h"
#include "services/OllamaError.h"
#include "services/OllamaInstaller.h"
#include "services/OllamaProcessManager.h"
#include "utilities/ContinueOn.h"
#include "utilities/FutureChain.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QStringDecoder>

#include <algorithm>

OllamaService::OllamaService(OllamaProcessManager *processManager, const OllamaAPIClient::Limits &limits)
    : m_apiClient(ServiceAddresses::address(ServiceAddresses::ollamaKey), limits), m_processManager(processManager)
{
    const QString home = QDir::homePath();
    // Searched in this order: our own install first, then the usual per-user and system places;
    // the first that exists wins.
    m_standardPaths = {OllamaInstaller::installedProgram(), home + QStringLiteral("/.local/bin/ollama"),
                       QStringLiteral("/usr/local/bin/ollama"), QStringLiteral("/usr/bin/ollama"),
                       home + QStringLiteral("/.ollama/bin/ollama")};
}

QStringList OllamaService::standardPaths() const
{
    // Returns a copy so callers can loop over it without holding the mutex.
    QMutexLocker lock(&m_mutex);
    return m_standardPaths;
}

void OllamaService::setStandardPaths(const QStringList &paths)
{
    QMutexLocker lock(&m_mutex);
    m_standardPaths = paths;
}

// ---------------------------------------------------------------- program

std::optional<QString> OllamaService::getVersion(const QString &programPath)
{
    QProcess process;
    process.setProgram(programPath);
    process.setArguments({QStringLiteral("--version")});
    // Standard input is the null device so the program cannot wait for input; standard error is
    // discarded.
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    process.start();
    if (!process.waitForStarted())
        return std::nullopt;
    // A program that hangs must not hold up the service forever.
    if (!process.waitForFinished(kVersionTimeoutMs)) {
        process.kill();
        process.waitForFinished();
        return std::nullopt;
    }
    // Stateless decoding of the whole output detects invalid UTF-8, and the version is then given
    // up.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringConverter::Flag::Stateless);
    const QString output = decoder.decode(process.readAllStandardOutput());
    if (decoder.hasError())
        return std::nullopt;
    const QStringList pieces = output.split(u' ');
    // The output is split on spaces: "ollama version is X\n" gives pieces ending in "is" and
    // "X\n", and the result is the trimmed "X". Output without "is" gives its first line, trimmed.
    const qsizetype is = pieces.indexOf(QStringLiteral("is"));
    if (is >= 0 && is + 1 < pieces.size())
        return pieces.at(is + 1).trimmed();
    return output.section(u'\n', 0, 0).trimmed();
}

std::optional<QString> OllamaService::findInPath()
{
    const QString found = QStandardPaths::findExecutable(QStringLiteral("ollama"));
    if (found.isEmpty())
        return std::nullopt;
    return found;
}

InstallationStatus OllamaService::findInstallation() const
{
    std::optional<QString> program;
    for (const QString &path : standardPaths()) {
        // Any entry counts; a link only when what it points to exists.
        if (QFileInfo::exists(path)) {
            program = path;
            break;
        }
    }
    // The search path is tried only when no standard place holds the program.
    if (!program)
        program = findInPath();
    if (!program)
        return InstallationStatus::notInstalled();
    // A program that is found but gives no readable version still counts as installed, with
    // version "unknown".
    return InstallationStatus::installed(*program, getVersion(*program).value_or(QStringLiteral("unknown")));
}

QFuture<InstallationStatus> OllamaService::checkInstallation()
{
    // Runs on m_executor because getVersion starts a process and may block for up to
    // kVersionTimeoutMs.
    return m_executor.submit([this] { return findInstallation(); });
}

QFuture<void> OllamaService::installOllama(QObject *context, std::function<void(double)> progress)
{
    return OllamaInstaller::install(context, std::move(progress));
}

// ----------------------------------------------------------------- server

bool OllamaService::serverIsOurs() const
{
    return m_processManager && m_processManager->hasChild();
}

QFuture<void> OllamaService::startServer()
{
    // A server that already answers (the system service of Ollama's own
    // installer, or one the user started) is used as it is: a second
    // "serve" could only fail on the taken port.
    QFuture<bool> running = m_apiClient.isServerRunning();
    return FutureChain::then(running, [this](bool alreadyRunning) -> QFuture<void> {
        if (alreadyRunning)
            return FutureChain::ready();
        QFuture<InstallationStatus> installation = checkInstallation();
        QFuture<void> started =
            FutureChain::thenOn(m_processManager, installation, [this](const InstallationStatus &status) {
                if (status.kind != InstallationStatus::Kind::installed)
                    throw OllamaError::notInstalled();
                m_processManager->start(status.path);
                return FutureChain::ready();
            });
        // A launch is not enough: the server must answer within kStartTimeoutSeconds, or the
        // future fails with serverNotRunning.
        return FutureChain::then(started, [this] { return waitForServer(kStartTimeoutSeconds); });
    });
}

QFuture<void> OllamaService::stopServer()
{
    QPromise<void> promise;
    QFuture<void> future = promise.future();
    promise.start();
    // The stop is queued onto the manager's thread, and the future finishes once stop has been
    // called, not once the child has ended.
    QMetaObject::invokeMethod(
        m_processManager,
        [manager = m_processManager, promise = std::make_shared<QPromise<void>>(std::move(promise))] {
            manager->stop();
            promise->finish();
        },
        Qt::QueuedConnection);
    return future;
}

QFuture<void> OllamaService::waitForServer(double timeoutSeconds)
{
    auto clock = std::make_shared<QElapsedTimer>();
    clock->start();
    // Negative timeouts count as zero, which fails on the first poll without asking the server; 30
    // seconds gives 30000 ms.
    const qint64 deadline = qint64(std::max(0.0, timeoutSeconds) * 1000);
    return pollServer(deadline, clock);
}

QFuture<void> OllamaService::pollServer(qint64 deadlineMs, std::shared_ptr<QElapsedTimer> clock)
{
    // Checked before each request, so a poll started just before the deadline still completes and
    // the wait can run past it by one request.
    if (clock->elapsed() >= deadlineMs)
        return FutureChain::failed<void>(std::make_exception_ptr(OllamaError::serverNotRunning()));
    return FutureChain::then(m_apiClient.isServerRunning(), [this, deadlineMs, clock](bool answered) {
        if (answered)
            return FutureChain::ready();
        // Waits kServerPollMs between requests and recurses with the same clock, so the deadline
        // counts from the first call.
        return FutureChain::then(NetworkSession::shared().delay(kServerPollMs),
                                 [this, deadlineMs, clock] { return pollServer(deadlineMs, clock); });
    });
}

// ----------------------------------------------------------------- models

QDateTime OllamaService::parseModifiedAt(const QString &text)
{
    static const QRegularExpression form(
        QStringLiteral(R"(^\d{4}-\d{2}-\d{2}T\d{2}:\d{2}:\d{2}\.(\d+)(Z|[+-]\d{2}:\d{2})$)"));
    const QRegularExpressionMatch match = form.match(text);
    // Text that does not fit the form, including text without a fraction, gives the current time
    // instead of failing.
    if (!match.hasMatch())
        return QDateTime::currentDateTime();
    // Qt reads at most milliseconds: cut longer fractions (the server writes
    // nanoseconds) to three digits.
    QString normalised = text;
    const QString fraction = match.captured(1);
    // A fraction of "123456789" becomes "123" and "5" becomes "500", and the rest of the text
    // stays as it was.
    normalised.replace(match.capturedStart(1), fraction.size(), fraction.left(3).leftJustified(3, u'0'));
    const QDateTime date = QDateTime::fromString(normalised, Qt::ISODateWithMs);
    return date.isValid() ? date : QDateTime::currentDateTime();
}

QFuture<QList<OllamaModel>> OllamaService::listModels()
{
    return FutureChain::then(m_apiClient.isServerRunning(), [this](bool running) {
        if (!running)
            throw OllamaError::serverNotRunning();
        return m_apiClient.listModels().then(QtFuture::Launch::Sync, [](const QList<OllamaWire::ModelInfo> &infos) {
            QList<OllamaModel> models;
            for (const OllamaWire::ModelInfo &info : infos) {
                std::optional<QString> family;
                if (info.details)
                    family = info.details->family;
                models.append(OllamaModel{info.name, info.name, info.size, parseModifiedAt(info.modifiedAt), family});
            }
            return models;
        });
    });
}

QFuture<void> OllamaService::pullModel(const QString &name, QObject *context, std::function<void(double)> progress)
{
    // Bound to the context here, on its own thread: the pull itself starts on
    // the network thread, where the context may be gone already.
    std::function<void(double)> report = callbackOn(context, std::move(progress));
    return FutureChain::then(m_apiClient.isServerRunning(), [this, name, report](bool running) {
        if (!running)
            throw OllamaError::serverNotRunning();
        return m_apiClient.pullModel(name, report);
    });
}

QFuture<void> OllamaService::deleteModel(const QString &name)
{
    return FutureChain::then(m_apiClient.isServerRunning(), [this, name](bool running) {
        if (!running)
            throw OllamaError::serverNotRunning();
        return m_apiClient.deleteModel(name);
    });
}

// ------------------------------------------------------------------ cache

OllamaService::CacheKey OllamaService::cacheKey(const QString &imagePath, const QString &model, const QString &prompt)
{
    const QFileInfo info(imagePath);
    // A missing file gets size -1 and time 0, so its entries never match those of a file that
    // exists.
    return {info.absoluteFilePath(), info.exists() ? info.size() : -1,
            info.exists() ? info.lastModified().toMSecsSinceEpoch() : 0, model, prompt};
}

std::optional<AnalysisResult> OllamaService::cachedAnalysis(const QString &imagePath, const QString &model,
                                                            const QString &prompt)
{
    const CacheKey key = cacheKey(imagePath, model, prompt);
    QMutexLocker lock(&m_mutex);
    const auto found = m_analysisCache.constFind(key);
    if (found == m_analysisCache.constEnd())
        return std::nullopt;
    return *found;
}

void OllamaService::cacheAnalysis(const QString &imagePath, const QString &prompt, const AnalysisResult &result)
{
    // Keyed by the result's own model, so a lookup must pass that same model name.
    const CacheKey key = cacheKey(imagePath, result.model, prompt);
    QMutexLocker lock(&m_mutex);
    m_analysisCache.insert(key, result);
    // Trimming starts only once an insert takes the cache above kCacheLimit; then the kCacheTrim
    // oldest entries are removed, or all of them if there are fewer.
    if (m_analysisCache.size() <= kCacheLimit)
        return;
    // Oldest analyses first; ties broken by path for a fixed order.
    QList<std::pair<CacheKey, QDateTime>> entries;
    for (auto it = m_analysisCache.cbegin(); it != m_analysisCache.cend(); ++it)
        entries.append({it.key(), it->timestamp});
    std::stable_sort(entries.begin(), entries.end(), [](const auto &a, const auto &b) {
        if (a.second != b.second)
            return a.second < b.second;
        return a.first.path < b.first.path;
    });
    for (qsizetype i = 0; i < std::min<qsizetype>(kCacheTrim, entries.size()); ++i)
        m_analysisCache.remove(entries.at(i).first);
}

int OllamaService::cacheSize() const
{
    QMutexLocker lock(&m_mutex);
    return int(m_analysisCache.size());
}

// ---------------------------------------------------------------- answers

ModelAnswerParser::Parsed OllamaService::parseResponse(const QString &answer)
{
    // Both parsing helpers pass the same minimum word length, so words in a response and in free
    // text are filtered alike.
    return ModelAnswerParser::parseResponse(answer, ModelAnswerParser::kOllamaMinimumWordLength);
}

QStringList OllamaService::extractKeywords(const QString &text)
{
    return ModelAnswerParser::extractKeywords(text, ModelAnswerParser::kOllamaMinimumWordLength);
}
