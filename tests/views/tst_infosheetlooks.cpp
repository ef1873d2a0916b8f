/*
 * Checks the small looks of the information sheet, the Edit All Metadata sheet and the index
 * editor. Each expected symbol is rendered at a given side and compared pixel for pixel with a
 * label's pixmap, and colours and fonts come from the Style helpers. Only the group-count test
 * builds an AppState and tags a real JPEG with exiftool. The pair test uses fakeServices with no
 * ExifTool service, and the index editor is opened on a path inside a directory that is never
 * created.
 */
#include "metadata/FileInfoModel.h"
#include "services/ExifToolService.h"
#include "state/AppState.h"
#include "support/FakeItems.h"
#include "support/ImageFixtures.h"
#include "views/info/ExifMetadataSection.h"
#include "views/info/FileInfoView.h"
#include "views/info/MetadataEditorSheet.h"
#include "views/info/MetadataEditorView.h"
#include "views/info/RoundedBox.h"
#include "views/style/ColorStyle.h"
#include "views/style/Symbols.h"
#include "views/style/TextStyle.h"

#include <QLabel>
#include <QPushButton>
#include <QtTest>

namespace {
FileInfoServices fakeServices()
{
    FileInfoServices services;
    services.thumbnail = [](const QString &) { return QtFuture::makeReadyFuture(std::optional<QImage>()); };
    services.metadata = [](const QString &) { return QtFuture::makeReadyFuture(std::optional<FileMetadata>()); };
    // No ExifTool service is given.
    services.exifTool = nullptr;
    return services;
}

bool samePicture(const QLabel *label, const QIcon &icon, int side)
{
    // A null icon always counts as different, so a missing symbol fails. Otherwise the match is
    // exact image equality at side by side pixels.
    return !icon.isNull() && label->pixmap().toImage() == icon.pixmap(side, side).toImage();
}
} // namespace

// The small looks of the information sheet and the Edit All Metadata sheet:
// symbols, badges, counts and the prominent save.
class TestInfoSheetLooks : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;

