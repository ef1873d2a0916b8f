#include "platform/UserDefaults.h"
#include "services/UpdateChecker.h"
#include "views/update/UpdateAvailableView.h"
#include "views/update/UpdatePresenter.h"

#include "support/FakeHttpPeer.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <QTest>
#include <QWidget>

// The update sheet's presenter on a window, against a fake update service:
// one check at the window's first showing, and the sheet while the checker
// asks for it.
class UpdatePresenterTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void checksOnceAtFirstShowAndPresentsTheSheet()
    {
        FakeHttpPeer server;
        UserDefaults::store().setValue(UpdateChecker::serviceHostKey, server.baseURL().toString());
        QCoreApplication::setApplicationVersion(QStringLiteral("1.0"));
        const QByteArray newer = R"({"version":"1.10","download_url":"https://example.org/q.tar","release_notes":"n"})";
        server.script("/api/update", FakeHttpPeer::Answer::json(200, newer));
        server.script("/api/update", FakeHttpPeer::Answer::json(200, newer));

        UpdateChecker checker;
        QSignalSpy finished(&checker, &UpdateChecker::finished);
        QWidget window;
        auto *presenter = new UpdatePresenter(checker, &window);
        QVERIFY(server.requests().isEmpty());
        QCOMPARE(presenter->sheet(), nullptr);

        window.show();
        QVERIFY(finished.wait(10'000));
        QTRY_VERIFY(presenter->sheet() && presenter->sheet()->isVisible());
        QCOMPARE(presenter->sheet()->parentWidget(), &window);

        // Dismissing clears the checker's request, which closes the sheet.
        checker.setShowUpdateAlert(false);
        QTRY_COMPARE(presenter->sheet(), nullptr);

        // Showing the window again starts no second check. Another checker's
        // full round trip on the same service bounds the wait for one.
        window.hide();
        window.show();
        UpdateChecker barrier;
        QSignalSpy barrierDone(&barrier, &UpdateChecker::finished);
        barrier.checkForUpdates();
        QVERIFY(barrierDone.wait(10'000));
        QCoreApplication::processEvents();
        QCOMPARE(finished.size(), 1);
        QCOMPARE(presenter->sheet(), nullptr);
        UserDefaults::store().remove(UpdateChecker::serviceHostKey);
    }
};

QTEST_MAIN(UpdatePresenterTest)
#include "tst_updatepresenter.moc"
