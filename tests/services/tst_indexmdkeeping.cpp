/*
 * Tests that MarkdownService keeps a folder's "index.md" side file intact across saves. Stored
 * analyses must still read back after the file's line ends are changed, and hand-written text and
 * subsections must stay byte for byte in place. Entries a person wrote or trimmed must still
 * parse, and a generate-then-parse round trip must return each analysis unchanged. The helpers
 * build a fixed analysis, run a save to completion and overwrite the side file with raw bytes.
 * This lets each test save through the service, edit the file as a person would, save again and
 * compare.
 */
#include "services/MarkdownService.h"

#include "support/TestFiles.h"

#include <QFile>
#include <QLocale>
#include <QTemporaryDir>
#include <QTest>

namespace {
// Every analysis here shares one model name and timestamp, so only description and tags vary
// between entries; the round-trip test still compares all four fields.
AnalysisResult answer(const QString &description, const QStringList &tags)
{
    return AnalysisResult{description, tags, QStringLiteral("llava:7b"), QDateTime(QDate(2026, 3, 14), QTime(9, 26))};
}

// Blocks on the save's future through result() and reports only whether it succeeded, discarding
// any error detail.
bool save(MarkdownService &service, const QString &image, const AnalysisResult &result)
{
    return service.saveAnalysis(image, result, std::nullopt, FileItem(image)).result().ok();
}

// Writes the side file directly, bypassing the service, to mimic an outside editor. A failed
// QVERIFY here returns from this helper only, and the calling test carries on.
void put(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
}
} // namespace

