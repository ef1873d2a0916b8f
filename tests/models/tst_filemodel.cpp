/*
 * Checks the file model: how a path's type is detected from its extension and the MIME database,
 * and how FileItem reads its name, size and date from disk. It also covers FileItem's JSON forms,
 * the DisplayItem that pairs a photo with its raw file, the type filters, and the folders-first
 * natural order. FakeItems builds items without files; the other tests create files in a temporary
 * directory. The large ordering tests set a default locale, run sortFoldersFirst on a new thread,
 * and compare its result item by item with a stable sort that uses compareNames.
 */
#include "models/DisplayItem.h"
#include "models/FileOrdering.h"
#include "models/FileTypeFilter.h"
#include "platform/DateFormat.h"
#include "support/FakeItems.h"
#include "support/TestFiles.h"
#include "utilities/Uuid.h"

#include <QtTest>

namespace {
using FakeItems::names;

// Builds an item without touching disk. isDirectory comes second, so a folder can be built as
// named(name, true).
FileItem named(const QString &name, bool isDirectory = false, qint64 size = 0, QDateTime date = {})
{
    return FakeItems::item(name, size, date, isDirectory);
}
} // namespace

class FileModelTest : public QObject
{
    Q_OBJECT
private:
    QTemporaryDir m_dir;

private Q_SLOTS:
    void typeOfEveryKnownExtension_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<FileType>("type");
        for (const char *raw : {"cr2", "cr3", "nef", "arw", "orf", "raf", "rw2", "dng", "raw", "srw", "pef", "x3f"}) {
            // Each raw extension is tried in lower and upper case. The upper-cased data tag keeps
            // the two row names distinct.
            QTest::newRow(raw) << QStringLiteral("IMG_0001.") + QString::fromLatin1(raw) << FileType::raw;
            QTest::newRow(QByteArray(raw).toUpper())
                << QStringLiteral("IMG_0001.") + QString::fromLatin1(raw).toUpper() << FileType::raw;
        }
        for (const char *photo : {"jpg", "jpeg", "heic", "heif", "png", "tiff", "tif", "gif", "bmp", "webp"}) {
            QTest::newRow(photo) << QStringLiteral("photo.") + QString::fromLatin1(photo) << FileType::photo;
            QTest::newRow(QByteArray(photo).toUpper())
                << QStringLiteral("photo.") + QString::fromLatin1(photo).toUpper() << FileType::photo;
        }
        QTest::newRow("no extension") << QStringLiteral("README") << FileType::other;
        QTest::newRow("text") << QStringLiteral("notes.txt") << FileType::other;
        QTest::newRow("unknown") << QStringLiteral("data.qzx9") << FileType::other;
        // Only the text after the last dot counts, and it must equal a known extension exactly: a
        // trailing dot, a prefix or a repetition gives other.
        QTest::newRow("trailing dot") << QStringLiteral("photo.") << FileType::other;
        QTest::newRow("mixed case") << QStringLiteral("IMG_0001.JpEg") << FileType::photo;
        QTest::newRow("last extension counts") << QStringLiteral("photo.jpg.txt") << FileType::other;
        QTest::newRow("extension holding another") << QStringLiteral("photo.xjpg") << FileType::other;
        QTest::newRow("long extension") << QStringLiteral("photo.jpegjpegjpeg") << FileType::other;
        // Known only through the MIME database.
        QTest::newRow("registry raw") << QStringLiteral("old.crw") << FileType::raw;
        QTest::newRow("registry image") << QStringLiteral("drawing.svg") << FileType::photo;
        QTest::newRow("registry non-image") << QStringLiteral("movie.mp4") << FileType::other;
        // Asked again in other letter cases and beside the fixed lists.
        QTest::newRow("registry raw upper") << QStringLiteral("OLD.CRW") << FileType::raw;
        QTest::newRow("registry image mixed") << QStringLiteral("Drawing.Svg") << FileType::photo;
        QTest::newRow("sidecar") << QStringLiteral("IMG_0001.XMP") << FileType::other;
        QTest::newRow("clip") << QStringLiteral("IMG_0001.MOV") << FileType::other;
        QTest::newRow("mixed case") << QStringLiteral("x.JpEg") << FileType::photo;
        QTest::newRow("long extension") << QStringLiteral("x.jpegjpegjpeg") << FileType::other;
        QTest::newRow("non-ASCII extension") << QStringLiteral("x.jpg\u00e9") << FileType::other;
        QTest::newRow("non-ASCII name") << QStringLiteral("\u00e9t\u00e9.JPG") << FileType::photo;
    }
    void typeOfEveryKnownExtension()
    {
        QFETCH(QString, name);
        QFETCH(FileType, type);
        // The folder does not exist, so the type can come only from the name.
        QCOMPARE(detectFileType(QStringLiteral("/nonexistent/") + name), type);
    }

    void folderWithImageExtensionIsAFolder()
    {
        const QString folder = TestFiles::createFolder(m_dir.filePath(QStringLiteral("Holiday.jpg")));
        // A folder named like an image is still a directory, and its size is 0.
        QCOMPARE(detectFileType(folder), FileType::directory);
        const FileItem item(folder);
        QVERIFY(item.isDirectory);
        QCOMPARE(item.size, 0);
        QCOMPARE(item.fileType, FileType::directory);
    }

    // Ids are random version 4 UUIDs, distinct also between threads (each
    // draws from a generator of its own).
    void idsAreRandomVersionFourUuids()
    {
        // The ids from the main thread and from both threads go into one set, so a size of 3000
        // means no id was drawn twice.
        QSet<QUuid> ids;
        const auto draw = [&ids] {
            for (int i = 0; i < 1000; ++i)
                ids.insert(makeUuid());
        };
        draw();
        QList<QUuid> fromThreads[2];
        for (QList<QUuid> &list : fromThreads) {
            // The two threads run one after the other; each is waited for and deleted before the
            // next starts.
            QThread *thread = QThread::create([&list] {
                for (int i = 0; i < 1000; ++i)
                    list.append(makeUuid());
            });
            thread->start();
            QVERIFY(thread->wait());
            delete thread;
            for (const QUuid &id : list)
                ids.insert(id);
        }
        QCOMPARE(ids.size(), 3000);
        for (const QUuid &id : std::as_const(ids)) {
            QCOMPARE(id.version(), QUuid::Random);
            QCOMPARE(id.variant(), QUuid::DCE);
        }
    }

    void itemsOfTheSamePathAreEqualWithDistinctIds()
    {
        // The name has spaces and a non-ASCII letter, and the file holds five bytes.
        const QString path = TestFiles::createFile(m_dir.filePath(QStringLiteral("a b ü.jpg")), "12345");
        const FileItem first(path);
        const FileItem second(path);
        // Equality and hashing ignore the random id, so two items for the same path are equal even
        // though their ids differ.
        QCOMPARE(first, second);
        QCOMPARE(qHash(first), qHash(second));
        QVERIFY(first.id != second.id);
        QCOMPARE(first.size, 5);
        QCOMPARE(first.name, QStringLiteral("a b ü.jpg"));
        QVERIFY(first.modificationDate.isValid());
        // "--" is the text shown for a missing date, so any valid date must format to something
        // else.
        QVERIFY(DateFormat::fileDate(first.modificationDate) != QStringLiteral("--"));
    }

    void missingFileGetsDefaults()
    {
        const FileItem item(m_dir.filePath(QStringLiteral("gone.jpg")));
        // The file is missing, so its type comes from the extension, its size is 0 and its date is
        // invalid.
        QCOMPARE(item.fileType, FileType::photo);
        QCOMPARE(item.size, 0);
        QVERIFY(!item.modificationDate.isValid());
        QCOMPARE(DateFormat::fileDate(item.modificationDate), QStringLiteral("--"));
    }

    void namesWithNewlinesAndLeadingDash()
    {
        const QString path = TestFiles::createFile(m_dir.filePath(QStringLiteral("-odd\nname.JPG")), "x");
        const FileItem item(path);
        // A newline and a leading dash are kept in the name unchanged.
        QCOMPARE(item.name, QStringLiteral("-odd\nname.JPG"));
        QCOMPARE(item.fileType, FileType::photo);
        QCOMPARE(item.size, 1);
    }

    // The name is the last component of the cleaned path, also for a path
    // with a trailing slash; the root is named "/".
    void nameOfPathsWithTrailingSlash()
    {
        const QString folder = TestFiles::createFolder(m_dir.filePath(QStringLiteral("Trip")));
        const FileItem trip(folder + QStringLiteral("/"));
        QCOMPARE(trip.name, QStringLiteral("Trip"));
        QCOMPARE(trip.path, folder);
        QCOMPARE(trip.fileType, FileType::directory);

        // The path does not exist; the trailing slash is dropped and the type still comes from the
        // extension.
        const FileItem photo(m_dir.filePath(QStringLiteral("a.jpg/")));
        QCOMPARE(photo.name, QStringLiteral("a.jpg"));
        QCOMPARE(photo.fileType, FileType::photo);

        const FileItem root(QStringLiteral("/"));
        QCOMPARE(root.name, QStringLiteral("/"));
        QCOMPARE(root.path, QStringLiteral("/"));
        QVERIFY(root.isDirectory);
    }

    // QJsonObject writes its keys sorted; the item's own text keeps the
    // declared order and reads back.
    void jsonTextKeepsTheKeyOrder()
    {
        const QString path = TestFiles::createFile(m_dir.filePath(QStringLiteral("q \"x\".jpg")), "12");
        const FileItem item(path);
        const QByteArray text = item.toJsonText();
        QStringList keys;
        qsizetype at = 0;
        for (const char *key : {"id", "url", "name", "isDirectory", "size", "modificationDate", "fileType"}) {
            // Each key is searched for from the position of the one before it, and found > at
            // requires positions that strictly increase, so any key out of the declared order
            // fails.
            const qsizetype found = text.indexOf(QByteArray("\"") + key + "\":", at);
            QVERIFY2(found > at, key);
            at = found;
        }
        QJsonParseError error;
        const QJsonDocument document = QJsonDocument::fromJson(text, &error);
        QCOMPARE(error.error, QJsonParseError::NoError);
        // The parsed text equals toJson's object, so both forms carry the same data.
        QCOMPARE(document.object(), item.toJson());
        const std::optional<FileItem> back = FileItem::fromJson(document.object());
        QVERIFY(back);
        QCOMPARE(back->name, item.name);

        FileItem undated = item;
        undated.modificationDate = QDateTime();
        // A missing date is written as null, and fileType stays the last key.
        QVERIFY(undated.toJsonText().contains("\"modificationDate\":null,\"fileType\":\"photo\"}"));
    }

    // The date is kept as a count; it converts to and from QDateTime and
    // orders a missing date before every date.
    void modificationDateConversions()
    {
        const QDateTime when = QDateTime::fromMSecsSinceEpoch(1'700'000'000'123, Qt::UTC);
        FileItem item;
        item.modificationDate = when;
        QCOMPARE(item.modificationDate.toMSecsSinceEpoch(), when.toMSecsSinceEpoch());
        const QDateTime local = item.modificationDate;
        QCOMPARE(local, when);
        // The date reads back as local time for the same instant.
        QCOMPARE(local.timeSpec(), Qt::LocalTime);
        // An empty FileTime sorts before any date and converts to an invalid QDateTime.
        QVERIFY(FileTime() < item.modificationDate);
        QVERIFY(!QDateTime(FileTime()).isValid());
        FileItem copy = item;
        copy.metadata = FileMetadata{};
        copy.metadata->iso = 100;
        // Setting metadata on the copy leaves the original without metadata.
        QVERIFY(!item.metadata);
        FileItem again = copy;
        again.metadata->iso = 200;
        // Copying an item copies its metadata too, so a change in one copy does not reach the
        // other.
        QCOMPARE(copy.metadata->iso, 100);
    }

    void jsonRoundTrip()
    {
        const QString path = TestFiles::createFile(m_dir.filePath(QStringLiteral("r.CR2")), "raw");
        const FileItem item(path);
        const QJsonObject json = item.toJson();
        // toJson writes seven keys; of these, the date may be missing on read but the size may
        // not.
        QCOMPARE(json.keys().size(), 7);
        const std::optional<FileItem> back = FileItem::fromJson(json);
        QVERIFY(back);
        QCOMPARE(back->id, item.id);
        QCOMPARE(back->path, item.path);
        QCOMPARE(back->fileType, FileType::raw);
        QCOMPARE(back->modificationDate.toMSecsSinceEpoch(), item.modificationDate.toMSecsSinceEpoch());

        QJsonObject undated = json;
        undated.remove(QStringLiteral("modificationDate"));
        QVERIFY(FileItem::fromJson(undated));
        QJsonObject broken = json;
        broken.remove(QStringLiteral("size"));
        QVERIFY(!FileItem::fromJson(broken));

        FileMetadata metadata;
        metadata.iso = 400;
        metadata.shutterSpeed = QStringLiteral("1/250s");
        // FileMetadata writes only the fields that are set.
        QCOMPARE(metadata.toJson().keys(), (QStringList{QStringLiteral("iso"), QStringLiteral("shutterSpeed")}));
        QCOMPARE(FileMetadata::fromJson(metadata.toJson()), metadata);
    }

    // Numbers beyond what the fields hold are not values of the field's type:
    // converting them would be undefined and give garbage such as a negative width.
    void jsonNumbersOutOfRange()
    {
        const QJsonObject metadata{{QStringLiteral("iso"), 1e10},
                                   {QStringLiteral("width"), -3e9},
                                   {QStringLiteral("height"), 4000},
                                   {QStringLiteral("aperture"), 1e300}};
        const FileMetadata read = FileMetadata::fromJson(metadata);
        // The out-of-range ISO and width read as no value, while an aperture of 1e300 is kept.
        QVERIFY(!read.iso);
        QVERIFY(!read.width);
        QCOMPARE(read.height, 4000);
        QCOMPARE(read.aperture, 1e300);

        const QString path = TestFiles::createFile(m_dir.filePath(QStringLiteral("big.jpg")), "x");
        QJsonObject item = FileItem(path).toJson();
        item.insert(QStringLiteral("size"), 1e300);
        // An item whose size is 1e300 is refused as a whole.
        QVERIFY(!FileItem::fromJson(item));
    }

    void displayItems()
    {
        const FileItem photo = named(QStringLiteral("IMG_1.HEIC"));
        const FileItem raw = named(QStringLiteral("IMG_1.DNG"));
        // A HEIC and a DNG that share the base name IMG_1. The pair shows that name without an
        // extension, and the photo comes first and is the primary file.
        const DisplayItem pair = DisplayItem::pair({QUuid::createUuid(), photo, raw});
        const DisplayItem single = DisplayItem::single(photo);
        QCOMPARE(pair.displayName(), QStringLiteral("IMG_1"));
        QCOMPARE(single.displayName(), QStringLiteral("IMG_1.HEIC"));
        QCOMPARE(pair.files().size(), 2);
        QCOMPARE(pair.files().first().name, QStringLiteral("IMG_1.HEIC"));
        QCOMPARE(pair.primaryFile().name, QStringLiteral("IMG_1.HEIC"));
        QVERIFY(!(pair == single));
        // Pairs of equal files are equal even though each pair gets a new uuid, so the pair's id
        // is not part of equality.
        QVERIFY(pair == DisplayItem::pair({QUuid::createUuid(), named(QStringLiteral("IMG_1.HEIC")),
                                           named(QStringLiteral("IMG_1.DNG"))}));
        QVERIFY(qHash(pair) != qHash(single));
    }

    void filterMatrix()
    {
        const FileItem folder = named(QStringLiteral("Trip"), true);
        const FileItem photo = named(QStringLiteral("a.jpg"));
        const FileItem raw = named(QStringLiteral("a.nef"));
        const FileItem other = named(QStringLiteral("a.txt"));
        // Folders pass every filter, raw files pass all but photosOnly, and the last loop shows
        // other files pass none.
        QVERIFY(matches(FileTypeFilter::all, folder) && matches(FileTypeFilter::photosOnly, folder) &&
                matches(FileTypeFilter::combined, folder));
        QVERIFY(matches(FileTypeFilter::all, raw) && matches(FileTypeFilter::combined, raw));
        QVERIFY(!matches(FileTypeFilter::photosOnly, raw));
        QVERIFY(matches(FileTypeFilter::photosOnly, photo));
        for (FileTypeFilter filter : {FileTypeFilter::all, FileTypeFilter::photosOnly, FileTypeFilter::combined})
            QVERIFY(!matches(filter, other));
        QCOMPARE(fileTypeFilterFromName(QStringLiteral("photosOnly")), FileTypeFilter::photosOnly);
        // Name lookups are case-sensitive, so "PhotosOnly" and "Raw" fail.
        QVERIFY(!fileTypeFilterFromName(QStringLiteral("PhotosOnly")));
        QCOMPARE(fileTypeFromName(QStringLiteral("raw")), FileType::raw);
        QVERIFY(!fileTypeFromName(QStringLiteral("Raw")));
    }

    void foldersFirstNaturalOrder()
    {
        const QList<FileItem> items{named(QStringLiteral("img10.jpg")), named(QStringLiteral("Img2.jpg")),
                                    named(QStringLiteral("b"), true), named(QStringLiteral("A"), true)};
        // Folders come first. Letter case is ignored, and numbers compare by value, so Img2 sorts
        // before img10.
        QCOMPARE(names(sortFoldersFirst(items)),
                 (QStringList{QStringLiteral("A"), QStringLiteral("b"), QStringLiteral("Img2.jpg"),
                              QStringLiteral("img10.jpg")}));

        const QList<FileItem> digits{named(QStringLiteral("IMG_0100.JPG")), named(QStringLiteral("IMG_20.JPG")),
                                     named(QStringLiteral("img_3.jpg")), named(QStringLiteral("IMG_0001.JPG"))};
        // Digit runs compare by value regardless of leading zeros, giving 1, 3, 20, 100, with case
        // ignored.
        QCOMPARE(names(sortFoldersFirst(digits)),
                 (QStringList{QStringLiteral("IMG_0001.JPG"), QStringLiteral("img_3.jpg"), QStringLiteral("IMG_20.JPG"),
                              QStringLiteral("IMG_0100.JPG")}));
    }

    // Large listings of plain ASCII names are ordered through keys of their
    // own; they must give exactly the collator's order (ties included) in
    // every locale, or leave the locale to the collator.
    void largeListingsOrderAsTheCollatorDoes_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<int>("count");
        for (const char *locale : {"C", "en_US", "de_DE", "da_DK", "cs_CZ", "tr_TR", "sv_SE", "ja_JP"})
            QTest::newRow(locale) << QString::fromLatin1(locale) << 3000;
        // Long enough to be keyed and sorted in runs on several threads and
        // merged: equal names must keep their order across the runs too.
        for (const char *locale : {"en_US", "da_DK"})
            QTest::addRow("%s, in runs", locale) << QString::fromLatin1(locale) << 40000;
    }
    void largeListingsOrderAsTheCollatorDoes()
    {
        QFETCH(QString, locale);
        QFETCH(int, count);
        // A fixed seed gives the same names on every run, so a failure can be repeated.
        QRandomGenerator random(20240607);
        const QString alphabet = QStringLiteral("aAbBcChHiIyYzZ _-.,'~0123456789");
        QList<FileItem> items;
        for (int i = 0; i < count; ++i) {
            // Every third name starts with IMG_, so many names share a prefix.
            QString name = i % 3 == 0 ? QStringLiteral("IMG_") : QString();
            // Names are 1 to 10 characters long, or 1 to 4 in the large runs, so the large runs
            // contain many equal names.
            const int length = 1 + int(random.bounded(count > 3000 ? 4 : 10));
            for (int c = 0; c < length; ++c)
                name += alphabet[int(random.bounded(int(alphabet.size())))];
            // Extensions alternate between upper and lower case, and every 17th item is a folder.
            items.append(named(name + (i % 2 ? QStringLiteral(".JPG") : QStringLiteral(".cr2")), i % 17 == 0));
            items.last().size = i; // tells equal names apart
        }
        // The collator's order, and the keys' checks, are per thread: a new
        // thread reads the default locale afresh.
        const QLocale previous;
        QLocale::setDefault(QLocale(locale));
        // The scope guard restores the previous default locale even when a check returns early.
        const auto restore = qScopeGuard([&] { QLocale::setDefault(previous); });
        QList<FileItem> sorted, expected;
        QThread *thread = QThread::create([&] {
            sorted = sortFoldersFirst(items);
            expected = items;
            // The reference order is a stable sort, folders first and then by compareNames, so
            // equal names keep their input order. Comparing sizes, which are unique, catches any
            // tie placed out of order.
            std::stable_sort(expected.begin(), expected.end(), [](const FileItem &a, const FileItem &b) {
                if (a.isDirectory != b.isDirectory)
                    return a.isDirectory;
                return compareNames(a.name, b.name) < 0;
            });
        });
        thread->start();
        QVERIFY(thread->wait());
        delete thread;
        QCOMPARE(sorted.size(), expected.size());
        for (qsizetype i = 0; i < sorted.size(); ++i)
            QVERIFY2(
                sorted[i].size == expected[i].size,
                qPrintable(
                    QStringLiteral("%1: %2 where the collator puts %3").arg(i).arg(sorted[i].name, expected[i].name)));
    }

    void equalNamesKeepTheirOrder()
    {
        FileItem first = named(QStringLiteral("same.jpg"));
        FileItem second = named(QStringLiteral("same.jpg"));
        first.size = 1;
        second.size = 2;
        // Two equal names with a different name between them must come out in their input order.
        const QList<FileItem> sorted = sortFoldersFirst({first, named(QStringLiteral("a.jpg")), second});
        QCOMPARE(sorted[1].size, 1);
        QCOMPARE(sorted[2].size, 2);
    }

    void modifiedLater()
    {
        const QDateTime now = QDateTime::currentDateTime();
        const FileItem dated = named(QStringLiteral("a"), false, 0, now);
        const FileItem older = named(QStringLiteral("b"), false, 0, now.addSecs(-60));
        const FileItem undated = named(QStringLiteral("c"));
        // An item with no date is never later than any item, itself included, and any dated item
        // is later than it.
        QVERIFY(!isModifiedLater(undated, undated));
        QVERIFY(isModifiedLater(dated, undated));
        QVERIFY(!isModifiedLater(undated, dated));
        QVERIFY(isModifiedLater(dated, older));
        QVERIFY(!isModifiedLater(older, dated));
    }
};

QTEST_GUILESS_MAIN(FileModelTest)
#include "tst_filemodel.moc"
