/*
 * Tests the explorer pane's pure rules without any view: sort orders and their texts, selection
 * filters by file kind, grid geometry for items per row, the selection rectangle and auto-scroll
 * zones, rubber band selection over single items and photo/RAW pairs, and the index from file ids
 * to display items. Items are built with FakeItems, and frame lookups are plain lambdas mapping a
 * row to a rectangle, so each expectation follows from coordinates set in the test.
 */
#include "explorer/DisplayItemIndex.h"
#include "explorer/ExplorerTypes.h"
#include "explorer/GridGeometry.h"
#include "explorer/ListingOrder.h"
#include "explorer/RubberBandSelection.h"
#include "explorer/SelectionFilters.h"

#include "utilities/Uuid.h"

#include "support/FakeItems.h"

#include <QtTest>

namespace {
using FakeItems::names;

// Forwards to FakeItems::item; the defaults give a non-folder with size 0 and no date.
FileItem file(const QString &name, qint64 size = 0, const QDateTime &date = {}, bool folder = false)
{
    return FakeItems::item(name, size, date, folder);
}

// Sorts the names because a QSet has no fixed order; the list version from FakeItems keeps the
// given order.
QStringList names(const QSet<FileItem> &items)
{
    QStringList result;
    for (const FileItem &item : items)
        result.append(item.name);
    result.sort();
    return result;
}
} // namespace