// What "index.md" keeps across the program's saves: the analyses stored in a
// file whatever its line ends, every analysis exactly as written, and the
// text people add by hand.
class IndexMdKeepingTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        // Fixes the time zone and default locale so formatted date text, such as the header's
        // "Last updated" line, does not vary between machines.
        qputenv("TZ", "UTC");
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    }

    // A side file saved by an editor with CR LF (or old Mac CR) line ends
    // still holds its analyses, and a save for another photo keeps them and
    // the file's own line ends.
    void foreignLineEndsKeepStoredAnalyses_data()
    {
        QTest::addColumn<QByteArray>("lineEnd");
        QTest::newRow("CR LF") << QByteArray("\r\n");
        QTest::newRow("lone CR") << QByteArray("\r");
    }
    void foreignLineEndsKeepStoredAnalyses()
    {
        QFETCH(QByteArray, lineEnd);
        QTemporaryDir dir;
        const QString a = TestFiles::createFile(dir.filePath("a.jpg"), "aaaa");
        const QString b = TestFiles::createFile(dir.filePath("b.jpg"), "bb");
        const QString side = dir.filePath("index.md");
        MarkdownService service;
        QVERIFY(save(service, a, answer("A red barn.", {"barn", "red"})));
        QByteArray converted = TestFiles::readAll(side);
        // Turns every LF the service wrote into the row's line end, so the CR LF row has only CR
        // LF pairs and the lone CR row has no LF left.
        converted.replace("\n", lineEnd);
        put(side, converted);

        // The analysis must be readable from the converted file before any further save touches
        // it.
        const auto stored = service.getAnalysis(a).result();
        QVERIFY(stored.ok());
        QVERIFY(stored.value);
        QCOMPARE(stored.value->description, QStringLiteral("A red barn."));
        QCOMPARE(stored.value->tags, (QStringList{"barn", "red"}));

        QVERIFY(save(service, b, answer("A blue door.", {"door"})));
        const QByteArray after = TestFiles::readAll(side);
        QVERIFY(service.hasAnalysis(a).result());
        QCOMPARE(service.getAnalysis(a).result().value->description, QStringLiteral("A red barn."));
        QCOMPARE(service.getAnalysis(b).result().value->tags, QStringList{"door"});
        // a's section stands as it was; the file keeps one kind of line end.
        const QByteArray aSection = converted.mid(converted.indexOf("## a.jpg"));
        QVERIFY2(after.contains(aSection), after.constData());
        // For CR LF this equality holds only if every LF in the file is preceded by a CR, so b's
        // new entry must use the file's line ends too.
        QCOMPARE(after.count(lineEnd), after.count(lineEnd.right(1)));
    }

    // Text that is not one of the entries the program writes stays byte for
    // byte where it was, through new entries, replaced entries, and again on
    // the following save.
    void handWrittenTextStaysInPlace()
    {
        QTemporaryDir dir;
        const QString a = TestFiles::createFile(dir.filePath("a.jpg"), "a");
        const QString b = TestFiles::createFile(dir.filePath("b.jpg"), "b");
        const QString c = TestFiles::createFile(dir.filePath("c.jpg"), "c");
        const QString side = dir.filePath("index.md");
        MarkdownService service;
        QVERIFY(save(service, a, answer("First a.", {"a"})));
        QVERIFY(save(service, c, answer("First c.", {"c"})));
        QString text = QString::fromUtf8(TestFiles::readAll(side));

        // Ends in two spaces before the line end (a Markdown hard break), so trailing white space
        // must be kept as well.
        const QString top = "Shoot of 3 March, Lisbon.  \n\n";
        const QString belowHeader = "Notes before the photos:\n- keep the blue ones\n\n";
        const QString afterA = "My note on a: *favourite*\n### Later\nprint it\n\n";
        // Contains a "## Notes" heading and a bare "## " line, which look like entry headings yet
        // must neither become images nor move.
        const QString notes = "## Notes\n\nCall the client.\n**Bold** line\n- a list\n## \n";
        text.prepend(top);
        // Puts one note just before a's entry and one between a's and c's entries, so each note
        // sits among the program's own entries.
        text.insert(text.indexOf("## a.jpg"), belowHeader);
        text.insert(text.indexOf("## c.jpg"), afterA);
        text += notes;
        put(side, text.toUtf8());

        // b is new and a and c are replaced, so every kind of save runs over the edited file; the
        // expected order places b's entry directly after a's, ahead of the note that followed a.
        QVERIFY(save(service, b, answer("New b.", {"b"})));
        QVERIFY(save(service, a, answer("Second a.", {"a2"})));
        QVERIFY(save(service, c, answer("Second c.", {"c2"})));
        const QString after = QString::fromUtf8(TestFiles::readAll(side));
        for (const QString &piece : {top, belowHeader, afterA, notes})
            QVERIFY2(after.contains(piece), qPrintable(after));
        // The person's opening text must stay ahead of the program's header rather than being
        // pushed below it.
        QVERIFY(after.startsWith(top + "# Image Metadata\n"));
        // The contains checks above already rule out a missing note, so only a misplaced piece can
        // break this ordering.
        const QList<qsizetype> order{after.indexOf(belowHeader), after.indexOf("## a.jpg"), after.indexOf("## b.jpg"),
                                     after.indexOf(afterA),      after.indexOf("## c.jpg"), after.indexOf(notes)};
        QVERIFY2(std::is_sorted(order.begin(), order.end()), qPrintable(after));
        // Replacing a must not leave a second copy of its entry behind.
        QCOMPARE(after.count("## a.jpg"), 1);
        QCOMPARE(service.getAnalysis(a).result().value->description, QStringLiteral("Second a."));
        QCOMPARE(service.getAnalysis(c).result().value->tags, QStringList{"c2"});
        // A "## Notes" section is no image of the folder.
        const auto folder = service.loadFolderMetadata(dir.path()).result();
        QCOMPARE(folder.value->imageEntries.size(), 3);
    }

    // Subsections a person adds inside an image's entry ("### Print") stay
    // where they were, with their own line ends, when the program rewrites
    // that entry.
    void handWrittenSubsectionsInsideAnEntryStay_data()
    {
        QTest::addColumn<QString>("lineEnd");
        QTest::newRow("LF") << QStringLiteral("\n");
        QTest::newRow("CR LF") << QStringLiteral("\r\n");
    }
    void handWrittenSubsectionsInsideAnEntryStay()
    {
        QFETCH(QString, lineEnd);
        QTemporaryDir dir;
        const QString a = TestFiles::createFile(dir.filePath("a.jpg"), "a");
        const QString b = TestFiles::createFile(dir.filePath("b.jpg"), "b");
        const QString side = dir.filePath("index.md");
        MarkdownService service;
        QVERIFY(save(service, a, answer("First a.", {"a"})));
        QString text = QString::fromUtf8(TestFiles::readAll(side));
        text.replace("\n", lineEnd);

        // One after the analysis (with an LF line of its own in a CR LF file),
        // one after the file facts, just before the entry's closing rule.
        const QString afterAnalysis = "### Print" + lineEnd + "A3, matte\nframed" + lineEnd + lineEnd;
        const QString beforeRule = "### Client notes" + lineEnd + "- wants the blue one" + lineEnd + lineEnd;
        // Placed directly before the EXIF heading, that is right after the analysis fields.
        text.insert(text.indexOf("### EXIF Metadata"), afterAnalysis);
        // The search for the closing rule starts at a's heading, so an earlier rule, such as the
        // one under the file header, is never matched.
        text.insert(text.indexOf("---" + lineEnd + lineEnd, text.indexOf("## a.jpg")), beforeRule);
        put(side, text.toUtf8());

        QVERIFY(save(service, a, answer("Second a.", {"a2"})));
        QVERIFY(save(service, b, answer("New b.", {"b"})));
        const QString after = QString::fromUtf8(TestFiles::readAll(side));
        // Exactly one copy each: rewriting a's entry must neither drop nor duplicate the person's
        // subsections.
        QCOMPARE(after.count(afterAnalysis), 1);
        QCOMPARE(after.count(beforeRule), 1);
        // Expected layout after rewriting a: heading, new description, first subsection, EXIF and
        // file sections, second subsection, a's closing rule, then b's entry.
        const QList<qsizetype> order{after.indexOf("## a.jpg"),
                                     after.indexOf("Second a."),
                                     after.indexOf(afterAnalysis),
                                     after.indexOf("### EXIF Metadata"),
                                     after.indexOf("### File Information"),
                                     after.indexOf(beforeRule),
                                     after.indexOf("---", after.indexOf(beforeRule)),
                                     after.indexOf("## b.jpg")};
        QVERIFY2(std::is_sorted(order.begin(), order.end()), qPrintable(after));
        // is_sorted alone would accept a -1 at the front, so every landmark must also be present.
        QVERIFY2(!order.contains(-1), qPrintable(after));
        const AnalysisResult stored = *service.getAnalysis(a).result().value;
        QCOMPARE(stored.description, QStringLiteral("Second a."));
        QCOMPARE(stored.tags, QStringList{"a2"});
    }

    // Entries a person wrote, or shortened in the index editor (the EXIF and
    // file sections deleted, no closing rule, a note of their own), read up
    // to the entry's end, and a save for another photo leaves them byte for
    // byte as they were.
    void handWrittenEntriesSurviveSavesForOtherPhotos_data()
    {
        QTest::addColumn<QString>("lineEnd");
        QTest::addColumn<QString>("entry"); // harbour.jpg's, as the person left it
        QTest::addColumn<bool>("last");     // no entry follows it
        QTest::addColumn<QString>("description");
        QTest::addColumn<QStringList>("tags");
        QTest::addColumn<QString>("model");
        // Built with formatDate so the row text matches what the service writes for the shared
        // timestamp.
        const QString generated =
            "**Generated**: " + MarkdownService::formatDate(QDateTime(QDate(2026, 3, 14), QTime(9, 26))) + "  \n";
        // An entry in the program's layout up to its tags, with the EXIF and file sections
        // removed; rows then append a rule, a bare rule with no line end, or a note plus sections.
        const QString analysis = "## harbour.jpg\n\n### AI Analysis\n**Model**: llava:7b  \n" + generated +
                                 "\n**Description**:  \nFishing boats moored in a small harbour.\nGulls over the "
                                 "pier.\n\n**Tags**:  \n- harbour\n- boats\n\n";
        const QString described = "Fishing boats moored in a small harbour.\nGulls over the pier.";
        struct Row
        {
            const char *name;
            QString entry;
            bool last;
            QString description;
            QStringList tags;
            QString model;
        };
        // Expected readings per row: without a model line the model comes back as "unknown", and
        // without field labels a plain line is taken as the description and "- " lines as tags.
        const QList<Row> rows{
            {"sections deleted", analysis + "---\n\n", false, described, {"harbour", "boats"}, "llava:7b"},
            {"sections deleted, last entry", analysis + "---\n\n", true, described, {"harbour", "boats"}, "llava:7b"},
            {"last entry without a final line end",
             analysis + "---",
             true,
             described,
             {"harbour", "boats"},
             "llava:7b"},
            {"typed without a model line",
             "## harbour.jpg\n\n### AI Analysis\nFishing boats at dawn.\n- harbour\n\n---\n\n",
             false,
             "Fishing boats at dawn.",
             {"harbour"},
             "unknown"},
            {"no closing rule",
             "## harbour.jpg\n### AI Analysis\n**Model**: gpt-4o\nFishing boats.\n- harbour\n",
             false,
             "Fishing boats.",
             {"harbour"},
             "gpt-4o"},
            {"a note among the fields",
             analysis + "**Note**: print this one for the client\n\n### EXIF Metadata\n*No EXIF data "
                        "available*\n\n### File Information\n- **Size**: 2 bytes\n\n---\n\n",
             false,
             described,
             {"harbour", "boats"},
             "llava:7b"},
        };
        // Every row runs once with LF and once with CR LF; only the entry is converted here, while
        // the test converts the header and the following entry itself.
        for (const QString &lineEnd : {QStringLiteral("\n"), QStringLiteral("\r\n")}) {
            for (const Row &row : rows) {
                QTest::addRow("%s, %s", row.name, lineEnd == "\n" ? "LF" : "CR LF")
                    << lineEnd << QString(row.entry).replace("\n", lineEnd) << row.last << row.description << row.tags
                    << row.model;
            }
        }
    }
    void handWrittenEntriesSurviveSavesForOtherPhotos()
    {
        QFETCH(QString, lineEnd);
        QFETCH(QString, entry);
        QFETCH(bool, last);
        QFETCH(QString, description);
        QFETCH(QStringList, tags);
        QFETCH(QString, model);
        QTemporaryDir dir;
        const QString harbour = TestFiles::createFile(dir.filePath("harbour.jpg"), "hh");
        const QString jetty = TestFiles::createFile(dir.filePath("jetty.jpg"), "jj");
        const QString lighthouse = TestFiles::createFile(dir.filePath("lighthouse.jpg"), "ll");
        const QString side = dir.filePath("index.md");
        // The program's own entry for the lighthouse, after the person's one.
        QString following;
        // For rows that are not last, the lighthouse entry comes from a real save by a separate
        // service; it is cut from its heading on and converted to the row's line end.
        if (!last) {
            MarkdownService writer;
            QVERIFY(save(writer, lighthouse, answer("A lighthouse.", {"light"})));
            const QString written = QString::fromUtf8(TestFiles::readAll(side));
            following = written.mid(written.indexOf("## lighthouse.jpg")).replace("\n", lineEnd);
        }
        // A hand-made header in the program's layout whose time differs from what a save writes,
        // so later checks compare only the part before "Last updated:".
        const QString header =
            QString("# Image Metadata\n\nLast updated: Mar 14, 2026 at 9:30 AM\n\n---\n\n").replace("\n", lineEnd);
        put(side, (header + entry + following).toUtf8());

        // A second service instance, separate from the writer, reads the file as it was put there.
        MarkdownService service;
        // Runs both before and after the saves, so the untouched entry must parse to the same
        // analysis both times.
        auto check = [&] {
            const auto stored = service.getAnalysis(harbour).result();
            QVERIFY(stored.ok());
            QVERIFY(stored.value);
            QCOMPARE(stored.value->description, description);
            QCOMPARE(stored.value->tags, tags);
            QCOMPARE(stored.value->model, model);
        };
        check();
        // A new photo's entry goes right after it; then the lighthouse is
        // analysed again.
        QVERIFY(save(service, jetty, answer("A wooden jetty.", {"jetty"})));
        QVERIFY(save(service, lighthouse, answer("A lighthouse at night.", {"night"})));
        const QString after = QString::fromUtf8(TestFiles::readAll(side));
        QVERIFY2(after.startsWith(header.left(header.indexOf("Last updated:"))), qPrintable(after));
        // harbour's entry must be an exact prefix of the text from its heading on, so nothing
        // inside it or at its end was changed.
        QVERIFY2(after.mid(after.indexOf("## harbour.jpg")).startsWith(entry), qPrintable(after));
        QCOMPARE(after.count("## harbour.jpg"), 1);
        QVERIFY(after.indexOf("## harbour.jpg") < after.indexOf("## jetty.jpg"));
        check();
        QCOMPARE(service.getAnalysis(jetty).result().value->description, QStringLiteral("A wooden jetty."));
        QCOMPARE(service.getAnalysis(lighthouse).result().value->tags, QStringList{"night"});
    }

    // A file a person began without the program's header gets its entries
    // after the text, which stays as it was.
    void sideFileWithoutHeaderKeepsItsText()
    {
        QTemporaryDir dir;
        const QString a = TestFiles::createFile(dir.filePath("a.jpg"), "a");
        const QString side = dir.filePath("index.md");
        // No header and no final line end.
        put(side, "Only my own words, no line end");
        MarkdownService service;
        QVERIFY(save(service, a, answer("A.", {})));
        const QString after = QString::fromUtf8(TestFiles::readAll(side));
        // The service is expected to add one LF after the person's text and then the entry, with
        // no header inserted.
        QVERIFY2(after.startsWith("Only my own words, no line end\n## a.jpg\n"), qPrintable(after));
        QCOMPARE(service.getAnalysis(a).result().value->description, QStringLiteral("A."));
    }

    // Every analysis the program writes reads back equal.
    void analysesReadBackAsWritten_data()
    {
        QTest::addColumn<QString>("description");
        QTest::addColumn<QStringList>("tags");
        QTest::newRow("plain") << "A red barn in a field." << QStringList{"barn", "red"};
        QTest::newRow("only tags") << "" << QStringList{"sunset", "beach", "palm trees"};
        QTest::newRow("only description") << "Nothing to tag." << QStringList{};
        QTest::newRow("empty") << "" << QStringList{};
        QTest::newRow("multi-line with blank lines")
            << "First line.\n\n  Indented line.  \n\nLast line." << QStringList{"x"};
        QTest::newRow("leading and trailing white space") << "  \n padded \t\n" << QStringList{"y"};
        // Lines shaped like headings, tags, model lines, placeholders, rules and the header line
        // must read back as plain description text rather than as structure.
        QTest::newRow("structure-like lines")
            << "# Heading\n## b.jpg\n### EXIF Metadata\n- not a tag\n**Model**: forged\n*Not yet analyzed*\n---\n"
               "Last updated: Jan 1, 2000 at 1:00 AM\n\\escaped\\"
            << QStringList{"z"};
        QTest::newRow("tags-like lines") << "Tags: a, b\nKeywords: c" << QStringList{"Tags: d", "e"};
        // Carriage returns inside a description must survive, even though CR and CR LF also serve
        // as line ends in the file.
        QTest::newRow("carriage returns") << "one\r\ntwo\rthree\r" << QStringList{"t"};
        QTest::newRow("unicode") << QString("Zürich \u00A0caf\u00E9\u2028東京 📷\u2029end")
                                 << QStringList{QString("caf\u00E9"), QString("東京"), QString("📷")};
        // Tags with padding, an empty tag, backslashes, a leading dash, a line break and a leading
        // hash must all come back unchanged and in order.
        QTest::newRow("awkward tags") << "Tags below."
                                      << QStringList{" spaced ", "", "\\back\\", "- dash", "two\nlines", "#hash"};
    }
    void analysesReadBackAsWritten()
    {
        QFETCH(QString, description);
        QFETCH(QStringList, tags);
        const AnalysisResult written = answer(description, tags);
        FolderMetadata metadata;
        metadata.lastUpdated = QDateTime(QDate(2026, 3, 14), QTime(10, 0));
        // Two entries, so a's text is parsed with another entry after it; neither has EXIF or file
        // data.
        metadata.imageEntries.insert("/photos/a.jpg", ImageEntry{written, std::nullopt, {}, {}});
        metadata.imageEntries.insert("/photos/b.jpg", ImageEntry{answer("Other.", {"o"}), std::nullopt, {}, {}});
        // The lambda returns an empty FileItem for every path, so the file sections carry no real
        // facts.
        const QString text = MarkdownService::generateMarkdown(metadata, [](const QString &) { return FileItem(); });
        const FolderMetadata back = MarkdownService::parseMarkdown(text, "/photos");
        QCOMPARE(back.imageEntries.size(), 2);
        // value() gives a default-constructed ImageEntry when the key is absent, so a lost entry
        // shows up in the check that follows.
        const std::optional<AnalysisResult> read = back.imageEntries.value("/photos/a.jpg").analysis;
        QVERIFY2(read, qPrintable(text));
        QCOMPARE(read->description, written.description);
        QCOMPARE(read->tags, written.tags);
        QCOMPARE(read->model, written.model);
        QCOMPARE(read->timestamp, written.timestamp);
        // b's analysis must compare equal as a whole, which shows that a's text did not leak into
        // the entry after it.
        QCOMPARE(back.imageEntries.value("/photos/b.jpg").analysis, answer("Other.", {"o"}));
    }
};

QTEST_GUILESS_MAIN(IndexMdKeepingTest)
#include "tst_indexmdkeeping.moc"
