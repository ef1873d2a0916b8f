/*
 * Tests FileSystemService's rename previews and renames against real files in a new temporary
 * folder for each test. Each test writes its files with file(), turns a renaming pattern into a
 * Template with pattern(), and asks generateRenamePreviews for one Preview per item. It then reads
 * newName, newURL and hasConflict back through newNames() and conflicts(). Several tests pass the
 * same previews to executeRenames and check the RenameResult: ok(), the error kind, errno and
 * text, and the moves reported as done. init() runs before every test, so each starts with an
 * empty folder while the one m_service is shared by all.
 */
#include "models/Template.h"
#include "platform/FileTransfer.h"
#include "services/FileFaults.h"
#include "services/FileSystemService.h"
#include "support/TestFiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

using Preview = FileSystemService::RenamePreview;

class RenamePreviewsTest : public QObject
{
    Q_OBJECT

private:
    // Resolves a name inside the current test's folder, so it is only usable after init() has set
    // m_root.
    QString path(const QString &name) const { return m_root->filePath(name); }
    FileItem file(const QString &name, const QByteArray &bytes = "x")
    {
        // Writes the file to disk with the given bytes first, so the service sees a real entry
        // when it checks the folder.
        return FileItem(TestFiles::createFile(path(name), bytes));
    }
    // Only the name and renamingPattern are set; every other Template field keeps its default, so
    // a preview depends only on the pattern and the metadata map passed beside it.
    static Template pattern(const QString &renamingPattern)
    {
        Template value;
        value.name = QStringLiteral("Preview");
        value.renamingPattern = renamingPattern;
        return value;
    }
    // Collects in item order so that a failing QCOMPARE shows the whole batch at once.
    static QStringList newNames(const QList<Preview> &previews)
    {
        QStringList names;
        for (const Preview &preview : previews)
            names.append(preview.newName);
        return names;
    }
    static QList<bool> conflicts(const QList<Preview> &previews)
    {
        QList<bool> flags;
        for (const Preview &preview : previews)
            flags.append(preview.hasConflict);
        return flags;
    }

    // Held by pointer so init() can replace it; the previous QTemporaryDir is destroyed and, by
    // default, removes its folder.
    std::unique_ptr<QTemporaryDir> m_root;
    FileSystemService m_service;

private Q_SLOTS:
    void init()
    {
        m_root = std::make_unique<QTemporaryDir>();
        QVERIFY(m_root->isValid());
    }

    void countersFollowTheItemOrderAndExtensionsAreAppended()
    {
        // Listed as c, a, b: the counter follows this list order rather than the names, so c.JPG
        // gets 001 and its upper-case extension comes out as ".jpg".
        const QList<FileItem> items{file("c.JPG"), file("a.png"), file("b.txt")};
        const QList<Preview> previews = m_service.generateRenamePreviews(items, pattern("trip_{counter}"), {});
        QCOMPARE(newNames(previews), (QStringList{"trip_001.jpg", "trip_002.png", "trip_003.txt"}));
        QCOMPARE(previews.at(2).newURL, path("trip_003.txt"));
        QCOMPARE(conflicts(previews), (QList<bool>{false, false, false}));
        // An empty item list gives an empty preview list.
        QVERIFY(m_service.generateRenamePreviews({}, pattern("{counter}"), {}).isEmpty());
    }

    // Within a batch only the later of two names differing in case is marked.
    void namesCollideRegardlessOfCase()
    {
        TestFiles::createFolder(path("sub"));
        // The two files sit in different folders and each keeps its own name, yet the second is
        // flagged, so the in-batch check compares new names without case and without regard to the
        // source folder.
        const QList<FileItem> items{file("Photo.jpg"), file("sub/PHOTO.jpg")};
        const QList<Preview> previews = m_service.generateRenamePreviews(items, pattern("{original}"), {});
        QCOMPARE(newNames(previews), (QStringList{"Photo.jpg", "PHOTO.jpg"}));
        QCOMPARE(conflicts(previews), (QList<bool>{false, true}));
    }

    void aFileKeepingItsNameIsNoConflictAndIsNotMoved()
    {
        const FileItem keep = file("IMG_0001.jpg");
        const QList<Preview> previews = m_service.generateRenamePreviews({keep}, pattern("{original}"), {});
        QCOMPARE(previews.at(0).newName, QStringLiteral("IMG_0001.jpg"));
        QVERIFY(!previews.at(0).hasConflict);
        // Renaming a file to the name it already has is reported with its unchanged path in urls
        // and no recorded move, so there is nothing to undo.
        const FileSystemService::RenameResult result = m_service.executeRenames(previews);
        QVERIFY(result.ok());
        QCOMPARE(result.urls, QStringList{keep.path});
        QVERIFY(result.movedSources.isEmpty());
    }

