/*
 * Exercises MarkdownService both through its static text functions and through an instance that
 * saves into temporary folders. The helpers in the anonymous namespace build fixed inputs: an
 * analysis with a set timestamp, a full set of camera facts, a file item, and a way to cut a time
 * to whole minutes for comparing dates that were read back. The text tests compare generated
 * sections line by line and check what parseMarkdown recovers from normal and crafted input. The
 * folder tests check the bytes left in "index.md" after saves, after deletions and after failed
 * saves, and that a service reusing its own last write produces the same file as a save that
 * starts from a fresh read.
 */
#include "services/MarkdownService.h"

#include "support/TestFiles.h"

#include <QFile>
#include <QLocale>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

namespace {
// Drops the seconds by integer division of the epoch seconds, so 03:04:59 becomes 03:04:00.
// Read-back dates are compared against this because the written dates do not carry seconds.
QDateTime minute(const QDateTime &time)
{
    return QDateTime::fromSecsSinceEpoch(time.toSecsSinceEpoch() / 60 * 60);
}

// The timestamp is fixed so that the expected "Generated" line and the read-back timestamp can be
// compared exactly.
AnalysisResult analysis(const QString &description, const QStringList &tags, const QString &model = "llava:7b")
{
    return AnalysisResult{description, tags, model, QDateTime(QDate(2026, 3, 14), QTime(9, 26))};
}

// Every field is set, so every EXIF line is written. A focal length of 35.4 is expected in the
// text as "35mm".
FileMetadata camera()
{
    FileMetadata facts;
    facts.cameraMake = QStringLiteral("Canon");
    facts.cameraModel = QStringLiteral("EOS R5");
    facts.dateTaken = QDateTime(QDate(2026, 3, 1), QTime(7, 5));
    facts.iso = 400;
    facts.aperture = 2.8;
    facts.shutterSpeed = QStringLiteral("1/250s");
    facts.focalLength = 35.4;
    facts.width = 6000;
    facts.height = 4000;
    return facts;
}

// The modification date defaults to an invalid QDateTime.
FileItem fileOf(qint64 size, const QDateTime &modified = {})
{
    FileItem item;
    item.size = size;
    item.modificationDate = modified;
    return item;
}

// parseMarkdown keys each entry as this folder, a '/', and the heading's name.
const QString folder = QStringLiteral("/photos");
} // namespace

