/*
 * Exercises UndoService against real files in a per-test temporary folder: operations are recorded
 * on its undo stack, then undone and redone, and each test checks the files, both stacks and three
 * side channels. Those channels are alerts caught by a signal spy, refresh notifications counted
 * through NotificationHub, and log lines captured through LogSink. init builds a fresh folder,
 * service, spy, observer and sink for every test, and cleanup takes them down again. Several tests
 * first make the files with FileSystemService, so undo works on the paths and results a real move
 * produced.
 */
#include "services/UndoService.h"

#include "FileFaults.h"
#include "platform/LogSink.h"
#include "platform/NotificationHub.h"
#include "services/FileSystemService.h"
#include "support/TestFiles.h"

#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using Operation = UndoService::UndoableOperation;
using Type = UndoService::UndoableOperation::OperationType;

class UndoServiceTest : public QObject
{
    Q_OBJECT

private:
    // Resolves a relative name under the per-test root, so every file a test makes disappears when
    // cleanup resets m_root.
    QString path(const QString &relative) const { return m_root->filePath(relative); }
    // Lists the Trash/files folder under XDG_DATA_HOME, which shows what an undo moved to the
    // Trash rather than deleted outright.
    QStringList trashedNames() const
    {
        return TestFiles::entryNames(qEnvironmentVariable("XDG_DATA_HOME") + QStringLiteral("/Trash/files"));
    }

    std::unique_ptr<QTemporaryDir> m_root;
    std::unique_ptr<UndoService> m_service;
    // Spy on alertRequested; in each recorded emission, argument 0 is the title and argument 1 is
    // the message text.
    std::unique_ptr<QSignalSpy> m_alerts;
    QStringList m_logLines;
    // Counts refreshFileExplorers notifications; tests compare it to the number of undo or redo
    // steps that changed files.
    int m_refreshes = 0;
    // Receives the hub's notifications; it is deleted in cleanup, so only the current test's
    // observer is alive.
    QObject *m_observer = nullptr;

private Q_SLOTS:
    void init()
    {
        m_root = std::make_unique<QTemporaryDir>();
        QVERIFY(m_root->isValid());
        m_service = std::make_unique<UndoService>();
        // The spy needs a live sender, so it is made after the service it watches.
        m_alerts = std::make_unique<QSignalSpy>(m_service.get(), &UndoService::alertRequested);
        m_refreshes = 0;
        m_observer = new QObject(this);
        NotificationHub::instance().observe(QStringLiteral("refreshFileExplorers"), m_observer,
                                            [this](const QVariant &) { ++m_refreshes; });
        m_logLines.clear();
        // Every log record's line lands in m_logLines, so a test can check both how many lines a
        // failure logged and what they say.
        LogSink::setSink([this](const LogRecord &record) { m_logLines.append(record.line); });
    }
    void cleanup()
    {
        // Clearing the sink first stops later log records from reaching a lambda that writes into
        // this test object.
        LogSink::setSink({});
        delete m_observer;
        // The spy goes before the service it is connected to, and the root folder goes last.
        m_alerts.reset();
        m_service.reset();
        m_root.reset();
    }

    // Copy, move and delete descriptions count only the sources, so "copy three" gives "Copy 3
    // files" even with no destinations. The plural is used for every count except 1, including 0.
    // Rename quotes the file names of the first source and destination, and falls back to "Rename
    // file" when there is no destination.
    void descriptions_data()
    {
        QTest::addColumn<Type>("type");
        QTest::addColumn<QStringList>("sources");
        QTest::addColumn<QStringList>("destinations");
        QTest::addColumn<QString>("expected");
        QTest::newRow("copy one") << Type::copy << QStringList{"/a/x"} << QStringList{"/b/x"} << "Copy 1 file";
        QTest::newRow("copy three") << Type::copy << QStringList{"/a", "/b", "/c"} << QStringList{} << "Copy 3 files";
        QTest::newRow("move two") << Type::move << QStringList{"/a", "/b"} << QStringList{} << "Move 2 files";
        QTest::newRow("delete one") << Type::deletion << QStringList{"/a"} << QStringList{} << "Delete 1 file";
        QTest::newRow("delete none") << Type::deletion << QStringList{} << QStringList{} << "Delete 0 files";
        QTest::newRow("rename") << Type::rename << QStringList{"/s/IMG_1.JPG"} << QStringList{"/s/Beach.JPG"}
                                << "Rename 'IMG_1.JPG' to 'Beach.JPG'";
        QTest::newRow("rename without target")
            << Type::rename << QStringList{"/s/IMG_1.JPG"} << QStringList{} << "Rename file";
    }
    void descriptions()
    {
        QFETCH(Type, type);
        QFETCH(QStringList, sources);
        QFETCH(QStringList, destinations);
        QFETCH(QString, expected);
        QCOMPARE(Operation::make(type, sources, destinations).description(), expected);
    }

