/*
 * Checks TemplateProcessor::process, which turns a pattern's brace tokens into text from a file
 * item, optional file metadata, a counter and a flag for appending the file's extension. The
 * data-driven expansion test builds rows with addColumn and newRow and feeds each row through
 * QFETCH into one process call. Most rows share the metadata from facts(). The last test covers
 * where dates come from when the metadata has no date taken.
 */
#include "services/TemplateProcessor.h"
#include "support/FakeItems.h"

#include <QtTest>

// QTest can only hold a column type that is registered as a metatype, so without this line
// addColumn and QFETCH for the optional metadata would not compile.
Q_DECLARE_METATYPE(std::optional<FileMetadata>)

// The pattern engine: variables, formats, the appended extension, and the
// one-pass substitution that keeps names taken from files and tags inside
// one path component.
class TemplateProcessorTest : public QObject
{
    Q_OBJECT

    static FileMetadata facts()
    {
        // From these values the rows expect {YYYY}=2024, {MM}=03 and {date}=2024-03-05, a space in
        // the camera model shown as an underscore, and focal length 23.7 shown as 23mm, so the
        // fraction is cut off rather than rounded.
        FileMetadata metadata;
        metadata.dateTaken = QDateTime(QDate(2024, 3, 5), QTime(14, 30, 5));
        metadata.cameraModel = QStringLiteral("ILCE 7M4");
        metadata.iso = 800;
        metadata.aperture = 2.8;
        metadata.focalLength = 23.7;
        return metadata;
    }

private Q_SLOTS:
    void expansion_data()
    {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<std::optional<FileMetadata>>("metadata");
        QTest::addColumn<int>("counter");
        QTest::addColumn<bool>("appendExtension");
        QTest::addColumn<QString>("expected");

        const std::optional<FileMetadata> f = facts();
        QTest::newRow("folder") << "{YYYY}/{MM}/"
                                << "a.jpg" << f << 1 << false << "2024/03/";
        // The extension is appended even after a folder-shaped result: "2024/03/" becomes
        // "2024/03/.jpg".
        QTest::newRow("folder with extension") << "{YYYY}/{MM}/"
                                               << "a.jpg" << f << 1 << true << "2024/03/.jpg";
        // The counter 12 is padded to three digits as 012, and the upper-case suffix JPG is
        // appended as jpg.
        QTest::newRow("lower-case extension") << "{original}_{counter}"
                                              << "IMG_0001.JPG" << f << 12 << true << "IMG_0001_012.jpg";
        // The expansion already holds a dot (f2.8), and the expected result gets no extension.
        QTest::newRow("dot blocks extension") << "{camera}_{aperture}"
                                              << "a.jpg" << f << 1 << true << "ILCE_7M4_f2.8";
        // {original} drops only the last suffix, so a.b.jpg gives a.b; that holds a dot, so
        // nothing is appended.
        QTest::newRow("inner dot of original") << "{original}"
                                               << "a.b.jpg" << f << 1 << true << "a.b";
        QTest::newRow("no extension") << "{original}"
                                      << "README" << f << 1 << true << "README";
        QTest::newRow("empty pattern renames to extension") << ""
                                                            << "x.jpg" << f << 1 << true << ".jpg";
        QTest::newRow("empty pattern for folders") << ""
                                                   << "x.jpg" << f << 1 << false << "";
        // A counter wider than three digits is kept whole, with no padding and no truncation.
        QTest::newRow("date and counter") << "{date}_{counter}"
                                          << "x.heic" << f << 1234 << true << "2024-03-05_1234.heic";
        QTest::newRow("exif values") << "{iso}-{focal_length}-{extension}"
                                     << "x.NEF" << f << 1 << false << "800-23mm-nef";
        // With no metadata at all, each of the four tokens becomes Unknown.
        QTest::newRow("no facts") << "{camera}{iso}{aperture}{focal_length}"
                                  << "x.jpg" << std::optional<FileMetadata>() << 1 << false
                                  << "UnknownUnknownUnknownUnknown";
        // Tokens match case-sensitively and unknown ones stay as written; in {{YYYY}} only the
        // inner token expands and the outer braces remain.
        QTest::newRow("unknown and differently cased tokens stay")
            << "{yyyy}{nope}{{YYYY}}"
            << "x.jpg" << f << 1 << false << "{yyyy}{nope}{2024}";
        QTest::newRow("unbalanced brace") << "{YYYY"
                                          << "x.jpg" << f << 1 << false << "{YYYY";

        // Negative numbers keep their sign, and an empty camera model gives empty text, shown by
        // the brackets, not Unknown as in the row without metadata.
        FileMetadata negative;
        negative.iso = -100;
        negative.focalLength = -50.0;
        negative.aperture = 4;
        negative.cameraModel = QString();
        QTest::newRow("negative and empty facts")
            << "{iso}_{focal_length}_{aperture}_[{camera}]"
            << "x.jpg" << std::optional<FileMetadata>(negative) << 1 << false << "-100_-50mm_f4.0_[]";

        // Values from files and tags never expand again and never add folders.
        QTest::newRow("name holding a token") << "{original}"
                                              << "trip_{camera}.jpg" << f << 1 << false << "trip_{camera}";
        // Substitution is a single pass: the {YYYY} taken from the file name stays literal while
        // the pattern's own {YYYY} expands.
        QTest::newRow("name holding a date token") << "{original}_{YYYY}"
                                                   << "{YYYY}.jpg" << f << 1 << false << "{YYYY}_2024";
        // Each newRow stores its own copy, so reassigning cameraModel afterwards leaves the
        // earlier rows unchanged; the rows expect slashes and newlines as underscores and ".." as
        // "_".
        FileMetadata hostile;
        hostile.cameraModel = QStringLiteral("../../x");
        QTest::newRow("camera with slashes")
            << "{camera}/"
            << "x.jpg" << std::optional<FileMetadata>(hostile) << 1 << false << ".._.._x/";
        hostile.cameraModel = QStringLiteral("..");
        QTest::newRow("camera dot-dot") << "{camera}/"
                                        << "x.jpg" << std::optional<FileMetadata>(hostile) << 1 << false << "_/";
        hostile.cameraModel = QStringLiteral("A/B\nC");
        QTest::newRow("camera slash and newline")
            << "{camera}"
            << "x.jpg" << std::optional<FileMetadata>(hostile) << 1 << false << "A_B_C";
    }

