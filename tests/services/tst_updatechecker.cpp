/*
 * Tests the update check against a local FakeHttpPeer. Each test scripts answers for paths, points
 * the stored service host at the peer, runs one check through runCheck, and then reads the alert
 * flag, the available update and the requests the peer recorded. init gives every test function a
 * fresh peer and a running version of 1.0. cleanup deletes the peer and removes the stored host,
 * so the next test starts from the default host. Data rows cover version ordering, which answers
 * count as an offer, redirects, and which configured hosts give a service URL.
 */
#include "platform/NetworkSession.h"
#include "platform/UserDefaults.h"
#include "services/UpdateChecker.h"
#include "utilities/NumericCompare.h"

#include "support/FakeHttpPeer.h"
#include "support/LoopbackTlsServer.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <QTest>

// The once-per-launch check against a fake update service: which answers
// offer an update, and that every failure stays silent.
class UpdateCheckerTest : public QObject
{
    Q_OBJECT
private:
    // Created in init and deleted in cleanup for every test function; noServiceIsSilent deletes it
    // early and sets it to null, so cleanup's delete does nothing there.
    FakeHttpPeer *m_server = nullptr;

    void runCheck(UpdateChecker &checker)
    {
        // The spy is connected before checkForUpdates is called, so the check is already being
        // watched when it starts.
        QSignalSpy finished(&checker, &UpdateChecker::finished);
        checker.checkForUpdates();
        // QVERIFY returns only from this helper; on a timeout the calling test goes on, but it is
        // already marked failed.
        QVERIFY(finished.wait(10'000));
    }

private Q_SLOTS:
    // The https peers' certificate is made for the tests and trusted by
    // this session only.
    void initTestCase() { NetworkSession::shared().trustOnly({LoopbackTlsServer::authority()}); }
    void init()
    {
        m_server = new FakeHttpPeer(this);
        // serviceURL appends /api/update to this host, so the checker's request goes to the peer's
        // scripted path.
        UserDefaults::store().setValue(UpdateChecker::serviceHostKey, m_server->baseURL().toString());
        // Every version row and answer row compares against this known running version;
        // noVersionRunsAs00 clears it.
        QCoreApplication::setApplicationVersion(QStringLiteral("1.0"));
    }
    void cleanup()
    {
        delete m_server;
        // Without this removal, the next test would see a host whose peer has been deleted.
        UserDefaults::store().remove(UpdateChecker::serviceHostKey);
    }

    void versionOrder_data()
    {
        QTest::addColumn<QString>("offered");
        QTest::addColumn<QString>("running");
        QTest::addColumn<bool>("newer");
        QTest::newRow("same") << "1.0"
                              << "1.0" << false;
        // Text order would put "1.10" before "1.9"; compared field by field, 10 > 9, so the offer
        // is newer.
        QTest::newRow("numeric, not text order") << "1.10"
                                                 << "1.9" << true;
        // Equal leading fields; the extra field makes the longer version newer, and the next row
        // checks the reverse.
        QTest::newRow("longer is newer") << "1.0.1"
                                         << "1.0" << true;
        QTest::newRow("shorter is older") << "1.0"
                                          << "1.0.1" << false;
        QTest::newRow("older") << "0.9"
                               << "1.0" << false;
        QTest::newRow("no version counts as 0.0") << "0.1"
                                                  << "0.0" << true;
        QTest::newRow("bare number") << "1"
                                     << "0.0" << true;
        // Both numbers in the second field are beyond 64-bit range, so comparing them must not
        // overflow: the 21-digit value is above the 20-digit one.
        QTest::newRow("big numbers") << "2.100000000000000000001"
                                     << "2.99999999999999999999" << true;
        // Expected newer, so the comparison is case-sensitive and "b" sorts after "B".
        QTest::newRow("no case folding") << "1.0b"
                                         << "1.0B" << true;
    }
    void versionOrder()
    {
        QFETCH(QString, offered);
        QFETCH(QString, running);
        QFETCH(bool, newer);
        QCOMPARE(UpdateChecker::isNewer(offered, running), newer);
        // Each string must compare equal to itself, including the over-long numbers and the
        // letters.
        QCOMPARE(numericCompare(offered, offered), 0);
    }

    void answers_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("offered");
        // Version 1.10 against the running 1.0 is an offer; the error-status rows reuse this body,
        // so only their status keeps them from offering.
        const QByteArray newer =
            R"({"version":"1.10","download_url":"https://example.org/q.tar","release_notes":"Faster."})";
        QTest::newRow("newer") << 200 << newer << true;
        // A member beyond the three expected ones does not spoil an otherwise valid answer.
        QTest::newRow("extra members ignored")
            << 200 << QByteArray(R"({"version":"2.0","download_url":"x","release_notes":"n","size":12})") << true;
        QTest::newRow("same version") << 200
                                      << QByteArray(R"({"version":"1.0","download_url":"x","release_notes":"n"})")
                                      << false;
        // Without release_notes there is no offer, even though 2.0 is newer.
        QTest::newRow("missing notes") << 200 << QByteArray(R"({"version":"2.0","download_url":"x"})") << false;
        // A numeric version is rejected rather than converted to text.
        QTest::newRow("version not text")
            << 200 << QByteArray(R"({"version":2,"download_url":"x","release_notes":"n"})") << false;
        QTest::newRow("not json") << 200 << QByteArray("<html>") << false;
        QTest::newRow("array") << 200 << QByteArray("[]") << false;
        QTest::newRow("404") << 404 << newer << false;
        QTest::newRow("500") << 500 << newer << false;
        // This 302 carries a JSON body and no new address, so it is an ordinary failed status.
        QTest::newRow("redirect") << 302 << newer << false;
    }
    void answers()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(bool, offered);
        m_server->script("/api/update", FakeHttpPeer::Answer::json(status, body));
        UpdateChecker checker;
        // Exactly one change of showUpdateAlert is expected for an offer, and none for any
        // failure.
        QSignalSpy alert(&checker, &UpdateChecker::showUpdateAlertChanged);
        runCheck(checker);
        // One check; a kept-alive connection that the peer closed may make the
        // shared session send it again, so only its form is compared.
        QVERIFY(!m_server->requests().isEmpty());
        for (const FakeHttpPeer::Request &request : m_server->requests()) {
            QCOMPARE(request.method, QByteArray("GET"));
            QCOMPARE(request.target, QByteArray("/api/update"));
            QVERIFY(request.body.isEmpty());
        }
        QCOMPARE(checker.showUpdateAlert(), offered);
        // An offer must also leave the update's details readable, and a failure must leave none.
        QCOMPARE(checker.availableUpdate().has_value(), offered);
        QCOMPARE(alert.size(), offered ? 1 : 0);
    }

