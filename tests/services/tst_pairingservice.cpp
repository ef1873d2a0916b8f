/*
 * Checks PairingService, which matches photos in a listing to RAW files of the same base name and
 * builds the cells a browser shows. Listings are made from bare names by a local helper, so no
 * disk is touched, and results are turned back into text by two describe helpers for comparison.
 * The cases cover base-name normalisation, the pairing rules, the three display filters and the
 * combined view's sort, checked both by fixed rows and against std::stable_sort with sortsBefore
 * on a large random listing.
 */
#include "services/PairingService.h"

#include <QRandomGenerator>
#include <QSet>
#include <QTest>

#include <algorithm>
#include <vector>

namespace {
// Items by name only: pairing needs no disk. A trailing "/" makes a folder.
QList<FileItem> items(const QStringList &names)
{
    QList<FileItem> result;
    for (QString name : names) {
        const bool isFolder = name.endsWith(u'/');
        // The trailing slash is dropped before the type is detected, so a folder's name and path
        // carry no slash.
        if (isFolder)
            name.chop(1);
        FileItem item(QStringLiteral("/shoot/") + name);
        item.isDirectory = isFolder;
        item.fileType = detectFileType(name, isFolder);
        result.append(item);
    }
    return result;
}

// "photo+raw" per pair.
QStringList describe(const QList<FilePair> &pairs)
{
    QStringList result;
    for (const FilePair &pair : pairs)
        result.append(pair.photoFile.name + u'+' + pair.rawFile.name);
    return result;
}

// "photo+raw" for a pair, the name for a single, in display order.
QStringList describe(const QList<DisplayItem> &displayItems)
{
    QStringList result;
    for (const DisplayItem &item : displayItems)
        result.append(item.isPair() ? describe({*item.filePair()}).first() : item.singleItem()->name);
    return result;
}
} // namespace

class PairingServiceTest : public QObject
{
    Q_OBJECT