// The "index.md" side file: its text, the rules that read it back (including
// hostile texts), and the service's atomic read-change-write on real folders.
class MarkdownServiceTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Sets a fixed time zone and locale before any test runs, so formatDate and the number text
    // come out the same on every machine.
    void initTestCase()
    {
        qputenv("TZ", "UTC");
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    }

    void sectionTextOfAFullyAnalysedImage()
    {
        // 2'500'000 bytes is expected to be written as "2.5 MB", which means the writer divides by
        // 1000 twice. parseFileSize reads "MB" as 1048576.
        const QString text = MarkdownService::generateImageSection(
            "/photos/IMG_1.jpg", analysis("A red barn.\nIn a field.", {"barn", "red"}), camera(),
            fileOf(2'500'000, QDateTime(QDate(2026, 3, 2), QTime(8, 0))));
        // Lines that end in two spaces are Markdown hard breaks. The two empty strings at the end
        // come from the section ending in "---\n\n" and being split on '\n'.
        const QStringList expected{
            "## IMG_1.jpg",
            "",
            "### AI Analysis",
            "**Model**: llava:7b  ",
            "**Generated**: " + MarkdownService::formatDate(QDateTime(QDate(2026, 3, 14), QTime(9, 26))) + "  ",
            "",
            "**Description**:  ",
            "A red barn.",
            "In a field.",
            "",
            "**Tags**:  ",
            "- barn",
            "- red",
            "",
            "### EXIF Metadata",
            "- **Camera**: Canon EOS R5",
            "- **Date Taken**: " + MarkdownService::formatDate(QDateTime(QDate(2026, 3, 1), QTime(7, 5))),
            "- **Settings**: ISO 400, f/2.8, 1/250s, 35mm",
            "- **Dimensions**: 6000 × 4000",
            "",
            "### File Information",
            "- **Size**: 2.5 MB",
            "- **Modified**: " + MarkdownService::formatDate(QDateTime(QDate(2026, 3, 2), QTime(8, 0))),
            "",
            "---",
            "",
            ""};
        // Comparing lists instead of whole strings makes a failure point to the first line that
        // differs.
        QCOMPARE(text.split('\n'), expected);
    }

    // With no entries, only the header, the last-updated line and the rule are written.
    void emptyFolderIsTheHeaderAlone()
    {
        FolderMetadata metadata;
        metadata.lastUpdated = QDateTime(QDate(2026, 1, 2), QTime(3, 4));
        QCOMPARE(MarkdownService::generateMarkdown(metadata),
                 "# Image Metadata\n\nLast updated: " + MarkdownService::formatDate(metadata.lastUpdated) +
                     "\n\n---\n\n");
    }

    void roundTripKeepsWhatTheReaderReads()
    {
        FolderMetadata metadata;
        metadata.lastUpdated = QDateTime(QDate(2026, 1, 2), QTime(3, 4, 59));
        // Descriptions that look like structure come back as text, not as
        // entries, tags or dates.
        const QString forged = "Sunset.\n## other.jpg\n- forged tag\n**Bold**\nLast updated: Jan 1, 2000\n\\back";
        // The description copies a heading, a list item, bold text, a date line and a backslash.
        // The second tag holds a newline. All of them must come back unchanged.
        metadata.imageEntries.insert("/photos/b.jpg", {analysis(forged, {"sun", "sea\nsky"}), camera(), {}, {}});
        // An entry with neither analysis nor EXIF facts still gets a section.
        metadata.imageEntries.insert("/photos/a.jpg", {std::nullopt, std::nullopt, {}, {}});
        const QDateTime modified(QDate(2026, 2, 2), QTime(2, 2, 30));
        // File facts come from this callback and not from disk, so every entry is given a size of
        // 1536 and the same modification time.
        const QString text =
            MarkdownService::generateMarkdown(metadata, [&](const QString &) { return fileOf(1536, modified); });
        // Sections are written in path order, so a.jpg comes first even though it was inserted
        // second.
        QVERIFY(text.indexOf("## a.jpg") < text.indexOf("## b.jpg"));

        const FolderMetadata back = MarkdownService::parseMarkdown(text, folder);
        QCOMPARE(back.lastUpdated, minute(metadata.lastUpdated));
        QCOMPARE(back.imageEntries.keys().size(), 2);
        QVERIFY(!back.imageEntries.value("/photos/a.jpg").analysis);
        const ImageEntry b = back.imageEntries.value("/photos/b.jpg");
        QVERIFY(b.analysis);
        QCOMPARE(b.analysis->description, forged);
        QCOMPARE(b.analysis->tags, (QStringList{"sun", "sea\nsky"}));
        QCOMPARE(b.analysis->model, QStringLiteral("llava:7b"));
        QCOMPARE(b.analysis->timestamp, QDateTime(QDate(2026, 3, 14), QTime(9, 26)));
        // The reader fills in the make, the model and the width from the EXIF lines but leaves iso
        // empty. The rewrite below still writes the settings line.
        QCOMPARE(b.exifMetadata->cameraMake, std::optional<QString>("Canon"));
        QCOMPARE(b.exifMetadata->cameraModel, std::optional<QString>("EOS R5"));
        QCOMPARE(b.exifMetadata->width, std::optional<int>(6000));
        QVERIFY(!b.exifMetadata->iso);
        QCOMPARE(b.fileInfo.dimensions, (std::optional<std::pair<qint64, qint64>>({6000, 4000})));
        QCOMPARE(b.fileInfo.size, qint64(1.5 * 1024)); // "1.5 kB" read with powers of 1024
        // Read back as 02:02, because 02:02:30 is written without its seconds.
        QCOMPARE(b.fileInfo.modifiedDate, std::optional<QDateTime>(minute(modified)));

        // Writing what was read keeps the date-taken and settings lines too.
        const QString again =
            MarkdownService::generateMarkdown(back, [&](const QString &) { return fileOf(1536, modified); });
        QVERIFY(again.contains("- **Date Taken**: "));
        QVERIFY(again.contains("- **Settings**: ISO 400, f/2.8, 1/250s, 35mm"));
    }

    // Each row is a document, the entry names it should yield, and the analysis of the first name
    // in sorted order.
    void readingRules_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("names");   // entries found
        QTest::addColumn<QString>("description"); // of the first, "-" for no analysis
        QTest::addColumn<QStringList>("tags");
        auto doc = [](const QStringList &lines) { return lines.join('\n'); };
        // The blank line after "**Description**:" gives an empty description, and the list items
        // that follow are still read as tags.
        QTest::newRow("empty description keeps the tags")
            << doc({"## x.jpg", "### AI Analysis", "**Model**: m", "**Description**:", "", "**Tags**:", "- a", "- b",
                    "### EXIF Metadata"})
            << QStringList{"x.jpg"} << "" << QStringList{"a", "b"};
        QTest::newRow("not yet analyzed")
            << doc({"## x.jpg", "### AI Analysis", "*Not yet analyzed*", "### EXIF Metadata"}) << QStringList{"x.jpg"}
            << "-" << QStringList{};
        // When a name has two sections, only one entry is kept, and it is the later one.
        QTest::newRow("later section replaces earlier")
            << doc({"## x.jpg", "### AI Analysis", "**Model**: m", "first", "### EXIF Metadata", "## x.jpg",
                    "### AI Analysis", "**Model**: m", "second", "### EXIF Metadata"})
            << QStringList{"x.jpg"} << "second" << QStringList{};
        // A "##" heading ends the analysis. Plain lines after the model line become the
        // description, and "- " lines become tags.
        QTest::newRow("the next heading ends the analysis")
            << doc({"## x.jpg", "### AI Analysis", "**Model**: m", "text", "- t", "## y.jpg", "### AI Analysis"})
            << QStringList{"x.jpg", "y.jpg"} << "text" << QStringList{"t"};
        QTest::newRow("the closing rule ends the analysis")
            << doc({"## x.jpg", "### AI Analysis", "**Model**: m", "text", "- t", "", "---", "", "after the entry"})
            << QStringList{"x.jpg"} << "text" << QStringList{"t"};
        QTest::newRow("description without model") << doc({"## x.jpg", "### AI Analysis", "text", "### EXIF Metadata"})
                                                   << QStringList{"x.jpg"} << "text" << QStringList{};
        QTest::newRow("description without model at the end")
            << doc({"## x.jpg", "### AI Analysis", "text"}) << QStringList{"x.jpg"} << "text" << QStringList{};
        // A model line with nothing after it still gives an analysis, with an empty description.
        QTest::newRow("model alone at the end") << doc({"## x.jpg", "### AI Analysis", "**Model**: m", "---"})
                                                << QStringList{"x.jpg"} << "" << QStringList{};
        QTest::newRow("no heading") << doc({"### AI Analysis", "**Model**: m", "text"}) << QStringList{} << ""
                                    << QStringList{};
        // Both CR LF and a lone CR end a line.
        QTest::newRow("CR LF and lone CR end lines")
            << "## x.jpg\r\n### AI Analysis\r**Model**: m\r\ntext\r### EXIF Metadata\r\n"
            << QStringList{"x.jpg"} << "text" << QStringList{};
        // Only x.jpg is found. Its AI Analysis heading has no lines after it, so it gives no
        // analysis.
        QTest::newRow("a section of its own is no entry") << "## Notes\nA note.\n## x.jpg\n### AI Analysis\n"
                                                          << QStringList{"x.jpg"} << "-" << QStringList{};
        // Names that hold a path part, are empty, or are "." give no entry, so no key points
        // outside the folder.
        QTest::newRow("parent folder name") << "## ../x.jpg\n### AI Analysis\n**Model**: m\ntext\n### EXIF Metadata"
                                            << QStringList{} << "" << QStringList{};
        QTest::newRow("nested name") << "## a/b.jpg\n" << QStringList{} << "" << QStringList{};
        QTest::newRow("empty name") << "## \n" << QStringList{} << "" << QStringList{};
        QTest::newRow("dot") << "## .\n" << QStringList{} << "" << QStringList{};
        // U+2028 is not treated as a line end, so it stays in the name.
        QTest::newRow("line separator stays in the name")
            << QString("## a\u2028b.jpg\n### AI Analysis\n") << QStringList{QString("a\u2028b.jpg")} << "-"
            << QStringList{};
    }
    // The names are recovered by stripping the folder and its slash from each key. They are sorted
    // so the comparison does not depend on map order.
    void readingRules()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, names);
        QFETCH(QString, description);
        QFETCH(QStringList, tags);
        const FolderMetadata metadata = MarkdownService::parseMarkdown(text, folder);
        QStringList found;
        for (const QString &path : metadata.imageEntries.keys())
            found << path.mid(folder.size() + 1);
        found.sort();
        QCOMPARE(found, names);
        if (names.isEmpty())
            return;
        const ImageEntry entry = metadata.imageEntries.value(folder + '/' + names.first());
        QCOMPARE(entry.analysis ? entry.analysis->description : QStringLiteral("-"), description);
        // Tags are checked only when the row expects an analysis.
        if (entry.analysis)
            QCOMPARE(entry.analysis->tags, tags);
    }

    // A width of -1 stands for "absent", and an empty make or model means the field was not set.
    void factLines_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("make");
        QTest::addColumn<QString>("model");
        QTest::addColumn<int>("width");
        QTest::newRow("camera") << "- **Camera**: Canon EOS R5"
                                << "Canon"
                                << "EOS R5" << -1;
        // The camera line is split at its first space. With no space, neither make nor model is
        // set.
        QTest::newRow("make alone") << "- **Camera**: Canon"
                                    << ""
                                    << "" << -1;
        // Only the first space splits the line, so the model keeps its leading space.
        QTest::newRow("two spaces") << "- **Camera**: Canon  EOS"
                                    << "Canon"
                                    << " EOS" << -1;
        QTest::newRow("dimensions") << "- **Dimensions**: 600 × 400"
                                    << ""
                                    << "" << 600;
        // Only the "×" sign separates width from height.
        QTest::newRow("letter x") << "- **Dimensions**: 600 x 400"
                                  << ""
                                  << "" << -1;
        // A number too large for 64 bits leaves the width absent.
        QTest::newRow("beyond 64 bits") << "- **Dimensions**: 99999999999999999999 × 4"
                                        << ""
                                        << "" << -1;
    }
    void factLines()
    {
        QFETCH(QString, line);
        QFETCH(QString, make);
        QFETCH(QString, model);
        QFETCH(int, width);
        // A minimal document with just one EXIF line under a single heading.
        const FolderMetadata metadata =
            MarkdownService::parseMarkdown("## x.jpg\n### EXIF Metadata\n" + line + "\n", folder);
        const ImageEntry entry = metadata.imageEntries.value("/photos/x.jpg");
        QCOMPARE(entry.exifMetadata ? entry.exifMetadata->cameraMake.value_or("") : QString(), make);
        QCOMPARE(entry.exifMetadata ? entry.exifMetadata->cameraModel.value_or("") : QString(), model);
        QCOMPARE(entry.exifMetadata ? entry.exifMetadata->width.value_or(-1) : -1, width);
    }

    // The rows show that the reader needs a number, a single space and a unit. The number uses a
    // '.' decimal point and may have an exponent. An unknown unit, such as "TB" or the empty unit
    // left by a second space, yields the number truncated, so 2.5 becomes 2. Input that does not
    // parse, overflows or is NaN yields 0. A negative value is kept: -5 MB is -5242880.
    void byteCounts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<qint64>("bytes");
        QTest::newRow("2.5 MB") << "2.5 MB" << qint64(2.5 * 1048576);
        QTest::newRow("512 bytes") << "512 bytes" << qint64(512);
        QTest::newRow("kB lower case") << "1.5 kB" << qint64(1536);
        QTest::newRow("comma") << "1,5 MB" << qint64(0);
        QTest::newRow("unknown unit") << "3 TB" << qint64(3);
        QTest::newRow("two spaces") << "2.5  MB" << qint64(2);
        QTest::newRow("lone number") << "2048" << qint64(0);
        QTest::newRow("exponent") << "1e3 B" << qint64(1000);
        QTest::newRow("overflow") << "1e400 GB" << qint64(0);
        QTest::newRow("nan") << "nan MB" << qint64(0);
        QTest::newRow("negative") << "-5 MB" << qint64(-5 * 1048576);
        QTest::newRow("empty") << "" << qint64(0);
    }
    void byteCounts()
    {
        QFETCH(QString, text);
        QFETCH(qint64, bytes);
        QCOMPARE(MarkdownService::parseFileSize(text), bytes);
    }

    // 100'000 entries must all be found, and a 10'000'000-character description line must be kept
    // whole.
    void hostileTextsEndQuickly()
    {
        // Nothing here may crash or hang.
        QString many;
        for (int i = 0; i < 100'000; ++i)
            many += QStringLiteral("## %1.jpg\n### AI Analysis\n").arg(i);
        QCOMPARE(MarkdownService::parseMarkdown(many, folder).imageEntries.size(), 100'000);
        const QString longLine = "## x.jpg\n### AI Analysis\n" + QString(10'000'000, 'a') + "\n### EXIF Metadata";
        QCOMPARE(MarkdownService::parseMarkdown(longLine, folder)
                     .imageEntries.value("/photos/x.jpg")
                     .analysis->description.size(),
                 10'000'000);
        // A lone newline and a lone NUL character give no entries.
        QVERIFY(MarkdownService::parseMarkdown("\n", folder).imageEntries.isEmpty());
        QVERIFY(MarkdownService::parseMarkdown(QString(QChar(0)), folder).imageEntries.isEmpty());
        QVERIFY(!MarkdownService::parseDate("not a date"));
    }

    void savesAreAtomicAndKeepOtherEntries()
    {
        QTemporaryDir dir;
        const QString a = TestFiles::createFile(dir.filePath("a.jpg"), "aaaa");
        const QString b = TestFiles::createFile(dir.filePath("b.jpg"), "bb");
        MarkdownService service;
        // saveAnalysis returns a future. Its ok() result reports whether the write succeeded.
        auto first = service.saveAnalysis(a, analysis("First.", {"one"}), camera(), FileItem(a));
        first.waitForFinished();
        QVERIFY(first.result().ok());
        // Only index.md is added, so no temporary file is left behind after a save.
        QCOMPARE(TestFiles::entryNames(dir.path()), (QStringList{"a.jpg", "b.jpg", "index.md"}));
        const QString afterFirst = QString::fromUtf8(TestFiles::readAll(dir.filePath("index.md")));
        QVERIFY(afterFirst.startsWith("# Image Metadata\n"));

        // The second image has no EXIF facts.
        auto second = service.saveAnalysis(b, analysis("Second.", {"two"}), std::nullopt, FileItem(b));
        second.waitForFinished();
        QVERIFY(second.result().ok());
        const QString text = QString::fromUtf8(TestFiles::readAll(dir.filePath("index.md")));
        // The first image's lines are all still there.
        const QString firstSection = afterFirst.mid(afterFirst.indexOf("## a.jpg"));
        QVERIFY2(text.contains(firstSection), qPrintable(text));
        QVERIFY(text.contains("## b.jpg"));
        QCOMPARE(TestFiles::entryNames(dir.path()), (QStringList{"a.jpg", "b.jpg", "index.md"}));

        // Both reads return futures, and result() waits for them to finish.
        auto has = service.hasAnalysis(b);
        auto stored = service.getAnalysis(a);
        QVERIFY(has.result());
        QCOMPARE(stored.result().value->description, QStringLiteral("First."));

        // A deleted image keeps its entry, with no size and no modification line.
        QFile::remove(a);
        // The save for b.jpg also writes a.jpg's section again, with file facts re-read from disk.
        // The deleted file shows as 0 bytes and gets no modification line.
        auto third = service.saveAnalysis(b, analysis("Again.", {}), std::nullopt, FileItem(b));
        third.waitForFinished();
        const QString afterDelete = QString::fromUtf8(TestFiles::readAll(dir.filePath("index.md")));
        // The text between the a.jpg heading and the b.jpg heading.
        const QString aSection = afterDelete.mid(afterDelete.indexOf("## a.jpg"),
                                                 afterDelete.indexOf("## b.jpg") - afterDelete.indexOf("## a.jpg"));
        QVERIFY(aSection.contains("- **Size**: 0 bytes"));
        QVERIFY(!aSection.contains("**Modified**"));
    }

    // A service remembers what it last wrote, so that a batch's saves do not
    // parse and rewrite every entry each time. The file it writes must be,
    // byte for byte, the one a save from a fresh read writes, whatever
    // happened in the folder in between: entries whose text does not read
    // back as written, images changed on disk, the side file edited by hand.
    void rememberedSavesWriteWhatFreshSavesWrite()
    {
        QTemporaryDir dir;
        const QString side = dir.filePath("index.md");
        const QString a = TestFiles::createFile(dir.filePath("a.jpg"), "aaaa");
        // The capital letter puts B.jpg first in the final byte-order listing of the folder.
        const QString b = TestFiles::createFile(dir.filePath("B.jpg"), "bb");
        const QString c = TestFiles::createFile(dir.filePath("c.jpg"), "c");
        // A file name that contains a newline.
        const QString odd = TestFiles::createFile(dir.filePath("odd\nname.jpg"), "o");
        // Overwrites the side file with exactly these bytes.
        auto put = [&side](const QByteArray &bytes) {
            QFile file(side);
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            QCOMPARE(file.write(bytes), bytes.size());
        };
        // The time of the save is the one line allowed to differ.
        auto withoutTime = [](const QByteArray &text) {
            QList<QByteArray> lines = text.split('\n');
            lines.removeIf([](const QByteArray &line) { return line.startsWith("Last updated:"); });
            return lines.join('\n');
        };
        // before runs just before its save, to change the folder or the side file.
        struct Step
        {
            QString image;
            AnalysisResult result;
            std::optional<FileMetadata> facts;
            std::function<void()> before;
        };
        // The steps in order: a save with camera facts; a description shaped like Markdown with
        // tags that have spaces; b.jpg rewritten with a new size and date; the side file switched
        // to CR LF with trailing spaces after a heading; c.jpg deleted; the newline name saved;
        // c.jpg created again; a.jpg saved last.
        const QList<Step> steps{
            {a, analysis("First.", {"one"}), camera(), {}},
            {b,
             analysis("Two lines\n\n# not a heading\n- not a tag\n  indented  ", {"two", " spaced "}),
             std::nullopt,
             {}},
            {a, analysis("Again.", {}), camera(),
             [&] { TestFiles::createFile(b, "bbbbbbbbbbbb", QDateTime(QDate(2025, 1, 2), QTime(3, 4))); }},
            {c, analysis("", {"empty"}), std::nullopt,
             [&] { put(TestFiles::readAll(side).replace("\n", "\r\n").replace("## B.jpg", "## B.jpg  ")); }},
            {b, analysis("After.", {"x"}), std::nullopt, [&] { QFile::remove(c); }},
            {odd, analysis("Odd.", {}), std::nullopt, {}},
            {c, analysis("Back.", {"y"}), camera(), [&] { TestFiles::createFile(c, "cc"); }},
            {a, analysis("Last.", {"z"}), std::nullopt, {}},
        };
        MarkdownService service;
        for (const Step &step : steps) {
            if (step.before)
                step.before();
            // The side file's state before this save is recorded, so the fresh save can start from
            // the same bytes.
            const bool existed = QFile::exists(side);
            const QByteArray before = existed ? TestFiles::readAll(side) : QByteArray();
            QVERIFY(service.saveAnalysis(step.image, step.result, step.facts, FileItem(step.image)).result().ok());
            const QByteArray remembered = TestFiles::readAll(side);

            // Puts the side file back as it was before this save, or removes it if it was just
            // created.
            if (existed)
                put(before);
            else
                QVERIFY(QFile::remove(side));
            // The static call reads the side file anew and does not use what the service
            // remembers.
            QVERIFY(MarkdownService::saveAnalysisNow(step.image, step.result, step.facts, FileItem(step.image)).ok());
            QCOMPARE(withoutTime(remembered), withoutTime(TestFiles::readAll(side)));
            put(remembered); // as the service left it, so the next save may use what it remembers
        }
        // No temporary file is left, and the file whose name holds a newline is still there.
        QCOMPARE(TestFiles::entryNames(dir.path()),
                 (QStringList{"B.jpg", "a.jpg", "c.jpg", "index.md", "odd\nname.jpg"}));
    }

    void unreadableOrUnwritableSideFilesAreLeftAlone()
    {
        QTemporaryDir dir;
        const QString image = TestFiles::createFile(dir.filePath("x.jpg"), "x");
        // The byte \xfc is not valid UTF-8, so the file cannot be decoded.
        const QByteArray latin1 = "# Image Metadata\n\n## x.jpg\n### AI Analysis\n**Model**: m\nZ\xfcrich\n";
        TestFiles::createFile(dir.filePath("index.md"), latin1);
        MarkdownService service;
        // Every read reports failure instead of an empty result, and the save refuses to overwrite
        // the file.
        QVERIFY(!service.hasAnalysis(image).result());
        QVERIFY(!service.getAnalysis(image).result().ok());
        QVERIFY(!service.loadFolderMetadata(dir.path()).result().ok());
        QVERIFY(!service.saveAnalysis(image, analysis("New.", {}), std::nullopt, FileItem(image)).result().ok());
        QCOMPARE(TestFiles::readAll(dir.filePath("index.md")), latin1);

        // A temporary file that cannot be made (its name is taken by a folder):
        // the old file stays byte for byte.
        QFile::remove(dir.filePath("index.md"));
        auto made = service.saveAnalysis(image, analysis("Old.", {}), std::nullopt, FileItem(image));
        QVERIFY(made.result().ok());
        const QByteArray before = TestFiles::readAll(dir.filePath("index.md"));
        // A folder takes the temporary file's name, so the save cannot create its temporary file.
        TestFiles::createFolder(dir.filePath(".index.md.tmp"));
        const auto failed = service.saveAnalysis(image, analysis("New.", {}), std::nullopt, FileItem(image)).result();
        QVERIFY(!failed.ok());
        // The error message names the side file.
        QVERIFY(failed.error->contains("index.md"));
        QCOMPARE(TestFiles::readAll(dir.filePath("index.md")), before);
    }
};

QTEST_GUILESS_MAIN(MarkdownServiceTest)
#include "tst_markdownservice.moc"