    // A service that has moved still offers its update.
    void movedServiceIsFollowed()
    {
        const QByteArray newer = R"({"version":"1.10","download_url":"https://example.org/q.tar","release_notes":"n"})";
        // The move names an absolute URL on the same peer, so both paths are answered by one
        // server.
        m_server->script("/api/update",
                         FakeHttpPeer::Answer::redirect(m_server->baseURL().toString().toUtf8() + "/v2/update"));
        m_server->script("/v2/update", FakeHttpPeer::Answer::json(200, newer));
        UpdateChecker checker;
        runCheck(checker);
        // (A kept-alive connection the peer closed may make the client send
        // a request twice, so the requests are not counted.)
        QCOMPARE(m_server->requests().last().target, QByteArray("/v2/update"));
        QVERIFY(checker.showUpdateAlert());
    }

    // A move is followed to https only, unless it stays on a loopback
    // address: plain http to a host by name is refused, though the name
    // leads to a peer that answers, and that peer hears nothing.
    void moveByNameIsFollowedOnlyOverHttps_data()
    {
        QTest::addColumn<bool>("https");
        QTest::newRow("https") << true;
        QTest::newRow("plain http") << false;
    }
    void moveByNameIsFollowedOnlyOverHttps()
    {
        QFETCH(bool, https);
        // A second peer that is the redirect target, speaking TLS or plain http according to the
        // row.
        FakeHttpPeer target(https ? FakeHttpPeer::Transport::tls : FakeHttpPeer::Transport::plain);
        target.script("/api/update",
                      FakeHttpPeer::Answer::json(200, R"({"version":"1.10","download_url":"x","release_notes":"n"})"));
        QUrl moved = target.baseURL();
        // The loopback address is replaced by a host name, so the move no longer counts as staying
        // on a loopback address.
        moved.setHost(QStringLiteral("localhost"));
        moved.setPath(QStringLiteral("/api/update"));
        m_server->script("/api/update", FakeHttpPeer::Answer::redirect(moved.toEncoded()));
        UpdateChecker checker;
        runCheck(checker);
        // Over plain http the target receives no request at all, so the move is refused before any
        // connection is made.
        QCOMPARE(target.requests().isEmpty(), !https);
        QCOMPARE(checker.showUpdateAlert(), https);
    }