    // The folder as it is now decides: a name held by another file is a
    // conflict even when that file is renamed in the same batch; a folder
    // counts too.
    void aNameHeldByAnotherItemIsAConflict()
    {
        const QList<FileItem> items{file("a.jpg"), file("b.jpg")};
        // The metadata map is keyed by item path and feeds {camera}: a.jpg would become b.jpg and
        // b.jpg would become c.jpg.
        FileMetadata toB;
        toB.cameraModel = QStringLiteral("b");
        FileMetadata toC;
        toC.cameraModel = QStringLiteral("c");
        const QList<Preview> previews = m_service.generateRenamePreviews(
            items, pattern("{camera}"), {{items.at(0).path, toB}, {items.at(1).path, toC}});
        QCOMPARE(newNames(previews), (QStringList{"b.jpg", "c.jpg"}));
        // a.jpg is flagged because b.jpg exists now, although b.jpg itself would move to c.jpg;
        // c.jpg is free.
        QCOMPARE(conflicts(previews), (QList<bool>{true, false}));
        // A folder named taken.jpg blocks the pattern "taken" for a .jpg file.
        TestFiles::createFolder(path("taken.jpg"));
        QVERIFY(m_service.generateRenamePreviews({file("n.jpg")}, pattern("taken"), {}).at(0).hasConflict);
    }

    // Every run looks at the folder as it is then: a name taken or freed
    // between two runs (one keystroke and the next) is seen by the second.
    void eachRunSeesTheFolderAsItIsThen()
    {
        const QList<FileItem> items{file("a.jpg")};
        // The same items and pattern are previewed three times around creating and removing b.jpg,
        // so no result may be kept from an earlier run.
        QVERIFY(!m_service.generateRenamePreviews(items, pattern("b"), {}).at(0).hasConflict);
        const QString taken = TestFiles::createFile(path("b.jpg"));
        QVERIFY(m_service.generateRenamePreviews(items, pattern("b"), {}).at(0).hasConflict);
        QVERIFY(QFile::remove(taken));
        QVERIFY(!m_service.generateRenamePreviews(items, pattern("b"), {}).at(0).hasConflict);
    }

    // Names that are no usable file names are conflicts, so Apply stays off.
    void unusableNamesAreConflicts_data()
    {
        QTest::addColumn<QString>("renamingPattern");
        QTest::addColumn<bool>("conflict");
        // An empty pattern leaves only ".jpg", which is a hidden-style name.
        QTest::newRow("empty pattern gives the bare extension") << "" << true;
        QTest::newRow("leading dot") << ".hidden" << true;
        QTest::newRow("dot dot") << ".." << true;
        QTest::newRow("slash in the pattern") << "a/b" << true;
        QTest::newRow("newline") << "a\nb" << true;
        QTest::newRow("leading dash is a plain name") << "-rf" << false;
        QTest::newRow("non-ASCII") << "Åsa_日本" << false;
    }
    void unusableNamesAreConflicts()
    {
        QFETCH(QString, renamingPattern);
        QFETCH(bool, conflict);
        const QList<Preview> previews = m_service.generateRenamePreviews({file("p.jpg")}, pattern(renamingPattern), {});
        QCOMPARE(previews.at(0).hasConflict, conflict);
        // Patterns that pass are also applied for real, and the file must end up as pattern +
        // ".jpg" in the same folder.
        if (!conflict) {
            QVERIFY(m_service.executeRenames(previews).ok());
            QVERIFY(QFile::exists(path(renamingPattern + ".jpg")));
        }
    }

    // A camera tag holding "/" or ".." cannot move the file out of its folder.
    void valuesFromTagsStayOneComponent()
    {
        FileMetadata facts;
        facts.cameraModel = QStringLiteral("../../etc/passwd");
        const FileItem item = file("t.jpg");
        const QList<Preview> previews =
            m_service.generateRenamePreviews({item}, pattern("{camera}"), {{item.path, facts}});
        QVERIFY(!previews.at(0).newName.contains(u'/'));
        // The tag value may not leave the folder: the new URL's folder must equal the source's.
        QCOMPARE(QFileInfo(previews.at(0).newURL).absolutePath(), QFileInfo(item.path).absolutePath());
    }

