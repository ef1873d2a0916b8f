/*
 * Builds the update sheet from a fixed update record and a dismiss callback, then checks what it
 * shows and what each way of leaving does. openURL is replaced by a recorder, so no browser opens
 * and the test can count the links handed to it next to the dismiss calls. The data rows pair a
 * link and an action with whether that link should be opened.
 */
#include "views/update/UpdateAvailableView.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>

// The update sheet: what it shows, and that every way out closes it once,
// with Download opening only a web address over https.
class UpdateAvailableViewTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void showsVersionAndNotesAsPlainText()
    {
        // Markup and an ampersand in the notes show whether the label displays them exactly as
        // written.
        const AppUpdate update{QStringLiteral("2.0"), QStringLiteral("https://example.org"),
                               QStringLiteral("<b>bold</b> & more")};
        UpdateAvailableView view(update, [] {});
        auto *line = view.findChild<QLabel *>(QStringLiteral("updateVersionLine"));
        QCOMPARE(line->text(), QStringLiteral("Quorvela 2.0 is now available."));
        auto *notes = view.findChild<QLabel *>(QStringLiteral("releaseNotes"));
        QCOMPARE(notes->textFormat(), Qt::PlainText);
        QCOMPARE(notes->text(), update.releaseNotes);
        QCOMPARE(view.width(), UpdateAvailableView::fixedWidth);
        // Download being the default button is why Return, below, opens the link.
        QVERIFY(view.downloadButton()->isDefault());
    }

    // Only an https link reached through Download or Return is opened; http, file, malformed and
    // empty links are refused, and Later and Escape open nothing.
    void waysOut_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<QString>("action");
        QTest::addColumn<bool>("opens");
        QTest::newRow("download https") << "https://example.org/q.tar.gz"
                                        << "download" << true;
        QTest::newRow("download http") << "http://example.org/q.tar.gz"
                                       << "download" << false;
        QTest::newRow("download file") << "file:///usr/bin/sh"
                                       << "download" << false;
        QTest::newRow("download no url") << "not a url at all"
                                         << "download" << false;
        QTest::newRow("download empty") << ""
                                        << "download" << false;
        QTest::newRow("later") << "https://example.org"
                               << "later" << false;
        QTest::newRow("escape") << "https://example.org"
                                << "escape" << false;
        QTest::newRow("return") << "https://example.org"
                                << "return" << true;
    }
    void waysOut()
    {
        QFETCH(QString, link);
        QFETCH(QString, action);
        QFETCH(bool, opens);
        int dismissed = 0;
        QList<QUrl> opened;
        // The callback counts calls, so each way out can be checked to close the sheet exactly
        // once.
        UpdateAvailableView view({QStringLiteral("2.0"), link, QString()}, [&dismissed] { ++dismissed; });
        view.openURL = [&opened](const QUrl &url) {
            opened.append(url);
            // Returning true reports the link as opened.
            return true;
        };
        view.show();
        // Key clicks need the window exposed before they are sent.
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        if (action == QLatin1String("download"))
            view.downloadButton()->click();
        else if (action == QLatin1String("later"))
            view.laterButton()->click();
        else
            QTest::keyClick(&view, action == QLatin1String("escape") ? Qt::Key_Escape : Qt::Key_Return);
        QCOMPARE(dismissed, 1);
        QCOMPARE(opened.size(), opens ? 1 : 0);
        if (opens)
            QCOMPARE(opened.first(), QUrl(link));
        QVERIFY(!view.isVisible());
    }
};

QTEST_MAIN(UpdateAvailableViewTest)
#include "tst_updateavailableview.moc"
