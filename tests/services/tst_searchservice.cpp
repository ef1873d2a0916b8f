/*
 * Tests SearchService: index replacement, matching through names and cached image facts, scores,
 * result rows, limited searches and the asynchronous metadata fill. Most tests index FakeItems
 * entries that exist only in memory. ranked() pairs each hit with its score, and plainSearch()
 * rebuilds a search from indexedFiles(), fileMatches() and fileRelevanceScore(), so searchFiles
 * can be checked against its own parts, down to the order of ties. The last two tests read real
 * files under m_dir through FileSystemService::readDirectory, one of them with tags written by
 * exiftool.
 */
#include "services/FileSystemService.h"
#include "services/SearchService.h"
#include "support/FakeItems.h"
#include "support/ImageFixtures.h"
#include "support/TestFiles.h"

#include <QRandomGenerator>
#include <QSignalSpy>
#include <QtTest>

#include <algorithm>

using FakeItems::item;

// The palette's file index and search: matching, ranking, the result rows and
// the image facts.
class SearchServiceTest : public QObject
{
    Q_OBJECT
private:
    using Ranked = QList<std::pair<QString, int>>;

    static Ranked ranked(const SearchService &service, const QString &query)
    {
        Ranked result;
        for (const FileItem &file : service.searchFiles(query))
            result.append({file.name, service.fileRelevanceScore(file, query.toLower())});
        return result;
    }

    // The search as written out plainly: keep the matches in index order,
    // then a stable sort by score.
    static QStringList plainSearch(const SearchService &service, const QString &query)
    {
        // An empty query gives no rows, which the "empty" data row also expects of searchFiles.
        if (query.isEmpty())
            return {};
        QList<FileItem> kept;
        for (const FileItem &file : service.indexedFiles())
            if (service.fileMatches(file, query))
                kept.append(file);
        // Lower-cased once for scoring only; fileMatches is given the query as typed.
        const QString q = query.toLower();
        // A stable sort keeps index order among equal scores, and comparing with > puts higher
        // scores first.
        std::stable_sort(kept.begin(), kept.end(), [&](const FileItem &a, const FileItem &b) {
            return service.fileRelevanceScore(a, q) > service.fileRelevanceScore(b, q);
        });
        QStringList paths;
        for (const FileItem &file : kept)
            paths.append(file.path);
        return paths;
    }

    // Paths tell apart same-named entries in different folders; entries with equal paths need
    // ids(), as used below.
    static QStringList paths(const QList<FileItem> &files)
    {
        QStringList result;
        for (const FileItem &file : files)
            result.append(file.path);
        return result;
    }

    // One temporary folder for the whole test object; each test that uses it works in its own
    // subfolder.
    QTemporaryDir m_dir;

private Q_SLOTS:
    void ranksNamesAndImages()
    {
        SearchService service;
        // The expected scores show the rule: an exact name scores 100, a name starting with the
        // query 80, one containing it 50, and an image file adds 10. So IMG_001.JPG is 80 + 10 =
        // 90, notes_img.txt is 50, and the two 90s keep their index order.
        service.indexFiles({FakeItems::folder("img"), item("IMG_001.JPG"), item("img_001.cr2"), item("notes_img.txt")});
        QCOMPARE(ranked(service, "img"),
                 (Ranked{{"img", 100}, {"IMG_001.JPG", 90}, {"img_001.cr2", 90}, {"notes_img.txt", 50}}));
        // Letter case does not matter, on either side.
        QCOMPARE(paths(service.searchFiles("JPG")), paths(service.searchFiles("jpg")));
        // notes_img.txt drops out because "img" is not followed by "_0" in it.
        QCOMPARE(FakeItems::names(service.searchFiles("IMG_0")), (QStringList{"IMG_001.JPG", "img_001.cr2"}));
    }

    void aPhotoNamedAsTheQueryComesFirst()
    {
        SearchService service;
        // The folder named sunset.jpg is no image, so it scores 100 against the file's 110.
        // Neither "sunset" nor sunset_notes.txt contains ".jpg".
        service.indexFiles({item("sunset"), FakeItems::folder("sunset.jpg"), item("my_sunset.jpg"), item("sunset.jpg"),
                            item("sunset_notes.txt")});
        QCOMPARE(ranked(service, "sunset.jpg"),
                 (Ranked{{"sunset.jpg", 110}, {"sunset.jpg", 100}, {"my_sunset.jpg", 60}}));
        // A photo that merely contains the query stays below any name that starts with it.
        QCOMPARE(ranked(service, "sunset"), (Ranked{{"sunset", 100},
                                                    {"sunset.jpg", 90},
                                                    {"sunset.jpg", 80},
                                                    {"sunset_notes.txt", 80},
                                                    {"my_sunset.jpg", 60}}));
    }

