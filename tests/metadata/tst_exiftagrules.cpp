/*
 * Data-driven tests check how ExifTagRules splits keys into a group and a label, turns JSON values
 * into text, marks keys read-only and groups a metadata object. They also check how FileInfoText
 * builds the information sheet's kind, size, badge, location, dimension and date texts. Each _data
 * slot adds rows that the slot of the same name fetches with QFETCH. The locale is fixed once
 * before any test so decimal and size texts are predictable.
 */
#include "metadata/ExifTagRules.h"
#include "metadata/FileInfoText.h"
#include "support/FakeItems.h"
#include "support/TestFiles.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QtTest>

// The shared rules of the all-metadata section and the Edit All sheet (key
// splitting, value text, read-only keys, grouping) and the information
// sheet's derived texts.
class TestExifTagRules : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // With US English, 6200000 bytes reads "6.2 MB" and 2.8 reads "2.8", with a point, in every
    // run.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

    void splitKey_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("group");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("fullKey");
        // Each row gives the raw key, the expected group and label, and the key rebuilt from the
        // split.
        QTest::newRow("plain") << "EXIF:Make"
                               << "EXIF"
                               << "Make"
                               << "EXIF:Make";
        // A key with no colon goes to "Other". The rebuilt key stays bare, as "Make" and not
        // "Other:Make".
        QTest::newRow("no group") << "Make"
                                  << "Other"
                                  << "Make"
                                  << "Make";
        // Only the first colon splits, so "A:B:C" gives group A and label "B:C".
        QTest::newRow("several colons") << "A:B:C"
                                        << "A"
                                        << "B:C"
                                        << "A:B:C";
        // After the split at the first colon of "A::B", the label keeps the second colon: ":B".
        QTest::newRow("double colon") << "A::B"
                                      << "A"
                                      << ":B"
                                      << "A::B";
        // A leading colon is dropped before splitting, so ":A:B" becomes A and B, and the rebuilt
        // key "A:B" differs from the input.
        QTest::newRow("leading colon") << ":A:B"
                                       << "A"
                                       << "B"
                                       << "A:B";
        // With the leading colon dropped, no colon is left to split at, so the key falls to
        // "Other" and keeps its original text ":Make".
        QTest::newRow("leading colon only") << ":Make"
                                            << "Other"
                                            << ":Make"
                                            << ":Make";
        // A trailing colon would leave an empty label, so the whole key goes to "Other" unchanged.
        QTest::newRow("trailing colon") << "Make:"
                                        << "Other"
                                        << "Make:"
                                        << "Make:";
        // A real group of that name is a group like any other: its prefix stays.
        QTest::newRow("group named Other") << "Other:Foo"
                                           << "Other"
                                           << "Foo"
                                           << "Other:Foo";
        // The label keeps "<", and the save test in tst_fileinfomodel expects exiftool to refuse
        // this same key.
        QTest::newRow("refused characters kept for the check") << "XMP:Title<"
                                                               << "XMP"
                                                               << "Title<"
                                                               << "XMP:Title<";
    }
    void splitKey()
    {
        QFETCH(QString, key);
        QFETCH(QString, group);
        QFETCH(QString, label);
        QFETCH(QString, fullKey);
        const ExifTagRules::SplitKey split = ExifTagRules::splitKey(key);
        QCOMPARE(split.group, group);
        QCOMPARE(split.key, label);
        // fullKey must rebuild the expected text from the split alone, without the original key.
        QCOMPARE(ExifTagRules::fullKey(split), fullKey);
    }

    void valueText_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("text");
        QTest::newRow("text") << QByteArray(R"("Canon")") << "Canon";
        // HTML is neither escaped nor stripped.
        QTest::newRow("html stays text") << QByteArray(R"("<b>bold</b>")") << "<b>bold</b>";
        QTest::newRow("line break") << QByteArray(R"("a\nb")") << "a\nb";
        QTest::newRow("integer") << QByteArray("100") << "100";
        QTest::newRow("decimal") << QByteArray("2.8") << "2.8";
        QTest::newRow("negative") << QByteArray("-3") << "-3";
        // This value is outside the range a double holds exactly, so the digits must come out
        // unrounded.
        QTest::newRow("19-digit integer") << QByteArray("1234567890123456789") << "1234567890123456789";
        // List items are joined with ", ", whatever their types. An empty list gives empty text.
        QTest::newRow("list of texts") << QByteArray(R"(["Sky","Sea"])") << "Sky, Sea";
        QTest::newRow("mixed list") << QByteArray(R"(["a",1,2.5])") << "a, 1, 2.5";
        QTest::newRow("empty list") << QByteArray("[]") << "";
        // Booleans and null print as words, and an object prints as compact JSON.
        QTest::newRow("bool") << QByteArray("true") << "true";
        QTest::newRow("null") << QByteArray("null") << "null";
        QTest::newRow("object") << QByteArray(R"({"a":1})") << R"({"a":1})";
    }
    void valueText()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, text);
        // The value is wrapped in an object because QJsonDocument::fromJson parses only an object
        // or array at the top level, so a bare 100 would not parse.
        const QJsonDocument document = QJsonDocument::fromJson("{\"v\":" + json + "}");
        QVERIFY(document.isObject());
        QCOMPARE(ExifTagRules::valueText(document.object().value("v")), text);
    }

    void readOnly_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("readOnly");
        // SourceFile and whole File, System and Composite groups are read-only. EXIF keys are
        // read-only only when listed. IPTC, XMP and bare keys are editable.
        QTest::newRow("SourceFile") << "SourceFile" << true;
        QTest::newRow("File:FileName") << "File:FileName" << true;
        QTest::newRow("unlisted File tag") << "File:Anything" << true;
        QTest::newRow("System tag") << "System:FileSize" << true;
        QTest::newRow("Composite tag") << "Composite:Aperture" << true;
        QTest::newRow("listed EXIF") << "EXIF:ImageWidth" << true;
        QTest::newRow("listed EXIF sub-seconds") << "EXIF:SubSecTimeOriginal" << true;
        QTest::newRow("EXIF:Artist") << "EXIF:Artist" << false;
        QTest::newRow("IPTC:Keywords") << "IPTC:Keywords" << false;
        QTest::newRow("XMP:Subject") << "XMP:Subject" << false;
        QTest::newRow("Other group") << "Make" << false;
        // "file:" does not match the File group, so the key is treated as editable.
        QTest::newRow("prefix is case-sensitive") << "file:FileName" << false;
    }
    void readOnly()
    {
        QFETCH(QString, key);
        QFETCH(bool, readOnly);
        QCOMPARE(ExifTagRules::isReadOnly(key), readOnly);
    }

    void readOnlyListHoldsThe32Keys()
    {
        QCOMPARE(ExifTagRules::readOnlyFields().size(), 32);
        // Building a set of the same size proves the 32 entries have no duplicates.
        QCOMPARE(QSet<QString>(ExifTagRules::readOnlyFields().cbegin(), ExifTagRules::readOnlyFields().cend()).size(),
                 32);
    }

    // Groups sort by code points, so upper case comes before lower case: "EXIF" sorts before
    // "ExifTool" because 'X' is below 'x', and "ICC_Profile" sorts before "IPTC" because 'C' is
    // below 'P'.
    void groupsSortByCodePoints()
    {
        QJsonObject metadata{{"SourceFile", "/x.jpg"},
                             {"XMP:Subject", QJsonArray{"a", "b"}},
                             {"JFIF:X", 1},
                             {"IPTC:Keywords", "k"},
                             {"ICC_Profile:P", "p"},
                             {"File:FileName", "x.jpg"},
                             {"ExifTool:ExifToolVersion", 12.57},
                             {"EXIF:Model", "M"},
                             {"EXIF:Make", "Canon"},
                             {"Composite:ImageSize", "1x1"},
                             {"Make", "bare"},
                             {"EXIF:artist", "lower"}};
        // SourceFile becomes no group, and the bare "Make" lands in "Other".
        const QList<ExifTagRules::Group> groups = ExifTagRules::groupedMetadata(metadata);
        QStringList names;
        for (const auto &group : groups)
            names.append(group.group);
        QCOMPARE(names,
                 (QStringList{"Composite", "EXIF", "ExifTool", "File", "ICC_Profile", "IPTC", "JFIF", "Other", "XMP"}));
        QStringList exifLabels;
        // Index 1 is EXIF in the order above. Its labels sort the same way, so "artist" comes
        // after "Model".
        for (const auto &item : groups.at(1).items)
            exifLabels.append(item.key);
        QCOMPARE(exifLabels, (QStringList{"Make", "Model", "artist"}));
        // Index 7 is Other, whose item keeps the bare full key. Index 8 is XMP, whose list value
        // is joined.
        QCOMPARE(groups.at(7).items.first().fullKey, QString("Make"));
        QCOMPARE(groups.at(8).items.first().value, QString("a, b"));
    }

    void onlySourceFileGivesNoGroups()
    {
        // SourceFile alone must give no groups at all, not an empty "Other".
        QVERIFY(ExifTagRules::groupedMetadata(QJsonObject{{"SourceFile", "/x.jpg"}}).isEmpty());
    }

    void kindAndSizeTexts_data()
    {
        QTest::addColumn<QList<FileItem>>("files");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("size");
        QTest::addColumn<QString>("badge");
        QTest::newRow("folder") << QList<FileItem>{FakeItems::folder("Trips")} << "Folder"
                                << "--"
                                << "Directory";
        // Sizes use units of 1000 with one decimal: 6200000 is "6.2 MB", 1200 is "1.2 kB", and 10
        // stays "10 bytes".
        QTest::newRow("photo") << QList<FileItem>{FakeItems::item("IMG_1.jpg", 6200000)} << "Photo (JPG)"
                               << "6.2 MB"
                               << "Photo";
        QTest::newRow("raw") << QList<FileItem>{FakeItems::item("IMG_1.CR2", 25300000)} << "RAW Image (CR2)"
                             << "25.3 MB"
                             << "Raw";
        // An unknown extension shows in upper case as the kind. With no extension, the kind is
        // empty.
        QTest::newRow("text file") << QList<FileItem>{FakeItems::item("notes.txt", 1200)} << "TXT"
                                   << "1.2 kB"
                                   << "Other";
        QTest::newRow("no extension") << QList<FileItem>{FakeItems::item("README", 10)} << ""
                                      << "10 bytes"
                                      << "Other";
        // For a pair, kind and badge come from the first file (JPG). The size adds 6.2 and 25.3 to
        // get 31.5 MB, then lists each file.
        QTest::newRow("pair") << QList<FileItem>{FakeItems::item("IMG_1.JPG", 6200000),
                                                 FakeItems::item("IMG_1.CR2", 25300000)}
                              << "Photo (JPG)"
                              << "31.5 MB total (IMG_1.JPG: 6.2 MB, IMG_1.CR2: 25.3 MB)"
                              << "Photo";
    }
    void kindAndSizeTexts()
    {
        QFETCH(QList<FileItem>, files);
        QFETCH(QString, kind);
        QFETCH(QString, size);
        QFETCH(QString, badge);
        // Two files make a pair under a fresh id; otherwise the row's only file is shown alone.
        const DisplayItem item = files.size() == 2 ? DisplayItem::pair(FilePair{makeUuid(), files.at(0), files.at(1)})
                                                   : DisplayItem::single(files.first());
        QCOMPARE(FileInfoText::kindText(item), kind);
        QCOMPARE(FileInfoText::sizeText(item), size);
        QCOMPARE(FileInfoText::typeBadgeText(item.primaryFile().fileType), badge);
        // Every FakeItems file lives in "/photos", which is the location text for all rows.
        QCOMPARE(FileInfoText::locationText(item), QString("/photos"));
    }

    void imageFacts()
    {
        FileMetadata metadata;
        metadata.width = 6000;
        // Dimensions stay empty until both width and height are set.
        QCOMPARE(FileInfoText::dimensionsText(metadata), QString());
        metadata.height = 4000;
        QCOMPARE(FileInfoText::dimensionsText(metadata), QString("6000 \u00D7 4000 pixels"));
        QCOMPARE(FileInfoText::apertureText(2.8), QString("f/2.8"));
        QCOMPARE(FileInfoText::focalLengthText(50.0), QString("50 mm"));
        // Dimensions alone count as neither camera nor exposure facts, while a shutter speed alone
        // counts as exposure.
        QVERIFY(!FileInfoText::hasCameraFacts(metadata));
        QVERIFY(!FileInfoText::hasExposureFacts(metadata));
        metadata.shutterSpeed = "1/250s";
        QVERIFY(FileInfoText::hasExposureFacts(metadata));
    }

    void createdDateComesFromTheDisk()
    {
        QTemporaryDir dir;
        const QString path = TestFiles::createFile(dir.filePath("a.jpg"), "x");
        const DisplayItem item = DisplayItem::single(FileItem(path));
        // Some file systems give no birth time, so the expectation follows whatever QFileInfo
        // reports for this path.
        const QDateTime birth = QFileInfo(path).birthTime();
        if (birth.isValid())
            QVERIFY(FileInfoText::fileDateText(item) != QLatin1String("--"));
        else
            QCOMPARE(FileInfoText::fileDateText(item), QString("--"));
        // After the file is removed the text falls back to "--", so the date is read from disk on
        // each call rather than kept in the item.
        QFile::remove(path);
        QCOMPARE(FileInfoText::fileDateText(item), QString("--"));
    }
};

QTEST_GUILESS_MAIN(TestExifTagRules)
#include "tst_exiftagrules.moc"
