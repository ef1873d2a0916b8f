/*
 * Tests how a drag of file paths is packed into mime data and how a drop is read back into paths.
 * FileDragPayload::mimeDataForPaths always fills the text and URL formats, and adds a private
 * binary property list of file URLs only when more than one path is dragged. droppedPaths takes
 * its paths from the private list when that list yields local files, and otherwise from a
 * text/uri-list or from text lines. The helpers build binary lists with libplist and convert lists
 * with the external plistutil tool, so the private list is also checked against a property list
 * reader this code does not own. Tests that need plistutil skip when the tool is not installed.
 */
#include "platform/FileDragPayload.h"

#include <QMimeData>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <QtTest>

#include <plist/plist.h>

namespace {
// Takes ownership of root and frees it. The serialized buffer is copied into the QByteArray before
// plist_to_bin_free releases it, so the result outlives both.
QByteArray binaryOf(plist_t root)
{
    char *bytes = nullptr;
    uint32_t length = 0;
    plist_to_bin(root, &bytes, &length);
    QByteArray result(bytes, qsizetype(length));
    plist_to_bin_free(bytes);
    plist_free(root);
    return result;
}

QByteArray arrayOf(const QList<QVariant> &entries)
{
    plist_t array = plist_new_array();
    for (const QVariant &entry : entries)
        plist_array_append_item(array, entry.typeId() == QMetaType::Int ? plist_new_uint(entry.toInt())
                                                                        : plist_new_string(entry.toString().toUtf8()));
    return binaryOf(array);
}

// `input` converted by plistutil (libplist-utils) to `format` ("xml" or
// "bin"); empty when it failed.
QByteArray plistutil(const QByteArray &input, const QString &format)
{
    // The directory and both files are removed when dir goes out of scope, which is after the
    // output has been read below.
    QTemporaryDir dir;
    QFile in(dir.filePath(QStringLiteral("in.plist")));
    // A failed or short write gives the same empty result as a failing tool, so callers only need
    // to test for emptiness.
    if (!in.open(QIODevice::WriteOnly) || in.write(input) != input.size())
        return {};
    in.close();
    const QString out = dir.filePath(QStringLiteral("out.plist"));
    QProcess process;
    process.start(QStringLiteral("plistutil"), {"-i", in.fileName(), "-o", out, "-f", format});
    // waitForFinished also returns false when the tool could not start or ran past its default
    // timeout. A crash or a nonzero exit is likewise reported as empty.
    if (!process.waitForFinished() || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return {};
    QFile result(out);
    return result.open(QIODevice::ReadOnly) ? result.readAll() : QByteArray();
}

// The strings of an XML property list whose root is an array of strings;
// "not an array of strings" for anything else.
QStringList stringsOfXmlArray(const QByteArray &xml)
{
    // A refusal is a one-entry list that cannot equal any expected URL list, so QCOMPARE shows the
    // reason instead of a silent mismatch.
    const QStringList refused{QStringLiteral("not an array of strings")};
    QXmlStreamReader reader(xml);
    if (!reader.readNextStartElement() || reader.name() != u"plist" || !reader.readNextStartElement() ||
        reader.name() != u"array")
        return refused;
    QStringList strings;
    while (reader.readNextStartElement()) {
        // A nested array, integer or any other element refuses the whole list. readElementText
        // consumes each string up to its end tag, so the loop stops at the array's closing tag.
        if (reader.name() != u"string")
            return refused;
        strings.append(reader.readElementText());
    }
    // Malformed XML ends the loop with an error, which also refuses.
    return reader.hasError() ? refused : strings;
}

QByteArray xmlArray(const QByteArray &entries)
{
    // Rows pass only the root element; the XML declaration and the plist wrapper are added here.
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">" + entries + "</plist>\n";
}
} // namespace

// What a drag out of a pane carries, and what a drop is read as.
class FileDragPayloadTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void oneFileCarriesTextAndURIsOnly()
    {
        // The path holds a space and a non-ASCII letter, so the UTF-8 text and the file URL
        // encoding are both exercised.
        std::unique_ptr<QMimeData> data(FileDragPayload::mimeDataForPaths({"/photos/a b/ü.jpg"}));
        QCOMPARE(data->data(FileDragPayload::textType), QString("/photos/a b/ü.jpg").toUtf8());
        QVERIFY(!data->hasFormat(FileDragPayload::privateType));
        QCOMPARE(data->urls(), QList<QUrl>{QUrl::fromLocalFile("/photos/a b/ü.jpg")});
    }

