/*
 * Checks the editor for an "index.md" file through its asynchronous load and save, using a real
 * file in a temporary folder for each test. A test builds an IndexFileEditor on a path, waits for
 * the load to end, changes the content, and then compares the editor's state with the bytes that
 * TestFiles reads back from disk. The load and save helpers keep the order the editor needs:
 * loadFile comes before any edit, and saveFile is called only when canSave is true. Each helper
 * then waits until the busy flag drops. The state checked afterwards is content, originalContent,
 * hasChanges, canSave and the optional errorMessage.
 */
#include "metadata/IndexFileEditor.h"
#include "support/TestFiles.h"

#include <QtTest>

// The "index.md" editor's load and save: UTF-8 only, exact bytes, atomic
// writes, and no overwrite of a change made on disk while it was open.
class TestIndexFileEditor : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    // Writes the given bytes under the temporary folder and returns the path, which the test then
    // hands to the editor.
    QString fresh(const QString &name, const QByteArray &bytes)
    {
        return TestFiles::createFile(m_dir.filePath(name), bytes);
    }

    static void load(IndexFileEditor &editor)
    {
        QSignalSpy state(&editor, &IndexFileEditor::stateChanged);
        editor.loadFile();
        // QTRY_VERIFY keeps running the event loop while it polls, so the asynchronous load can
        // finish. If isLoading stays true past the default timeout, the test fails.
        QTRY_VERIFY(!editor.isLoading());
    }
    static void save(IndexFileEditor &editor)
    {
        // The helper checks canSave before it saves, so no test calls saveFile with nothing to
        // save. isSaving being true right after the call shows that the write finishes later, off
        // the calling step.
        QVERIFY(editor.canSave());
        editor.saveFile();
        QVERIFY(editor.isSaving());
        QTRY_VERIFY(!editor.isSaving());
    }

private Q_SLOTS:
    void emptyFileLoadsAsEmptyText()
    {
        IndexFileEditor editor(fresh("empty/index.md", {}));
        // The editor already reports loading after construction, before the load helper has called
        // loadFile.
        QVERIFY(editor.isLoading());
        load(editor);
        QVERIFY(!editor.errorMessage());
        // An empty file gives an empty QString and no error, and since nothing was edited there is
        // nothing to save.
        QCOMPARE(editor.content(), QString());
        QVERIFY(!editor.canSave());
    }

    void loadFailures_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("create");
        QTest::addColumn<QString>("expected");
        QTest::newRow("invalid utf-8") << QByteArray("caf\xe9\n") << true << "not valid UTF-8";
        QTest::newRow("truncated sequence") << QByteArray("ok \xe6\x9d") << true << "not valid UTF-8";
        // This row never creates the file, so the load fails when it opens the file and the
        // message carries the system's error text.
        QTest::newRow("removed after the button was drawn") << QByteArray() << false << "No such file or directory";
    }
    void loadFailures()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, create);
        QFETCH(QString, expected);
        // Each row gets a folder named after its data tag, so no row sees a file left by another.
        const QString file = m_dir.filePath(QString("bad-%1/index.md").arg(QTest::currentDataTag()));
        if (create)
            TestFiles::createFile(file, bytes);
        IndexFileEditor editor(file);
        load(editor);
        QVERIFY(editor.errorMessage());
        QVERIFY2(editor.errorMessage()->contains(expected), qPrintable(*editor.errorMessage()));
        // Whatever the cause, the message names the file in double quotes.
        QVERIFY(editor.errorMessage()->contains("\"index.md\""));
        QVERIFY(!editor.canSave());
        // A failed load must leave the bytes on disk exactly as they were.
        if (create)
            QCOMPARE(TestFiles::readAll(file), bytes);
    }

    void modifiedFollowsTheText()
    {
        IndexFileEditor editor(fresh("badge/index.md", "# Photos\n"));
        load(editor);
        editor.setContent("# Photos\nx");
        QVERIFY(editor.hasChanges());
        editor.setContent("# Photos\n");
        // hasChanges compares the text with what was loaded, so typing the original text back
        // clears it and Save is disabled again.
        QVERIFY(!editor.hasChanges());
        QVERIFY(!editor.canSave());
    }

    void saveWritesTheExactBytes()
    {
        const QString file = fresh("exact/index.md", "old\n");
        IndexFileEditor editor(file);
        load(editor);
        // The text mixes non-ASCII letters, a CRLF line end and a last line with no newline. Any
        // line-end conversion or added newline would make the byte comparison below fail.
        const QString text = QString::fromUtf8("# 東京\r\nline without end");
        editor.setContent(text);
        save(editor);
        QVERIFY(!editor.errorMessage());
        QCOMPARE(TestFiles::readAll(file), text.toUtf8());
        // After a save, the saved text becomes the new baseline, so the editor reports no changes.
        QVERIFY(!editor.hasChanges());
        QVERIFY(!editor.canSave());
        // Only the file itself is left in the folder: no temporary file.
        QCOMPARE(TestFiles::entryNames(QFileInfo(file).path()), QStringList{"index.md"});

        // A second change after a save is compared with what was saved.
        editor.setContent(text + "!");
        save(editor);
        QCOMPARE(TestFiles::readAll(file), (text + "!").toUtf8());
    }

    void textTypedDuringASaveStaysModified()
    {
        const QString file = fresh("typing/index.md", "a");
        IndexFileEditor editor(file);
        load(editor);
        editor.setContent("ab");
        // The text changes while the save is still running. The file must get the text as it was
        // when saveFile was called ("ab"), and "abc" must stay as an unsaved change over the new
        // baseline.
        editor.saveFile();
        editor.setContent("abc");
        QTRY_VERIFY(!editor.isSaving());
        QCOMPARE(TestFiles::readAll(file), QByteArray("ab"));
        QCOMPARE(editor.originalContent(), QString("ab"));
        QVERIFY(editor.hasChanges());
    }

    void refusesToOverwriteAChangeOnDisk()
    {
        const QString file = fresh("changed/index.md", "first");
        IndexFileEditor editor(file);
        load(editor);
        editor.setContent("mine");
        // The file is rewritten on disk after the load, so at save time the disk no longer holds
        // the text the editor loaded.
        TestFiles::createFile(file, "theirs");
        save(editor);
        QVERIFY(editor.errorMessage());
        QVERIFY(editor.errorMessage()->startsWith("Failed to save: "));
        QVERIFY(editor.errorMessage()->contains("changed on disk since it was opened"));
        QCOMPARE(TestFiles::readAll(file), QByteArray("theirs"));
        QCOMPARE(editor.content(), QString("mine"));
        // The refused save keeps both versions: "theirs" stays on disk, "mine" stays in the
        // editor, and Save stays available for a retry.
        QVERIFY(editor.canSave());

        // Once the file is as it was loaded again, Save works and clears the error.
        TestFiles::createFile(file, "first");
        save(editor);
        QVERIFY(!editor.errorMessage());
        QCOMPARE(TestFiles::readAll(file), QByteArray("mine"));
    }

    void removedWhileOpenIsNotRecreated()
    {
        const QString file = fresh("removed/index.md", "text");
        IndexFileEditor editor(file);
        load(editor);
        editor.setContent("new");
        // The file is deleted before the save. The save must fail, and the check below shows it
        // does not create the file again.
        QFile::remove(file);
        save(editor);
        QVERIFY(editor.errorMessage() && editor.errorMessage()->startsWith("Failed to save: "));
        QVERIFY(!QFile::exists(file));
    }
};

QTEST_GUILESS_MAIN(TestIndexFileEditor)
#include "tst_indexfileeditor.moc"
