/*
 * Tests the service that lists folders and copies, moves, trashes and creates items, by building
 * small trees under a fresh temporary root for each test and checking what lands on disk
 * afterwards. Each test function gets its own QTemporaryDir from init(), which cleanup() deletes,
 * while one FileSystemService instance is shared by all of them. The transfer helper lets
 * data-driven tests run the same checks as a copy and as a move. Faults such as unwritable
 * folders, sockets and a second file system come from FileFaults helpers, and a test skips with
 * their reason when one cannot be set up. Results are judged by ok(), error kind and errno, and
 * the sources and destinations reported as done.
 */
#include "services/FileSystemService.h"

#include "models/FileOrdering.h"
#include "platform/FileNames.h"
#include "services/FolderReader.h"

#include "FileFaults.h"
#include "support/TestFiles.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <QtConcurrent/QtConcurrentRun>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <optional>

using Resolution = FileSystemService::ConflictResolution;
using namespace FileFaults;

namespace {
// Keeps the listing's order, so comparing the returned list checks the order as well as the set of
// names.
QStringList names(const QList<FileItem> &items)
{
    QStringList result;
    for (const FileItem &item : items)
        result.append(item.name);
    return result;
}

// lstat looks at the entry itself rather than what it points to, so a dangling link still counts
// as a link; a missing entry gives false.
bool isLink(const QString &path)
{
    struct stat st;
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISLNK(st.st_mode);
}

// The item a replace brings in or displaces: a file of the test's name, or
// the folder "Album", told apart by the file inside it.
struct ReplacedItem
{
    // Chooses between a plain file named fileName and the folder "Album".
    bool isFolder = false;
    QString fileName;

    // For example {false, "a.jpg"} gives "a.jpg" and {true, "a.jpg"} gives "Album".
    QString name() const { return isFolder ? QStringLiteral("Album") : fileName; }
    // Where the item's data lies under `folder`: the file itself, or `inner`
    // inside the folder.
    QString data(const QString &folder, const QString &inner) const
    {
        // For example {true, "photo.jpg"}.data("src", "new.jpg") gives "src/Album/new.jpg", while
        // {false, "photo.jpg"} gives "src/photo.jpg" and ignores `inner`.
        return folder + u'/' + (isFolder ? QStringLiteral("Album/") + inner : fileName);
    }
};

// The link's own text, unresolved.
QByteArray linkText(const QString &path)
{
    // readlink does not add a terminating zero, so the returned length, not the buffer's contents,
    // decides where the text ends; a link text longer than the buffer would come back cut short.
    char buffer[4096];
    const ssize_t length = ::readlink(QFile::encodeName(path).constData(), buffer, sizeof buffer);
    // A failed readlink yields an empty array, which compares unequal to any expected link text.
    return length < 0 ? QByteArray() : QByteArray(buffer, length);
}
} // namespace

// Each private slot is one test function; the slots are grouped by listing, free names, conflicts,
// refusals, faults, trash and folder creation.
class FileSystemServiceTest : public QObject
{
    Q_OBJECT

private:
    // Resolves under the current test's root, so it is only meaningful between init() and
    // cleanup().
    QString path(const QString &relative) const { return m_root->filePath(relative); }
    // A copy or a move, as the test row asks.
    FileSystemService::TransferResult transfer(bool isMove, const QStringList &sources, const QString &destination,
                                               Resolution resolution)
    {
        // Both calls take the same arguments, which lets a row's isMove flag pick the operation
        // without duplicating the test body.
        return isMove ? m_service.moveFiles(sources, destination, resolution)
                      : m_service.copyFiles(sources, destination, resolution);
    }
    // Moving the file `a` (holding "a") out of a folder it cannot be removed
    // from fails as a whole: the source stays, nothing arrives in `dst`.
    void checkMoveFailsAsAWhole(const QString &a, const QString &dst)
    {
        // keepBoth is used because `dst` is empty, so no conflict answer takes part and any
        // failure comes from removing the source.
        const auto result = m_service.moveFiles({a}, dst, Resolution::keepBoth);
        QVERIFY(!result.ok());
        // Either errno is accepted as the refusal to write into the folder.
        QVERIFY(result.error->systemError == EACCES || result.error->systemError == EPERM);
        QCOMPARE(TestFiles::readAll(a), QByteArray("a"));
        QVERIFY(TestFiles::entryNames(dst).isEmpty());
    }
    // Shared _data body for the tests whose only row variable is copy versus move.
    static void addCopyAndMoveRows()
    {
        QTest::addColumn<bool>("isMove");
        QTest::newRow("copy") << false;
        QTest::newRow("move") << true;
    }

    // Held by pointer so init() can make a new directory for every test function and cleanup() can
    // delete it, tree and all, by resetting.
    std::unique_ptr<QTemporaryDir> m_root;
    // The same service object serves every test function, while the folders it works on change per
    // test.
    FileSystemService m_service;

private Q_SLOTS:
    void init()
    {
        // A new root per test keeps one test's leftovers from turning into another test's
        // conflicts.
        m_root = std::make_unique<QTemporaryDir>();
        // A failed verification here fails the test before its body runs.
        QVERIFY(m_root->isValid());
    }
    // Resetting the pointer runs QTemporaryDir's destructor, which removes the whole tree.
    void cleanup() { m_root.reset(); }

    // ---- listing ----

    void listDirectory_data()
    {
        // The listing filter under test.
        QTest::addColumn<FileTypeFilter>("filter");
        // Expected names in the exact order the listing returns them.
        QTest::addColumn<QStringList>("expected");
        // Holiday.jpg and Z are folders and come first; the files follow with Img2.jpg before
        // img10.jpg, so case is ignored and the digits compare as numbers. b.txt, noextension, the
        // hidden entries and the dangling link are absent from every row.
        const QStringList all{"Holiday.jpg", "Z", "a.jpg", "c.CR2", "Img2.jpg", "img10.jpg", "shot.svg"};
        QTest::newRow("all") << FileTypeFilter::all << all;
        QTest::newRow("combined") << FileTypeFilter::combined << all;
        // Differs from "all" only by dropping c.CR2.
        QTest::newRow("photosOnly") << FileTypeFilter::photosOnly
                                    << QStringList{"Holiday.jpg", "Z", "a.jpg", "Img2.jpg", "img10.jpg", "shot.svg"};
    }
    void listDirectory()
    {
        QFETCH(FileTypeFilter, filter);
        QFETCH(QStringList, expected);
        // The same tree is built for every row, so only the filter changes the result.
        const QString folder = TestFiles::createFolder(path("listing"));
        for (const char *name :
             {"a.jpg", "b.txt", ".hidden.jpg", "c.CR2", "img10.jpg", "Img2.jpg", "shot.svg", "noextension"})
            TestFiles::createFile(folder + "/" + name, "x");
        TestFiles::createFolder(folder + "/Z");
        TestFiles::createFolder(folder + "/Holiday.jpg");
        TestFiles::createFolder(folder + "/.hiddenFolder");
        // The link points at a name that is never created, so it is dangling.
        QVERIFY(QFile::link(folder + "/nowhere.jpg", folder + "/dangling.jpg"));

        // FileResult carries either a value or an error; ok() tells which.
        const FileResult<QList<FileItem>> listing = m_service.listDirectory(folder, filter);
        QVERIFY(listing.ok());
        // Checks both which entries are kept and their order.
        QCOMPARE(names(listing.value), expected);
        for (const FileItem &item : listing.value) {
            const QFileInfo info(item.path);
            // The item's path is the folder joined with its name.
            QCOMPARE(item.path, QDir(folder).filePath(item.name));
            QCOMPARE(item.isDirectory, info.isDir());
            // Folders always report size 0 rather than whatever the file system gives for a
            // directory.
            QCOMPARE(item.size, item.isDirectory ? 0 : info.size());
            // The item's type must agree with detectFileType on the same path.
            QCOMPARE(item.fileType, detectFileType(item.path));
            // The same instant and the same local wall time as the file's own date.
            QCOMPARE(item.modificationDate.toDateTime(), info.lastModified());
            QCOMPARE(item.modificationDate.toLocalTime().toString(Qt::ISODateWithMs),
                     info.lastModified().toString(Qt::ISODateWithMs));
            // Every listed item must carry an identifier.
            QVERIFY(!item.id.isNull());
        }
    }

    void listDirectoryFailures_data()
    {
        // Path relative to the test root, either missing or an ordinary file.
        QTest::addColumn<QString>("relative");
        QTest::addColumn<int>("errnum");
        // A path that does not exist is reported as ENOENT.
        QTest::newRow("missing") << "missing" << ENOENT;
        // Listing a file instead of a folder is reported as ENOTDIR.
        QTest::newRow("a file") << "file.jpg" << ENOTDIR;
    }
    void listDirectoryFailures()
    {
        QFETCH(QString, relative);
        QFETCH(int, errnum);
        // Created for both rows so the "a file" row has something to point at; the "missing" row
        // ignores it.
        TestFiles::createFile(path("file.jpg"), "x");
        const FileResult<QList<FileItem>> listing = m_service.listDirectory(path(relative), FileTypeFilter::all);
        QVERIFY(!listing.ok());
        // The errno is passed through unchanged.
        QCOMPARE(listing.error->systemError, errnum);
        // The message includes the system's own text for that errno.
        QVERIFY(listing.error->message.contains(qt_error_string(errnum)));
    }