    // None of the /missing paths exist, so record touches no files. After 51 records, the first
    // entry is /missing/1: exactly one entry, /missing/0, was dropped from the bottom. That means
    // maxStackSize is 50.
    void stacksAreBounded()
    {
        for (int i = 0; i < 51; ++i)
            m_service->record(Operation::make(Type::copy, {QStringLiteral("/missing/%1").arg(i)}));
        QCOMPARE(m_service->undoStack().size(), UndoService::maxStackSize);
        QCOMPARE(m_service->undoStack().first().sourceURLs.first(), QStringLiteral("/missing/1"));
        // The undo description is the top entry's; recording never fills the redo stack.
        QCOMPARE(m_service->undoDescription(), QStringLiteral("Copy 1 file"));
        QCOMPARE(m_service->redoDescription(), std::nullopt);
    }

    // With both stacks empty, undo and redo return silently: no alert, no refresh and no log line.
    void emptyUndoAndRedoDoNothing()
    {
        m_service->undo();
        m_service->redo();
        QCOMPARE(m_alerts->size(), 0);
        QCOMPARE(m_refreshes, 0);
        QVERIFY(m_logLines.isEmpty());
    }

    void undoAndRedoOfAMove()
    {
        TestFiles::createFile(path("src/a.jpg"), "x");
        TestFiles::createFile(path("src/b.CR2"), "x");
        TestFiles::createFile(path("src/Folder/in.jpg"), "x");
        TestFiles::createFolder(path("dst"));
        const QStringList sources{path("src/a.jpg"), path("src/b.CR2"), path("src/Folder")};
        const QStringList destinations{path("dst/a.jpg"), path("dst/b.CR2"), path("dst/Folder")};
        // The move is done for real first, so undo finds the files at the destinations that
        // FileSystemService reported.
        FileSystemService files;
        // The returned destinations come in the same order as the sources, and the recorded
        // operation pairs them by position.
        QCOMPARE(files.moveFiles(sources, path("dst"), FileSystemService::ConflictResolution::abort).destinations,
                 destinations);
        m_service->record(Operation::make(Type::move, sources, destinations));

        // Undo moves all three entries back, including a whole folder, and sends one refresh for
        // the batch. The operation then moves to the redo stack.
        m_service->undo();
        QCOMPARE(TestFiles::entryNames(path("src")), (QStringList{"Folder", "a.jpg", "b.CR2"}));
        QVERIFY(TestFiles::entryNames(path("dst")).isEmpty());
        QCOMPARE(m_refreshes, 1);
        QVERIFY(m_service->undoStack().isEmpty());
        QCOMPARE(m_service->redoDescription(), QStringLiteral("Move 3 files"));

        // Redo moves the entries again and keeps folder contents, then returns the operation to
        // the undo stack.
        m_service->redo();
        QCOMPARE(TestFiles::entryNames(path("dst")), (QStringList{"Folder", "a.jpg", "b.CR2"}));
        QCOMPARE(TestFiles::readAll(path("dst/Folder/in.jpg")), QByteArray("x"));
        QCOMPARE(m_refreshes, 2);
        QCOMPARE(m_service->undoStack().size(), 1);
        QVERIFY(m_service->redoStack().isEmpty());
        QCOMPARE(m_alerts->size(), 0);
    }

    void recordAfterUndoEmptiesRedo()
    {
        m_service->record(Operation::make(Type::copy, {"/missing/a"}, {"/missing/b"}));
        m_service->undo(); // nothing there to trash: succeeds
        QCOMPARE(m_service->redoStack().size(), 1);
        m_service->record(Operation::make(Type::copy, {"/missing/c"}, {"/missing/d"}));
        QVERIFY(m_service->redoStack().isEmpty());
        QCOMPARE(m_service->undoStack().size(), 1);
    }

