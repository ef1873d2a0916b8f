/*
 * Qt Test checks of the style helpers. Every name in Style::knownSymbols must have a bundled
 * drawing that paints at 16 and 32 pixels and takes a tint, and every name the views ask for must
 * be listed. Unknown names give null icons, text roles scale from the application font, and the
 * secondary and tertiary colours are the primary with less alpha. Each data function feeds one row
 * per symbol to the test of the same name, so a failure names its symbol.
 */
#include "views/style/ColorStyle.h"
#include "views/style/Symbols.h"
#include "views/style/TextStyle.h"

#include <QApplication>
#include <QImage>
#include <QTest>

namespace {
// How many pixels of an icon drawing are not transparent.
int paintedPixels(const QIcon &icon, int size)
{
    // Converting to ARGB32 gives every pixel a real alpha channel, so qAlpha counts coverage the
    // same way whatever format the pixmap comes back in.
    const QImage image = icon.pixmap(size, size).toImage().convertToFormat(QImage::Format_ARGB32);
    int painted = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) > 0)
                ++painted;
    return painted;
}
} // namespace

class TestStyle : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The row is named after the symbol, so a failing drawing shows up by name in the test log.
    void everySymbolHasADrawing_data()
    {
        QTest::addColumn<QString>("symbol");
        for (const QString &symbol : Style::knownSymbols())
            QTest::newRow(qPrintable(symbol)) << symbol;
    }

    void everySymbolHasADrawing()
    {
        QFETCH(QString, symbol);
        const QIcon bundled = Style::bundledSymbolIcon(symbol);
        QVERIFY(!bundled.isNull());
        // The thresholds are a small share of the area: more than 10 of the 256 pixels at 16, and
        // more than 40 of the 1024 at 32. A drawing that renders only a stray dot still fails.
        QVERIFY2(paintedPixels(bundled, 16) > 10, "nothing drawn at 16 pixels");
        QVERIFY2(paintedPixels(bundled, 32) > 40, "nothing drawn at 32 pixels");
        // Both the plain and the tinted lookup must give an icon for every listed name, not only
        // the bundled one.
        QVERIFY(!Style::symbolIcon(symbol).isNull());
        QVERIFY(!Style::symbolIcon(symbol, Qt::red).isNull());
    }

    void theSymbolsTheViewsUseAreKnown_data()
    {
        QTest::addColumn<QString>("symbol");
        // The sidebar's, the main window's and the desktop's usual places.
        for (const char *symbol : {"star",
                                   "clock",
                                   "bolt",
                                   "folder.fill",
                                   "folder",
                                   "plus",
                                   "house",
                                   "menubar.dock.rectangle",
                                   "photo.on.rectangle",
                                   "arrow.down.circle",
                                   "photo",
                                   "desktopcomputer",
                                   "externaldrive",
                                   "trash",
                                   "sidebar.left",
                                   "square.split.2x1",
                                   "sidebar.trailing",
                                   "sidebar.leading",
                                   "magnifyingglass",
                                   "list.bullet.rectangle",
                                   "pencil.and.list.clipboard",
                                   "arrow.down.right.and.arrow.up.left",
                                   "info.circle",
                                   "wand.and.stars",
                                   "gear",
                                   "square.stack.3d.up"})
            QTest::newRow(symbol) << QString::fromLatin1(symbol);
    }

    // A drawing that is renamed or dropped from the list fails here, instead of leaving an empty
    // icon in the sidebar or toolbar.
    void theSymbolsTheViewsUseAreKnown()
    {
        QFETCH(QString, symbol);
        QVERIFY(Style::knownSymbols().contains(symbol));
    }

    void unknownSymbolGivesNoIcon()
    {
        QVERIFY(Style::symbolIcon(QStringLiteral("no.such.symbol")).isNull());
        QVERIFY(Style::bundledSymbolIcon(QStringLiteral("no.such.symbol")).isNull());
    }

    void bundledDrawingTakesItsTint()
    {
        const QImage image = Style::bundledSymbolIcon(QStringLiteral("folder.fill"), QColor(Qt::red))
                                 .pixmap(32, 32)
                                 .toImage()
                                 .convertToFormat(QImage::Format_ARGB32);
        // At 32 pixels the point (16, 20) is one the test expects the filled folder to cover
        // completely. Hence the alpha of exactly 255.
        const QColor centre = image.pixelColor(16, 20);
        QCOMPARE(centre.alpha(), 255);
        // The loose bounds leave room for blending, but the pixel must be clearly red with almost
        // no green or blue.
        QVERIFY(centre.red() > 200 && centre.green() < 50 && centre.blue() < 50);

        // Without a tint the drawing is in the text colour.
        const QColor text = QApplication::palette().color(QPalette::WindowText);
        const QImage plain = Style::bundledSymbolIcon(QStringLiteral("folder.fill"))
                                 .pixmap(32, 32)
                                 .toImage()
                                 .convertToFormat(QImage::Format_ARGB32);
        // Without a tint the colour must match the palette's WindowText exactly, not just
        // approximately.
        QCOMPARE(plain.pixelColor(16, 20).rgb(), text.rgb());
    }

    void textRolesFollowTheApplicationFont()
    {
        // The application font is changed before asking Style::font. The body role must come back
        // with that family and exactly 12 points, so the roles must follow the current application
        // font.
        QFont base = QApplication::font();
        base.setPointSizeF(12);
        QApplication::setFont(base);
        const QFont body = Style::font(Style::TextRole::body);
        QCOMPARE(body.family(), base.family());
        QCOMPARE(body.pointSizeF(), 12.0);
        QVERIFY(Style::font(Style::TextRole::title).pointSizeF() > body.pointSizeF());
        QVERIFY(Style::font(Style::TextRole::caption).pointSizeF() < body.pointSizeF());
        QVERIFY(Style::font(Style::TextRole::subheadline).pointSizeF() < body.pointSizeF());
        // The headline role is DemiBold by default. The second argument overrides the weight of a
        // role that is not bold on its own.
        QCOMPARE(Style::font(Style::TextRole::headline).weight(), QFont::DemiBold);
        QCOMPARE(Style::font(Style::TextRole::subheadline, QFont::DemiBold).weight(), QFont::DemiBold);
    }

    void secondaryColoursAreWeakerThanThePrimary()
    {
        const QColor primary = Style::color(Style::ColorRole::primary);
        const QColor secondary = Style::color(Style::ColorRole::secondary);
        const QColor tertiary = Style::color(Style::ColorRole::tertiary);
        // All three roles share one RGB value and differ only in alpha, which falls from primary
        // to secondary to tertiary.
        QCOMPARE(secondary.rgb(), primary.rgb());
        QVERIFY(secondary.alphaF() < primary.alphaF());
        QVERIFY(tertiary.alphaF() < secondary.alphaF());
    }
};

// QTEST_MAIN creates the QApplication that the palette and font checks read. The moc include is
// needed because the Q_OBJECT class lives in this .cpp.
QTEST_MAIN(TestStyle)
#include "tst_style.moc"
