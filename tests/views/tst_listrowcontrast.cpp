/*
 * Checks that a selected list row keeps its file name readable, measured on real pixels. The test
 * lists two placeholder files, switches the pane to list mode, clicks the first row and grabs the
 * viewport as an image. It then checks two things: the selected row's background matches the
 * selection colour blended over the unselected row's background, and the strongest ink found in
 * the name area reaches a contrast ratio of at least 4.5 against that background. luminance and
 * contrast follow the WCAG relative-luminance and contrast-ratio formulas, and inkIn searches a
 * rectangle for the pixel that stands out most.
 */
#include "explorer/ExplorerPaneState.h"
#include "state/AppState.h"
#include "support/TestFiles.h"
#include "views/FileExplorerView.h"
#include "views/explorer/ExplorerListView.h"
#include "views/style/SelectionColors.h"

#include <QtTest>

namespace {
// Relative luminance: each sRGB channel is linearised, divided by 12.92 at or below 0.03928 and
// raised through the 2.4 curve above it, then weighted 0.2126, 0.7152 and 0.0722. White gives 1.0,
// black 0.0.
double luminance(QColor colour)
{
    auto channel = [](double value) {
        value /= 255.0;
        return value <= 0.03928 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(colour.red()) + 0.7152 * channel(colour.green()) + 0.0722 * channel(colour.blue());
}

double contrast(QColor a, QColor b)
{
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The colour over `background` that differs most from it inside `area`: the text's.
QColor inkIn(const QImage &image, const QRect &area, QColor background)
{
    // Starting at the background with a ratio of 1 means an area holding only background returns
    // the background itself, which then fails the 4.5 check; the strict > keeps the first of equal
    // pixels.
    QColor ink = background;
    double best = 1.0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            const double ratio = contrast(pixel, background);
            if (ratio > best) {
                best = ratio;
                ink = pixel;
            }
        }
    return ink;
}
} // namespace

// A selected row of the list lies on the pale selection colour; its name
// must stay readable on it.
class TestListRowContrast : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;

private Q_SLOTS:
    void selectedRowKeepsItsNameReadable()
    {
        AppState appState;
        const QString path = TestFiles::createFolderWith(m_dir.filePath("rows"), {"a.jpg", "b.jpg"},
                                                         [](const QString &) { return QByteArray(10, 'x'); });
        appState.navigationState().setLeftPanePath(path);
        FileExplorerView pane(appState, PaneIdentifier::left);
        pane.resize(640, 480);
        pane.show();
        QVERIFY(QTest::qWaitForWindowExposed(&pane));
        QTRY_VERIFY(!pane.state().isLoading());
        pane.state().setViewMode(ViewMode::list);
        ExplorerListView &list = pane.listView();
        QTRY_VERIFY(list.isVisible());
        const QModelIndex first = list.model()->index(0, 0);
        const QRect row = list.visualRect(first);
        // The click lands 4 px inside the row's right end, on the row but away from its name.
        QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, QPoint(row.right() - 4, row.center().y()));
        QCOMPARE(pane.state().selection().size(), 1);

        const QImage shot = list.viewport()->grab().toImage();
        // The grab is in device pixels, so logical rectangles are scaled: at a ratio of 2, a row
        // at (0, 20) sized 300×24 becomes (0, 40) sized 600×48.
        const qreal ratio = shot.devicePixelRatio();
        auto toImage = [ratio](const QRect &rect) { return QRect((rect.topLeft() * ratio), rect.size() * ratio); };
        const QRect shown = toImage(list.visualRect(first));
        // The row's own background: its far right edge, beyond every text.
        const QColor background = shot.pixelColor(shown.right() - 1, shown.center().y());
        // Pale: the selection colour over the list's own background, as an
        // unselected row shows it.
        const QRect other = toImage(list.visualRect(list.model()->index(1, 0)));
        const QColor plain = shot.pixelColor(other.right() - 1, other.center().y());
        const QColor wanted = selectionBackgroundColor(list.palette());
        // Source-over blending of the selection colour on the plain background: with alpha 0.2, a
        // selection red of 0 over a plain red of 1.0 gives 0.8.
        const QColor expected =
            QColor::fromRgbF(wanted.alphaF() * wanted.redF() + (1 - wanted.alphaF()) * plain.redF(),
                             wanted.alphaF() * wanted.greenF() + (1 - wanted.alphaF()) * plain.greenF(),
                             wanted.alphaF() * wanted.blueF() + (1 - wanted.alphaF()) * plain.blueF());
        // A ratio under 1.05 counts as the same colour, which tolerates rounding in the blend.
        QVERIFY2(contrast(background, expected) < 1.05,
                 qPrintable(QStringLiteral("row %1, expected %2").arg(background.name(), expected.name())));
        // The name, at the row's left after the icon.
        const QRect name(shown.left() + shown.height() + 8 * ratio, shown.top(), 40 * ratio, shown.height());
        const QColor ink = inkIn(shot, name, background);
        // 4.5 is the WCAG minimum for normal text.
        QVERIFY2(contrast(ink, background) >= 4.5,
                 qPrintable(QStringLiteral("text %1 on %2").arg(ink.name(), background.name())));
    }
};

QTEST_MAIN(TestListRowContrast)
#include "tst_listrowcontrast.moc"
