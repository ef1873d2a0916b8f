#include "state/AppState.h"
#include "support/ImageFixtures.h"
#include "views/preview/ImagePreviewPanel.h"
#include "views/preview/ZoomableImageView.h"

#include <QFrame>
#include <QTemporaryDir>
#include <QTest>

// The preview's picture sits in a content area inset 16 points on every
// side, and is fitted into that area less another 32 points. Measured from
// the panel's own space below the header, not from the image view, whose
// rect would hide a missing inset.
class TestPreviewContentInset : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void fitLeavesSixteenPointsAroundTheContentArea();
};

void TestPreviewContentInset::fitLeavesSixteenPointsAroundTheContentArea()
{
    QTemporaryDir dir;
    const QString wide = dir.filePath("wide.jpg");
    QVERIFY(ImageFixtures::writeJpeg(wide, ImageFixtures::photoLike(2400, 1600, 1)));

    AppState appState;
    ImagePreviewPanel panel(appState);
    panel.resize(900, 700);
    panel.show();
    QVERIFY(QTest::qWaitForWindowExposed(&panel));
    appState.selectionState().setPreviewImageURL(wide);
    appState.selectionState().setPreviewImageName(QStringLiteral("wide.jpg"));
    QTRY_COMPARE(panel.shownPage(), ImagePreviewPanel::Page::image);

    ZoomableImageView *view = panel.imageView();
    // The container: everything below the header's divider, full width.
    QFrame *divider = nullptr;
    for (QFrame *frame : panel.findChildren<QFrame *>(QString(), Qt::FindDirectChildrenOnly))
        if (frame->frameShape() == QFrame::HLine)
            divider = frame;
    QVERIFY(divider);
    const int top = divider->geometry().bottom() + 1;
    const QRectF container(0, top, panel.width(), panel.height() - top);
    QCOMPARE(container.width(), 900.0);
    const double areaWidth = container.width() - 32;
    const double areaHeight = container.height() - 32;
    const double fit = std::min({(areaWidth - 32) / 2400.0, (areaHeight - 32) / 1600.0, 1.0});

    const QRectF frame = view->imageFrame();
    const QRectF inPanel(QPointF(view->mapTo(&panel, QPoint(0, 0))) + frame.topLeft(), frame.size());
    QVERIFY2(qAbs(inPanel.width() - 2400 * fit) < 1.0,
             qPrintable(QStringLiteral("drawn %1 wide, expected %2").arg(inPanel.width()).arg(2400 * fit)));
    QVERIFY(qAbs(inPanel.height() - 1600 * fit) < 1.0);
    QVERIFY(qAbs(inPanel.center().x() - container.center().x()) < 1.0);
    QVERIFY(qAbs(inPanel.center().y() - container.center().y()) < 1.0);
}

QTEST_MAIN(TestPreviewContentInset)
#include "tst_previewcontentinset.moc"
