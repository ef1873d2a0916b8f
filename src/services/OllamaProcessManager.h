#pragma once

#include "services/ProcessLaunchError.h"
#include "services/ProcessStatus.h"

#include <QObject>
#include <QPointer>
#include <QProcess>

#include <optional>

// Runs the local model server as a child of the application ("ollama serve"
// with OLLAMA_HOST set to the configured loopback address), reads its output
// lines, notices when it announces that it listens and when it ends and why,
// and stops it on request (SIGTERM, SIGKILL 2 s later if it is still there).
// Lives on the UI thread.
//
// Every launch carries a generation: the end of an earlier child, its 1 s
// launch check and the delayed reset of a stop that a newer start overtook
// are ignored, so a stop quickly followed by a start keeps the new child. The
// child is sent SIGTERM when the application quits.
class OllamaProcessManager : public QObject
{
    Q_OBJECT
public:
    explicit OllamaProcessManager(QObject *parent = nullptr);
    ~OllamaProcessManager() override;

    ProcessStatus status() const { return m_status; }
    bool isRunning() const { return m_isRunning; }
    std::optional<QString> processError() const { return m_processError; }
    std::optional<QString> executablePath() const { return m_executablePath; }
    // Whether a child of ours runs now (the screens offer Stop only then).
    bool hasChild() const;
    // The process id of the current child; 0 when there is none.
    qint64 childProcessId() const;

    // Does nothing while starting or running. Throws ProcessLaunchError when
    // the program cannot be launched.
    void start(const QString &executablePath);
    void stop();

    void handleOutput(const QString &line, bool isError);

    // How long after a launch the child counts as running if it is still there.
    static constexpr int kLaunchCheckMs = 1000;
    // How long after a stop the state reads stopped, ended or not.
    static constexpr int kStopResetMs = 500;
    // How long a child may take to end on SIGTERM before it is killed.
    static constexpr int kForcedKillMs = 2000;

Q_SIGNALS:
    void statusChanged();
    void isRunningChanged();
    void processErrorChanged();

private:
    void handleTermination(quint64 generation, int exitCode);
    // Handles each whole line waiting on `channel`; `toTheEnd` also takes a
    // last line with no line feed (the child has ended).
    void readLines(QProcess *process, QProcess::ProcessChannel channel, bool isError, bool toTheEnd = false);
    void setStatus(const ProcessStatus &status);
    void setIsRunning(bool running);
    void setProcessError(const std::optional<QString> &error);
    void terminateForQuit();

    ProcessStatus m_status;
    bool m_isRunning = false;
    std::optional<QString> m_processError;
    std::optional<QString> m_executablePath;
    QPointer<QProcess> m_process;
    quint64 m_generation = 0;
    bool m_stopRequested = false;
};