    // Undoing a copy trashes each copy that still exists, even one edited since, and leaves the
    // source alone. A pair whose copy is missing (gone.jpg) is skipped and raises no alert.
    void undoOfACopyTrashesTheCopies()
    {
        const QString source = TestFiles::createFile(path("src/a.jpg"), "a");
        const QString copy = TestFiles::createFile(path("dst/a.jpg"), "edited copy");
        m_service->record(Operation::make(Type::copy, {source, path("src/gone.jpg")}, {copy, path("dst/gone.jpg")}));
        m_service->undo();
        QCOMPARE(m_alerts->size(), 0);
        QCOMPARE(m_refreshes, 1);
        QVERIFY(!QFileInfo::exists(copy));
        QCOMPARE(trashedNames(), QStringList{"a.jpg"}); // trashed, not deleted
        QCOMPARE(TestFiles::readAll(source), QByteArray("a"));

        // Redo copies it again.
        m_service->redo();
        QCOMPARE(TestFiles::readAll(copy), QByteArray("a"));
    }

    void redoOfACopyOntoAnExistingFileFails()
    {
        const QString source = TestFiles::createFile(path("src/a.jpg"), "a");
        const QString copy = path("dst/a.jpg");
        m_service->record(Operation::make(Type::copy, {source}, {copy}));
        // The destination folder exists, but the copy itself was never made.
        TestFiles::createFolder(path("dst"));
        m_service->undo(); // the copy is not there: nothing to trash
        TestFiles::createFile(copy, "someone else's");
        // Reset so that the refresh check below counts only what the redo does.
        m_refreshes = 0;

        // A file now sits where the copy would go. Redo refuses to overwrite it, fails with
        // EEXIST, and leaves the operation on the redo stack. It sends no refresh and leaves no
        // temporary file in dst.
        m_service->redo();
        QCOMPARE(TestFiles::readAll(copy), QByteArray("someone else's"));
        QCOMPARE(m_service->redoStack().size(), 1);
        QVERIFY(m_service->undoStack().isEmpty());
        QCOMPARE(m_refreshes, 0);
        QCOMPARE(m_alerts->size(), 1);
        QCOMPARE(m_alerts->at(0).at(0).toString(), QStringLiteral("Redo Failed"));
        const QString text = m_alerts->at(0).at(1).toString();
        QVERIFY2(text.contains(qt_error_string(EEXIST)), qPrintable(text));
        QCOMPARE(m_logLines.size(), 1);
        // The single log line ends with "Redo failed: " followed by exactly the alert's text.
        QVERIFY(m_logLines.first().endsWith(QStringLiteral("Redo failed: ") + text));
        QVERIFY(FileFaults::temporaryLeftovers(path("dst")).isEmpty());
    }

    // The move's old place is taken by a new file, so undo fails instead of overwriting it. Both
    // files keep their contents, and the operation stays on the undo stack so it can be retried.
    void undoOfAMoveNeverOverwrites()
    {
        const QString moved = TestFiles::createFile(path("dst/a.jpg"), "moved");
        const QString blocker = TestFiles::createFile(path("src/a.jpg"), "new file at the old place");
        m_service->record(Operation::make(Type::move, {blocker}, {moved}));
        m_service->undo();
        QCOMPARE(TestFiles::readAll(moved), QByteArray("moved"));
        QCOMPARE(TestFiles::readAll(blocker), QByteArray("new file at the old place"));
        QCOMPARE(m_alerts->size(), 1);
        QCOMPARE(m_alerts->at(0).at(0).toString(), QStringLiteral("Undo Failed"));
        QVERIFY(m_logLines.first().contains(QStringLiteral("Undo failed: “a.jpg” could not be moved: ")));
        QCOMPARE(m_service->undoStack().size(), 1);
        QVERIFY(m_service->redoStack().isEmpty());
    }

    void partlyDoneUndoCanBeRetried()
    {
        QStringList sources{path("src/1.jpg"), path("src/2.jpg"), path("src/3.jpg")};
        QStringList destinations{path("dst/1.jpg"), path("dst/2.jpg"), path("dst/3.jpg")};
        for (const QString &destination : destinations)
            TestFiles::createFile(destination, QFileInfo(destination).fileName().toUtf8());
        const QString blocker = TestFiles::createFile(path("src/2.jpg"), "blocker");
        m_service->record(Operation::make(Type::move, sources, destinations));

        // Entries are undone in order and the run stops at the first failure: 1.jpg is moved back,
        // 2.jpg is blocked, and 3.jpg is never reached.
        m_service->undo();
        QCOMPARE(m_alerts->size(), 1);
        QCOMPARE(TestFiles::readAll(path("src/1.jpg")), QByteArray("1.jpg")); // done before the failure
        QCOMPARE(TestFiles::readAll(path("dst/3.jpg")), QByteArray("3.jpg")); // not reached
        QCOMPARE(m_service->undoStack().size(), 1);

        QVERIFY(QFile::remove(blocker));
        // On the retry, 1.jpg is already back at its source, and that causes no second alert. The
        // remaining two entries complete.
        m_service->undo();
        QCOMPARE(m_alerts->size(), 1);
        QCOMPARE(TestFiles::entryNames(path("src")), (QStringList{"1.jpg", "2.jpg", "3.jpg"}));
        QVERIFY(TestFiles::entryNames(path("dst")).isEmpty());
    }