private Q_SLOTS:
    // One row per symbol; symbolsAreKnown runs once for each.
    void symbolsAreKnown_data()
    {
        QTest::addColumn<QString>("symbol");
        QTest::newRow("edit all") << "square.and.pencil";
        QTest::newRow("pair") << "square.stack.3d.up.fill";
        QTest::newRow("error") << "exclamationmark.triangle.fill";
    }
    void symbolsAreKnown()
    {
        QFETCH(QString, symbol);
        // The symbol must be listed as known and also have a non-null bundled icon.
        QVERIFY(Style::knownSymbols().contains(symbol));
        QVERIFY(!Style::bundledSymbolIcon(symbol).isNull());
    }

    void headerCardBadgeAndPairSymbol()
    {
        // A pair of two fake items with sizes 10 and 20 under a new uuid.
        const DisplayItem pair =
            DisplayItem::pair(FilePair{makeUuid(), FakeItems::item("IMG_1.JPG", 10), FakeItems::item("IMG_1.CR2", 20)});
        FileInfoView sheet(pair, fakeServices());
        sheet.show();
        QVERIFY(QTest::qWaitForWindowExposed(&sheet));
        auto *badge = sheet.findChild<RoundedBox *>(QStringLiteral("typeBadgeBox"));
        QVERIFY(badge);
        // The badge fill must equal the sheet palette's AlternateBase.
        QCOMPARE(badge->fillColor(), sheet.palette().color(QPalette::AlternateBase));
        auto *symbol = sheet.findChild<QLabel *>(QStringLiteral("pairSymbol"));
        QVERIFY(symbol);
        QVERIFY(samePicture(
            symbol,
            Style::symbolIcon(QStringLiteral("square.stack.3d.up.fill"), Style::color(Style::ColorRole::secondary)),
            12));
    }

    void groupCountsReadOnlyBadgeErrorSymbolAndSave()
    {
        AppState appState;
        const QString jpeg = m_dir.filePath("looks.jpg");
        QVERIFY(ImageFixtures::makeJpeg(jpeg, 32, 32));
        QVERIFY(ImageFixtures::runExifTool(jpeg, {"-EXIF:Artist=Ann"}));
        FileInfoView sheet(appState, DisplayItem::single(FileItem(jpeg)));
        sheet.show();
        QTRY_VERIFY_WITH_TIMEOUT(sheet.allMetadataSection(), 30000);
        QTRY_VERIFY_WITH_TIMEOUT(!sheet.model().isLoadingExifMetadata(), 30000);

        // Each group's "(n)" in the caption font and the secondary colour.
        const QList<QLabel *> counts = sheet.allMetadataSection()->findChildren<QLabel *>(QStringLiteral("groupCount"));
        QVERIFY(!counts.isEmpty());
        for (QLabel *count : counts) {
            // Accepts exactly a parenthesised run of digits, e.g. "(3)".
            QVERIFY(QRegularExpression(QStringLiteral("^\\(\\d+\\)$")).match(count->text()).hasMatch());
            // Only the point size is compared, not the family or weight.
            QCOMPARE(count->font().pointSizeF(), Style::font(Style::TextRole::caption).pointSizeF());
            QCOMPARE(count->palette().color(QPalette::WindowText),
                     Style::color(Style::ColorRole::secondary, sheet.palette()));
        }

        // On the stack with the sheet as parent; declared after the sheet, so it is destroyed
        // first.
        MetadataEditorSheet editAll(sheet.model(), appState.exifToolService(), &sheet);
        editAll.show();
        QVERIFY(!editAll.findChildren<QLabel *>(QStringLiteral("groupCount")).isEmpty());
        const QList<RoundedBox *> readOnly = editAll.findChildren<RoundedBox *>(QStringLiteral("readOnlyBadge"));
        QVERIFY(!readOnly.isEmpty());
        // The expected fill is the secondary colour at a fifth of its alpha, e.g. an alpha of 1.0
        // becomes 0.2.
        QColor wash = Style::color(Style::ColorRole::secondary, readOnly.first()->palette());
        wash.setAlphaF(wash.alphaF() * 0.2f);
        QCOMPARE(readOnly.first()->fillColor(), wash);
        auto *errorSymbol = editAll.findChild<QLabel *>(QStringLiteral("saveErrorSymbol"));
        QVERIFY(errorSymbol);
        QVERIFY(samePicture(
            errorSymbol, Style::symbolIcon(QStringLiteral("exclamationmark.triangle.fill"), QColor(255, 59, 48)), 16));
        // "Save Changes" is the prominent button: the accent colour, not the default button.
        QCOMPARE(editAll.saveButton()->palette().color(QPalette::Active, QPalette::Button),
                 Style::color(Style::ColorRole::accent));
        // The button stands out through its palette alone; it is neither the default nor an
        // autoDefault button.
        QVERIFY(!editAll.saveButton()->isDefault() && !editAll.saveButton()->autoDefault());
    }

    // The index editor: "doc.text" in the secondary colour before the name,
    // and a red triangle at large-title size over a read error.
    void indexEditorSymbols()
    {
        // The parent directory does not exist, so the read fails and the error view appears.
        MetadataEditorView editor(m_dir.filePath(QStringLiteral("gone/index.md")));
        editor.show();
        auto *fileSymbol = editor.findChild<QLabel *>(QStringLiteral("fileSymbol"));
        QVERIFY(fileSymbol);
        QVERIFY(samePicture(
            fileSymbol,
            Style::symbolIcon(QStringLiteral("doc.text"), Style::color(Style::ColorRole::secondary, editor.palette())),
            18));
        auto *errorSymbol = editor.findChild<QLabel *>(QStringLiteral("errorSymbol"));
        QVERIFY(errorSymbol);
        // QTRY because the error symbol only appears once the failed read has been reported.
        QTRY_VERIFY(errorSymbol->isVisible());
        // The expected side is the large-title font's line height; this symbol is the plain
        // triangle, not the filled one.
        const int side = QFontMetrics(Style::font(Style::TextRole::largeTitle)).height();
        QVERIFY(samePicture(errorSymbol,
                            Style::symbolIcon(QStringLiteral("exclamationmark.triangle"), QColor(255, 59, 48)), side));
    }
};

QTEST_MAIN(TestInfoSheetLooks)
#include "tst_infosheetlooks.moc"
