/*
 * Launches the local server as a QProcess child and turns its output and its end into status,
 * running and error properties, each with a change signal. It stops the child on request or at
 * quit. Each start raises m_generation. The launch check, the stop reset and the finished handler
 * each carry the value current when they were made, so those belonging to a child that a newer
 * start replaced return early. Status goes from starting to running, then through stopping to
 * stopped, or to failed.
 */
#include "services/OllamaProcessManager.h"

#include "platform/LogError.h"
#include "platform/ServiceAddresses.h"

#include <QCoreApplication>
#include <QProcessEnvironment>
#include <QTimer>

OllamaProcessManager::OllamaProcessManager(QObject *parent) : QObject(parent)
{
    // Without an application object there is no quit signal, and only the destructor terminates
    // the child.
    if (QCoreApplication::instance())
        connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, this,
                &OllamaProcessManager::terminateForQuit);
}

OllamaProcessManager::~OllamaProcessManager()
{
    terminateForQuit();
}

bool OllamaProcessManager::hasChild() const
{
    return m_process && m_process->state() != QProcess::NotRunning;
}

qint64 OllamaProcessManager::childProcessId() const
{
    return hasChild() ? m_process->processId() : 0;
}

void OllamaProcessManager::start(const QString &executablePath)
{
    if (m_status.kind == ProcessStatus::Kind::running || m_status.kind == ProcessStatus::Kind::starting)
        return;
    m_executablePath = executablePath;
    setStatus({ProcessStatus::Kind::starting, {}});
    setProcessError(std::nullopt);

    auto *process = new QProcess(this);
    process->setProgram(executablePath);
    process->setArguments({QStringLiteral("serve")});
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("OLLAMA_HOST"), ServiceAddresses::ollamaHostPort());
    process->setProcessEnvironment(environment);

    // Captured by the handlers below; a later start raises m_generation and makes them stale.
    const quint64 generation = ++m_generation;
    connect(process, &QProcess::finished, this, [this, process, generation](int exitCode, QProcess::ExitStatus) {
        // What the child wrote last is read before its end is handled; a
        // last line need not end with a line feed.
        readLines(process, QProcess::StandardOutput, false, true);
        readLines(process, QProcess::StandardError, true, true);
        // Signals are reported as their numbers (15 for SIGTERM, 9 for SIGKILL).
        process->deleteLater();
        handleTermination(generation, exitCode);
    });
    connect(process, &QProcess::readyReadStandardOutput, this,
            [this, process] { readLines(process, QProcess::StandardOutput, false); });
    connect(process, &QProcess::readyReadStandardError, this,
            [this, process] { readLines(process, QProcess::StandardError, true); });

    process->start();
    if (!process->waitForStarted()) {
        const QString reason = process->errorString();
        // The failed process never becomes m_process. It is deleted here, and its reason is stored
        // and also thrown to the caller.
        delete process;
        setStatus(ProcessStatus::failed(QStringLiteral("Failed to start Ollama: ") + reason));
        setProcessError(reason);
        throw ProcessLaunchError(reason);
    }
    m_process = process;
    // Cleared only after a successful launch, so standard output is read again for the new child.
    m_stopRequested = false;

    // If no "Listening on" line has come after kLaunchCheckMs, a child that is still alive counts
    // as running, and one that has already ended reads failed.
    QTimer::singleShot(kLaunchCheckMs, this, [this, generation] {
        if (generation != m_generation || m_stopRequested)
            return;
        if (hasChild()) {
            setStatus({ProcessStatus::Kind::running, {}});
            setIsRunning(true);
        } else {
            setStatus(ProcessStatus::failed(QStringLiteral("Failed to start Ollama server")));
            setIsRunning(false);
        }
    });
}