    void severalFilesCarryThePrivateListInTheSameOrder()
    {
        const QStringList paths{"/p/IMG_1.JPG", "/p/IMG_1.CR2", "/p/50% #1.jpg"};
        std::unique_ptr<QMimeData> data(FileDragPayload::mimeDataForPaths(paths));
        // The text format joins the paths with newlines in the drag's order.
        QCOMPARE(QString::fromUtf8(data->data(FileDragPayload::textType)), paths.join(u'\n'));
        const QByteArray list = data->data(FileDragPayload::privateType);
        // "bplist00" is the header of a binary property list.
        QVERIFY(list.startsWith("bplist00"));
        QCOMPARE(
            FileDragPayload::decodeURLList(list),
            std::optional<QStringList>({"file:///p/IMG_1.JPG", "file:///p/IMG_1.CR2", "file:///p/50%25%20%231.jpg"}));
        // The drop decodes the list back to the original paths in their original order.
        QCOMPARE(FileDragPayload::droppedPaths(*data), paths);
    }

    void privateListReading_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        // Rows show the rules: integer entries and non-file URLs are skipped, duplicates keep
        // their first place, and non-binary or unreadable data, a non-array root, or a list with
        // no usable entry falls back to the text.
        QTest::addColumn<QStringList>("paths"); // with the text "/text.jpg" beside it
        QTest::newRow("strings") << arrayOf({"file:///a.jpg", "file:///b%20c.jpg"})
                                 << QStringList{"/a.jpg", "/b c.jpg"};
        QTest::newRow("a number entry") << arrayOf({"file:///a.jpg", 7}) << QStringList{"/a.jpg"};
        QTest::newRow("no URL, a web address")
            << arrayOf({"not a url", "https://example.com/x.jpg", "file:///a.jpg"}) << QStringList{"/a.jpg"};
        QTest::newRow("duplicates") << arrayOf({"file:///a.jpg", "file:///b.jpg", "file:///a.jpg"})
                                    << QStringList{"/a.jpg", "/b.jpg"};
        QTest::newRow("garbage") << QByteArray("bplist00garbage") << QStringList{"/text.jpg"};
        QTest::newRow("XML property list")
            << QByteArray("<?xml version=\"1.0\"?><plist><array><string>file:///a.jpg</string></array></plist>")
            << QStringList{"/text.jpg"};
        QTest::newRow("dictionary root") << binaryOf(plist_new_dict()) << QStringList{"/text.jpg"};
        QTest::newRow("nothing usable") << arrayOf({"relative.jpg"}) << QStringList{"/text.jpg"};
    }
    void privateListReading()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QStringList, paths);
        QMimeData data;
        // Both formats are set so that the result shows which one droppedPaths chose.
        data.setData(FileDragPayload::privateType, bytes);
        data.setData(FileDragPayload::textType, "/text.jpg");
        QCOMPARE(FileDragPayload::droppedPaths(data), paths);
    }

    // The private list as another program reads it: plistutil finds a binary
    // property list whose root array holds the percent-encoded file URLs, in
    // the drag's order.
    void privateListReadsBackWithPlistutil_data()
    {
        QTest::addColumn<QStringList>("paths");
        QTest::addColumn<QStringList>("urls");
        QTest::newRow("a pair") << QStringList{"/p/IMG_1.JPG", "/p/IMG_1.CR2"}
                                << QStringList{"file:///p/IMG_1.JPG", "file:///p/IMG_1.CR2"};
        QTest::newRow("spaces, percent, hash, non-ASCII")
            << QStringList{"/p/a b.jpg", "/p/50% #1.jpg", "/p/ü/日本.jpg"}
            << QStringList{"file:///p/a%20b.jpg", "file:///p/50%25%20%231.jpg",
                           "file:///p/%C3%BC/%E6%97%A5%E6%9C%AC.jpg"};
        // The newline becomes %0A and the angle brackets are encoded, while the ampersand is left
        // in the URL. In the XML output it is escaped, and readElementText turns it back.
        QTest::newRow("a newline and XML characters in names")
            << QStringList{"/p/two\nlines.jpg", "/p/<a & b>.jpg"}
            << QStringList{"file:///p/two%0Alines.jpg", "file:///p/%3Ca%20&%20b%3E.jpg"};
    }
    void privateListReadsBackWithPlistutil()
    {
        QFETCH(QStringList, paths);
        QFETCH(QStringList, urls);
        if (QStandardPaths::findExecutable(QStringLiteral("plistutil")).isEmpty())
            QSKIP("plistutil (libplist-utils) is not installed");
        std::unique_ptr<QMimeData> data(FileDragPayload::mimeDataForPaths(paths));
        // The binary list is turned into XML by the external tool, then checked by
        // stringsOfXmlArray.
        const QByteArray xml = plistutil(data->data(FileDragPayload::privateType), QStringLiteral("xml"));
        QVERIFY(!xml.isEmpty());
        QCOMPARE(stringsOfXmlArray(xml), urls);
    }

    // Property lists written by plistutil from XML are read as a drop reads
    // the private list: string entries that name local files, nothing else.
    void plistutilWrittenListsAreReadAsDrops_data()
    {
        QTest::addColumn<QByteArray>("xml");
        QTest::addColumn<QStringList>("paths"); // with the text "/text.jpg" beside it
        QTest::newRow("file URLs") << xmlArray("<array><string>file:///a%20b.jpg</string>"
                                               "<string>file:///%C3%BC.jpg</string></array>")
                                   << QStringList{"/a b.jpg", "/ü.jpg"};
        QTest::newRow("a number, a web address, a nested array")
            << xmlArray("<array><integer>7</integer><string>https://example.com/x.jpg</string>"
                        "<array><string>file:///nested.jpg</string></array><string>file:///a.jpg</string></array>")
            << QStringList{"/a.jpg"};
        QTest::newRow("dictionary root") << xmlArray("<dict><key>file</key><string>file:///a.jpg</string></dict>")
                                         << QStringList{"/text.jpg"};
        QTest::newRow("empty array") << xmlArray("<array/>") << QStringList{"/text.jpg"};
    }
    void plistutilWrittenListsAreReadAsDrops()
    {
        QFETCH(QByteArray, xml);
        QFETCH(QStringList, paths);
        if (QStandardPaths::findExecutable(QStringLiteral("plistutil")).isEmpty())
            QSKIP("plistutil (libplist-utils) is not installed");
        // Converting the XML with plistutil gives a binary list this code did not write, so
        // reading does not depend on the writer's layout.
        const QByteArray binary = plistutil(xml, QStringLiteral("bin"));
        QVERIFY(binary.startsWith("bplist00"));
        QMimeData data;
        data.setData(FileDragPayload::privateType, binary);
        data.setData(FileDragPayload::textType, "/text.jpg");
        QCOMPARE(FileDragPayload::droppedPaths(data), paths);
    }

    void fileManagerAndTextDrops_data()
    {
        QTest::addColumn<QByteArray>("uriList");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("paths");
        // A text/uri-list separates its entries with CRLF and percent-encodes them; only file URLs
        // become paths.
        QTest::newRow("three files, CRLF, escapes")
            << QByteArray("file:///home/u/a%20b.jpg\r\nfile:///home/u/%C3%BC.jpg\r\nfile:///home/u/c.jpg\r\n") << ""
            << QStringList{"/home/u/a b.jpg", "/home/u/ü.jpg", "/home/u/c.jpg"};
        QTest::newRow("web address left out")
            << QByteArray("https://example.com/a.jpg\r\nfile:///b.jpg\r\n") << "" << QStringList{"/b.jpg"};
        // Text lines split on newlines only. Empty and relative lines are dropped, "/" is kept,
        // and a trailing carriage return stays part of the path.
        QTest::newRow("text lines") << QByteArray() << "/a.jpg\n\n/b c.jpg\n" << QStringList{"/a.jpg", "/b c.jpg"};
        QTest::newRow("relative path") << QByteArray() << "relative/path\n/x.jpg" << QStringList{"/x.jpg"};
        QTest::newRow("root") << QByteArray() << "/" << QStringList{"/"};
        QTest::newRow("carriage return kept") << QByteArray() << "/a.jpg\r" << QStringList{"/a.jpg\r"};
    }
    void fileManagerAndTextDrops()
    {
        QFETCH(QByteArray, uriList);
        QFETCH(QString, text);
        QFETCH(QStringList, paths);
        QMimeData data;
        // Each source is set only when its row gives it, so every row tests one format alone.
        if (!uriList.isEmpty())
            data.setData(QStringLiteral("text/uri-list"), uriList);
        if (!text.isEmpty())
            data.setText(text);
        QCOMPARE(FileDragPayload::droppedPaths(data), paths);
    }
};

QTEST_GUILESS_MAIN(FileDragPayloadTest)
#include "tst_filedragpayload.moc"
