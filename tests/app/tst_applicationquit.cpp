// The application as it runs: a termination signal from the session or a
// service manager ends it through its normal close path, with a normal exit.

#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QtTest>

#include <csignal>
#include <sys/types.h>

namespace {

// Whether the process has a handler of its own for `signalNumber` (the
// "SigCgt" mask of /proc/PID/status): it is then ready to be asked to quit.
bool catchesSignal(qint64 pid, int signalNumber)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return false;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("SigCgt:"))
            return (line.mid(7).trimmed().toULongLong(nullptr, 16) >> (signalNumber - 1)) & 1;
    }
    return false;
}

} // namespace

class ApplicationQuitTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void terminationSignalQuitsNormally_data()
    {
        QTest::addColumn<int>("signalNumber");
        QTest::newRow("SIGTERM") << int(SIGTERM);
        QTest::newRow("SIGINT") << int(SIGINT);
        QTest::newRow("SIGHUP") << int(SIGHUP);
    }

    void terminationSignalQuitsNormally()
    {
        QFETCH(int, signalNumber);
        const QString program = qEnvironmentVariable("QUORVELA_APP_PATH");
        QVERIFY2(QFile::exists(program), "the application must be built");
        QProcess app;
        app.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        app.start(program, {});
        QVERIFY(app.waitForStarted(30'000));
        QTRY_VERIFY_WITH_TIMEOUT(catchesSignal(app.processId(), signalNumber), 60'000);
        ::kill(pid_t(app.processId()), signalNumber);
        QVERIFY(app.waitForFinished(60'000));
        QCOMPARE(app.exitStatus(), QProcess::NormalExit);
        QCOMPARE(app.exitCode(), 0);
    }
};

QTEST_GUILESS_MAIN(ApplicationQuitTest)
#include "tst_applicationquit.moc"