    // Every entry is an item of the plain read, whatever it is; the pane's
    // listing keeps folders and regular files only (a pipe named x.jpg would
    // block the thumbnail reader that opens it).
    void readDirectoryGivesEveryEntry()
    {
        // Holds one of each entry kind: regular file, folder, dangling link and named pipe.
        const QString folder = TestFiles::createFolder(path("all"));
        TestFiles::createFile(folder + "/a.jpg", "x");
        TestFiles::createFolder(folder + "/sub");
        QVERIFY(QFile::link(folder + "/nowhere.jpg", folder + "/dangling.jpg"));
        // A named pipe with an image extension, which must appear in the plain read but not in the
        // listing.
        QCOMPARE(::mkfifo(QFile::encodeName(folder + "/pipe.jpg").constData(), 0600), 0);
        // readDirectory is static and is called without the service instance.
        const FileResult<QList<FileItem>> read = FileSystemService::readDirectory(folder);
        QVERIFY(read.ok());
        QStringList all = names(read.value);
        // Sorted first because the test asserts the set of entries, not the order of the plain
        // read.
        all.sort();
        QCOMPARE(all, (QStringList{"a.jpg", "dangling.jpg", "pipe.jpg", "sub"}));
        for (const FileItem &item : read.value) {
            // The dangling link has nothing to stat through, so it gets no directory flag, size 0
            // and an invalid date, while its type still follows its .jpg name.
            if (item.name == QStringLiteral("dangling.jpg")) {
                QVERIFY(!item.isDirectory);
                QCOMPARE(item.size, 0);
                QVERIFY(!item.modificationDate.isValid());
                QCOMPARE(item.fileType, FileType::photo);
            }
        }
        const FileResult<QList<FileItem>> listing = m_service.listDirectory(folder, FileTypeFilter::all);
        // Only the folder and the regular file remain, folder first; the link and the pipe are
        // dropped.
        QCOMPARE(names(listing.value), (QStringList{"sub", "a.jpg"}));
    }

    // A name that is not valid UTF-8 next to the look-alike spelled with
    // replacement characters: both are listed as different items, and no
    // command on the undecodable one ever reaches the look-alike.
    void undecodableNameNextToItsLookAlike()
    {
        const QString folder = TestFiles::createFolder(path("names"));
        // Built as raw bytes because 0xFF and 0xFE are not valid UTF-8 and cannot be produced from
        // a QString through the normal encoding.
        const QByteArray badBytes = QFile::encodeName(folder) + "/bad\xff\xfe.jpg";
        // Spells the same name with U+FFFD, the character a lossy decode would substitute, so it
        // is a real, separate file.
        const QString lookAlike = folder + QStringLiteral("/bad\uFFFD\uFFFD.jpg");
        {
            // Created through open() on the raw bytes, since no QString path reaches this name.
            const int fd = ::open(badBytes.constData(), O_CREAT | O_WRONLY, 0644);
            QVERIFY(fd >= 0);
            // Three bytes, so the listed size can be checked as 3.
            QCOMPARE(::write(fd, "bad", 3), ssize_t(3));
            ::close(fd);
        }
        TestFiles::createFile(lookAlike, "look-alike");
        // Checks by the raw bytes, which stays correct even if a command acted on the look-alike
        // instead.
        const auto badExists = [&] {
            struct stat st;
            return ::stat(badBytes.constData(), &st) == 0;
        };

        const FileResult<QList<FileItem>> listing = m_service.listDirectory(folder, FileTypeFilter::all);
        QVERIFY(listing.ok());
        // Two entries means the two names were not merged into one.
        QCOMPARE(listing.value.size(), 2);
        const FileItem *badItem = nullptr;
        // The entry whose path is not the look-alike's must be the undecodable one.
        for (const FileItem &item : listing.value)
            if (item.path != lookAlike)
                badItem = &item;
        QVERIFY(badItem);
        // If the name decoded to the replacement characters, any command by name would land on the
        // look-alike.
        QVERIFY(badItem->name != QStringLiteral("bad\uFFFD\uFFFD.jpg"));
        QCOMPARE(badItem->size, 3);
        QCOMPARE(badItem->fileType, FileType::photo);
        // printable() shows the undecodable bytes as \xFF and \xFE escapes, with the rest of the
        // name unchanged.
        QCOMPARE(FileNames::printable(badItem->name), QStringLiteral("bad\\xFF\\xFE.jpg"));

        // The same message is expected from trash, copy and move.
        const QString expected = QStringLiteral("“bad\\xFF\\xFE.jpg” cannot be used: its name is not valid UTF-8. "
                                                "Rename it in the file manager.");
        // The FileItem variant of trashing, given the listed item itself.
        const FileSystemService::TrashResult trashed = m_service.moveItemsToTrash({*badItem});
        QVERIFY(!trashed.ok());
        // Refused with the unrepresentableName kind before anything was moved.
        QVERIFY(trashed.error->is(FileOperationError::unrepresentableName));
        QCOMPARE(trashed.error->message, expected);
        // Nothing was trashed, so nothing needs undoing.
        QVERIFY(trashed.trashed.isEmpty());

        const QString destination = TestFiles::createFolder(path("elsewhere"));
        // Both conflict answers are tried, in case either took a path that bypasses the name
        // check.
        for (const Resolution resolution : {Resolution::keepBoth, Resolution::replace}) {
            const FileSystemService::TransferResult copied =
                m_service.copyFiles({badItem->path}, destination, resolution);
            QVERIFY(!copied.ok());
            QCOMPARE(copied.error->message, expected);
            const FileSystemService::TransferResult moved =
                m_service.moveFiles({badItem->path}, destination, resolution);
            // The move is refused as well.
            QVERIFY(!moved.ok());
        }
        // Neither the copies nor the moves put anything in the destination.
        QVERIFY(TestFiles::entryNames(destination).isEmpty());
        // The undecodable file is still in place.
        QVERIFY(badExists());
        // The look-alike kept its own contents.
        QCOMPARE(TestFiles::readAll(lookAlike), QByteArray("look-alike"));

        // A folder with such a name is not created into either.
        QVERIFY(!m_service.createFolder(badItem->path, "x").ok());

        // The look-alike itself is an ordinary file.
        QVERIFY(m_service.moveToTrash({lookAlike}).ok());
        // The look-alike is trashed by its ordinary path.
        QVERIFY(!QFileInfo::exists(lookAlike));
        // Trashing the look-alike left the undecodable file alone.
        QVERIFY(badExists());
    }