void OllamaProcessManager::readLines(QProcess *process, QProcess::ProcessChannel channel, bool isError, bool toTheEnd)
{
    process->setReadChannel(channel);
    // With toTheEnd, a tail without a line feed is taken through readAll; remaining bytes "done"
    // give one last line, "done".
    while (process->canReadLine() || (toTheEnd && process->bytesAvailable() > 0)) {
        QByteArray line = process->canReadLine() ? process->readLine() : process->readAll();
        while (line.endsWith('\n') || line.endsWith('\r'))
            line.chop(1);
        // The standard-output reader is cancelled by a stop or the child's end;
        // standard error is read to the end.
        if (!isError && process != m_process)
            continue;
        if (!isError && m_stopRequested)
            continue;
        handleOutput(QString::fromUtf8(line), isError);
    }
}

void OllamaProcessManager::handleOutput(const QString &line, bool isError)
{
    // contains is case-sensitive here, so only lowercase "error" or "failed" on standard error
    // sets the process error, and each later such line replaces it.
    if (isError && (line.contains(QLatin1String("error")) || line.contains(QLatin1String("failed"))))
        setProcessError(line);
    if (line.contains(QLatin1String("Listening on"))) {
        setStatus({ProcessStatus::Kind::running, {}});
        setIsRunning(true);
    }
}

void OllamaProcessManager::handleTermination(quint64 generation, int exitCode)
{
    // A report of an earlier child (stopped, then overtaken by a new start)
    // must not touch the state of the current one.
    if (generation != m_generation)
        return;
    setStatus({ProcessStatus::Kind::stopped, {}});
    setIsRunning(false);
    m_process = nullptr;
    // Codes 0 and 15 end as stopped. Any other code, such as 9 after a forced kill, ends as
    // failed, with the code in both the error and the status.
    if (exitCode != 0 && exitCode != 15) {
        setProcessError(QStringLiteral("Ollama exited with code %1").arg(exitCode));
        setStatus(ProcessStatus::failed(QStringLiteral("Ollama crashed with exit code %1").arg(exitCode)));
    }
}

void OllamaProcessManager::stop()
{
    if (!hasChild()) {
        setStatus({ProcessStatus::Kind::stopped, {}});
        setIsRunning(false);
        return;
    }
    setStatus({ProcessStatus::Kind::stopping, {}});
    m_stopRequested = true;
    QPointer<QProcess> child = m_process;
    // The kill timer is parented to the child, so it is dropped if the child object goes first;
    // the QPointer also guards the kill.
    child->terminate();

    QTimer::singleShot(kForcedKillMs, child, [child] {
        if (child && child->state() != QProcess::NotRunning) {
            logError(QStringLiteral("Force killing Ollama process"), LogCategory::Ollama, __FILE__, "stop()", __LINE__);
            child->kill();
        }
    });
    const quint64 generation = m_generation;
    // The status reads stopped after kStopResetMs even if the child has not ended; the child's
    // later finished handler still has the same generation and runs as well.
    QTimer::singleShot(kStopResetMs, this, [this, generation] {
        if (generation != m_generation)
            return; // a newer start owns the state now
        setStatus({ProcessStatus::Kind::stopped, {}});
        setIsRunning(false);
        m_process = nullptr;
    });
}

void OllamaProcessManager::terminateForQuit()
{
    if (!hasChild())
        return;
    QProcess *child = m_process;
    // Disconnected first, so the finished handler does not run during this blocking wait at quit
    // or in the destructor.
    child->disconnect(this);
    child->terminate();
    // Blocks for at most two forced-kill periods: one after SIGTERM, one after SIGKILL.
    if (!child->waitForFinished(kForcedKillMs)) {
        child->kill();
        child->waitForFinished(kForcedKillMs);
    }
    m_process = nullptr;
}

void OllamaProcessManager::setStatus(const ProcessStatus &status)
{
    if (m_status == status)
        return;
    m_status = status;
    Q_EMIT statusChanged();
}

void OllamaProcessManager::setIsRunning(bool running)
{
    if (m_isRunning == running)
        return;
    m_isRunning = running;
    Q_EMIT isRunningChanged();
}

void OllamaProcessManager::setProcessError(const std::optional<QString> &error)
{
    if (m_processError == error)
        return;
    m_processError = error;
    Q_EMIT processErrorChanged();
}