    void oneConflictRefusesTheWholeBatch()
    {
        QList<FileItem> items;
        for (int i = 0; i < 10; ++i)
            items.append(file(QStringLiteral("f%1.jpg").arg(i)));
        QList<Preview> previews = m_service.generateRenamePreviews(items, pattern("new_{counter}"), {});
        // Row 6 is flagged by hand after generation, so executeRenames must check the flags itself
        // and refuse all ten before moving any.
        previews[6].hasConflict = true;
        const FileSystemService::RenameResult result = m_service.executeRenames(previews);
        QVERIFY(result.error && result.error->is(FileOperationError::renameConflicts));
        QCOMPARE(result.error->message, QStringLiteral("Rename conflicts detected for 1 file(s)."));
        QVERIFY(result.movedSources.isEmpty());
        for (const FileItem &item : items)
            QVERIFY(QFile::exists(item.path));
        // An empty batch succeeds with nothing to do.
        QVERIFY(m_service.executeRenames({}).ok());
    }

    // A name taken after the preview is refused, never replaced; the files
    // moved before it are reported so their undo can be recorded.
    void aNameTakenAfterThePreviewStopsTheRunAndReportsTheMovesDone()
    {
        // Each file has its own bytes so the checks below can tell which content ended up at which
        // path.
        const QList<FileItem> items{file("1.jpg", "one"), file("2.jpg", "two"), file("3.jpg", "three"),
                                    file("4.jpg", "four")};
        const QList<Preview> previews = m_service.generateRenamePreviews(items, pattern("r{counter}"), {});
        QCOMPARE(conflicts(previews), (QList<bool>(4, false)));
        // Created after the preview, so the previews still show no conflict and only
        // executeRenames can detect it.
        TestFiles::createFile(path("r003.jpg"), "intruder");
        const FileSystemService::RenameResult result = m_service.executeRenames(previews);
        QVERIFY(result.error);
        QCOMPARE(result.error->systemError, EEXIST);
        // Moves 1 and 2 were done and are reported in order, with sources and destinations as
        // parallel lists; 3.jpg is refused with EEXIST and 4.jpg is never tried.
        QCOMPARE(result.movedSources, (QStringList{items.at(0).path, items.at(1).path}));
        QCOMPARE(result.movedDestinations, (QStringList{path("r001.jpg"), path("r002.jpg")}));
        QCOMPARE(TestFiles::readAll(path("r003.jpg")), QByteArray("intruder"));
        QCOMPARE(TestFiles::readAll(path("3.jpg")), QByteArray("three"));
        QVERIFY(QFile::exists(path("4.jpg")));
    }

    void aVanishedFileStopsTheRun()
    {
        const QList<FileItem> items{file("v1.jpg"), file("v2.jpg")};
        const QList<Preview> previews = m_service.generateRenamePreviews(items, pattern("w{counter}"), {});
        // The first source vanishes after the preview, so the run stops at once with ENOENT and
        // the second file stays where it was.
        QFile::remove(items.at(0).path);
        const FileSystemService::RenameResult result = m_service.executeRenames(previews);
        QVERIFY(result.error);
        QCOMPARE(result.error->systemError, ENOENT);
        QVERIFY(result.movedSources.isEmpty());
        QVERIFY(QFile::exists(items.at(1).path));
    }

    void aReadOnlyFolderFailsWithTheSystemsText()
    {
        const FileItem item = file("ro/locked.jpg");
        const QList<Preview> previews = m_service.generateRenamePreviews({item}, pattern("open"), {});
        FileSystemService::RenameResult result;
        {
            FileFaults::UnwritableFolder locked(path("ro"));
            // Skips where the folder cannot be made unwritable, reporting why.
            if (!locked.isActive())
                QSKIP(qPrintable(locked.reason()));
            result = m_service.executeRenames(previews);
        }
        QVERIFY(result.error);
        QVERIFY(result.error->systemError == EACCES || result.error->systemError == EPERM);
        // The message must name the file, not just carry the errno.
        QVERIFY(result.error->message.contains(QStringLiteral("locked.jpg")));
        QVERIFY(QFile::exists(item.path));
    }

    void theThirdItemGetsCounterThree()
    {
        const QList<FileItem> items{file("a1.jpg"), file("a2.jpg"), file("a3.jpg")};
        // With three items the third counter is 3, padded to three digits: 003.jpg.
        QCOMPARE(m_service.generateRenamePreviews(items, pattern("{counter}"), {}).at(2).newName,
                 QStringLiteral("003.jpg"));
    }
};

// Builds main without a GUI application; the moc include is needed because this Q_OBJECT class is
// defined in the .cpp.
QTEST_GUILESS_MAIN(RenamePreviewsTest)
#include "tst_renamepreviews.moc"
