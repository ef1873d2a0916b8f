/*
 * Checks how the information sheet lays out the file name and the Path block, with ExifToolService
 * instances whose search function returns an empty string. fakeServices gives ready, empty
 * thumbnail and metadata futures. One test measures pixels: it paints labels on a forced white
 * background and compares the first dark row of the clamped name with a top-aligned reference
 * label. Another calls LineClampLabel::clampedLines directly with a 14-pixel font. The last finds
 * the "Path" section by its title and checks its text, its buttons and its place below "General".
 */
#include "metadata/FileInfoModel.h"
#include "services/ExifToolService.h"
#include "support/FakeItems.h"
#include "views/info/FileInfoView.h"
#include "views/info/InfoSection.h"
#include "views/info/LineClampLabel.h"

#include <QLabel>
#include <QPushButton>
#include <QtTest>

namespace {

FileInfoServices fakeServices(ExifToolService *exifTool)
{
    FileInfoServices services;
    services.thumbnail = [](const QString &) { return QtFuture::makeReadyFuture(std::optional<QImage>()); };
    services.metadata = [](const QString &) { return QtFuture::makeReadyFuture(std::optional<FileMetadata>()); };
    services.exifTool = exifTool;
    return services;
}

// The first pixel row of `image` holding text ink (dark on the light sheet), or -1.
int firstInkRow(const QImage &image)
{
    // Scans top to bottom, left to right; the first pixel with gray below 128 counts as ink, which
    // only works on the light background that grabLabel forces.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) < 128)
                return y;
    return -1;
}

QImage grabLabel(QLabel *label)
{
    // Forces white behind black text and fills the background, so the grab does not depend on the
    // platform palette.
    QPalette palette = label->palette();
    palette.setColor(QPalette::Window, Qt::white);
    palette.setColor(QPalette::WindowText, Qt::black);
    label->setPalette(palette);
    label->setAutoFillBackground(true);
    return label->grab().toImage();
}

} // namespace

// How the information sheet lays out its name and its path.
class TestInfoSheetLayout : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void longNameKeepsItsFirstLineWhole();
    void clampCutsAtTheEndOfTheLastLine();
    void pathIsATitledSection();
};

void TestInfoSheetLayout::longNameKeepsItsFirstLineWhole()
{
    ExifToolService missing(ExifToolSearch{{}, [] { return QString(); }});
    // A probe sheet with a short name measures the name label's width and font; the real sheet
    // must use the same width, checked further down.
    FileInfoView probe(DisplayItem::single(FakeItems::item("a.txt")), fakeServices(&missing));
    probe.show();
    QVERIFY(QTest::qWaitForWindowExposed(&probe));
    const int width = probe.nameLabel()->width();
    const QFont font = probe.nameLabel()->font();
    QVERIFY(width > 100);
    // A name of exactly three wrapped lines of capitals: a two-line box that
    // centred it would slice through the first line.
    const QFontMetrics metrics(font);
    QString name = QStringLiteral("WWWW");
    // A limit of 100 lines is used here to count the lines without clamping.
    auto lines = [&](const QString &text) { return LineClampLabel::clampedLines(text, font, width, 100).size(); };
    // Adds " WWWW" until the name wraps to three lines. ".txt" is then appended and chopped off
    // again if it would make a fourth line.
    while (lines(name) < 3)
        name += QStringLiteral(" WWWW");
    QCOMPARE(lines(name), 3);
    name += QStringLiteral(".txt");
    if (lines(name) > 3)
        name.chop(4);

    FileInfoView sheet(DisplayItem::single(FakeItems::item(name)), fakeServices(&missing));
    sheet.show();
    QVERIFY(QTest::qWaitForWindowExposed(&sheet));
    QLabel *label = sheet.nameLabel();
    QCOMPARE(label->text(), name);
    QCOMPARE(label->width(), width);

    // The reference holds only the first word, top-aligned in a two-line box. Its first ink row is
    // where a whole first line begins, and the clamped name must start at exactly that row.
    QLabel reference(QStringLiteral("WWWW"));
    reference.setFont(font);
    reference.setAlignment(Qt::AlignLeft | Qt::AlignTop);
    reference.resize(width, metrics.lineSpacing() * 2);
    const int referenceTop = firstInkRow(grabLabel(&reference));
    // A positive row means ink was found and the glyphs start below the top edge.
    QVERIFY(referenceTop > 0);
    const QImage shown = grabLabel(label);
    QCOMPARE(firstInkRow(shown), referenceTop);
    // Two lines tall, the second ending in an ellipsis.
    QVERIFY(label->height() >= 2 * metrics.lineSpacing());
    // The cast relies on nameLabel being a LineClampLabel; the shown lines are split on '\n'.
    const QStringList shownLines = static_cast<LineClampLabel *>(label)->shownText().split('\n');
    QCOMPARE(shownLines.size(), 2);
    QVERIFY(shownLines.first().startsWith(QStringLiteral("WWWW")));
    // QChar(0x2026) is the horizontal ellipsis character.
    QVERIFY(shownLines.last().endsWith(QChar(0x2026)));
}

