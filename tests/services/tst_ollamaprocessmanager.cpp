/*
 * Tests OllamaProcessManager's life cycle with child programs that FakeOllama writes into a new
 * temporary folder for each test: starting, reading output lines, launch failures, early crashes,
 * stopping with escalation to a kill, and ending the child on destruction. initTestCase fixes the
 * server address the manager hands to its children and sends log records into m_log, which tests
 * check for expected or unexpected warnings. alive probes a pid with signal 0. Status moves
 * through starting, running, stopping and stopped or failed, and the asynchronous steps are polled
 * with QTRY macros bounded by kWaitMs.
 */
#include "platform/LogSink.h"
#include "platform/ServiceAddresses.h"
#include "services/OllamaProcessManager.h"
#include "support/FakeOllama.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <sys/types.h>

using Kind = ProcessStatus::Kind;
using FakeOllama::Variant;

class OllamaProcessManagerTest : public QObject
{
    Q_OBJECT
    std::unique_ptr<QTemporaryDir> m_dir;
    // Log lines collected from the sink, cleared before each test.
    QStringList m_log;

    // Writes the fake program to <dir>/ollama on every call, overwriting it, and returns its path.
    QString script(Variant variant = Variant::normal)
    {
        return FakeOllama::write(m_dir->filePath(QStringLiteral("ollama")), variant);
    }

    // Signal 0 sends nothing and only tests that the process exists and can be signalled. A pid of
    // 0 or less counts as dead, because kill with 0 or a negative pid would address process groups
    // instead.
    static bool alive(qint64 pid) { return pid > 0 && ::kill(pid_t(pid), 0) == 0; }