    void noVersionRunsAs00()
    {
        // An empty application version runs as "0.0", and the offered 0.1 is then newer.
        QCoreApplication::setApplicationVersion(QString());
        QCOMPARE(UpdateChecker::runningVersion(), QStringLiteral("0.0"));
        m_server->script("/api/update", FakeHttpPeer::Answer::json(
                                            200, R"({"version":"0.1","download_url":"x","release_notes":"n"})"));
        UpdateChecker checker;
        runCheck(checker);
        QVERIFY(checker.showUpdateAlert());
    }

    void noServiceIsSilent()
    {
        // The port of a peer that is deleted next, so nothing listens there and the check must
        // still finish quietly.
        const quint16 port = m_server->port();
        delete m_server;
        m_server = nullptr;
        UserDefaults::store().setValue(UpdateChecker::serviceHostKey, QStringLiteral("http://127.0.0.1:%1").arg(port));
        UpdateChecker checker;
        runCheck(checker);
        QVERIFY(!checker.showUpdateAlert());
        QVERIFY(!checker.availableUpdate());
    }

    void onlyHttpsOrThisMachine_data()
    {
        QTest::addColumn<QString>("host");
        QTest::addColumn<QString>("url");
        // With no stored host, the default host plus the API path is used.
        QTest::newRow("default") << QString() << UpdateChecker::defaultServiceHost + "/api/update";
        // A path in the stored host is kept, and the trailing slash is not doubled: ".../q/"
        // becomes ".../q/api/update".
        QTest::newRow("https with path") << "https://example.org/q/"
                                         << "https://example.org/q/api/update";
        QTest::newRow("loopback http") << "http://127.0.0.1:8080"
                                       << "http://127.0.0.1:8080/api/update";
        QTest::newRow("loopback http, IPv6") << "http://[::1]:8080"
                                             << "http://[::1]:8080/api/update";
        QTest::newRow("localhost by name") << "http://localhost:8080" << QString();
        QTest::newRow("rest of 127/8") << "http://127.0.0.2:8080" << QString();
        QTest::newRow("plain http elsewhere") << "http://example.org" << QString();
        QTest::newRow("file") << "file:///etc" << QString();
        // A query in the stored host is rejected even over https.
        QTest::newRow("query") << "https://example.org?x=1" << QString();
    }
    void onlyHttpsOrThisMachine()
    {
        QFETCH(QString, host);
        QFETCH(QString, url);
        if (host.isEmpty())
            UserDefaults::store().remove(UpdateChecker::serviceHostKey);
        else
            UserDefaults::store().setValue(UpdateChecker::serviceHostKey, host);
        QCOMPARE(UpdateChecker::serviceURL().toString(), url);
    }
};

// Runs the tests with a QCoreApplication and no GUI.
QTEST_GUILESS_MAIN(UpdateCheckerTest)
#include "tst_updatechecker.moc"