    void renameUndoAndRedo()
    {
        const QString renamed = TestFiles::createFile(path("shoot/Beach.JPG"), "jpeg");
        m_service->record(Operation::make(Type::rename, {path("shoot/IMG_1.JPG")}, {renamed}));
        m_service->undo();
        QCOMPARE(TestFiles::entryNames(path("shoot")), QStringList{"IMG_1.JPG"});
        m_service->redo();
        QCOMPARE(TestFiles::entryNames(path("shoot")), QStringList{"Beach.JPG"});
        QCOMPARE(m_refreshes, 2);
    }

    void deleteCannotBeUndone()
    {
        // A deletion stays on the undo stack. Each undo attempt raises its own alert, pointing the
        // user to the Trash, and does no refresh.
        m_service->record(Operation::make(Type::deletion, {path("a.jpg")}));
        m_service->undo();
        m_service->undo();
        QCOMPARE(m_alerts->size(), 2);
        QCOMPARE(m_alerts->at(1).at(1).toString(),
                 QStringLiteral("Cannot undo delete. Check the Trash to restore files."));
        QCOMPARE(m_service->undoDescription(), QStringLiteral("Delete 1 file"));
        QCOMPARE(m_refreshes, 0);
        // Undo never moves a deletion to the redo stack, so performRedo is called directly to see
        // its Failure.
        const std::optional<UndoService::Failure> redo =
            m_service->performRedo(Operation::make(Type::deletion, {path("a.jpg")}));
        QVERIFY(redo && redo->undoError == UndoService::UndoError::cannotRedoDelete);
        QCOMPARE(redo->description(), QStringLiteral("Cannot redo delete."));
    }

    void partialBatchIsUndoable()
    {
        // A move that stopped at a collision still records what it moved.
        const QString a = TestFiles::createFile(path("src/a.jpg"), "a");
        const QString b = TestFiles::createFile(path("src/b.jpg"), "b");
        TestFiles::createFile(path("dst/b.jpg"), "theirs");
        FileSystemService files;
        const auto result = files.moveFiles({a, b}, path("dst"), FileSystemService::ConflictResolution::abort);
        // The move stopped at the collision on b.jpg, so result holds only a.jpg. Undoing it moves
        // a back and leaves the other party's b.jpg in dst untouched.
        QVERIFY(!result.ok());
        m_service->record(Operation::make(Type::move, result.sources, result.destinations));
        m_service->undo();
        QCOMPARE(TestFiles::entryNames(path("src")), (QStringList{"a.jpg", "b.jpg"}));
        QCOMPARE(TestFiles::entryNames(path("dst")), QStringList{"b.jpg"});
        QCOMPARE(TestFiles::readAll(path("dst/b.jpg")), QByteArray("theirs"));
    }

    void undoOfACrossDeviceMove()
    {
        // Mounts a separate filesystem at card, so the move and its undo cross devices. The test
        // is skipped, with the reason, when no mount can be made.
        FileFaults::ScratchFileSystem card(path("card"));
        if (!card.isMounted())
            QSKIP(qPrintable(card.reason()));
        const QString onCard = TestFiles::createFile(path("card/IMG_1.CR2"), "raw");
        FileSystemService files;
        const auto result = files.moveFiles({onCard}, TestFiles::createFolder(path("disk")),
                                            FileSystemService::ConflictResolution::abort);
        QVERIFY(result.ok());
        m_service->record(Operation::make(Type::move, result.sources, result.destinations));
        m_service->undo();
        QCOMPARE(TestFiles::readAll(onCard), QByteArray("raw"));
        QVERIFY(TestFiles::entryNames(path("disk")).isEmpty());
    }
};

// Runs the tests without a GUI application object.
QTEST_GUILESS_MAIN(UndoServiceTest)
#include "tst_undoservice.moc"