    void queriesAtTheEdges_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("empty") << "" << QStringList{};
        // A blank query is not trimmed: it matches only the name that contains a space.
        QTest::newRow("blank") << " " << QStringList{"two words.jpg"};
        // The decomposed and the composed query both find both spellings, so matching ignores
        // Unicode normal form as well as case.
        QTest::newRow("decomposed query") << "cafe\u0301" << QStringList{"Caf\u00e9.jpg", "cafe\u0301-2.jpg"};
        QTest::newRow("composed query") << "CAF\u00c9" << QStringList{"Caf\u00e9.jpg", "cafe\u0301-2.jpg"};
        QTest::newRow("right to left") << "\u05e9\u05dc" << QStringList{"\u05e9\u05dc\u05d5\u05dd.png"};
        QTest::newRow("markup") << "<b>" << QStringList{"<b>bold</b>.txt"};
        QTest::newRow("line break") << "line\nb" << QStringList{"line\nbreak.txt"};
        QTest::newRow("separator") << "a/b" << QStringList{};
        // Each name is matched alone; the end of one name and the start of the next do not form a
        // match.
        QTest::newRow("across two names") << "jpgtwo" << QStringList{};
        // A very long query returns nothing rather than failing.
        QTest::newRow("long paste") << QString(2000, u'x') << QStringList{};
    }

    void queriesAtTheEdges()
    {
        QFETCH(QString, query);
        QFETCH(QStringList, expected);
        SearchService service;
        service.indexFiles({item("Caf\u00e9.jpg"), item("two words.jpg"), item("cafe\u0301-2.jpg"),
                            item("\u05e9\u05dc\u05d5\u05dd.png"), item("<b>bold</b>.txt"), item("line\nbreak.txt")});
        QCOMPARE(FakeItems::names(service.searchFiles(query)), expected);
        // Every row is also checked against the plain search.
        QCOMPARE(paths(service.searchFiles(query)), plainSearch(service, query));
    }

    // Many names from a small alphabet, so queries hit starts, middles,
    // whole names and nothing, and ties are frequent.
    static QList<FileItem> smallAlphabetFiles()
    {
        QList<FileItem> files;
        QRandomGenerator random(7);
        const QStringList extensions{".jpg", ".cr2", ".txt", ""};
        for (int i = 0; i < 400; ++i) {
            QString name;
            const int length = 1 + random.bounded(4);
            for (int c = 0; c < length; ++c)
                name += QChar(u'a' + random.bounded(3));
            FileItem file = item(name + extensions.at(random.bounded(extensions.size())), 0, {}, i % 37 == 0,
                                 QStringLiteral("/f%1").arg(i % 3));
            files.append(file);
        }
        return files;
    }

    // Ids are the only way to tell apart entries with the same name in the same folder, which the
    // random list produces.
    static QList<QUuid> ids(const QList<FileItem> &files)
    {
        QList<QUuid> result;
        for (const FileItem &file : files)
            result.append(file.id);
        return result;
    }

    void agreesWithThePlainSearch()
    {
        const QList<FileItem> files = smallAlphabetFiles();
        SearchService service;
        service.indexFiles(files);
        // Facts for some entries, so matches through them fill the rows too.
        QHash<QString, FileMetadata> facts;
        // Every seventh entry gets facts; the iso value 100 + i gives digit queries such as "1"
        // matches through facts as well.
        for (qsizetype i = 0; i < files.size(); i += 7) {
            FileMetadata metadata;
            metadata.cameraModel = i % 2 ? QStringLiteral("Model CA") : QStringLiteral("BC Body");
            metadata.iso = int(100 + i);
            facts.insert(files.at(i).path, metadata);
        }
        service.setMetadataCache(facts);
        for (const QString &query :
             QStringList{"a", "ab", "b.", "abc", "c.jpg", "ba", ".", "aaaa", "cr2", "A", "ca", "bc", "1", "model"}) {
            const QList<FileItem> all = service.searchFiles(query);
            QCOMPARE(paths(all), plainSearch(service, query));
            // The first rows of a limited search are the first of the full one.
            for (qsizetype limit : {1, 5, 20, 1000}) {
                const QList<SearchResult> limited = service.searchResults(query, limit);
                QCOMPARE(limited.size(), std::min(limit, all.size()));
                for (qsizetype i = 0; i < limited.size(); ++i)
                    QCOMPARE(limited.at(i).fileItem->id, all.at(i).id);
            }
        }
    }

    void anIndexJoinedFromTwoSearchesAsOne()
    {
        // The refresh prepares each pane's folder apart and joins the two.
        const QList<FileItem> files = smallAlphabetFiles();
        // Splits at 0 and at the full size cover an empty first or second half.
        for (qsizetype split : {qsizetype(0), qsizetype(1), qsizetype(150), files.size()}) {
            SearchService joined;
            joined.indexFiles(
                SearchIndex::joined(SearchIndex::build(files.mid(0, split)), SearchIndex::build(files.mid(split))));
            SearchService whole;
            whole.indexFiles(files);
            // The joined index must keep the first part's entries before the second's, in their
            // original order.
            QCOMPARE(ids(joined.indexedFiles()), ids(files));
            for (const QString &query : QStringList{"a", "ab", "b.jpg", "c", "ccc", "cr2", "x"})
                QCOMPARE(ids(joined.searchFiles(query)), ids(whole.searchFiles(query)));
        }
    }

    void resultRows()
    {
        SearchService service;
        const FileItem atRoot = item("top.txt", 0, {}, false, QString());
        // An empty folder argument puts the item at the root, so its path is "/top.txt".
        QCOMPARE(atRoot.path, QStringLiteral("/top.txt"));
        service.indexFiles({item("a.jpg"), item("a.nef"), FakeItems::folder("a folder"), item("a.txt"), atRoot});
        // top.txt has no "a" and drops out. a.jpg and a.nef score 90 as images and the folder and
        // a.txt score 80, which gives the icon order below.
        const QList<SearchResult> results = service.searchResults("a");
        QCOMPARE(results.size(), 4);
        QStringList icons;
        for (const SearchResult &result : results) {
            icons.append(result.icon);
            QCOMPARE(result.type, SearchResultType::file);
            QCOMPARE(result.title, result.fileItem->name);
            QCOMPARE(result.id, result.fileItem->id);
            QCOMPARE(result.subtitle, std::optional<QString>(QStringLiteral("/photos")));
            QVERIFY(!result.command);
        }
        // The icon follows the kind: photo, raw (the .nef), folder, other file.
        QCOMPARE(icons, (QStringList{"photo", "camera.aperture", "folder.fill", "doc"}));
        // The subtitle is the parent folder, "/" for a root entry.
        QCOMPARE(service.searchResults("top").first().subtitle, std::optional<QString>(QStringLiteral("/")));
    }

    void indexReplacementIsAnnounced()
    {
        SearchService service;
        // A service that has indexed nothing finds nothing.
        QVERIFY(service.searchFiles("a").isEmpty());
        QList<bool> sequence;
        connect(&service, &SearchService::isIndexingChanged, this, [&](bool indexing) { sequence.append(indexing); });
        connect(&service, &SearchService::indexedFilesChanged, this, [&] {
            QVERIFY(service.isIndexing());
            sequence.append(service.indexedFiles().size() == 1);
        });
        service.indexFiles({item("a.jpg")});
        // The list is announced while isIndexing() is still true and already holds the new single
        // item; indexing is reported finished only after that.
        QCOMPARE(sequence, (QList<bool>{true, true, false}));
        QVERIFY(!service.isIndexing());
        // Replaced as a whole.
        service.indexFiles({item("b.jpg")});
        QCOMPARE(FakeItems::names(service.indexedFiles()), QStringList{"b.jpg"});
        QVERIFY(service.searchFiles("a").isEmpty());
    }

    void oneFolderInBothPanesGivesEveryEntryTwice()
    {
        const QString folder = TestFiles::createFolder(m_dir.filePath("both"));
        TestFiles::createFile(folder + "/beach.jpg");
        // Reading the same folder twice gives two entries with the same path and name but
        // different ids, as when both panes show one folder.
        QList<FileItem> files = FileSystemService::readDirectory(folder).value;
        files += FileSystemService::readDirectory(folder).value;
        SearchService service;
        service.indexFiles(files);
        const QList<SearchResult> results = service.searchResults("beach");
        QCOMPARE(results.size(), 2);
        QCOMPARE(results.at(0).title, results.at(1).title);
        QCOMPARE(results.at(0).subtitle, results.at(1).subtitle);
        QVERIFY(results.at(0).id != results.at(1).id);
    }

    void factsMatchByCameraModelAndIso()
    {
        SearchService service;
        const FileItem nikon = item("DSC_0001.NEF");
        const FileItem canon = item("IMG_0002.JPG");
        const FileItem named = item("eos notes.txt");
        service.indexFiles({nikon, canon, named, item("other.jpg")});
        FileMetadata nikonFacts;
        nikonFacts.cameraModel = QStringLiteral("NIKON Z 6");
        nikonFacts.iso = 12800;
        FileMetadata canonFacts;
        canonFacts.cameraModel = QStringLiteral("Canon EOS R5");
        canonFacts.iso = 100;
        // Counts metadataCacheChanged signals: exactly one per setMetadataCache call.
        QSignalSpy changes(&service, &SearchService::metadataCacheChanged);
        service.setMetadataCache({{nikon.path, nikonFacts}, {canon.path, canonFacts}});
        QCOMPARE(changes.size(), 1);

        // A name match ranks above any match through facts alone.
        QCOMPARE(ranked(service, "EOS"), (Ranked{{"eos notes.txt", 80}, {"IMG_0002.JPG", 10}}));
        QCOMPARE(FakeItems::names(service.searchFiles("z 6")), QStringList{"DSC_0001.NEF"});
        QCOMPARE(FakeItems::names(service.searchFiles("100")), QStringList{"IMG_0002.JPG"});
        // Numbers match inside the ISO as text: "28" is found in 12800.
        QCOMPARE(FakeItems::names(service.searchFiles("28")), QStringList{"DSC_0001.NEF"});
        QCOMPARE(FakeItems::names(service.searchFiles("0")), (QStringList{"DSC_0001.NEF", "IMG_0002.JPG"}));
        QVERIFY(service.fileMatches(canon, "r5"));
        // The text file has no facts, so a query found only in a camera model cannot match it.
        QVERIFY(!service.fileMatches(named, "r5"));
        for (const QString &query : QStringList{"eos", "z 6", "100", "0", "nikon", "jpg"})
            QCOMPARE(paths(service.searchFiles(query)), plainSearch(service, query));

        // Facts follow the files when the index is rebuilt in another order.
        service.indexFiles({item("other.jpg"), canon});
        QCOMPARE(FakeItems::names(service.searchFiles("eos")), QStringList{"IMG_0002.JPG"});
    }

    void fillReadsTheFactsOfTheIndexedImages()
    {
        const QString folder = TestFiles::createFolder(m_dir.filePath("facts"));
        QVERIFY(ImageFixtures::makeJpeg(folder + "/a.jpg", 64, 48));
        QVERIFY(ImageFixtures::runExifTool(folder + "/a.jpg", {"-Model=Canon EOS R5", "-ISO=3200"}));
        // The text file contains the model name in its bytes, yet the cache ends with one entry:
        // only the image's facts are read.
        TestFiles::createFile(folder + "/notes.txt", "Canon EOS R5");
        SearchService service;
        service.indexFiles(FileSystemService::readDirectory(folder).value);
        QSignalSpy filled(&service, &SearchService::metadataFillFinished);
        // The fill is asynchronous and ends with metadataFillFinished, hence the spy and wait().
        service.fillMetadataCache();
        QVERIFY(filled.wait());
        QCOMPARE(service.metadataCache().size(), 1);
        QCOMPARE(service.metadataCache().value(folder + "/a.jpg").cameraModel, QStringLiteral("Canon EOS R5"));
        QCOMPARE(FakeItems::names(service.searchFiles("eos r5")), QStringList{"a.jpg"});
        QCOMPARE(FakeItems::names(service.searchFiles("3200")), QStringList{"a.jpg"});

        // A fill whose index is replaced before it ends is dropped; the next one counts.
        service.fillMetadataCache();
        service.indexFiles({item("x.jpg")});
        service.fillMetadataCache();
        QVERIFY(filled.wait());
        // The spy counts from the first fill, so exactly one more finished signal has arrived by
        // now, and the cache holds nothing for the one fake item that replaced the folder.
        QCOMPARE(filled.size(), 2);
        QVERIFY(service.metadataCache().isEmpty());
        QVERIFY(service.searchFiles("eos").isEmpty());
    }
};

// Builds main without a GUI application; the moc include serves the Q_OBJECT class defined here.
QTEST_GUILESS_MAIN(SearchServiceTest)
#include "tst_searchservice.moc"
