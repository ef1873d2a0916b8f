#pragma once

#include "services/ExifToolProcess.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <memory>

// One exiftool kept running ("-stay_open True -@ -") that takes command after
// command on its standard input, which spares exiftool's start (a Perl
// program loading its modules, a fifth of a second) for every file.
//
// Each command is one "-execute" section; exiftool treats it as a command
// line of its own, so options of one command never carry over to the next.
// Its answer is told apart from any other by two markers only this session
// knows (a random token and the command's number): "-echo3" on standard
// output, followed by exiftool's "{readyN}", and "-echo4" with the command's
// exit status ("${status}") on standard error. A command's output and error
// are everything before its markers, and the next command is sent only after
// both arrived, so the answers of two commands can never mix; a session that
// did not answer (bound passed, process gone) is never used again.
//
// Only the arguments that survive exiftool's argument-file reading may be sent
// (see ExifToolArgFile). Not thread-safe: created, used and destroyed on one
// thread (the service's worker).
class ExifToolSession
{
public:
    explicit ExifToolSession(QString executable);
    // Asks exiftool to quit ("-stay_open False") and waits for it, killing it
    // when it does not go in time; no child is left behind.
    ~ExifToolSession();

    ExifToolSession(const ExifToolSession &) = delete;
    ExifToolSession &operator=(const ExifToolSession &) = delete;

    // Runs one command, at most timeoutMs, and gives what a run of its own
    // would give: stdout, stderr and exiftool's status for this command. A
    // command past the bound kills exiftool; one during which exiftool went
    // away fails as such a run would. Either way the session is then unusable.
    ProcessResult run(const QStringList &arguments, int timeoutMs);

    // Whether the session can take another command: started, still running,
    // with the environment it was started in and not broken by a failed run.
    bool isUsable();
    const QString &executable() const { return m_executable; }

private:
    bool start(ProcessResult &failure);
    ProcessResult lost(QByteArray out, QByteArray err);
    void stop();

    QString m_executable;
    std::unique_ptr<QProcess> m_process;
    QProcessEnvironment m_environment;
    QByteArray m_token;
    qint64 m_commands = 0;
    bool m_broken = false;
};