void TestInfoSheetLayout::clampCutsAtTheEndOfTheLastLine()
{
    QFont font;
    font.setPixelSize(14);
    const QFontMetrics metrics(font);
    // The width is exactly the advance of "alpha beta gamma", so that phrase fills one line and
    // "delta" moves to the second.
    const int width = metrics.horizontalAdvance(QStringLiteral("alpha beta gamma"));
    // Fits: unchanged lines, no ellipsis.
    QCOMPARE(LineClampLabel::clampedLines(QStringLiteral("alpha"), font, width, 2), QStringList{"alpha"});
    const QStringList twoWhole = LineClampLabel::clampedLines(QStringLiteral("alpha beta gamma delta"), font, width, 2);
    QCOMPARE(twoWhole.size(), 2);
    QVERIFY(!twoWhole.join(' ').contains(QChar(0x2026)));
    // Too long: two lines, the second cut with an ellipsis within the width.
    const QStringList cut = LineClampLabel::clampedLines(
        QStringLiteral("alpha beta gamma delta epsilon zeta eta theta iota"), font, width, 2);
    QCOMPARE(cut.size(), 2);
    QVERIFY(cut.first().startsWith(QStringLiteral("alpha")));
    QVERIFY(cut.last().endsWith(QChar(0x2026)));
    // The ellipsis is counted within the width.
    QVERIFY(metrics.horizontalAdvance(cut.last()) <= width);
    // One long word with no break opportunity is cut anywhere.
    const QStringList word = LineClampLabel::clampedLines(QString(200, QLatin1Char('x')), font, width, 2);
    QCOMPARE(word.size(), 2);
    QVERIFY(word.last().endsWith(QChar(0x2026)));
    // Empty text gives no lines at all, not one empty line.
    QVERIFY(LineClampLabel::clampedLines(QString(), font, width, 2).isEmpty());
}

void TestInfoSheetLayout::pathIsATitledSection()
{
    ExifToolService missing(ExifToolSearch{{}, [] { return QString(); }});
    const FileItem file = FakeItems::item("IMG_1.JPG", 10);
    FileInfoView sheet(DisplayItem::single(file), fakeServices(&missing));
    sheet.show();
    // The section is found by its title.
    InfoSection *path = sheet.section(QStringLiteral("Path"));
    QVERIFY(path);
    auto *text = path->findChild<QLabel *>(QStringLiteral("pathText"));
    QVERIFY(text);
    QCOMPARE(text->text(), file.path);
    QStringList buttons;
    for (QPushButton *button : path->findChildren<QPushButton *>())
        buttons << button->text();
    // Compares the texts in the order findChildren returns the buttons.
    QCOMPARE(buttons, (QStringList{"Copy Path", "Show in File Manager"}));
    // The last block of the sheet, below "General".
    InfoSection *general = sheet.section(QStringLiteral("General"));
    // Compares the sections' top edges mapped into the sheet's coordinates; a smaller y is higher
    // up.
    QVERIFY(general->mapTo(&sheet, QPoint()).y() < path->mapTo(&sheet, QPoint()).y());
}

QTEST_MAIN(TestInfoSheetLayout)
#include "tst_infosheetlayout.moc"
