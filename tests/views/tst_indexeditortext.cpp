#include "metadata/IndexFileEditor.h"
#include "support/TestFiles.h"
#include "views/info/MetadataEditorView.h"

#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QtTest>

// The index editor keeps the file's text exactly: line ends of every kind,
// no-break spaces and Unicode line and paragraph separators survive loading,
// typing and saving; only what the user typed changes.
class TestIndexEditorText : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    static void moveTo(QPlainTextEdit *edit, QTextCursor::MoveOperation where)
    {
        QTextCursor cursor = edit->textCursor();
        cursor.movePosition(where);
        edit->setTextCursor(cursor);
    }

private Q_SLOTS:
    void typedAndSavedTextKeepsTheRest_data()
    {
        QTest::addColumn<QString>("original");
        QTest::addColumn<QString>("saved"); // after "Z" at the end, then Return and "new"
        QTest::newRow("CR LF and no-break space") << QString("a\r\nb\u00A0c") << QString("a\r\nb\u00A0cZ\r\nnew");
        QTest::newRow("lone CR") << QString("one\rtwo\r") << QString("one\rtwo\rZ\rnew");
        QTest::newRow("line and paragraph separators")
            << QString("x\u2028y\u2029z\nw") << QString("x\u2028y\u2029z\nwZ\nnew");
        QTest::newRow("mixed ends") << QString("h\r\n\r\nm\nt\r") << QString("h\r\n\r\nm\nt\rZ\r\nnew");
    }
    void typedAndSavedTextKeepsTheRest()
    {
        QFETCH(QString, original);
        QFETCH(QString, saved);
        const QString file = TestFiles::createFile(m_dir.filePath(QString("%1/index.md").arg(QTest::currentDataTag())),
                                                   original.toUtf8());
        MetadataEditorView view(file);
        view.show();
        QTRY_COMPARE(view.currentBody(), static_cast<QWidget *>(view.textEdit()));
        QVERIFY(view.modifiedBadge()->isHidden());

        // A change typed and typed back is no change.
        moveTo(view.textEdit(), QTextCursor::End);
        QTest::keyClicks(view.textEdit(), "x");
        QVERIFY(view.modifiedBadge()->isVisible());
        QTest::keyClick(view.textEdit(), Qt::Key_Backspace);
        QVERIFY(view.modifiedBadge()->isHidden());
        QVERIFY(!view.saveButton()->isEnabled());
        QCOMPARE(view.editor().content(), original);

        // A change in one line rewrites that line only; a new line takes the
        // file's own line end.
        QTest::keyClicks(view.textEdit(), "Z");
        QTest::keyClick(view.textEdit(), Qt::Key_Return);
        QTest::keyClicks(view.textEdit(), "new");
        view.saveButton()->click();
        QTRY_VERIFY(!view.editor().isSaving());
        QCOMPARE(QString::fromUtf8(TestFiles::readAll(file)), saved);
        QVERIFY(view.modifiedBadge()->isHidden());

        // After the save the saved text is the one compared with.
        QTest::keyClick(view.textEdit(), Qt::Key_Backspace);
        QVERIFY(view.modifiedBadge()->isVisible());
        QTest::keyClicks(view.textEdit(), "w");
        QVERIFY(view.modifiedBadge()->isHidden());
    }

    // An edit in the middle of a long CR LF file keeps every other line's end.
    void editInTheMiddleKeepsOtherLines()
    {
        QString original;
        for (int i = 0; i < 2000; ++i)
            original += QString("line %1%2").arg(i).arg(i % 7 == 0 ? "\n" : "\r\n");
        const QString file = TestFiles::createFile(m_dir.filePath("long/index.md"), original.toUtf8());
        MetadataEditorView view(file);
        view.show();
        QTRY_COMPARE(view.currentBody(), static_cast<QWidget *>(view.textEdit()));
        QTextCursor cursor = view.textEdit()->textCursor();
        cursor.setPosition(view.textEdit()->document()->findBlockByNumber(1000).position());
        view.textEdit()->setTextCursor(cursor);
        QTest::keyClick(view.textEdit(), Qt::Key_Delete);
        QTest::keyClick(view.textEdit(), Qt::Key_Return);
        view.saveButton()->click();
        QTRY_VERIFY(!view.editor().isSaving());
        QString expected = original;
        expected.replace("line 1000\r\n", "\r\nine 1000\r\n");
        QCOMPARE(QString::fromUtf8(TestFiles::readAll(file)), expected);
    }
};

QTEST_MAIN(TestIndexEditorText)
#include "tst_indexeditortext.moc"