    // Rows pair raw name bytes with whether they survive decoding and how they are shown to the
    // user.
    void fileNamesDecoding_data()
    {
        // Raw bytes as the file system would return them.
        QTest::addColumn<QByteArray>("bytes");
        // Whether the decoded name encodes back to the same bytes.
        QTest::addColumn<bool>("representable");
        // The escaped text shown for names that cannot be used.
        QTest::addColumn<QString>("printable");
        // Plain ASCII decodes as itself.
        QTest::newRow("ascii") << QByteArray("a.jpg") << true << "a.jpg";
        // Valid two-byte UTF-8 decodes to one character and is usable.
        QTest::newRow("utf-8") << QByteArray("\xc3\xbc.jpg") << true << QString::fromUtf8("\xc3\xbc.jpg");
        // Real U+FFFD bytes on disk are valid UTF-8 and stay usable.
        QTest::newRow("replacement chars") << QByteArray("\xef\xbf\xbd") << true << QStringLiteral("\uFFFD");
        // Bytes that start no UTF-8 sequence.
        QTest::newRow("stray bytes") << QByteArray("a\xff\xfe") << false << "a\\xFF\\xFE";
        // A lead byte with no continuation byte.
        QTest::newRow("cut sequence") << QByteArray("\xc3") << false << "\\xC3";
        // An overlong two-byte form of "/", which must not decode to a path separator.
        QTest::newRow("overlong slash") << QByteArray("\xc0\xaf") << false << "\\xC0\\xAF";
        // The UTF-8 form of a lone surrogate, which is not valid UTF-8.
        QTest::newRow("encoded surrogate") << QByteArray("\xed\xb3\xbf") << false << "\\xED\\xB3\\xBF";
        // Only the invalid tail byte is escaped; the valid "ü" before it is printed as is.
        QTest::newRow("valid then stray")
            << QByteArray("\xc3\xbc\x80") << false << QString::fromUtf8("\xc3\xbc") + "\\x80";
    }
    void fileNamesDecoding()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, representable);
        QFETCH(QString, printable);
        // Decoding never fails; representability is asked of the decoded name afterwards.
        const QString name = FileNames::decode(bytes);
        QCOMPARE(FileNames::isRepresentable(name), representable);
        QCOMPARE(FileNames::printable(name), printable);
        // Only usable names must round-trip to the exact bytes; the others cannot.
        if (representable)
            QCOMPARE(QFile::encodeName(name), bytes);
    }

    void listDirectoryOnWorkerThreads()
    {
        // The explorer lists off the UI thread, both panes at once.
        const QString left = TestFiles::createFolder(path("left"));
        // Two folders of 300 entries each so the two threads overlap for a while.
        const QString right = TestFiles::createFolder(path("right"));
        for (int i = 0; i < 300; ++i) {
            // Names like IMG_10 after IMG_9 expose numeric versus text ordering.
            TestFiles::createFile(QStringLiteral("%1/IMG_%2.JPG").arg(left).arg(i), "x");
            TestFiles::createFile(QStringLiteral("%1/DSC_%2.NEF").arg(right).arg(i), "x");
        }
        // Reference listings made on the calling thread.
        const QStringList leftOnUiThread = names(m_service.listDirectory(left, FileTypeFilter::all).value);
        const QStringList rightOnUiThread = names(m_service.listDirectory(right, FileTypeFilter::all).value);
        auto list = [this](const QString &folder) { return m_service.listDirectory(folder, FileTypeFilter::all); };
        // Both listings run at the same time on the global thread pool, each with its own folder.
        QFuture<FileResult<QList<FileItem>>> a = QtConcurrent::run(list, left);
        QFuture<FileResult<QList<FileItem>>> b = QtConcurrent::run(list, right);
        // The threaded listings must match the single-thread ones name for name.
        QCOMPARE(names(a.result().value), leftOnUiThread);
        QCOMPARE(names(b.result().value), rightOnUiThread);
        QCOMPARE(leftOnUiThread.size(), 300);
        // Numeric ordering puts IMG_2 third, after IMG_0 and IMG_1, where a plain text order would
        // put IMG_10 there.
        QCOMPARE(leftOnUiThread.at(2), QStringLiteral("IMG_2.JPG"));
    }

    // A folder past the size read by several threads at once: every entry
    // once, with its own attributes, the kinds and the filter kept as for a
    // small folder, and the listing in the order a small one has.
    void largeFoldersAreReadWhole()
    {
        // Folder whose entry count is pushed past FolderReader::parallelFrom, the size the comment
        // above says is read by several threads.
        const QString folder = TestFiles::createFolder(path("large"));
        // Exactly parallelFrom files; the folders, link and pipe added below take the entry count
        // over it.
        const int shots = int(FolderReader::parallelFrom);
        QStringList expected;
        for (int i = 0; i < shots; ++i) {
            // Odd numbers get .JPG and even ones .NEF, for example 3 gives DSC_3.JPG and 4 gives
            // DSC_4.NEF.
            const QString name = QStringLiteral("DSC_%1.%2").arg(i).arg(i % 2 ? "JPG" : "NEF");
            // Sizes 0 to 6 bytes, so an attribute swapped between two entries would show up in the
            // size check.
            TestFiles::createFile(folder + u'/' + name, QByteArray(i % 7, 'x'));
            // Only the JPG files are expected in the photosOnly listing; the NEF files are to be
            // filtered out.
            if (i % 2)
                expected.append(name);
        }
        // Folders named B and a test case-insensitive ordering among folders.
        for (const char *name : {"B", "a"}) {
            TestFiles::createFolder(folder + u'/' + QLatin1String(name));
            expected.append(QLatin1String(name));
        }
        // A dangling link and a pipe must still be read and then dropped, as in a small folder.
        QVERIFY(QFile::link(folder + "/nowhere.jpg", folder + "/dangling.jpg"));
        QCOMPARE(::mkfifo(QFile::encodeName(folder + "/pipe.jpg").constData(), 0600), 0);

        const FileResult<QList<FileItem>> read = FileSystemService::readDirectory(folder);
        QVERIFY(read.ok());
        // Every file plus two folders, the link and the pipe, with nothing lost or doubled.
        QCOMPARE(read.value.size(), shots + 4);
        QSet<QString> seen;
        for (const FileItem &item : read.value) {
            // The duplicate's name is printed if an entry was read twice.
            QVERIFY2(!seen.contains(item.name), qPrintable(item.name));
            seen.insert(item.name);
        }
        const FileResult<QList<FileItem>> listing = m_service.listDirectory(folder, FileTypeFilter::photosOnly);
        QVERIFY(listing.ok());
        QList<FileItem> byName;
        // Sorting the expected names with sortFoldersFirst gives the order a small folder would
        // have, the reference for the parallel path.
        for (const QString &name : expected)
            byName.append(FileItem(folder + u'/' + name));
        // Same names in the same order as the small-folder order.
        QCOMPARE(names(listing.value), names(sortFoldersFirst(byName)));
        for (const FileItem &item : listing.value) {
            const QFileInfo info(item.path);
            QCOMPARE(item.isDirectory, info.isDir());
            QCOMPARE(item.size, item.isDirectory ? 0 : info.size());
            // With photosOnly, every kept entry is either a folder or a photo.
            QCOMPARE(item.fileType, item.isDirectory ? FileType::directory : FileType::photo);
        }
    }

    // ---- free names ----

    void uniqueURL_data()
    {
        // Names created before the request; a leading "@" marks a dangling link instead of a file.
        QTest::addColumn<QStringList>("existing");
        // The name asked for.
        QTest::addColumn<QString>("requested");
        // The name expected back, all relative to the test root.
        QTest::addColumn<QString>("expected");
        // A free name is returned unchanged.
        QTest::newRow("free") << QStringList{} << "x.jpg"
                              << "x.jpg";
        // Without an extension the number goes at the end.
        QTest::newRow("no extension") << QStringList{"notes"} << "notes"
                                      << "notes 1";
        // With "x" and "x 1" taken, the next number is 2.
        QTest::newRow("second number") << QStringList{"x.jpg", "x 1.jpg"} << "x.jpg"
                                       << "x 2.jpg";
        // "x 1.JPG" is free although "x 2.JPG" is taken, so the lowest free number is used, not
        // one past the highest.
        QTest::newRow("fills the first gap") << QStringList{"x.JPG", "x 2.JPG"} << "x.JPG"
                                             << "x 1.JPG";
        // Only the last extension is split off, so the number goes before ".gz".
        QTest::newRow("last dot only") << QStringList{"a.tar.gz"} << "a.tar.gz"
                                       << "a.tar 1.gz";
        // A leading dot does not start an extension, so ".profile" is numbered at the end.
        QTest::newRow("leading dot") << QStringList{".profile"} << ".profile"
                                     << ".profile 1";
        // A dangling link takes its name even though its target is missing.
        QTest::newRow("dangling link counts") << QStringList{"@link.jpg"} << "link.jpg"
                                              << "link 1.jpg";
    }
    void uniqueURL()
    {
        QFETCH(QStringList, existing);
        QFETCH(QString, requested);
        QFETCH(QString, expected);
        for (const QString &name : existing) {
            // The link points at "gone", which is never created.
            if (name.startsWith(u'@'))
                QVERIFY(QFile::link(path("gone"), path(name.mid(1))));
            else
                TestFiles::createFile(path(name), "x");
        }
        // uniqueURL works on full paths and returns a full path.
        QCOMPARE(m_service.uniqueURL(path(requested)), path(expected));
    }

    // ---- conflicts ----

    void detectConflicts()
    {
        // A date three days back, far enough from now to be checked.
        const QDateTime old = QDateTime::currentDateTime().addDays(-3);
        // "a.jpg" has no counterpart in dst, so it must not be reported.
        const QString a = TestFiles::createFile(path("src/a.jpg"), "aaa");
        const QString b = TestFiles::createFile(path("src/b.jpg"), "source", old);
        // The existing file is one day older than the source, so the two dates in the report
        // cannot be mixed up.
        const QString existing = TestFiles::createFile(path("dst/b.jpg"), "existing!", old.addDays(-1));
        const QList<FileSystemService::ConflictInfo> conflicts = m_service.detectConflicts({a, b}, path("dst"));
        // Only b.jpg collides.
        QCOMPARE(conflicts.size(), 1);
        const FileSystemService::ConflictInfo &info = conflicts.first();
        QCOMPARE(info.sourceURL, b);
        QCOMPARE(info.destinationURL, existing);
        // "existing!" is 9 bytes and "source" is 6.
        QCOMPARE(info.existingFileSize, 9);
        QCOMPARE(info.sourceFileSize, 6);
        // Compared in whole seconds, since file times on disk may not keep the sub-second part.
        QCOMPARE(info.sourceFileDate.toSecsSinceEpoch(), old.toSecsSinceEpoch());
        QCOMPARE(info.existingFileDate.toSecsSinceEpoch(), old.addDays(-1).toSecsSinceEpoch());
        // A source already in the destination folder reports itself.
        QCOMPARE(m_service.detectConflicts({b}, path("src")).size(), 1);
    }

    // Rows cover every conflict answer for both copy and move, with the destination holding "old"
    // and the source "new".
    void conflictAnswers_data()
    {
        QTest::addColumn<bool>("isMove");
        QTest::addColumn<Resolution>("resolution");
        // An empty target means the abort row, which must fail with operationCancelled.
        QTest::addColumn<QString>("expectedTarget"); // empty: fails with operationCancelled
        // What dst/x.jpg holds afterwards: "new" only after replace.
        QTest::addColumn<QByteArray>("expectedExisting");
        for (bool isMove : {false, true}) {
            const char *verb = isMove ? "move" : "copy";
            QTest::addRow("%s replace", verb) << isMove << Resolution::replace << "x.jpg" << QByteArray("new");
            QTest::addRow("%s keep both", verb) << isMove << Resolution::keepBoth << "x 1.jpg" << QByteArray("old");
            QTest::addRow("%s abort", verb) << isMove << Resolution::abort << QString() << QByteArray("old");
        }
    }
    void conflictAnswers()
    {
        QFETCH(bool, isMove);
        QFETCH(Resolution, resolution);
        QFETCH(QString, expectedTarget);
        QFETCH(QByteArray, expectedExisting);
        const QString source = TestFiles::createFile(path("src/x.jpg"), "new");
        const QString dst = TestFiles::createFolder(path("dst"));
        TestFiles::createFile(dst + "/x.jpg", "old");

        // The source and the existing file share the name x.jpg, so the answer decides what
        // happens.
        const auto result = transfer(isMove, {source}, dst, resolution);
        // Checked before branching, so it covers the abort row too.
        QCOMPARE(TestFiles::readAll(dst + "/x.jpg"), expectedExisting);
        if (expectedTarget.isEmpty()) {
            QVERIFY(!result.ok());
            QVERIFY(result.error->is(FileOperationError::operationCancelled));
            QCOMPARE(result.error->message, QStringLiteral("The operation was cancelled by the user."));
            QCOMPARE(TestFiles::readAll(source), QByteArray("new"));
            // Abort leaves the destination as it was, with no numbered copy.
            QCOMPARE(TestFiles::entryNames(dst), QStringList{"x.jpg"});
            return;
        }
        QVERIFY(result.ok());
        // Only the one new location is reported.
        QCOMPARE(result.destinations, QStringList{dst + "/" + expectedTarget});
        QCOMPARE(TestFiles::readAll(dst + "/" + expectedTarget), QByteArray("new"));
        // A copy keeps the source and a move removes it.
        QCOMPARE(QFileInfo::exists(source), !isMove);
        // No temporary left behind by a replace or a copy.
        QVERIFY(temporaryLeftovers(dst).isEmpty());
    }

    void keepBothNumbersPastTakenNames()
    {
        // An old date on the source lets the test see whether it survives the copy.
        const QString source =
            TestFiles::createFile(path("src/x.jpg"), "new", QDateTime::currentDateTime().addDays(-9));
        TestFiles::createFile(path("dst/x.jpg"), "0");
        TestFiles::createFile(path("dst/x 1.jpg"), "1");
        const auto result = m_service.copyFiles({source}, path("dst"), Resolution::keepBoth);
        QVERIFY(result.ok());
        // x.jpg and "x 1.jpg" are both taken, so the copy gets "x 2.jpg".
        QCOMPARE(result.destinations, QStringList{path("dst/x 2.jpg")});
        QCOMPARE(TestFiles::readAll(path("dst/x 2.jpg")), QByteArray("new"));
        // The already numbered file is left as it was.
        QCOMPARE(TestFiles::readAll(path("dst/x 1.jpg")), QByteArray("1"));
        // The copy keeps the source's modification date.
        QCOMPARE(QFileInfo(path("dst/x 2.jpg")).lastModified(), QFileInfo(source).lastModified());
    }

    // "Keep Both" that loses the numbered name to another program numbers
    // again from the name asked for.
    void keepBothRetryAfterALostRaceNumbersTheOriginalName()
    {
        // Takes each numbered name just after handing it out, as a program
        // writing into the same folder at that moment would.
        class RacingService : public FileSystemService
        {
        public:
            // How many more numbered names may be stolen; each stolen name costs one.
            int races = 1;
            // Overrides the free-name lookup so the test controls when a name is taken.
            QString uniqueURL(const QString &path) const override
            {
                const QString free = FileSystemService::uniqueURL(path);
                // Only numbered answers are stolen; a free original name passes through.
                if (races > 0 && free != path) {
                    // uniqueURL is const, so the counter is changed through a cast.
                    --const_cast<RacingService *>(this)->races;
                    // Creating the file makes the name just handed out already taken.
                    TestFiles::createFile(free, "taken by another program");
                }
                // The name is returned anyway, so the service meets the collision when it writes.
                return free;
            }
        };
        RacingService service;
        const QString source = TestFiles::createFile(path("src/x.jpg"), "new");
        TestFiles::createFile(path("dst/x.jpg"), "old");
        for (const bool isMove : {false, true}) {
            // The copy runs first and the move second, against the same dst.
            const auto result = isMove ? service.moveFiles({source}, path("dst"), Resolution::keepBoth)
                                       : service.copyFiles({source}, path("dst"), Resolution::keepBoth);
            QVERIFY(result.ok());
            // Copy: "x 1.jpg" is handed out and stolen, and the retry from x.jpg finds "x 2.jpg".
            // Move: with x.jpg to "x 2.jpg" taken, "x 3.jpg" is stolen and the retry lands on "x
            // 4.jpg". Retrying from the stolen name would give "x 1 1.jpg" instead.
            QCOMPARE(result.destinations, QStringList{path(isMove ? "dst/x 4.jpg" : "dst/x 2.jpg")});
            QCOMPARE(TestFiles::readAll(result.destinations.first()), QByteArray("new"));
            // Rearmed so the move also meets one stolen name.
            service.races = 1;
        }
        // The stolen names stay as the other program left them, next to the two real results.
        QCOMPARE(TestFiles::entryNames(path("dst")),
                 (QStringList{"x 1.jpg", "x 2.jpg", "x 3.jpg", "x 4.jpg", "x.jpg"}));
    }

    void duplicateInPlace()
    {
        // Copying items into their own folder with "keep both" duplicates them.
        const QString file = TestFiles::createFile(path("here/x.jpg"), "x");
        // A folder with content, so duplicating a folder is covered alongside a file.
        TestFiles::createFile(path("here/Album/in.jpg"), "in");
        // Destination is the sources' own folder.
        const auto result = m_service.copyFiles({file, path("here/Album")}, path("here"), Resolution::keepBoth);
        QVERIFY(result.ok());
        // Results come in source order, each with the first free number.
        QCOMPARE(result.destinations, (QStringList{path("here/x 1.jpg"), path("here/Album 1")}));
        // The folder's contents come along into its duplicate.
        QCOMPARE(TestFiles::readAll(path("here/Album 1/in.jpg")), QByteArray("in"));
        // The originals stay next to their duplicates.
        QCOMPARE(TestFiles::entryNames(path("here")), (QStringList{"Album", "Album 1", "x 1.jpg", "x.jpg"}));
    }

    void abortStopsAtTheFirstCollision()
    {
        // Three sources where only the middle one collides.
        const QString a = TestFiles::createFile(path("src/a.jpg"), "a");
        const QString b = TestFiles::createFile(path("src/b.jpg"), "b");
        const QString c = TestFiles::createFile(path("src/c.jpg"), "c");
        TestFiles::createFile(path("dst/b.jpg"), "theirs");
        // Processed in order, so a.jpg is already moved when b.jpg collides.
        const auto result = m_service.moveFiles({a, b, c}, path("dst"), Resolution::abort);
        QVERIFY(result.error && result.error->is(FileOperationError::operationCancelled));
        // What was done is reported, so it can still be undone.
        QCOMPARE(result.sources, QStringList{a});
        QCOMPARE(result.destinations, QStringList{path("dst/a.jpg")});
        // a.jpg was really moved, not put back.
        QVERIFY(!QFileInfo::exists(a));
        // b.jpg and the items after it were not touched.
        QCOMPARE(TestFiles::readAll(b), QByteArray("b"));
        QCOMPARE(TestFiles::readAll(c), QByteArray("c"));
        // The colliding file in dst keeps its data.
        QCOMPARE(TestFiles::readAll(path("dst/b.jpg")), QByteArray("theirs"));
        // c.jpg was never reached.
        QVERIFY(!QFileInfo::exists(path("dst/c.jpg")));
    }

    void collisionOnEveryItem_data()
    {
        // The same three collisions are run with each conflict answer.
        QTest::addColumn<Resolution>("resolution");
        QTest::newRow("replace") << Resolution::replace;
        QTest::newRow("keep both") << Resolution::keepBoth;
        QTest::newRow("abort") << Resolution::abort;
    }
    void collisionOnEveryItem()
    {
        QFETCH(Resolution, resolution);
        QStringList sources;
        // Two files and one folder, each with a same-named counterpart in dst.
        for (const QString name : {"1.jpg", "2.CR2", "3 folder"}) {
            // The folder pair holds different files, so merging, replacing and numbering can be
            // told apart.
            if (name.endsWith("folder")) {
                sources.append(TestFiles::createFolder(path("src/" + name)));
                TestFiles::createFile(path("src/" + name + "/inside.jpg"), "new inside");
                TestFiles::createFolder(path("dst/" + name));
                TestFiles::createFile(path("dst/" + name + "/old.jpg"), "old inside");
            } else {
                // Contents name both the side and the item, for example "new 1.jpg".
                sources.append(TestFiles::createFile(path("src/" + name), "new " + name.toUtf8()));
                TestFiles::createFile(path("dst/" + name), "old " + name.toUtf8());
            }
        }
        // All three items collide, so the first item already decides the outcome.
        const auto result = m_service.moveFiles(sources, path("dst"), resolution);
        switch (resolution) {
        case Resolution::abort:
            QVERIFY(result.error && result.error->is(FileOperationError::operationCancelled));
            // Abort on the first item means nothing was done at all.
            QVERIFY(result.sources.isEmpty());
            // All three sources are still in src.
            QCOMPARE(TestFiles::entryNames(path("src")), (QStringList{"1.jpg", "2.CR2", "3 folder"}));
            QCOMPARE(TestFiles::readAll(path("dst/1.jpg")), QByteArray("old 1.jpg"));
            break;
        case Resolution::keepBoth:
            QVERIFY(result.ok());
            // Each item gets the next free number before its extension; a folder gets it at the
            // end.
            QCOMPARE(result.destinations,
                     (QStringList{path("dst/1 1.jpg"), path("dst/2 1.CR2"), path("dst/3 folder 1")}));
            QCOMPARE(TestFiles::readAll(path("dst/1.jpg")), QByteArray("old 1.jpg"));
            QCOMPARE(TestFiles::readAll(path("dst/1 1.jpg")), QByteArray("new 1.jpg"));
            // keepBoth leaves the old folder's contents where they were.
            QCOMPARE(TestFiles::readAll(path("dst/3 folder/old.jpg")), QByteArray("old inside"));
            QCOMPARE(TestFiles::readAll(path("dst/3 folder 1/inside.jpg")), QByteArray("new inside"));
            break;
        case Resolution::replace:
            QVERIFY(result.ok());
            // Each replaced item keeps its name and nothing numbered appears.
            QCOMPARE(TestFiles::entryNames(path("dst")), (QStringList{"1.jpg", "2.CR2", "3 folder"}));
            QCOMPARE(TestFiles::readAll(path("dst/2.CR2")), QByteArray("new 2.CR2"));
            // The old folder went with its contents.
            QCOMPARE(TestFiles::entryNames(path("dst/3 folder")), QStringList{"inside.jpg"});
            break;
        }
        // Both non-abort answers emptied src, since every item was moved.
        if (resolution != Resolution::abort)
            QVERIFY(TestFiles::entryNames(path("src")).isEmpty());
    }

    void replaceOverFolderWithContents()
    {
        // A file named "Shoot" meets a folder of the same name with nested contents.
        const QString source = TestFiles::createFile(path("src/Shoot"), "a file now");
        TestFiles::createFile(path("dst/Shoot/deep/IMG_1.JPG"), "old");
        // The existing item is a folder while the source is a file.
        const auto result = m_service.copyFiles({source}, path("dst"), Resolution::replace);
        QVERIFY(result.ok());
        // The folder, including its nested contents, gave way to the file.
        QVERIFY(QFileInfo(path("dst/Shoot")).isFile());
        QCOMPARE(TestFiles::readAll(path("dst/Shoot")), QByteArray("a file now"));
        // Nothing else is left in dst, no temporary either.
        QCOMPARE(TestFiles::entryNames(path("dst")), QStringList{"Shoot"});
    }

    void replaceThatFailsKeepsTheExistingItem()
    {
        // The new folder cannot be copied completely (a socket inside), so
        // the existing one must survive untouched.
        TestFiles::createFile(path("src/Shoot/a.jpg"), "new");
        // A socket cannot be copied, which makes the folder copy fail partway.
        SocketEntry socket(path("src/Shoot/socket"));
        // Guards the setup: without a listening socket the test would prove nothing.
        QVERIFY(socket.isListening());
        TestFiles::createFile(path("dst/Shoot/only-copy.jpg"), "irreplaceable");
        const auto result = m_service.copyFiles({path("src/Shoot")}, path("dst"), Resolution::replace);
        QVERIFY(!result.ok());
        // The socket's failure surfaces as EOPNOTSUPP.
        QCOMPARE(result.error->systemError, EOPNOTSUPP);
        // The file that existed only in the old folder survived the failed replace.
        QCOMPARE(TestFiles::readAll(path("dst/Shoot/only-copy.jpg")), QByteArray("irreplaceable"));
        // No temporary or partial copy next to the existing folder.
        QCOMPARE(TestFiles::entryNames(path("dst")), QStringList{"Shoot"});
        // The source folder is untouched too.
        QCOMPARE(TestFiles::readAll(path("src/Shoot/a.jpg")), QByteArray("new"));
    }

    // ---- refusals ----

    void replaceOntoItselfIsRefused_data() { addCopyAndMoveRows(); }
    void replaceOntoItselfIsRefused()
    {
        QFETCH(bool, isMove);
        // The file is the only copy of its data, so losing it would be visible.
        const QString file = TestFiles::createFile(path("here/x.jpg"), "only copy");
        TestFiles::createFile(path("here/Album/inner.jpg"), "inner");
        // A file and a folder whose destination is the folder they are already in.
        const QStringList sources{file, path("here/Album")};
        // Replace would mean replacing each item with itself.
        const auto result = transfer(isMove, sources, path("here"), Resolution::replace);
        // Refused before any change, with the invalidDestination kind.
        QVERIFY(result.error && result.error->is(FileOperationError::invalidDestination));
        QCOMPARE(result.error->message, QStringLiteral("Invalid destination folder."));
        QCOMPARE(TestFiles::readAll(file), QByteArray("only copy"));
        QCOMPARE(TestFiles::readAll(path("here/Album/inner.jpg")), QByteArray("inner"));
        // The folder holds exactly what it held before.
        QCOMPARE(TestFiles::entryNames(path("here")), (QStringList{"Album", "x.jpg"}));
    }

    // A link that leads to the item it would replace (or into it) would
    // leave a link to itself where the data was.
    void replaceThroughALinkIsRefused_data()
    {
        // Copy or move of the link.
        QTest::addColumn<bool>("isMove");
        // Whether dst/Item is a folder or a file.
        QTest::addColumn<bool>("isFolder");
        QTest::addColumn<QString>("linkText"); // "@" stands for the test's root
        for (const bool isMove : {false, true}) {
            const char *verb = isMove ? "move" : "copy";
            // The link names dst/Item by absolute path.
            QTest::addRow("%s, absolute link to the file", verb) << isMove << false << "@/dst/Item";
            // The same target through a relative path from src.
            QTest::addRow("%s, relative link to the file", verb) << isMove << false << "../dst/Item";
            QTest::addRow("%s, absolute link to the folder", verb) << isMove << true << "@/dst/Item";
            QTest::addRow("%s, relative link to the folder", verb) << isMove << true << "../dst/Item";
            // Points inside the folder that would be replaced.
            QTest::addRow("%s, link into the folder", verb) << isMove << true << "../dst/Item/inner";
            // Reaches dst/Item through "via", itself a link to dst.
            QTest::addRow("%s, link through another link", verb) << isMove << false << "../via/Item";
            // Relative "Item" would point at dst/Item once the link sits in dst, which is the link
            // itself.
            QTest::addRow("%s, link to itself once placed", verb) << isMove << false << "Item";
        }
    }
    void replaceThroughALinkIsRefused()
    {
        QFETCH(bool, isMove);
        QFETCH(bool, isFolder);
        QFETCH(QString, linkText);
        if (isFolder) {
            // Two levels of content, so a partial loss inside the folder would show.
            TestFiles::createFile(path("dst/Item/photo.jpg"), "only copy");
            TestFiles::createFile(path("dst/Item/inner/deep.jpg"), "deep");
        } else {
            TestFiles::createFile(path("dst/Item"), "only copy");
        }
        // The "via" link used by the row that goes through another link.
        QVERIFY(QFile::link(path("dst"), path("via")));
        TestFiles::createFolder(path("src"));
        // replace() changes the fetched copy in place, turning "@" into the root's path.
        QVERIFY(QFile::link(linkText.replace("@", m_root->path()), path("src/Item")));

        // Each row tries to replace dst/Item with a link that reaches it.
        const auto result = transfer(isMove, {path("src/Item")}, path("dst"), Resolution::replace);
        QVERIFY(result.error && result.error->is(FileOperationError::invalidDestination));
        // dst/Item must not have become a link.
        QVERIFY(!isLink(path("dst/Item")));
        // The data the link pointed at is still in place.
        QCOMPARE(TestFiles::readAll(path(isFolder ? "dst/Item/photo.jpg" : "dst/Item")), QByteArray("only copy"));
        if (isFolder)
            QCOMPARE(TestFiles::readAll(path("dst/Item/inner/deep.jpg")), QByteArray("deep"));
        // For the move rows too, the link stayed in src.
        QVERIFY(isLink(path("src/Item")));
        // No temporary left in dst by the refused attempt.
        QVERIFY(temporaryLeftovers(path("dst")).isEmpty());
    }

    void replaceWithALinkElsewhereStillWorks()
    {
        // The link's target lies outside both src and dst.
        TestFiles::createFile(path("elsewhere/Item"), "linked data");
        TestFiles::createFile(path("dst/Item"), "old");
        TestFiles::createFolder(path("src"));
        // "../elsewhere/Item" resolves to the same file from src and from dst, since both sit
        // under the root.
        QVERIFY(QFile::link("../elsewhere/Item", path("src/Item")));
        QVERIFY(m_service.copyFiles({path("src/Item")}, path("dst"), Resolution::replace).ok());
        // The replaced item is a link again, not a copy of the data.
        QVERIFY(isLink(path("dst/Item")));
        // Read through the link in its new place, it still gives the data.
        QCOMPARE(TestFiles::readAll(path("dst/Item")), QByteArray("linked data"));
    }

    // The item "Replace" displaces goes to the Trash under its own name and
    // can be restored from there.
    void displacedItemsGoToTheTrash_data()
    {
        // Copy or move for the replace.
        QTest::addColumn<bool>("isMove");
        // Whether the displaced item is a file or a folder.
        QTest::addColumn<bool>("isFolder");
        for (const bool isFolder : {false, true}) {
            for (const bool isMove : {false, true})
                QTest::addRow("%s over a %s", isMove ? "move" : "copy", isFolder ? "folder" : "file")
                    << isMove << isFolder;
        }
    }
    void displacedItemsGoToTheTrash()
    {
        QFETCH(bool, isMove);
        QFETCH(bool, isFolder);
        // "photo.jpg" for the file rows and "Album" for the folder rows.
        const ReplacedItem item{isFolder, "photo.jpg"};
        const QString name = item.name();
        // The new item holds "new" and the old one "old", inside Album for the folder rows.
        TestFiles::createFile(path(item.data("src", "new.jpg")), "new");
        TestFiles::createFile(path(item.data("dst", "old.jpg")), "old");
        // Replaces the old item in dst with the one from src.
        const auto result = transfer(isMove, {path("src/" + name)}, path("dst"), Resolution::replace);
        QVERIFY(result.ok());
        // The new data is in place under the same name.
        QCOMPARE(TestFiles::readAll(path(item.data("dst", "new.jpg"))), QByteArray("new"));
        // The Trash the test expects is the one under XDG_DATA_HOME.
        const QString trash = qEnvironmentVariable("XDG_DATA_HOME") + "/Trash";
        // The displaced item keeps its own name in the Trash.
        const QString trashed = trash + "/files/" + name;
        // For a folder, its contents came along into the Trash.
        QCOMPARE(TestFiles::readAll(isFolder ? trashed + "/old.jpg" : trashed), QByteArray("old"));
        const QByteArray info = TestFiles::readAll(trash + "/info/" + name + ".trashinfo");
        // The .trashinfo records the original path percent-encoded with "/" left as is, which is
        // what lets it be restored; the file's text is printed on failure.
        QVERIFY2(info.contains("Path=" + QUrl::toPercentEncoding(path("dst/" + name), "/")), info.constData());
        // Only the replacing item remains in dst.
        QCOMPARE(TestFiles::entryNames(path("dst")), QStringList{name});
        // Emptied so the next row finds no item of the same name in the Trash.
        QDir(trash).removeRecursively();
    }

    void replaceOfAnAncestorIsRefused()
    {
        // Moving A/A up into the folder that holds A, replacing A, would
        // delete the source with its parent.
        const QString source = TestFiles::createFile(path("A/A"), "inside");
        // The destination is the root, which holds the folder A.
        const auto result = m_service.moveFiles({source}, m_root->path(), Resolution::replace);
        // Refused because replacing the folder A would delete the source inside it.
        QVERIFY(result.error && result.error->is(FileOperationError::invalidDestination));
        // The source still holds its data.
        QCOMPARE(TestFiles::readAll(source), QByteArray("inside"));
    }

    void folderIntoItselfIsRefused_data()
    {
        // Copy or move of the folder Album.
        QTest::addColumn<bool>("isMove");
        // Each destination lies in Album, directly or through a link.
        QTest::addColumn<QString>("destination");
        for (bool isMove : {false, true}) {
            // The folder itself as its own destination.
            QTest::addRow("%s into itself", isMove ? "move" : "copy") << isMove << "Album";
            // A child folder of the source.
            QTest::addRow("%s into its child", isMove ? "move" : "copy") << isMove << "Album/Day 1";
            // A link to the child, so resolving the path is needed to see the loop.
            QTest::addRow("%s into a link to its child", isMove ? "move" : "copy") << isMove << "linkToChild";
        }
    }
    void folderIntoItselfIsRefused()
    {
        QFETCH(bool, isMove);
        QFETCH(QString, destination);
        // Album holds "Day 1", which holds one photo.
        TestFiles::createFile(path("Album/Day 1/IMG_1.JPG"), "photo");
        // "linkToChild" lives at the root and points to Album/Day 1.
        QVERIFY(QFile::link(path("Album/Day 1"), path("linkToChild")));
        // Both conflict answers are refused, not only replace.
        for (Resolution resolution : {Resolution::keepBoth, Resolution::replace}) {
            const auto result = transfer(isMove, {path("Album")}, path(destination), resolution);
            // Every case is refused with invalidDestination.
            QVERIFY(result.error && result.error->is(FileOperationError::invalidDestination));
        }
        // Album was not changed by any of the attempts.
        QCOMPARE(TestFiles::entryNames(path("Album")), QStringList{"Day 1"});
        QCOMPARE(TestFiles::entryNames(path("Album/Day 1")), QStringList{"IMG_1.JPG"});
    }

    // ---- faults ----

    void vanishedSource()
    {
        // Three sources where the middle one never exists.
        const QString a = TestFiles::createFile(path("src/a.jpg"), "a");
        const QString gone = path("src/gone.jpg");
        // c.jpg must not be reached after the failure.
        const QString c = TestFiles::createFile(path("src/c.jpg"), "c");
        const QString dst = TestFiles::createFolder(path("dst"));
        // The copy row runs first, so the move row meets the copied a.jpg in dst.
        for (bool isMove : {false, true}) {
            // keepBoth lets the second run proceed even though the first left a.jpg in dst.
            const auto result = transfer(isMove, {a, gone, c}, dst, Resolution::keepBoth);
            QVERIFY(!result.ok());
            // The missing source shows as ENOENT.
            QCOMPARE(result.error->systemError, ENOENT);
            // The message names the missing file.
            QVERIFY(result.error->message.contains("gone.jpg"));
            // Only a.jpg was done before the failure, in both runs.
            QCOMPARE(result.sources, QStringList{a});
            QVERIFY(temporaryLeftovers(dst).isEmpty());
            // c.jpg was not processed after the failure.
            QVERIFY(!QFileInfo::exists(dst + "/c.jpg"));
            QCOMPARE(TestFiles::readAll(c), QByteArray("c"));
        }
        // The copy made a.jpg and the move, meeting it, made "a 1.jpg".
        QCOMPARE(TestFiles::entryNames(dst), (QStringList{"a 1.jpg", "a.jpg"}));
        // The move removed the source.
        QVERIFY(!QFileInfo::exists(a));
    }

    void missingDestination()
    {
        const QString a = TestFiles::createFile(path("src/a.jpg"), "a");
        // The destination folder was never created.
        const auto result = m_service.copyFiles({a}, path("nowhere"), Resolution::keepBoth);
        QVERIFY(!result.ok());
        // Reported as ENOENT.
        QCOMPARE(result.error->systemError, ENOENT);
        // The failed copy did not create the destination either.
        QVERIFY(!QFileInfo::exists(path("nowhere")));
    }

    void failedCopyLeavesNoPartialItem()
    {
        const QString dst = TestFiles::createFolder(path("dst"));
        // A 65536-byte file, so a partly written file would be of real size.
        TestFiles::createFile(path("src/Shoot/a.jpg"), QByteArray(1 << 16, 'a'));
        // A subfolder, so partial folder trees would show too.
        TestFiles::createFile(path("src/Shoot/sub/b.jpg"), "b");
        // The socket cannot be copied, which makes the whole folder copy fail.
        SocketEntry socket(path("src/Shoot/zz-socket"));
        QVERIFY(socket.isListening());
        // The folder is copied with keepBoth into an empty destination.
        const auto result = m_service.copyFiles({path("src/Shoot")}, dst, Resolution::keepBoth);
        QVERIFY(!result.ok());
        // The socket gives EOPNOTSUPP.
        QCOMPARE(result.error->systemError, EOPNOTSUPP);
        // The message names the entry that failed, not the folder.
        QVERIFY(result.error->message.startsWith(QStringLiteral("“zz-socket” could not be copied: ")));
        // After a failed folder copy, dst holds nothing.
        QVERIFY(TestFiles::entryNames(dst).isEmpty()); // not even a hidden temporary
        // The source folder is left complete.
        QCOMPARE(TestFiles::entryNames(path("src/Shoot")), (QStringList{"a.jpg", "sub", "zz-socket"}));
    }

    void destinationWithoutWritePermission_data() { addCopyAndMoveRows(); }
    void destinationWithoutWritePermission()
    {
        QFETCH(bool, isMove);
        const QString a = TestFiles::createFile(path("src/a.jpg"), "a");
        const QString dst = TestFiles::createFolder(path("dst"));
        // Makes dst unwritable for the rest of the test.
        UnwritableFolder locked(dst);
        // When the fault cannot be set up, the test is skipped with the reason the helper gives.
        if (!locked.isActive())
            QSKIP(qPrintable(locked.reason()));
        // Copy or move into the locked folder.
        const auto result = transfer(isMove, {a}, dst, Resolution::keepBoth);
        QVERIFY(!result.ok());
        // The errno is printed on failure to make it easier to tell apart.
        QVERIFY2(result.error->systemError == EACCES || result.error->systemError == EPERM,
                 qPrintable(result.error->message));
        // The message starts with the item's quoted name.
        QVERIFY(result.error->message.startsWith(QStringLiteral("“a.jpg” could not be")));
        // The source still has its data.
        QCOMPARE(TestFiles::readAll(a), QByteArray("a"));
        // Nothing, not even a temporary, was left in the locked folder.
        QVERIFY(TestFiles::entryNames(dst).isEmpty());
    }

    void moveFromReadOnlySourceFolder()
    {
        // A file in a folder standing in for a memory card.
        const QString a = TestFiles::createFile(path("card/a.jpg"), "a");
        const QString dst = TestFiles::createFolder(path("dst"));
        // Locks the source folder, so a.jpg cannot be removed from it.
        UnwritableFolder locked(path("card"));
        if (!locked.isActive())
            QSKIP(qPrintable(locked.reason()));
        // A move needs to remove the source, so it fails as a whole.
        checkMoveFailsAsAWhole(a, dst);
        // A failed QVERIFY in the helper returns only from the helper, so the test has to stop
        // here itself.
        if (QTest::currentTestFailed())
            return;
        // Copying out of it still works.
        QVERIFY(m_service.copyFiles({a}, dst, Resolution::keepBoth).ok());
        // A copy only reads the source, so it succeeds.
        QCOMPARE(TestFiles::readAll(dst + "/a.jpg"), QByteArray("a"));
    }

    void crossDeviceMove()
    {
        // A separate file system mounted at "card", so moves out of it cannot be a rename.
        ScratchFileSystem card(path("card"));
        if (!card.isMounted())
            QSKIP(qPrintable(card.reason()));
        // A year-old date that the move must carry over.
        const QDateTime taken = QDateTime::currentDateTime().addYears(-1);
        // 3 MiB plus 17 bytes, so the data does not end on a round boundary.
        const QByteArray raw(3 * 1024 * 1024 + 17, 'r');
        TestFiles::createFile(path("card/DCIM/IMG_0001.CR2"), raw, taken);
        TestFiles::createFile(path("card/DCIM/IMG_0001.JPG"), "jpeg", taken);
        // A hidden file in a subfolder must come along.
        TestFiles::createFile(path("card/DCIM/sub/.hidden"), "kept");
        // A relative link inside the tree, which must arrive as a link.
        QVERIFY(QFile::link("IMG_0001.JPG", path("card/DCIM/link.jpg")));
        const QString single = TestFiles::createFile(path("card/single.jpg"), "single", taken);
        const QString dst = TestFiles::createFolder(path("disk"));

        // One folder and one file moved together across file systems.
        const auto result = m_service.moveFiles({path("card/DCIM"), single}, dst, Resolution::keepBoth);
        QVERIFY2(result.ok(), result.error ? qPrintable(result.error->message) : "");
        // Destinations are reported in source order.
        QCOMPARE(result.destinations, (QStringList{dst + "/DCIM", dst + "/single.jpg"}));
        // Both sources were removed from the card.
        QVERIFY(TestFiles::entryNames(path("card")).isEmpty());
        // The large file arrived intact.
        QCOMPARE(TestFiles::readAll(dst + "/DCIM/IMG_0001.CR2"), raw);
        QCOMPARE(TestFiles::readAll(dst + "/DCIM/sub/.hidden"), QByteArray("kept"));
        QCOMPARE(TestFiles::readAll(dst + "/single.jpg"), QByteArray("single"));
        // The link arrived as a link, not as a copy of its target.
        QVERIFY(isLink(dst + "/DCIM/link.jpg"));
        // The modification date survived the copy between file systems, to the second.
        QCOMPARE(QFileInfo(dst + "/DCIM/IMG_0001.CR2").lastModified().toSecsSinceEpoch(), taken.toSecsSinceEpoch());
        // No temporaries are left after the move between file systems.
        QVERIFY(temporaryLeftovers(dst).isEmpty());
    }

    void crossDeviceMoveKeepsSourceWhenItCannotBeRemoved()
    {
        // Only runs where a second file system can be mounted.
        ScratchFileSystem card(path("card"));
        if (!card.isMounted())
            QSKIP(qPrintable(card.reason()));
        const QString a = TestFiles::createFile(path("card/DCIM/a.jpg"), "a");
        const QString dst = TestFiles::createFolder(path("disk"));
        // Locks the folder on the card so the source cannot be removed after being copied over.
        UnwritableFolder locked(path("card/DCIM"));
        if (!locked.isActive())
            QSKIP(qPrintable(locked.reason()));
        // The copy to the other device is taken back.
        checkMoveFailsAsAWhole(a, dst);
    }

    // A move that cannot remove its source fails as a whole: the item it
    // would have replaced stays where it was, as it was.
    void moveReplaceKeepsTheTargetWhenTheSourceStays_data()
    {
        // Whether the moved item is a file or the folder Album.
        QTest::addColumn<bool>("isFolder");
        // Whether the source is on a mounted file system or in a plain folder on the same one.
        QTest::addColumn<bool>("otherDevice");
        for (const bool otherDevice : {true, false}) {
            for (const bool isFolder : {false, true})
                QTest::addRow("%s from %s", isFolder ? "folder" : "file",
                              otherDevice ? "another device" : "the same device")
                    << isFolder << otherDevice;
        }
    }
    void moveReplaceKeepsTheTargetWhenTheSourceStays()
    {
        QFETCH(bool, isFolder);
        QFETCH(bool, otherDevice);
        // Optional so only the otherDevice rows mount anything; in the other rows "card" is an
        // ordinary folder under the root.
        std::optional<ScratchFileSystem> card;
        if (otherDevice) {
            card.emplace(path("card"));
            if (!card->isMounted())
                QSKIP(qPrintable(card->reason()));
        }
        // "a.jpg" for the file rows and "Album" for the folder rows.
        const ReplacedItem item{isFolder, "a.jpg"};
        const QString name = item.name();
        // The new item on the card holds "from the card".
        TestFiles::createFile(path(item.data("card/DCIM", "new.jpg")), "from the card");
        // The item to be replaced on the disk holds "old".
        TestFiles::createFile(path(item.data("disk", "old.jpg")), "old");
        // The source's folder cannot be written, so the source cannot be removed.
        UnwritableFolder locked(path("card/DCIM"));
        if (!locked.isActive())
            QSKIP(qPrintable(locked.reason()));
        // A move with replace, where removing the source is bound to fail.
        const auto result = m_service.moveFiles({path("card/DCIM/" + name)}, path("disk"), Resolution::replace);
        QVERIFY(!result.ok());
        // The refusal shows as a permission errno.
        QVERIFY(result.error->systemError == EACCES || result.error->systemError == EPERM);
        // Nothing is reported as moved, so nothing needs undoing.
        QVERIFY(result.sources.isEmpty());
        // The replaced item still has its old data.
        QCOMPARE(TestFiles::readAll(path(item.data("disk", "old.jpg"))), QByteArray("old"));
        // Neither the new item nor a temporary sits next to it.
        QCOMPARE(TestFiles::entryNames(path("disk")), QStringList{name});
        if (isFolder)
            QCOMPARE(TestFiles::entryNames(path("disk/Album")), QStringList{"old.jpg"});
        // The source stayed as it was.
        QCOMPARE(TestFiles::readAll(path(item.data("card/DCIM", "new.jpg"))), QByteArray("from the card"));
        // The old item was not put in the Trash either.
        QVERIFY(!QFileInfo::exists(qEnvironmentVariable("XDG_DATA_HOME") + "/Trash/files/" + name));
    }

    void crossDeviceReplace()
    {
        // Replace across file systems.
        ScratchFileSystem card(path("card"));
        if (!card.isMounted())
            QSKIP(qPrintable(card.reason()));
        const QString a = TestFiles::createFile(path("card/a.jpg"), "from the card");
        TestFiles::createFile(path("disk/a.jpg"), "old");
        // The card's a.jpg replaces the disk's a.jpg.
        const auto result = m_service.moveFiles({a}, path("disk"), Resolution::replace);
        QVERIFY(result.ok());
        // The disk now holds the card's data.
        QCOMPARE(TestFiles::readAll(path("disk/a.jpg")), QByteArray("from the card"));
        // The card's copy was removed.
        QVERIFY(!QFileInfo::exists(a));
        // Only the one a.jpg remains, no temporary.
        QCOMPARE(TestFiles::entryNames(path("disk")), QStringList{"a.jpg"});
    }

    void awkwardNames_data()
    {
        // Each row's name is used both as a file and, with " folder" added, as a folder.
        QTest::addColumn<QString>("name");
        // Double and trailing spaces before the extension.
        QTest::newRow("spaces") << "with  spaces .jpg";
        // Non-ASCII letters from several scripts, with an upper-case extension.
        QTest::newRow("non-ASCII") << QStringLiteral("Fjällräven 写真 ü.JPG");
        // A leading dash, which a command line would read as an option.
        QTest::newRow("leading dash") << "-rf.jpg";
        // A newline inside the name.
        QTest::newRow("newline") << "line\nbreak.jpg";
        // Quotes and a "%1" that a formatting call could substitute.
        QTest::newRow("quotes and percent") << "it's \"%1\".jpg";
    }
    void awkwardNames()
    {
        QFETCH(QString, name);
        // The file's contents are its own name, so a mix-up between rows would show.
        const QString source = TestFiles::createFile(path("src/") + name, name.toUtf8());
        const QString folder = TestFiles::createFolder(path("src/") + name + " folder");
        TestFiles::createFile(folder + "/" + name, "inner");
        const QString dst = TestFiles::createFolder(path("dst"));

        // First a copy of the file and the folder into the empty dst.
        QVERIFY(m_service.copyFiles({source, folder}, dst, Resolution::keepBoth).ok());
        // The copied file kept its name exactly.
        QCOMPARE(TestFiles::readAll(dst + "/" + name), name.toUtf8());
        QCOMPARE(TestFiles::readAll(dst + "/" + name + " folder/" + name), QByteArray("inner"));
        // The move meets the copy just made, so keepBoth numbers it.
        const auto moved = m_service.moveFiles({source}, dst, Resolution::keepBoth);
        QVERIFY(moved.ok());
        // For example "with  spaces .jpg" splits at its last dot into "with  spaces " and ".jpg",
        // giving "with  spaces  1.jpg".
        const qsizetype dot = name.lastIndexOf(u'.');
        QCOMPARE(moved.destinations.first(), dst + "/" + name.left(dot) + " 1" + name.mid(dot));
        QCOMPARE(TestFiles::readAll(moved.destinations.first()), name.toUtf8());
        // The move removed the source.
        QVERIFY(!QFileInfo::exists(source));
        const QStringList listed = names(m_service.listDirectory(dst, FileTypeFilter::all).value);
        QVERIFY(listed.contains(name));
        // The copied file, the copied folder and the numbered moved file.
        QCOMPARE(listed.size(), 3);
    }

    void symbolicLinksAreCopiedAsLinks()
    {
        // A file outside the tree being copied.
        TestFiles::createFile(path("outside/secret.jpg"), "outside the tree");
        const QString album = TestFiles::createFolder(path("src/Album"));
        TestFiles::createFile(album + "/real.jpg", "real");
        // A link from inside the album to a folder outside it, which must not be followed.
        QVERIFY(QFile::link("../../outside", album + "/escape"));
        // A relative link to a file inside the same folder.
        QVERIFY(QFile::link("real.jpg", album + "/alias.jpg"));
        // A top-level source that is itself a link.
        QVERIFY(QFile::link("../outside/secret.jpg", path("src/top-link.jpg")));
        const QString dst = TestFiles::createFolder(path("dst"));

        // Copies the folder and the link file.
        const auto result = m_service.copyFiles({album, path("src/top-link.jpg")}, dst, Resolution::keepBoth);
        QVERIFY(result.ok());
        QVERIFY(isLink(dst + "/Album/escape"));
        // The link text is kept as written, not resolved to an absolute path.
        QCOMPARE(linkText(dst + "/Album/escape"), QByteArray("../../outside"));
        // The same holds for a link given as a top-level source.
        QCOMPARE(linkText(dst + "/top-link.jpg"), QByteArray("../outside/secret.jpg"));
        QVERIFY(isLink(dst + "/Album/alias.jpg"));
        QVERIFY(isLink(dst + "/top-link.jpg"));
        // The regular file was copied as data.
        QCOMPARE(TestFiles::readAll(dst + "/Album/real.jpg"), QByteArray("real"));
        // Nothing outside the tree was copied or touched.
        QCOMPARE(TestFiles::entryNames(path("outside")), QStringList{"secret.jpg"});
        // The album copy holds exactly the three entries, and the escape link did not bring the
        // outside folder's contents.
        QCOMPARE(TestFiles::entryNames(dst + "/Album"), (QStringList{"alias.jpg", "escape", "real.jpg"}));
    }

    // ---- trash ----

    void moveToTrash()
    {
        // An empty list is a successful trash that does nothing.
        QVERIFY(m_service.moveToTrash({}).ok());
        const QString a = TestFiles::createFile(path("a.jpg"), "a");
        const QString folder = TestFiles::createFolder(path("Album"));
        TestFiles::createFile(folder + "/b.jpg", "b");
        // One file and one folder with content, trashed together.
        const FileSystemService::TrashResult result = m_service.moveToTrash({a, folder});
        QVERIFY(result.ok());
        // Trashed items are reported in the order given.
        QCOMPARE(result.trashed, (QStringList{a, folder}));
        // Both are gone from their folder.
        QVERIFY(TestFiles::entryNames(m_root->path()).isEmpty());
        // One Trash location per trashed item, in the same order.
        QCOMPARE(result.locationsInTrash.size(), 2);
        QCOMPARE(TestFiles::readAll(result.locationsInTrash.at(0)), QByteArray("a"));
        // The folder kept its contents in the Trash.
        QCOMPARE(TestFiles::readAll(result.locationsInTrash.at(1) + "/b.jpg"), QByteArray("b"));
        // The items went to the Trash under XDG_DATA_HOME.
        QVERIFY(result.locationsInTrash.at(0).startsWith(qEnvironmentVariable("XDG_DATA_HOME")));
    }

    void trashStopsAtTheFirstFailure()
    {
        const QString a = TestFiles::createFile(path("a.jpg"), "a");
        const QString c = TestFiles::createFile(path("c.jpg"), "c");
        // The middle path does not exist.
        const FileSystemService::TrashResult result = m_service.moveToTrash({a, path("gone.jpg"), c});
        QVERIFY(!result.ok());
        // Only the item before the failure counts as trashed.
        QCOMPARE(result.trashed, QStringList{a});
        // The message names the missing item.
        QVERIFY(result.error->message.contains("gone.jpg"));
        // The item after the failure was not trashed.
        QCOMPARE(TestFiles::readAll(c), QByteArray("c"));
    }

    void crossDeviceTrashFailureDeletesNothing()
    {
        // The card's own trash folder must be on a separate file system for this fault.
        ScratchFileSystem card(path("card"));
        if (!card.isMounted())
            QSKIP(qPrintable(card.reason()));
        // A file where the card's own trash folder would go: the home Trash is
        // then the only place left, and it is on another file system.
        TestFiles::createFile(path("card/.Trash-%1").arg(::getuid()), "not a folder");
        const QString photo = TestFiles::createFile(path("card/IMG_1.JPG"), "only copy");
        // The only copy of the photo is on the card.
        const FileSystemService::TrashResult result = m_service.moveToTrash({photo});
        QVERIFY(!result.ok());
        // Nothing counts as trashed.
        QVERIFY(result.trashed.isEmpty());
        // The message names the photo.
        QVERIFY(result.error->message.startsWith(QStringLiteral("“IMG_1.JPG” could not be moved to the Trash")));
        // Nothing deletes the file as a fallback; it keeps its data.
        QCOMPARE(TestFiles::readAll(photo), QByteArray("only copy"));
    }

    // ---- new folder ----

    void createFolder()
    {
        // The test root itself is the parent.
        const QString parent = m_root->path();
        const FileResult<QString> first = m_service.createFolder(parent, "untitled folder");
        // The same name twice: the second one must not fail.
        const FileResult<QString> second = m_service.createFolder(parent, "untitled folder");
        QVERIFY(first.ok() && second.ok());
        QCOMPARE(first.value, path("untitled folder"));
        // The taken name is numbered, as uniqueURL does.
        QCOMPARE(second.value, path("untitled folder 1"));
        QVERIFY(QFileInfo(second.value).isDir());
        // A name with a slash creates the nested folders.
        const FileResult<QString> nested = m_service.createFolder(parent, "2024/Spring");
        QVERIFY(nested.ok());
        // Both levels were created.
        QVERIFY(QFileInfo(path("2024/Spring")).isDir());
    }

    void createFolderRefusesNamesLeavingTheParent_data()
    {
        // Names that leave the parent or do not name a new folder.
        QTest::addColumn<QString>("name");
        // Goes straight up out of the parent.
        QTest::newRow("parent") << "../escaped";
        // Goes down one level then up two, ending outside the parent.
        QTest::newRow("deeper parent") << "a/../../escaped";
        // Names the parent itself.
        QTest::newRow("dot") << ".";
        // Empty, which also names the parent itself.
        QTest::newRow("empty") << "";
    }
    void createFolderRefusesNamesLeavingTheParent()
    {
        QFETCH(QString, name);
        const QString parent = TestFiles::createFolder(path("parent"));
        const FileResult<QString> result = m_service.createFolder(parent, name);
        // Refused as invalidDestination.
        QVERIFY(result.error && result.error->is(FileOperationError::invalidDestination));
        // Nothing was created next to the parent.
        QCOMPARE(TestFiles::entryNames(m_root->path()), QStringList{"parent"});
        // Nothing was created inside it either.
        QVERIFY(TestFiles::entryNames(parent).isEmpty());
    }

    void createFolderInUnwritableParent()
    {
        const QString parent = TestFiles::createFolder(path("parent"));
        // Makes the parent unwritable, or skips the test if that cannot be done.
        UnwritableFolder locked(parent);
        if (!locked.isActive())
            QSKIP(qPrintable(locked.reason()));
        // Creates a new folder in the unwritable parent.
        const FileResult<QString> result = m_service.createFolder(parent, "untitled folder");
        QVERIFY(!result.ok());
        // Reported with a permission errno.
        QVERIFY(result.error->systemError == EACCES || result.error->systemError == EPERM);
        // The message begins with the quoted folder name.
        QVERIFY(result.error->message.startsWith(QStringLiteral("“untitled folder” could not be created: ")));
    }

    void errorTexts()
    {
        // Only the last part of the path appears in the message.
        QCOMPARE(fileOperationErrorText(FileOperationError::fileExists, {"/a/x.jpg"}),
                 QStringLiteral("A file named 'x.jpg' already exists."));
        // The count, 2, is the number of paths passed.
        QCOMPARE(fileOperationErrorText(FileOperationError::renameConflicts, {"/a", "/b"}),
                 QStringLiteral("Rename conflicts detected for 2 file(s)."));
        // With no paths given, the plain text is used.
        QCOMPARE(fileOperationErrorText(FileOperationError::permissionDenied), QStringLiteral("Permission denied."));
    }
};

// Runs the test object with a core application only, since no widgets are needed.
QTEST_GUILESS_MAIN(FileSystemServiceTest)
#include "tst_filesystemservice.moc"