// The pure rules of the explorer pane: sort orders, selection filters, grid
// geometry, the rubber band's set algebra and the id index.
class ExplorerLogicTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void sortOrderTexts_data()
    {
        QTest::addColumn<QString>("text");
        // Matching is exact and case sensitive, and each accepted text must turn back into the
        // same text.
        QTest::addColumn<int>("expected"); // -1 for none
        QTest::newRow("name") << "Name" << int(SortOrder::name);
        QTest::newRow("date") << "Date Modified" << int(SortOrder::date);
        QTest::newRow("size") << "Size" << int(SortOrder::size);
        QTest::newRow("case name") << "date" << -1;
        QTest::newRow("other capitals") << "date modified" << -1;
        QTest::newRow("empty") << "" << -1;
    }
    void sortOrderTexts()
    {
        QFETCH(QString, text);
        QFETCH(int, expected);
        const std::optional<SortOrder> order = sortOrderFromText(text);
        QCOMPARE(order ? int(*order) : -1, expected);
        if (order)
            QCOMPARE(sortOrderText(*order), text);
        // The order of allSortOrders is checked as well.
        QCOMPARE(allSortOrders(), (QList<SortOrder>{SortOrder::name, SortOrder::date, SortOrder::size}));
    }

    void dateOrderPutsUndatedLastStably()
    {
        const QDateTime today = QDateTime::currentDateTime();
        QList<FileItem> files{file("A.jpg"), file("B.jpg", 0, today.addDays(-1)), file("C.jpg", 0, today),
                              file("D.jpg")};
        // Newest first; undated files go last and keep their order among themselves, so A stays
        // ahead of D.
        sortFilesByDate(files);
        QCOMPARE(names(files), (QStringList{"C.jpg", "B.jpg", "A.jpg", "D.jpg"}));
    }

    void sizeOrderIsStableLargestFirst()
    {
        QList<FileItem> files{file("A.jpg", 10), file("B.jpg", 20), file("C.jpg", 10)};
        // Largest first; the equal sizes of A and C keep their original order.
        sortFilesBySize(files);
        QCOMPARE(names(files), (QStringList{"B.jpg", "A.jpg", "C.jpg"}));
    }

    void switchingOrdersKeepsPreviousOrderForTies()
    {
        const QDateTime day = QDateTime(QDate(2024, 5, 1), QTime(12, 0));
        // a and b share a date; b and c share a size.
        QList<FileItem> files{file("a.jpg", 5, day), file("b.jpg", 9, day), file("c.jpg", 9, day.addDays(1)),
                              file("Folder", 0, day.addDays(9), true)};
        // Folders always come first. By size: b and c (9) before a (5), with b ahead of c from the
        // input order.
        files = sortedListing(files, SortOrder::size);
        QCOMPARE(names(files), (QStringList{"Folder", "b.jpg", "c.jpg", "a.jpg"}));
        // By date: c is newest; a and b share a date and keep the b-then-a order from the size
        // sort.
        files = sortedListing(files, SortOrder::date);
        // Folder first although it is newest; a and b keep the size order.
        QCOMPARE(names(files), (QStringList{"Folder", "c.jpg", "b.jpg", "a.jpg"}));
        // Back to size: b and c tie at 9 and keep the c-then-b order from the date sort.
        files = sortedListing(files, SortOrder::size);
        // b and c keep the date order.
        QCOMPARE(names(files), (QStringList{"Folder", "c.jpg", "b.jpg", "a.jpg"}));
        files = sortedListing(files, SortOrder::name);
        QCOMPARE(names(files), (QStringList{"Folder", "a.jpg", "b.jpg", "c.jpg"}));
    }

    void foldersOnlyKeepNameOrderUnderEveryOrder()
    {
        // Under every order, folders sort by name ignoring case and comparing numbers by value:
        // Img1, img2, img10, even though img10 alone has a date.
        const QList<FileItem> folders{file("img10", 0, QDateTime::currentDateTime(), true), file("img2", 0, {}, true),
                                      file("Img1", 0, {}, true)};
        for (SortOrder order : allSortOrders())
            QCOMPARE(names(sortedListing(folders, order)), (QStringList{"Img1", "img2", "img10"}));
        QVERIFY(sortedListing({}, SortOrder::date).isEmpty());
    }

    void selectionFilters()
    {
        const QSet<FileItem> selection{file("Folder", 0, {}, true), file("a.jpg"), file("b.cr2"), file("notes.txt")};
        // The rows show RAW and photo files told apart by extension, folders dropped from the
        // non-folder filters, and a text file dropped from the image filters.
        QCOMPARE(names(filterRawFiles(selection)), QStringList{"b.cr2"});
        QCOMPARE(names(filterPhotoFiles(selection)), QStringList{"a.jpg"});
        QCOMPARE(names(filterNonFolderFiles(selection)), (QStringList{"a.jpg", "b.cr2", "notes.txt"}));
        QCOMPARE(names(filterImageNonFolderFiles(selection)), (QStringList{"a.jpg", "b.cr2"}));
        QCOMPARE(names(filterImageFiles(selection)), (QStringList{"a.jpg", "b.cr2"}));
        QVERIFY(filterImageFiles({}).isEmpty());
    }

    void estimatedItemsPerRow_data()
    {
        QTest::addColumn<double>("width");
        QTest::addColumn<int>("perRow");
        // At least one item per row is reported even for a width of 0.
        QTest::newRow("800") << 800.0 << 4;
        QTest::newRow("1000") << 1000.0 << 5;
        QTest::newRow("348") << 348.0 << 2;
        QTest::newRow("182") << 182.0 << 1;
        QTest::newRow("181") << 181.0 << 1;
        QTest::newRow("0") << 0.0 << 1;
    }
    void estimatedItemsPerRow()
    {
        QFETCH(double, width);
        QFETCH(int, perRow);
        QCOMPARE(GridGeometry::estimateItemsPerRow(width), perRow);
    }

    void measuredItemsPerRow()
    {
        QList<QUuid> ids;
        for (int i = 0; i < 6; ++i)
            ids.append(makeUuid());
        // Maps an id to its display index; an unknown id gives nullopt.
        const auto indexOf = [&ids](const QUuid &id) -> std::optional<int> {
            const qsizetype i = ids.indexOf(id);
            return i < 0 ? std::nullopt : std::optional<int>(int(i));
        };
        const auto at = [&ids](int i, double top) { return ItemPositionData{ids[i], QRectF(0, top, 100, 100)}; };
        // Tops 16, 16 and 19 count as one row while 21.5 and 180 do not, giving 3.
        QCOMPARE(GridGeometry::computeItemsPerRowFromPositions(
                     {at(0, 16), at(1, 16), at(2, 19), at(3, 21.5), at(4, 180)}, indexOf),
                 3);
        // Reported out of display order: sorted first.
        QCOMPARE(GridGeometry::computeItemsPerRowFromPositions({at(4, 180), at(1, 16), at(0, 16), at(2, 19)}, indexOf),
                 3);
        // One position or none gives 1.
        QCOMPARE(GridGeometry::computeItemsPerRowFromPositions({at(3, 40)}, indexOf), 1);
        QCOMPARE(GridGeometry::computeItemsPerRowFromPositions({}, indexOf), 1);
        // A frame of an item no longer shown sorts last and never crashes the sort.
        const ItemPositionData stale{makeUuid(), QRectF(0, 16, 100, 100)};
        // The stale id sorts last, so the first row is items 0 and 1 at top 16 and item 2 at 200
        // starts a new one, giving 2.
        QCOMPARE(
            GridGeometry::computeItemsPerRowFromPositions({stale, at(1, 16), at(0, 16), at(2, 200), stale}, indexOf),
            2);
    }

    void selectionRectIsNormalised()
    {
        // No rectangle while either corner is missing; otherwise it spans the two points in either
        // order, and equal points give a zero-size rectangle.
        QVERIFY(!GridGeometry::selectionRect(QPointF(1, 1), std::nullopt));
        QVERIFY(!GridGeometry::selectionRect(std::nullopt, QPointF(1, 1)));
        QCOMPARE(*GridGeometry::selectionRect(QPointF(100, 80), QPointF(40, 20)), QRectF(40, 20, 60, 60));
        QCOMPARE(*GridGeometry::selectionRect(QPointF(40, 20), QPointF(100, 80)), QRectF(40, 20, 60, 60));
        QCOMPARE(*GridGeometry::selectionRect(QPointF(7, 7), QPointF(7, 7)), QRectF(7, 7, 0, 0));
    }

    void autoScrollZones_data()
    {
        QTest::addColumn<double>("y");
        QTest::addColumn<double>("height");
        QTest::addColumn<int>("expected");
        using A = GridGeometry::AutoScroll;
        // The zones are 50 points deep and strict: exactly 50 from an edge is none, 49 from the
        // top is up, and anything above the view is up.
        QTest::newRow("middle") << 200.0 << 400.0 << int(A::none);
        QTest::newRow("exactly 50 below top") << 50.0 << 400.0 << int(A::none);
        QTest::newRow("exactly 50 above bottom") << 350.0 << 400.0 << int(A::none);
        QTest::newRow("top zone") << 49.0 << 400.0 << int(A::up);
        QTest::newRow("above the view") << -20.0 << 400.0 << int(A::up);
        QTest::newRow("bottom zone") << 351.0 << 400.0 << int(A::down);
        // With a height of 80 the two zones overlap: 30 is under 50 and over 30, and up wins; 60
        // is only in the bottom zone.
        QTest::newRow("low viewport, top") << 30.0 << 80.0 << int(A::up);
        QTest::newRow("low viewport, rest") << 60.0 << 80.0 << int(A::down);
    }
    void autoScrollZones()
    {
        QFETCH(double, y);
        QFETCH(double, height);
        QFETCH(int, expected);
        QCOMPARE(int(GridGeometry::autoScrollFor(y, height)), expected);
    }

    void rubberBandSetAlgebra_data()
    {
        QTest::addColumn<QStringList>("initial");
        QTest::addColumn<QRectF>("band");
        QTest::addColumn<bool>("extend");
        QTest::addColumn<QStringList>("expected");
        // Cells a..e in one row, 100 wide each; "p" is a pair (p.jpg + p.cr2) at x 500.
        QTest::newRow("plain replaces") << QStringList{"c.jpg", "d.jpg", "e.jpg"} << QRectF(10, 10, 150, 20) << false
                                        << QStringList{"a.jpg", "b.jpg"};
        QTest::newRow("extend adds") << QStringList{"e.jpg"} << QRectF(10, 10, 150, 20) << true
                                     << QStringList{"a.jpg", "b.jpg", "e.jpg"};
        QTest::newRow("extend keeps initial under band")
            << QStringList{"a.jpg"} << QRectF(110, 10, 10, 10) << true << QStringList{"a.jpg", "b.jpg"};
        QTest::newRow("pair adds both files")
            << QStringList{} << QRectF(520, 10, 10, 10) << false << QStringList{"p.cr2", "p.jpg"};
        QTest::newRow("zero-size band touches")
            << QStringList{} << QRectF(250, 50, 0, 0) << false << QStringList{"c.jpg"};
    }
    // Without extend the band replaces the selection; with extend it is added to the initial
    // selection.
    void rubberBandSetAlgebra()
    {
        QFETCH(QStringList, initial);
        QFETCH(QRectF, band);
        QFETCH(bool, extend);
        QFETCH(QStringList, expected);
        QList<DisplayItem> items;
        QHash<QString, FileItem> byName;
        for (const char *name : {"a.jpg", "b.jpg", "c.jpg", "d.jpg", "e.jpg"}) {
            const FileItem f = file(name);
            byName.insert(name, f);
            items.append(DisplayItem::single(f));
        }
        const FilePair pair{makeUuid(), file("p.jpg"), file("p.cr2")};
        byName.insert("p.jpg", pair.photoFile);
        byName.insert("p.cr2", pair.rawFile);
        items.append(DisplayItem::pair(pair));
        QSet<FileItem> start;
        for (const QString &name : initial)
            start.insert(byName.value(name));
        // Row r's frame is x = 100r, 90 wide. The band at x 10 to 160 hits rows 0 (0 to 90) and 1
        // (100 to 190), so a and b; the pair in row 5 spans 500 to 590.
        const auto frameOf = [](int row) -> std::optional<QRectF> { return QRectF(row * 100, 0, 90, 90); };
        QCOMPARE(names(rubberBandSelection(start, items, frameOf, band, extend)), expected);
    }

    void rubberBandLeavesItemsWithoutFrame()
    {
        const FileItem a = file("a.jpg");
        const FileItem far = file("far.jpg");
        const QList<DisplayItem> items{DisplayItem::single(a), DisplayItem::single(far)};
        const auto frameOf = [](int row) -> std::optional<QRectF> {
            return row == 0 ? std::optional<QRectF>(QRectF(0, 0, 90, 90)) : std::nullopt;
        };
        // far has no frame, so the band cannot judge it and it stays selected even without extend.
        QCOMPARE(names(rubberBandSelection({far}, items, frameOf, QRectF(10, 10, 5, 5), false)),
                 (QStringList{"a.jpg", "far.jpg"}));
    }

    void bandOverNearbyRowsMatchesTheFullScan()
    {
        // 40 items in a 4-column grid of 100-point cells, one of them a pair,
        // and a selected file that is not shown at all.
        QList<DisplayItem> items;
        // Row 13 is a pair, so its RAW file in the initial selection is shown through that pair.
        for (int i = 0; i < 40; ++i) {
            if (i == 13)
                items.append(DisplayItem::pair({makeUuid(), file("IMG_13.JPG"), file("IMG_13.CR2")}));
            else
                items.append(DisplayItem::single(file(QStringLiteral("p%1.jpg").arg(i))));
        }
        const auto frameOf = [](int row) -> std::optional<QRectF> {
            return QRectF((row % 4) * 100, (row / 4) * 100, 90, 90);
        };
        // elsewhere.jpg is the only selected file not in any displayed item, so it is the whole
        // outside set.
        const QSet<FileItem> initial{file("p0.jpg"), file("p39.jpg"), file("IMG_13.CR2"), file("elsewhere.jpg")};
        const QSet<FileItem> outside = selectionOutside(initial, items);
        QCOMPARE(outside, QSet<FileItem>{file("elsewhere.jpg")});
        const QList<QRectF> bands{QRectF(50, 150, 200, 120), QRectF(0, 0, 1, 1), QRectF(95, 95, 10, 10),
                                  QRectF(0, 990, 400, 5), QRectF(310, 320, 80, 500)};
        for (const QRectF &band : bands) {
            // The rows whose cells reach the band's vertical extent.
            const int first = std::max(0, int(band.top()) / 100 * 4);
            const int end = std::min(40, (int(band.bottom()) / 100 + 1) * 4);
            // Scanning only those rows plus the outside set must give the same result as the full
            // scan, with and without extend.
            for (bool extend : {false, true})
                QCOMPARE(rubberBandSelectionInRows(initial, outside, items, frameOf, band, extend, first, end),
                         rubberBandSelection(initial, items, frameOf, band, extend));
        }
    }

    void indexMapsBothFilesOfAPair()
    {
        const FileItem single = file("x.jpg");
        const FilePair pair{makeUuid(), file("p.jpg"), file("p.cr2")};
        const DisplayItemIndex index({DisplayItem::single(single), DisplayItem::pair(pair)});
        // A single maps to its own id, and both files of a pair map to the pair's id, which sits
        // at row 1.
        QCOMPARE(index.displayItemID(single.id), std::optional<QUuid>(single.id));
        QCOMPARE(index.displayItemID(pair.photoFile.id), std::optional<QUuid>(pair.id));
        QCOMPARE(index.displayItemID(pair.rawFile.id), std::optional<QUuid>(pair.id));
        QCOMPARE(index.rowOf(pair.id), std::optional<int>(1));
        // A file of an earlier listing (same path, earlier id) has no entry by id,
        // but the selection, matched by path, still finds its item.
        FileItem earlier = pair.rawFile;
        earlier.id = makeUuid();
        // The new id has no entry, but displayIdsOf still finds the pair by the file's path.
        QVERIFY(!index.displayItemID(earlier.id));
        QCOMPARE(index.displayIdsOf({earlier}), QSet<QUuid>{pair.id});
        // An empty list gives an empty set of display ids.
        QVERIFY(DisplayItemIndex(QList<DisplayItem>{}).allDisplayIds().isEmpty());
    }
};

QTEST_GUILESS_MAIN(ExplorerLogicTest)
#include "tst_explorerlogic.moc"
