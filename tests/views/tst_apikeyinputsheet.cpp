/*
 * Checks APIKeyInputSheet one provider at a time, through the accessors it exposes for its key
 * field and save button and through its replaceable openURL hook. Each sheet is given a save
 * callback, which the tests record in order to see what key, if any, was handed over. Keys are
 * typed with QTest key events, and pastes go through the system clipboard or synthetic
 * drag-and-drop events sent to the key field.
 */
#include "views/ai/APIKeyInputSheet.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QTest>

// The API-key sheet: titles and links per provider, the blank-key rule, keys
// handed over as typed, and pastes that replace the field with trimmed text.
class APIKeyInputSheetTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void titlesAndLinks_data()
    {
        QTest::addColumn<int>("provider");
        QTest::addColumn<QString>("title");
        QTest::addColumn<bool>("hasLink");
        // Ollama is the only provider shown with no link for getting a key.
        QTest::newRow("ollama") << int(LLMProviderType::ollama) << "Enter Ollama (Local) API Key" << false;
        QTest::newRow("claude") << int(LLMProviderType::claude) << "Enter Claude (Anthropic) API Key" << true;
        QTest::newRow("openai") << int(LLMProviderType::openai) << "Enter OpenAI API Key" << true;
        QTest::newRow("gemini") << int(LLMProviderType::gemini) << "Enter Google Gemini API Key" << true;
    }
    void titlesAndLinks()
    {
        QFETCH(int, provider);
        QFETCH(QString, title);
        QFETCH(bool, hasLink);
        // The sheet is built with a save callback that ignores the key, since only looks and the
        // link are checked here.
        APIKeyInputSheet sheet(LLMProviderType(provider), [](const QString &) {});
        // The sheet has a fixed size of 500 by 260 for every provider.
        QCOMPARE(sheet.size(), QSize(500, 260));
        QCOMPARE(APIKeyInputSheet::title(LLMProviderType(provider)), title);
        auto *link = sheet.findChild<QPushButton *>(QStringLiteral("getAPIKeyLink"));
        QCOMPARE(bool(link), hasLink);
        if (link) {
            QList<QUrl> opened;
            // Replacing the hook records the URL the link would open instead of opening it;
            // returning true reports the open as successful.
            sheet.openURL = [&opened](const QUrl &url) {
                opened << url;
                return true;
            };
            link->click();
            QCOMPARE(opened.size(), 1);
            QCOMPARE(opened.first().scheme(), QStringLiteral("https"));
        }
        // The key field hides what is typed.
        QCOMPARE(sheet.keyField()->echoMode(), QLineEdit::Password);
    }

    void blankKeysCannotBeSavedAndKeysGoAsTyped()
    {
        QStringList saved;
        APIKeyInputSheet sheet(LLMProviderType::openai, [&saved](const QString &key) { saved << key; });
        sheet.show();
        QVERIFY(QTest::qWaitForWindowExposed(&sheet));
        QVERIFY(!sheet.saveButton()->isEnabled());
        // A key of only spaces and a tab counts as blank, so Save stays disabled.
        QTest::keyClicks(sheet.keyField(), "  \t ");
        QVERIFY(!sheet.saveButton()->isEnabled());
        // Return on a blank key neither calls the callback nor closes the sheet.
        QTest::keyClick(sheet.keyField(), Qt::Key_Return);
        QVERIFY(saved.isEmpty());
        QVERIFY(sheet.isVisible());
        sheet.keyField()->clear();
        // Trailing spaces are kept when typed: only pastes are trimmed.
        QTest::keyClicks(sheet.keyField(), "sk-abc  ");
        QVERIFY(sheet.saveButton()->isEnabled());
        QTest::keyClick(sheet.keyField(), Qt::Key_Return);
        QCOMPARE(saved, QStringList{"sk-abc  "});
        QVERIFY(!sheet.isVisible());
        // The sheet keeps nothing once it has handed the key over.
        QVERIFY(sheet.keyField()->text().isEmpty());
    }

    void escapeClosesWithoutSaving()
    {
        bool saved = false;
        // Escape must close the sheet even with text in the field, and without calling the
        // callback.
        APIKeyInputSheet sheet(LLMProviderType::claude, [&saved](const QString &) { saved = true; });
        sheet.show();
        QVERIFY(QTest::qWaitForWindowExposed(&sheet));
        QTest::keyClicks(sheet.keyField(), "key");
        QTest::keyClick(sheet.keyField(), Qt::Key_Escape);
        QVERIFY(!saved);
        QVERIFY(!sheet.isVisible());
    }

    void pastesReplaceTheFieldWithTrimmedText()
    {
        APIKeyInputSheet sheet(LLMProviderType::gemini, [](const QString &) {});
        sheet.show();
        QVERIFY(QTest::qWaitForWindowExposed(&sheet));
        QTest::keyClicks(sheet.keyField(), "typed");
        QApplication::clipboard()->setText(QStringLiteral("   AIza-123\n"));
        // Ctrl+V replaces the typed text rather than inserting at the cursor.
        QTest::keyClick(sheet.keyField(), Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(sheet.keyField()->text(), QStringLiteral("AIza-123"));
        QApplication::clipboard()->setText(QStringLiteral(" second "));
        // Shift+Insert is a second paste shortcut and follows the same replace-and-trim rule.
        QTest::keyClick(sheet.keyField(), Qt::Key_Insert, Qt::ShiftModifier);
        QCOMPARE(sheet.keyField()->text(), QStringLiteral("second"));

        // An image without text changes nothing.
        auto *image = new QMimeData;
        image->setImageData(QImage(4, 4, QImage::Format_RGB32));
        QApplication::clipboard()->setMimeData(image);
        QTest::keyClick(sheet.keyField(), Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(sheet.keyField()->text(), QStringLiteral("second"));
        // Bytes that are not UTF-8 change nothing either.
        auto *bad = new QMimeData;
        bad->setData(QStringLiteral("text/plain"), QByteArray("\xff\xfe"));
        QApplication::clipboard()->setMimeData(bad);
        QTest::keyClick(sheet.keyField(), Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(sheet.keyField()->text(), QStringLiteral("second"));

        // Text dropped on the field replaces it, trimmed, like any paste.
        QMimeData dropped;
        dropped.setText(QStringLiteral("\t sk-dropped \n"));
        const QPoint at = sheet.keyField()->rect().center();
        // The drag-enter event goes first, so the field accepts the drop that follows.
        QDragEnterEvent enter(at, Qt::CopyAction, &dropped, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(sheet.keyField(), &enter);
        QDropEvent drop(at, Qt::CopyAction, &dropped, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(sheet.keyField(), &drop);
        QCOMPARE(sheet.keyField()->text(), QStringLiteral("sk-dropped"));
    }
};

QTEST_MAIN(APIKeyInputSheetTest)
#include "tst_apikeyinputsheet.moc"