    void expansion()
    {
        QFETCH(QString, pattern);
        QFETCH(QString, fileName);
        QFETCH(std::optional<FileMetadata>, metadata);
        QFETCH(int, counter);
        QFETCH(bool, appendExtension);
        QFETCH(QString, expected);
        // The 2020 modification date differs from the 2024 date taken, so a row that read the
        // wrong date would fail.
        const FileItem item = FakeItems::item(fileName, 0, QDateTime(QDate(2020, 1, 1), QTime(0, 0)));
        QCOMPARE(TemplateProcessor().process(pattern, item, metadata, counter, appendExtension), expected);
    }

    void dateFallsBackToModificationThenNow()
    {
        const TemplateProcessor processor;
        const QDateTime modified(QDate(2019, 11, 30), QTime(23, 59, 59));
        const FileItem item = FakeItems::item("x.jpg", 0, modified);
        // An empty FileMetadata, unlike nullopt, still has no date taken, so {date} and
        // {timestamp} fall back to the modification time; {timestamp} is its seconds since the
        // epoch.
        QCOMPARE(processor.process("{date} {timestamp}", item, FileMetadata(), 1, false),
                 QStringLiteral("2019-11-30 ") + QString::number(modified.toSecsSinceEpoch()));

        // This item has no modification date, so the year comes from the current date.
        const FileItem undated = FakeItems::item("x.jpg");
        const QString year = QString::number(QDate::currentDate().year());
        const QString expanded = processor.process("{YYYY}", undated, std::nullopt, 1, false);
        // Around midnight on New Year's Eve the year may just have turned.
        QVERIFY(expanded == year || expanded == QString::number(QDate::currentDate().year()));
    }
};

QTEST_GUILESS_MAIN(TemplateProcessorTest)
#include "tst_templateprocessor.moc"