    // Generous: the suite runs many children at once, and a waiting step
    // only takes long when something is wrong.
    static constexpr int kWaitMs = 20000;

private Q_SLOTS:
    void initTestCase()
    {
        // The child's OLLAMA_HOST is derived from this address as host:port, as the check on
        // recordedHost shows.
        ServiceAddresses::setAddress(ServiceAddresses::ollamaKey, QStringLiteral("http://127.0.0.1:11434"));
        // The lambda captures this, so cleanupTestCase removes the sink before the test object
        // goes away.
        LogSink::setSink([this](const LogRecord &record) { m_log.append(record.line); });
    }
    void cleanupTestCase() { LogSink::setSink({}); }
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        m_log.clear();
    }

    // Covers the whole normal path: starting, running on the "Listening on" line, stopping, and
    // stopped once the child is gone.
    void startsAndReadsTheListeningLine()
    {
        OllamaProcessManager manager;
        QCOMPARE(manager.status(), ProcessStatus());
        QSignalSpy statusChanges(&manager, &OllamaProcessManager::statusChanged);
        // Set only to be overridden: the child must see the manager's own host value instead.
        qputenv("OLLAMA_HOST", "0.0.0.0:9999");
        qputenv("QUORVELA_PASSED_THROUGH", "yes");
        manager.start(script());
        QCOMPARE(manager.status().kind, Kind::starting);
        QVERIFY(manager.hasChild());
        QCOMPARE(manager.executablePath(), m_dir->filePath(QStringLiteral("ollama")));
        // A second start while starting or running changes nothing.
        const qint64 pid = manager.childProcessId();
        manager.start(script());
        QCOMPARE(manager.childProcessId(), pid);
        QTRY_COMPARE_WITH_TIMEOUT(manager.status().kind, Kind::running, kWaitMs);
        QVERIFY(manager.isRunning());
        manager.start(script());
        QCOMPARE(manager.childProcessId(), pid);
        QCOMPARE(FakeOllama::startCount(m_dir->filePath(QStringLiteral("ollama"))), 1);
        // The child's OLLAMA_HOST is ours, whatever the application had.
        QCOMPARE(FakeOllama::recordedHost(m_dir->filePath(QStringLiteral("ollama"))),
                 QStringLiteral("127.0.0.1:11434"));
        qunsetenv("OLLAMA_HOST");
        // Standard-error "Listening on" is informational: no error text.
        QVERIFY(!manager.processError());

        // stop switches to stopping at once; stopped only follows when the child has ended.
        manager.stop();
        QCOMPARE(manager.status().kind, Kind::stopping);
        QTRY_COMPARE_WITH_TIMEOUT(manager.status().kind, Kind::stopped, kWaitMs);
        QVERIFY(!manager.isRunning());
        QTRY_VERIFY_WITH_TIMEOUT(!alive(pid), kWaitMs);
        QVERIFY(!manager.processError());
        // A clean stop writes nothing to the log.
        QVERIFY(m_log.isEmpty());
    }

    // Calls handleOutput directly with no child. A line passed with true becomes processError, a
    // line passed with false does not and leaves the earlier text, and a "Listening on" line
    // passed with false makes the manager running.
    void outputLines()
    {
        OllamaProcessManager manager;
        manager.handleOutput(QStringLiteral("some informational line that failed to matter"), true);
        QCOMPARE(manager.processError(), QStringLiteral("some informational line that failed to matter"));
        QCOMPARE(manager.status().kind, Kind::stopped);
        manager.handleOutput(QStringLiteral("an error on standard output"), false);
        QCOMPARE(manager.processError(), QStringLiteral("some informational line that failed to matter"));
        manager.handleOutput(QStringLiteral("Listening on 127.0.0.1:11434"), false);
        QCOMPARE(manager.status().kind, Kind::running);
        QVERIFY(manager.isRunning());
    }

    // The readers read until the data ends: a last line with no line feed,
    // written just before the child exits, is still handled.
    void lastLineWithoutLineFeed()
    {
        // The program prints "Listening on" and another line on standard output, then two
        // standard-error lines, the last without a line feed, and exits 0. The later error line
        // replaces "warming up" as processError.
        const QString path = m_dir->filePath(QStringLiteral("ollama"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("#!/bin/sh\nprintf 'Listening on 127.0.0.1:11434\\nfirst\\n'\n"
                   "printf 'warming up\\nfatal error: no usable device' >&2\nexit 0\n");
        file.close();
        file.setPermissions(file.permissions() | QFileDevice::ExeOwner);
        OllamaProcessManager manager;
        manager.start(path);
        QTRY_COMPARE_WITH_TIMEOUT(manager.status().kind, Kind::stopped, kWaitMs);
        QCOMPARE(manager.processError(), QStringLiteral("fatal error: no usable device"));
    }

    // A missing program makes start throw ProcessLaunchError at once. The status is failed with
    // the "Failed to start Ollama: " prefix, processError holds the bare reason, and no child is
    // kept.
    void launchFailure()
    {
        OllamaProcessManager manager;
        const QString missing = m_dir->filePath(QStringLiteral("no-such-program"));
        QString reason;
        try {
            manager.start(missing);
            QFAIL("no error");
        } catch (const ProcessLaunchError &error) {
            reason = error.errorDescription();
        }
        QVERIFY(!reason.isEmpty());
        QCOMPARE(manager.status(), ProcessStatus::failed(QStringLiteral("Failed to start Ollama: ") + reason));
        QCOMPARE(manager.processError(), reason);
        QVERIFY(!manager.hasChild());
        // A directory cannot be launched either; a new start is allowed from error.
        QDir(m_dir->path()).mkdir(QStringLiteral("ollama-dir"));
        // From the failed state a new start is attempted again, and a directory makes it throw as
        // well.
        QVERIFY_THROWS_EXCEPTION(ProcessLaunchError, manager.start(m_dir->filePath(QStringLiteral("ollama-dir"))));
    }

    // The child exits with code 1 before it ever runs, which yields the exit-code error text and
    // the generic start failure as the status.
    void childThatCrashesEarly()
    {
        OllamaProcessManager manager;
        manager.start(script(Variant::crashes));
        QTRY_COMPARE_WITH_TIMEOUT(manager.processError(), QStringLiteral("Ollama exited with code 1"), kWaitMs);
        QTRY_COMPARE_WITH_TIMEOUT(manager.status(),
                                  ProcessStatus::failed(QStringLiteral("Failed to start Ollama server")), kWaitMs);
        QVERIFY(!manager.isRunning());
        QVERIFY(!manager.hasChild());
    }

    // A child that prints no "Listening on" line still turns running once the manager's check
    // passes, and it stops cleanly on SIGTERM.
    void quietChildCountsAsRunningAfterTheCheck()
    {
        OllamaProcessManager manager;
        manager.start(script(Variant::quiet));
        QCOMPARE(manager.status().kind, Kind::starting);
        QTRY_COMPARE_WITH_TIMEOUT(manager.status().kind, Kind::running, kWaitMs);
        const qint64 pid = manager.childProcessId();
        manager.stop();
        // Ended by SIGTERM itself: reported as 15, a clean stop.
        QTRY_VERIFY_WITH_TIMEOUT(!alive(pid), kWaitMs);
        QTRY_COMPARE_WITH_TIMEOUT(manager.status().kind, Kind::stopped, kWaitMs);
        QVERIFY(!manager.processError());
    }

    // A child that ignores SIGTERM is killed by stop. Its exit code 9 ends in a failed status, and
    // exactly one log line reports the forced kill.
    void childThatIgnoresTermIsKilled()
    {
        OllamaProcessManager manager;
        manager.start(script(Variant::ignoresTerm));
        QTRY_COMPARE_WITH_TIMEOUT(manager.status().kind, Kind::running, kWaitMs);
        const qint64 pid = manager.childProcessId();
        manager.stop();
        QTRY_COMPARE_WITH_TIMEOUT(manager.status().kind, Kind::stopped, kWaitMs);
        QTRY_COMPARE_WITH_TIMEOUT(manager.processError(), QStringLiteral("Ollama exited with code 9"), kWaitMs);
        QCOMPARE(manager.status(), ProcessStatus::failed(QStringLiteral("Ollama crashed with exit code 9")));
        QVERIFY(!alive(pid));
        QCOMPARE(m_log.size(), 1);
        QVERIFY(m_log.first().endsWith(QStringLiteral("stop(): Force killing Ollama process")));
    }

    // Stopping with no child does nothing and leaves the status at stopped.
    void stopWithoutChild()
    {
        OllamaProcessManager manager;
        manager.stop();
        QCOMPARE(manager.status().kind, Kind::stopped);
        QVERIFY(!manager.isRunning());
    }

    // A start right after stop launches a new child with a different pid.
    void stopThenStartKeepsTheNewChild()
    {
        OllamaProcessManager manager;
        manager.start(script());
        QTRY_COMPARE_WITH_TIMEOUT(manager.status().kind, Kind::running, kWaitMs);
        const qint64 first = manager.childProcessId();
        manager.stop();
        manager.start(script());
        const qint64 second = manager.childProcessId();
        QVERIFY(second != first && second > 0);
        QTRY_VERIFY_WITH_TIMEOUT(!alive(first), kWaitMs);
        // The old child's end and the stop's delayed reset leave the new child
        // tracked; its own check makes it running.
        QTRY_COMPARE_WITH_TIMEOUT(manager.status().kind, Kind::running, kWaitMs);
        QCOMPARE(manager.childProcessId(), second);
        QVERIFY(manager.hasChild());
        manager.stop();
        QTRY_VERIFY_WITH_TIMEOUT(!alive(second), kWaitMs);
        QTRY_COMPARE_WITH_TIMEOUT(manager.status().kind, Kind::stopped, kWaitMs);
    }

    // The pid is checked right after the scope ends, with no polling, so the destructor must have
    // ended the child before it returns.
    void destroyedManagerEndsItsChild()
    {
        qint64 pid = 0;
        {
            OllamaProcessManager manager;
            manager.start(script());
            QTRY_COMPARE_WITH_TIMEOUT(manager.status().kind, Kind::running, kWaitMs);
            pid = manager.childProcessId();
        }
        QVERIFY(!alive(pid));
    }
};

QTEST_GUILESS_MAIN(OllamaProcessManagerTest)
#include "tst_ollamaprocessmanager.moc"