    PairingService m_service;

private Q_SLOTS:
    // Expected names are lower-cased and lose a trailing RAW marker; a marker inside the name
    // stays.
    void normalizedBaseName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("expected");
        QTest::newRow("_RAW") << "IMG_0001_RAW"
                              << "img_0001";
        QTest::newRow("-R") << "IMG_0001-R"
                            << "img_0001";
        // These two rows fix the order: stripping _RAW can expose _R, which is then stripped too
        // (IMG_R_RAW gives img), but stripping _R never leads back to _RAW (IMG_0001_RAW_R keeps
        // _raw).
        QTest::newRow("exposes a later suffix") << "IMG_R_RAW"
                                                << "img";
        QTest::newRow("never an earlier one") << "IMG_0001_RAW_R"
                                              << "img_0001_raw";
        QTest::newRow("letter case of the suffix") << "IMG_0001_Raw"
                                                   << "img_0001_raw";
        QTest::newRow("not at the end") << "DSC-R12"
                                        << "dsc-r12";
        QTest::newRow("lower -raw") << "a-raw"
                                    << "a";
        // A name that is only a marker reduces to the empty string, like an empty name.
        QTest::newRow("only a suffix") << "_RAW"
                                       << "";
        QTest::newRow("empty") << ""
                               << "";
    }
    void normalizedBaseName()
    {
        QFETCH(QString, name);
        QFETCH(QString, expected);
        QCOMPARE(PairingService::normalizedBaseName(name), expected);
    }

    // Each row gives names in listing order and the expected pairs as photo+raw, in the order
    // findPairs returns them.
    void findPairs_data()
    {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QStringList>("pairs");
        QTest::newRow("exact") << QStringList{"IMG_1.JPG", "IMG_1.CR2"} << QStringList{"IMG_1.JPG+IMG_1.CR2"};
        QTest::newRow("RAW first in the listing")
            << QStringList{"IMG_1.CR2", "IMG_1.JPG"} << QStringList{"IMG_1.JPG+IMG_1.CR2"};
        QTest::newRow("normalised suffix")
            << QStringList{"IMG_1.JPG", "IMG_1_RAW.CR2"} << QStringList{"IMG_1.JPG+IMG_1_RAW.CR2"};
        QTest::newRow("letter case via normalised")
            << QStringList{"IMG_1.jpg", "img_1.CR2"} << QStringList{"IMG_1.jpg+img_1.CR2"};
        // Among exact matches a later RAW replaces an earlier one: the JPG ends up with the DNG.
        QTest::newRow("later RAW wins") << QStringList{"IMG_1.JPG", "IMG_1.CR2", "IMG_1.DNG"}
                                        << QStringList{"IMG_1.JPG+IMG_1.DNG"};
        // Each RAW goes to one photo only, the first in the listing; the HEIC stays single.
        QTest::newRow("first photo wins")
            << QStringList{"IMG_1.JPG", "IMG_1.HEIC", "IMG_1.CR2"} << QStringList{"IMG_1.JPG+IMG_1.CR2"};
        // An exact base-name match beats a normalised one even when the normalised RAW comes
        // later.
        QTest::newRow("exact before normalised")
            << QStringList{"IMG_1.JPG", "IMG_1.NEF", "IMG_1_RAW.CR2"} << QStringList{"IMG_1.JPG+IMG_1.NEF"};
        // The JPG takes the exact CR2, so the HEIC, finding its exact partner taken, pairs with
        // the normalised IMG_1_RAW.DNG instead.
        QTest::newRow("taken exact partner falls back to normalised")
            << QStringList{"IMG_1.JPG", "IMG_1.HEIC", "IMG_1.CR2", "IMG_1_RAW.DNG"}
            << QStringList{"IMG_1.JPG+IMG_1.CR2", "IMG_1.HEIC+IMG_1_RAW.DNG"};
        // Pairs follow the listing order of their photos, not of their RAWs.
        QTest::newRow("in photo order") << QStringList{"B.CR2", "A.CR2", "B.JPG", "A.JPG"}
                                        << QStringList{"B.JPG+B.CR2", "A.JPG+A.CR2"};
        // No pair here: a folder, a text file, a RAW without a photo and a photo without a RAW.
        QTest::newRow("folders and others ignored")
            << QStringList{"IMG_1/", "IMG_1.JPG", "IMG_1.txt", "IMG_2.CR2", "IMG_3.PNG"} << QStringList{};
        // Only the last extension is removed, so a.b.JPG pairs with a.b.CR2 and never with a.CR2.
        QTest::newRow("base name up to the last dot")
            << QStringList{"a.b.JPG", "a.b.CR2", "a.CR2"} << QStringList{"a.b.JPG+a.b.CR2"};
        QTest::newRow("empty") << QStringList{} << QStringList{};
    }
    void findPairs()
    {
        QFETCH(QStringList, names);
        QFETCH(QStringList, pairs);
        const QList<FilePair> found = m_service.findPairs(items(names));
        QCOMPARE(describe(found), pairs);
        // Every pair must carry an id distinct from all others.
        QSet<QUuid> ids;
        for (const FilePair &pair : found)
            ids.insert(pair.id);
        QCOMPARE(ids.size(), found.size());
    }

    void createDisplayItems_data()
    {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<FileTypeFilter>("filter");
        QTest::addColumn<QStringList>("expected");
        // Folders get a trailing slash in the input; unchanged is that listing as names, which all
        // and photosOnly return as is.
        const QStringList mixed{"IMG_1.CR2", "zz/", "IMG_1.JPG", "lonely.NEF", "Aa/", "photo.png"};
        const QStringList unchanged{"IMG_1.CR2", "zz", "IMG_1.JPG", "lonely.NEF", "Aa", "photo.png"};
        QTest::newRow("all keeps input order") << mixed << FileTypeFilter::all << unchanged;
        QTest::newRow("photosOnly keeps input order") << mixed << FileTypeFilter::photosOnly << unchanged;
        // Combined puts folders first, then pairs and singles by display name, the pair taking a
        // single cell.
        QTest::newRow("combined") << mixed << FileTypeFilter::combined
                                  << QStringList{"Aa", "zz", "IMG_1.JPG+IMG_1.CR2", "lonely.NEF", "photo.png"};
        // A listing in size order comes back in name order, folders first.
        QTest::newRow("combined re-sorts")
            << QStringList{"c.jpg", "B/", "img10.jpg", "a.jpg", "Img2.jpg", "A/"} << FileTypeFilter::combined
            << QStringList{"A", "B", "a.jpg", "c.jpg", "Img2.jpg", "img10.jpg"};
        // IMG_9 comes before IMG_9a and IMG_10, so numbers in names compare by value, not
        // character by character.
        QTest::newRow("pair sorts by its display name")
            << QStringList{"IMG_9.CR2", "IMG_10.JPG", "IMG_9.JPG", "IMG_10.CR2", "IMG_9a.jpg"}
            << FileTypeFilter::combined << QStringList{"IMG_9.JPG+IMG_9.CR2", "IMG_9a.jpg", "IMG_10.JPG+IMG_10.CR2"};
        // Equal names keep their order: pairs (made first) before singles.
        QTest::newRow("stable for equal names")
            << QStringList{"IMG_1", "IMG_1.JPG", "IMG_1.CR2"} << FileTypeFilter::combined
            << QStringList{"IMG_1.JPG+IMG_1.CR2", "IMG_1"};
        // Names that differ only in letter case both sort ahead of b.jpg, the upper-case one first
        // here.
        QTest::newRow("letter case only") << QStringList{"b.jpg", "A.jpg", "a.jpg"} << FileTypeFilter::combined
                                          << QStringList{"A.jpg", "a.jpg", "b.jpg"};
        // Every filter must accept an empty listing; the row name carries the filter's name so
        // rows stay unique.
        for (FileTypeFilter filter : {FileTypeFilter::all, FileTypeFilter::photosOnly, FileTypeFilter::combined})
            QTest::addRow("empty %s", qPrintable(fileTypeFilterName(filter)))
                << QStringList{} << filter << QStringList{};
    }
    void createDisplayItems()
    {
        QFETCH(QStringList, names);
        QFETCH(FileTypeFilter, filter);
        QFETCH(QStringList, expected);
        const QList<DisplayItem> displayItems = m_service.createDisplayItems(items(names), filter);
        QCOMPARE(describe(displayItems), expected);
        // The sort agrees with the pairwise order it is defined by.
        if (filter == FileTypeFilter::combined)
            for (qsizetype i = 1; i < displayItems.size(); ++i)
                QVERIFY(!PairingService::sortsBefore(displayItems[i], displayItems[i - 1]));
    }

    // A large listing is keyed and ordered in runs on several threads: it
    // must come out as the pairwise order puts it, equal display names in
    // their first-come order (pairs before singles, each in listing order).
    void largeListingsOrderAsThePairwiseOrder()
    {
        // A fixed seed makes the random listing the same on every run.
        QRandomGenerator random(20261214);
        QStringList names;
        // 24000 draws over 9000 base names repeat bases often, so equal display names are common
        // and the stability of the sort is exercised.
        for (int i = 0; i < 24000; ++i) {
            const QString base = QStringLiteral("IMG_%1").arg(random.bounded(9000));
            switch (random.bounded(6)) {
            // Case 0 adds a RAW before its photo; the other cases add singles: a -2 variant, a
            // folder, a name without extension, or a NEF or HEIC chosen by the parity of i.
            case 0:
                names << base + QStringLiteral(".CR2") << base + QStringLiteral(".JPG");
                break;
            case 1:
                names << base + QStringLiteral("-2.jpg");
                break;
            case 2:
                names << base + QStringLiteral("/");
                break;
            case 3:
                names << base;
                break;
            default:
                names << base + (i % 2 ? QStringLiteral(".NEF") : QStringLiteral(".heic"));
            }
        }
        const QList<FileItem> listing = items(names);
        const QList<DisplayItem> displayItems = m_service.createDisplayItems(listing, FileTypeFilter::combined);

        // The expected list is built as the combined view defines it: pairs first in findPairs
        // order, then each unpaired item in listing order, then a stable sort with sortsBefore.
        QList<DisplayItem> expected;
        std::vector<bool> paired(size_t(listing.size()), false);
        for (const FilePair &pair : m_service.findPairs(listing)) {
            expected.append(DisplayItem::pair(pair));
            paired[size_t(listing.indexOf(pair.photoFile))] = true;
            paired[size_t(listing.indexOf(pair.rawFile))] = true;
        }
        for (qsizetype i = 0; i < listing.size(); ++i)
            if (!paired[size_t(i)])
                expected.append(DisplayItem::single(listing[i]));
        // Copied before sorting, so sortDisplayItems is given the unsorted cells.
        QList<DisplayItem> sortedInPlace = expected;
        std::stable_sort(expected.begin(), expected.end(), &PairingService::sortsBefore);
        QCOMPARE(describe(displayItems), describe(expected));
        // Cells made on several threads each have an id of their own.
        QSet<QUuid> ids;
        for (const DisplayItem &item : displayItems)
            ids.insert(item.id());
        // No cell may carry the null id.
        QVERIFY(!ids.contains(QUuid()));
        QCOMPARE(ids.size(), displayItems.size());
        // The in-place sort of made cells gives the same order.
        PairingService::sortDisplayItems(sortedInPlace);
        QCOMPARE(describe(sortedInPlace), describe(expected));
    }

    // A pair's display name is the shared base name, and files lists the photo before the RAW.
    void pairDisplayNameAndFiles()
    {
        const QList<DisplayItem> displayItems =
            m_service.createDisplayItems(items({"IMG_1.HEIC", "IMG_1.DNG"}), FileTypeFilter::combined);
        QCOMPARE(displayItems.size(), 1);
        QCOMPARE(displayItems.first().displayName(), QStringLiteral("IMG_1"));
        const QList<FileItem> files = displayItems.first().files();
        QCOMPARE(files.size(), 2);
        QCOMPARE(files.at(0).name, QStringLiteral("IMG_1.HEIC"));
        QCOMPARE(files.at(1).name, QStringLiteral("IMG_1.DNG"));
        // Pairing again gives a new id for the same pair.
        const QList<DisplayItem> again =
            m_service.createDisplayItems(items({"IMG_1.HEIC", "IMG_1.DNG"}), FileTypeFilter::combined);
        // Equality compares content only: the two pairs are equal though their ids differ.
        QCOMPARE(again.first(), displayItems.first());
        QVERIFY(again.first().id() != displayItems.first().id());
    }

    // sortsBefore must be a strict order: a folder precedes a file, not the reverse, and nothing
    // precedes itself.
    void foldersSortFirstBySortsBefore()
    {
        const QList<FileItem> list = items({"a.jpg", "z/"});
        const DisplayItem file = DisplayItem::single(list[0]);
        const DisplayItem folder = DisplayItem::single(list[1]);
        QVERIFY(PairingService::sortsBefore(folder, file));
        QVERIFY(!PairingService::sortsBefore(file, folder));
        QVERIFY(!PairingService::sortsBefore(file, file));
    }
};

QTEST_GUILESS_MAIN(PairingServiceTest)
#include "tst_pairingservice.moc"
