/*
 * Checks the texts a pane's status bar and selection summary show, and the byte-count formatting
 * they use, against tables of inputs and expected strings. Each data function builds rows in QTest
 * columns, and its paired slot fetches one row, calls PaneBarTexts or ByteCountFormat, and
 * compares the result. Selections are built from FakeItems entries and summarised with the same
 * totals the selection state computes. The locale is fixed once before any row runs, because every
 * expected text depends on its digit grouping and decimal point.
 */
#include "explorer/PaneBarTexts.h"

#include "platform/ByteCountFormat.h"
#include "support/FakeItems.h"

#include <QLocale>
#include <QtTest>

#include <limits>

namespace {
// The summary of a selection as the bar makes it, with the counts the
// selection state keeps.
PaneBarTexts::SelectionSummaryContent summaryOf(const QSet<FileItem> &selection,
                                                const std::optional<FileMetadata> &metadata)
{
    return PaneBarTexts::selectionSummary(selection, SelectionTotals::of(selection), metadata);
}
} // namespace

using PaneBarTexts::Badge;
using PaneBarTexts::ExposureValue;
using Kind = PaneBarTexts::SelectionSummaryContent::Kind;

Q_DECLARE_METATYPE(std::optional<QString>)

// The texts of a pane's status bar and selection summary, and the byte
// counts they (and the conflict dialog) show.
class PaneBarTextsTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Every expected text assumes US English: "," groups thousands as in "2,000 TB" and "." marks
    // decimals as in "24.3 MB". Another default locale would change both.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

    // Units step by 1000, not 1024. 1000 bytes is "1 KB" and 1499 is still "1 KB", so kilobytes
    // carry no decimals, while 24300000 gives "24.3 MB" and 2370000000 gives "2.37 GB". The value
    // 999999 is expected as "1 MB" rather than "1,000 KB", so rounding that reaches 1000 moves up
    // to the next unit.
    void byteCounts_data()
    {
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<bool>("uptoTerabytes");
        QTest::addColumn<QString>("text");
        QTest::newRow("zero") << qint64(0) << true << "0 bytes";
        QTest::newRow("one") << qint64(1) << true << "1 byte";
        QTest::newRow("999") << qint64(999) << true << "999 bytes";
        QTest::newRow("1000") << qint64(1000) << true << "1 KB";
        QTest::newRow("1499") << qint64(1499) << true << "1 KB";
        QTest::newRow("532 KB") << qint64(532400) << true << "532 KB";
        QTest::newRow("rounds up a unit") << qint64(999999) << true << "1 MB";
        QTest::newRow("24.3 MB") << qint64(24300000) << true << "24.3 MB";
        QTest::newRow("2.37 GB") << qint64(2370000000) << true << "2.37 GB";
        QTest::newRow("1.5 TB") << qint64(1500000000000) << true << "1.5 TB";
        // With terabytes as the largest unit, 2000000000000000 bytes stays in TB with a grouped
        // count. The next row lets the same value reach PB.
        QTest::newRow("capped at TB") << qint64(2000000000000000) << true << "2,000 TB";
        QTest::newRow("petabytes") << qint64(2000000000000000) << false << "2 PB";
        // The largest qint64 checks that the formatting still holds at the top of the range when
        // exabytes are allowed.
        QTest::newRow("largest") << std::numeric_limits<qint64>::max() << false << "9.22 EB";
    }
    void byteCounts()
    {
        QFETCH(qint64, bytes);
        QFETCH(bool, uptoTerabytes);
        QFETCH(QString, text);
        // The bool column picks the largest unit, so one table covers both limits.
        QCOMPARE(ByteCountFormat::format(bytes, uptoTerabytes ? ByteCountFormat::LargestUnit::terabytes
                                                              : ByteCountFormat::LargestUnit::exabytes),
                 text);
    }

    // Each row's expected list has four slots, so absent parts compare as empty strings. The empty
    // folder shows no file/folder line. Rows with zero size show no size, so in these rows size
    // appears only when it is non-zero. Free space appears only when the optional is set.
    void statusBar_data()
    {
        QTest::addColumn<int>("files");
        QTest::addColumn<int>("folders");
        QTest::addColumn<qint64>("size");
        QTest::addColumn<std::optional<qint64>>("available");
        QTest::addColumn<QStringList>("texts"); // item count, counts, size, free space; "" when left out
        QTest::newRow("empty folder") << 0 << 0 << qint64(0) << std::optional<qint64>(5000000000)
                                      << QStringList{"0 items", "", "", "5 GB available"};
        QTest::newRow("three folders") << 0 << 3 << qint64(0) << std::optional<qint64>()
                                       << QStringList{"3 items", "0 files, 3 folders", "", ""};
        QTest::newRow("one empty file") << 1 << 0 << qint64(0) << std::optional<qint64>()
                                        << QStringList{"1 item", "1 file, 0 folders", "", ""};
        QTest::newRow("mixed") << 12 << 1 << qint64(24300000) << std::optional<qint64>(1200000000000)
                               << QStringList{"13 items", "12 files, 1 folder", "24.3 MB", "1.2 TB available"};
    }
    void statusBar()
    {
        QFETCH(int, files);
        QFETCH(int, folders);
        QFETCH(qint64, size);
        QFETCH(std::optional<qint64>, available);
        QFETCH(QStringList, texts);
        // The item total passed in is files plus folders, which is what the first text counts: 12
        // + 1 gives "13 items".
        FolderStats stats{files + folders, files, folders, size, available};
        const PaneBarTexts::StatusBarContent content = PaneBarTexts::statusBar(stats);
        // Optional texts collapse to empty strings so they match the four-slot rows.
        QCOMPARE((QStringList{content.itemCount, content.fileCount.value_or(QString()),
                              content.totalSize.value_or(QString()), content.available.value_or(QString())}),
                 texts);
    }

    // Folders never count as selected files: two folders give kind none, and a folder with one
    // photo gives the one-file summary. The pair row expects one type badge for the JPG and one
    // for the CR2.
    void severalFiles_data()
    {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("selected");
        QTest::addColumn<QStringList>("badges");
        QTest::newRow("nothing") << QStringList{} << int(Kind::none) << "" << QStringList{};
        QTest::newRow("folders only") << QStringList{"A/", "B/"} << int(Kind::none) << "" << QStringList{};
        QTest::newRow("a folder and a photo")
            << QStringList{"A/", "a.jpg"} << int(Kind::oneFile) << "" << QStringList{};
        QTest::newRow("a pair") << QStringList{"IMG_1.JPG", "IMG_1.CR2"} << int(Kind::severalFiles)
                                << "2 files selected" << QStringList{"1 photos", "1 RAW"};
        QTest::newRow("no images") << QStringList{"a.txt", "b.txt", "c.txt"} << int(Kind::severalFiles)
                                   << "3 files selected" << QStringList{};
    }
    void severalFiles()
    {
        QFETCH(QStringList, names);
        QFETCH(int, kind);
        QFETCH(QString, selected);
        QFETCH(QStringList, badges);
        QSet<FileItem> selection;
        // A trailing slash marks a folder. Every file gets 1500000 bytes so the expected total is
        // predictable.
        for (const QString &name : names)
            selection.insert(name.endsWith(u'/') ? FakeItems::folder(name.chopped(1)) : FakeItems::item(name, 1500000));
        const PaneBarTexts::SelectionSummaryContent content = summaryOf(selection, std::nullopt);
        QCOMPARE(int(content.kind), kind);
        QCOMPARE(content.filesSelected, selected);
        QStringList shown;
        for (const Badge &badge : content.typeBadges)
            shown.append(badge.text);
        QCOMPARE(shown, badges);
        // Only the severalFiles rows hold files alone, so names.size() is the file count. For the
        // pair that is 3000000 bytes.
        if (content.kind == Kind::severalFiles)
            QCOMPARE(content.totalSize, ByteCountFormat::format(1500000 * names.size()));
    }

    // Dimensions come first in the facts, joined by a multiplication sign, followed by the camera
    // model. Exposure entries appear only for fields that are set. A focal length of 35.9 is
    // expected as "35mm", so the fraction is dropped rather than rounded. An infinite focal length
    // yields no exposure entry at all, and with no dimensions there are no facts either.
    void oneFile_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<FileMetadata>("metadata");
        QTest::addColumn<QStringList>("facts");
        QTest::addColumn<QStringList>("exposure"); // label + value
        FileMetadata sizeOnly;
        sizeOnly.width = 6000;
        sizeOnly.height = 4000;
        QTest::newRow("dimensions only") << "a.jpg" << sizeOnly << QStringList{"6000\u00D74000"} << QStringList{};
        FileMetadata full = sizeOnly;
        full.cameraModel = "X-T5";
        full.iso = 400;
        full.aperture = 2.0;
        full.shutterSpeed = "1/250";
        full.focalLength = 35.9;
        QTest::newRow("full") << "a.jpg" << full << QStringList{"6000\u00D74000", "X-T5"}
                              << QStringList{"ISO400", "f/2.0", "1/250", "35mm"};
        FileMetadata odd;
        odd.focalLength = std::numeric_limits<double>::infinity();
        QTest::newRow("focal length without a whole number") << "a.jpg" << odd << QStringList{} << QStringList{};
    }
    void oneFile()
    {
        QFETCH(QString, name);
        QFETCH(FileMetadata, metadata);
        QFETCH(QStringList, facts);
        QFETCH(QStringList, exposure);
        // Every row uses a 2400000-byte file, which formats as "2.4 MB".
        const PaneBarTexts::SelectionSummaryContent content = summaryOf({FakeItems::item(name, 2400000)}, metadata);
        QCOMPARE(content.kind, Kind::oneFile);
        QCOMPARE(content.name, name);
        QCOMPARE(content.size, QStringLiteral("2.4 MB"));
        QStringList shownFacts;
        for (const Badge &badge : content.facts)
            shownFacts.append(badge.text);
        QCOMPARE(shownFacts, facts);
        QStringList shownExposure;
        for (const ExposureValue &value : content.exposure)
            shownExposure.append(value.label + value.value);
        QCOMPARE(shownExposure, exposure);
    }

    // A date taken alone yields a single fact with the calendar symbol. The 14:00 hour must not
    // appear, so only the date part is shown.
    void oneFileWithADate()
    {
        FileMetadata metadata;
        metadata.dateTaken = QDateTime(QDate(2024, 3, 5), QTime(14, 0));
        const auto content = summaryOf({FakeItems::item("a.jpg")}, metadata);
        QCOMPARE(content.facts.size(), 1);
        QCOMPARE(content.facts.first().symbol, QStringLiteral("calendar"));
        QVERIFY(content.facts.first().text.contains("2024"));
        QVERIFY(!content.facts.first().text.contains("14"));
    }
};

QTEST_GUILESS_MAIN(PaneBarTextsTest)
#include "tst_panebartexts.moc"
