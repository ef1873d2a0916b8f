/*
 * Checks PreviewZoom's zoom and pan rules against the geometry in ZoomMath. The data-driven test
 * reaches a start zoom and pan only through public calls. It maps the cursor to a picture point
 * with ZoomMath::imagePointAt, replays a wheel step, wheel event, pinch or double click, and
 * requires that point to be drawn back within a pixel of the cursor. The other slots each pin one
 * rule: how wheel deltas become zoom units, the 1 to 10 bounds with recentring at 1, half steps
 * for the buttons, drags that pan only when zoomed in, pinch clamping and snapping, the anchored
 * pinch, the double-click toggle and the fit factor.
 */
#include "preview/PreviewZoom.h"
#include "preview/ZoomPan.h"

#include <QtTest>

#include <functional>

namespace {

// Where a picture point is drawn for a given zoom and pan.
QPointF screenPointOf(QPointF imagePoint, QSizeF imageSize, const QRectF &area, double margin, const ZoomPan &state)
{
    const QRectF frame = ZoomMath::imageFrame(imageSize, area, margin, state);
    // imageFrame is the screen rectangle of the whole picture after fit, zoom and pan. Its width
    // over the picture's width gives screen pixels per picture pixel, and the height is taken to
    // scale by the same factor: a 200-wide picture in a 400-wide frame gives 2.
    const double scale = frame.width() / imageSize.width();
    // The frame's top-left is where picture point (0, 0) lands, so any other point is that corner
    // plus the point scaled.
    return frame.topLeft() + imagePoint * scale;
}

using Action = std::function<void(PreviewZoom &, QPointF focal)>;

} // namespace

// QTest columns and QFETCH need metatypes, so both the action callback and the pinch rule are
// declared here.
Q_DECLARE_METATYPE(Action)
Q_DECLARE_METATYPE(PreviewZoom::PinchRule)

class TestPreviewZoom : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void pointUnderCursorStaysFixed_data();
    void pointUnderCursorStaysFixed();
    void wheelEventsZoomOrPassOn_data();
    void wheelEventsZoomOrPassOn();
    void zoomStaysWithinBoundsAndRecentresAtOne();
    void buttonsStepByHalfAndStopAtTheBounds();
    void dragMovesOnlyWhileZoomedIn();
    void pinchEndingAtOneSnapsBack();
    void anchoredPinchScalesFromItsStart();
    void doubleClickTogglesBetweenOneAndTwo();
    void fitNeverEnlargesAndKeepsTheMargin();
};

void TestPreviewZoom::pointUnderCursorStaysFixed_data()
{
    QTest::addColumn<QSizeF>("imageSize");
    QTest::addColumn<QRectF>("area");
    QTest::addColumn<double>("margin");
    QTest::addColumn<double>("startZoom");
    QTest::addColumn<QPointF>("startPan");
    QTest::addColumn<PreviewZoom::PinchRule>("rule");
    QTest::addColumn<QPointF>("cursor");
    QTest::addColumn<Action>("action");

    // Feeds raw zoom units straight to wheelStep, skipping the event conversion.
    const auto wheel = [](double units) {
        return Action([units](PreviewZoom &zoom, QPointF focal) { zoom.wheelStep(units, focal); });
    };
    // Runs the event through wheelZoomUnits first, so a row whose event would be passed on fails
    // here instead of silently not zooming.
    const auto wheelEvent = [](QPoint angle, QPoint pixel, Qt::ScrollPhase phase, bool ctrl) {
        return Action([=](PreviewZoom &zoom, QPointF focal) {
            const auto units = PreviewZoom::wheelZoomUnits(angle, pixel, phase, ctrl);
            QVERIFY(units.has_value());
            zoom.wheelStep(*units, focal);
        });
    };
    // Sends the scales in order as successive updates of one gesture that is never ended; only the
    // state after the last one is checked.
    const auto pinch = [](QList<double> scales) {
        return Action([scales](PreviewZoom &zoom, QPointF focal) {
            for (double scale : scales)
                zoom.pinchChanged(scale, focal);
        });
    };
    const auto doubleClick = Action([](PreviewZoom &zoom, QPointF focal) { zoom.doubleClick(focal); });

    const QSizeF wide(6000, 4000);
    const QSizeF tall(3000, 4500);
    const QRectF panelArea(16, 50, 900, 700); // the panel's content area, not at the origin
    const QRectF quickLookArea(24, 60, 1100, 720);
    // Panel rows use the incremental pinch rule and a margin of 32, and Quick Look rows use the
    // anchored rule and no margin.
    const auto inc = PreviewZoom::PinchRule::incremental;
    const auto anc = PreviewZoom::PinchRule::anchored;

    QTest::newRow("wheel notch, wide, off centre")
        << wide << panelArea << 32.0 << 1.0 << QPointF() << inc << QPointF(200, 300)
        << wheelEvent({0, 120}, {}, Qt::NoScrollPhase, false);
    QTest::newRow("wheel notches, tall letterboxed, near the edge")
        << tall << panelArea << 32.0 << 1.0 << QPointF() << inc << QPointF(400, 700) << wheel(5);
    QTest::newRow("wheel out, zoomed and panned")
        << wide << panelArea << 32.0 << 4.0 << QPointF(-120, 80) << inc << QPointF(700, 200) << wheel(-3);
    QTest::newRow("wheel in near the upper bound")
        << wide << panelArea << 32.0 << 9.5 << QPointF(300, -200) << inc << QPointF(100, 600) << wheel(2);
    // Touchpad pixels convert at 20 per unit (40 pixels give 2.0 units in the event table below),
    // so 37 pixels zoom by 1.85 units.
    QTest::newRow("touchpad pixels during a scroll")
        << wide << quickLookArea << 0.0 << 2.0 << QPointF(50, 50) << anc << QPointF(900, 150)
        << wheelEvent({}, {0, 37}, Qt::ScrollUpdate, false);
    QTest::newRow("touchpad momentum") << tall << quickLookArea << 0.0 << 3.0 << QPointF(-40, 10) << anc
                                       << QPointF(300, 500) << wheelEvent({}, {0, -8}, Qt::ScrollMomentum, false);
    // With ctrl held, an angle of 6 still zooms: 6 / 120 gives 0.05 units, where without ctrl the
    // same move would be passed on.
    QTest::newRow("ctrl with a tiny delta") << wide << panelArea << 32.0 << 1.5 << QPointF(10, -10) << inc
                                            << QPointF(820, 720) << wheelEvent({0, 6}, {}, Qt::NoScrollPhase, true);
    QTest::newRow("pinch in the panel") << wide << panelArea << 32.0 << 1.0 << QPointF() << inc << QPointF(250, 260)
                                        << pinch({1.1, 1.4, 2.2, 3.0});
    QTest::newRow("pinch in the panel, tall, zoomed")
        << tall << panelArea << 32.0 << 2.0 << QPointF(30, -60) << inc << QPointF(600, 90) << pinch({0.9, 1.3, 1.8});
    QTest::newRow("pinch in quick look") << wide << quickLookArea << 0.0 << 1.0 << QPointF() << anc
                                         << QPointF(1000, 700) << pinch({1.2, 1.9, 2.5});
    QTest::newRow("pinch in quick look, tall, zoomed")
        << tall << quickLookArea << 0.0 << 3.0 << QPointF(100, 40) << anc << QPointF(200, 120) << pinch({0.8, 1.5});
    // Double-click rows start at 1, so the toggle zooms in to 2 rather than resetting.
    QTest::newRow("double click, wide") << wide << panelArea << 32.0 << 1.0 << QPointF() << inc << QPointF(150, 400)
                                        << doubleClick;
    QTest::newRow("double click, tall, quick look")
        << tall << quickLookArea << 0.0 << 1.0 << QPointF() << anc << QPointF(640, 770) << doubleClick;
}

void TestPreviewZoom::pointUnderCursorStaysFixed()
{
    QFETCH(QSizeF, imageSize);
    QFETCH(QRectF, area);
    QFETCH(double, margin);
    QFETCH(double, startZoom);
    QFETCH(QPointF, startPan);
    QFETCH(PreviewZoom::PinchRule, rule);
    QFETCH(QPointF, cursor);
    QFETCH(Action, action);

    PreviewZoom zoom(rule);
    // Reach the start state through the public rules: a wheel step from 1
    // around the centre, then a drag.
    if (startZoom > 1.0) {
        // Five one-unit steps from 1 reach 1.5 below, so a step adds kWheelStep per unit and
        // (startZoom - 1) / kWheelStep units land on startZoom. A focal point of QPointF() is the
        // area's centre, so the pan stays zero until the drag sets it.
        zoom.wheelStep((startZoom - 1.0) / PreviewZoom::kWheelStep, QPointF());
        zoom.dragChanged(startPan);
        zoom.dragEnded();
    }
    // Exact comparisons confirm the setup reached the row's zoom and pan, so a later failure comes
    // from the action.
    QCOMPARE(zoom.zoom(), startZoom);
    QCOMPARE(zoom.pan(), startPan);

    const ZoomPan before = zoom.state();
    // The picture point under the cursor is taken from the state on screen before the action.
    const QPointF imagePoint = ZoomMath::imagePointAt(cursor, imageSize, area, margin, before);
    // Actions take the focal point relative to the area's centre, not in area coordinates.
    action(zoom, cursor - area.center());

    // Rejects a row whose action is refused, for example at a bound, which would leave the point
    // in place trivially.
    QVERIFY2(zoom.zoom() != before.zoom, "the action did not zoom");
    const QPointF after = screenPointOf(imagePoint, imageSize, area, margin, zoom.state());
    // A tolerance under one screen pixel allows for floating-point rounding in the geometry.
    QVERIFY2(QLineF(after, cursor).length() < 1.0, qPrintable(QStringLiteral("point moved from (%1, %2) to (%3, %4)")
                                                                  .arg(cursor.x())
                                                                  .arg(cursor.y())
                                                                  .arg(after.x())
                                                                  .arg(after.y())));
}

void TestPreviewZoom::wheelEventsZoomOrPassOn_data()
{
    QTest::addColumn<QPoint>("angle");
    QTest::addColumn<QPoint>("pixel");
    QTest::addColumn<Qt::ScrollPhase>("phase");
    QTest::addColumn<bool>("ctrl");
    QTest::addColumn<bool>("zooms");
    QTest::addColumn<double>("units");

    // One notch is an angle delta of 120 and one unit, so 240 down gives -2.
    QTest::newRow("a wheel notch") << QPoint(0, 120) << QPoint() << Qt::NoScrollPhase << false << true << 1.0;
    QTest::newRow("a notch down") << QPoint(0, -240) << QPoint() << Qt::NoScrollPhase << false << true << -2.0;
    // Without ctrl, a plain wheel move of 12 (a tenth of a notch) is not a zoom and goes back to
    // the caller.
    QTest::newRow("a tiny wheel move passes on")
        << QPoint(0, 12) << QPoint() << Qt::NoScrollPhase << false << false << 0.0;
    // Only the vertical angle delta zooms; a sideways notch passes on.
    QTest::newRow("sideways wheel passes on")
        << QPoint(120, 0) << QPoint() << Qt::NoScrollPhase << false << false << 0.0;
    QTest::newRow("ctrl makes a tiny move zoom")
        << QPoint(0, 6) << QPoint() << Qt::NoScrollPhase << true << true << 0.05;
    // During a touchpad update the event is taken as a zoom even when its vertical pixel delta is
    // zero, giving 0 units instead of passing on.
    QTest::newRow("touchpad update with no vertical move is a zoom of nothing")
        << QPoint(30, 0) << QPoint(10, 0) << Qt::ScrollUpdate << false << true << 0.0;
    // Within a touchpad phase the pixel delta decides and the angle is ignored: 40 pixels give 2.0
    // units, not the 0.4 that an angle of 48 would give at 120 per unit.
    QTest::newRow("touchpad pixels") << QPoint(0, 48) << QPoint(0, 40) << Qt::ScrollUpdate << false << true << 2.0;
    // Momentum counts like an update: -1 pixel is -0.05 units.
    QTest::newRow("touchpad momentum") << QPoint() << QPoint(0, -1) << Qt::ScrollMomentum << false << true << -0.05;
    QTest::newRow("touchpad begin passes on") << QPoint() << QPoint() << Qt::ScrollBegin << false << false << 0.0;
    QTest::newRow("touchpad end passes on") << QPoint() << QPoint() << Qt::ScrollEnd << false << false << 0.0;
}

void TestPreviewZoom::wheelEventsZoomOrPassOn()
{
    QFETCH(QPoint, angle);
    QFETCH(QPoint, pixel);
    QFETCH(Qt::ScrollPhase, phase);
    QFETCH(bool, ctrl);
    QFETCH(bool, zooms);
    QFETCH(double, units);

    const auto result = PreviewZoom::wheelZoomUnits(angle, pixel, phase, ctrl);
    QCOMPARE(result.has_value(), zooms);
    // The value is read only when present, since dereferencing an empty optional is undefined.
    if (zooms)
        QCOMPARE(*result, units);
}

void TestPreviewZoom::zoomStaysWithinBoundsAndRecentresAtOne()
{
    PreviewZoom zoom;
    QVERIFY(!zoom.wheelStep(-1, QPointF(40, 40))); // already at 1: nothing changes
    QVERIFY(!zoom.wheelStep(0, QPointF(40, 40)));

    // 500 units far exceed the range, so the zoom clamps to the upper bound of 10.
    QVERIFY(zoom.wheelStep(500, QPointF(100, -50)));
    QCOMPARE(zoom.zoom(), 10.0);
    const QPointF panAtTop = zoom.pan();
    // At the bound a further step reports false and leaves the pan untouched.
    QVERIFY(!zoom.wheelStep(3, QPointF(-300, 200)));
    QCOMPARE(zoom.pan(), panAtTop);
    QCOMPARE(zoom.lastPan(), panAtTop); // a wheel step ends like a gesture

    // Clamping down to 1 also recentres, so pan and lastPan both return to zero.
    QVERIFY(zoom.wheelStep(-200, QPointF(100, 100)));
    QCOMPARE(zoom.zoom(), 1.0);
    QCOMPARE(zoom.pan(), QPointF());
    QCOMPARE(zoom.lastPan(), QPointF());

    // The centre of the area scales the pan only.
    zoom.wheelStep(10, QPointF(80, 0)); // 2.0
    zoom.dragChanged(QPointF(30, -20));
    zoom.dragEnded();
    const QPointF pan = zoom.pan();
    // With the focal point at the centre, going from 2.0 to 4.0 only doubles the pan.
    zoom.wheelStep(20, QPointF()); // 4.0
    QCOMPARE(zoom.pan(), pan * 2.0);

    // Quick steps each start from where the previous left off.
    PreviewZoom quick;
    // Five one-unit steps from 1 must add up to 1.5, so each step starts from the previous result;
    // qFuzzyCompare absorbs the rounding of repeated additions.
    for (int i = 0; i < 5; ++i)
        quick.wheelStep(1, QPointF(10, 10));
    QVERIFY(qFuzzyCompare(quick.zoom(), 1.5));
}

void TestPreviewZoom::buttonsStepByHalfAndStopAtTheBounds()
{
    PreviewZoom zoom;
    QVERIFY(!zoom.canZoomOut());
    QVERIFY(zoom.canZoomIn());
    QStringList shown;
    while (zoom.canZoomIn()) {
        zoom.zoomIn();
        shown << QString::number(int(zoom.zoom() * 100));
    }
    // Half steps from 1.0 to 10.0 take (10 - 1) / 0.5 = 18 presses, the first showing 150 percent
    // and the last 1000.
    QCOMPARE(shown.size(), 18);
    QCOMPARE(shown.first(), QStringLiteral("150"));
    QCOMPARE(shown.last(), QStringLiteral("1000"));
    // canZoomIn is false at 10, and pressing anyway leaves the zoom there.
    zoom.zoomIn();
    QCOMPARE(zoom.zoom(), 10.0);

    zoom.dragChanged(QPointF(50, 60));
    zoom.dragEnded();
    // Stepping out until canZoomOut is false reaches 1, which drops the dragged pan and clears
    // lastPan.
    while (zoom.canZoomOut())
        zoom.zoomOut();
    QCOMPARE(zoom.zoom(), 1.0);
    QCOMPARE(zoom.pan(), QPointF());
    QCOMPARE(zoom.lastPan(), QPointF());

    zoom.zoomIn();
    zoom.dragChanged(QPointF(5, 5));
    // reset during a drag, before dragEnded, still returns to the default state.
    zoom.reset();
    QCOMPARE(zoom.state(), ZoomPan{});
}

void TestPreviewZoom::dragMovesOnlyWhileZoomedIn()
{
    PreviewZoom zoom;
    // At zoom 1 a drag changes nothing.
    zoom.dragChanged(QPointF(100, 40));
    QCOMPARE(zoom.pan(), QPointF());
    zoom.dragEnded();

    zoom.zoomIn();
    zoom.dragChanged(QPointF(100, 40));
    // Each dragChanged gives the total translation since the drag began, so the second call
    // replaces the first: the pan is (120, 50), not the sum of the two.
    zoom.dragChanged(QPointF(120, 50)); // translation is from the drag's start
    QCOMPARE(zoom.pan(), QPointF(120, 50));
    zoom.dragEnded();
    // A new drag starts from the pan the last one ended on: (120, 50) + (-20, 0) = (100, 50).
    zoom.dragChanged(QPointF(-20, 0));
    QCOMPARE(zoom.pan(), QPointF(100, 50));
}

void TestPreviewZoom::pinchEndingAtOneSnapsBack()
{
    // The clamping and snapping checked here hold under both pinch rules.
    for (auto rule : {PreviewZoom::PinchRule::incremental, PreviewZoom::PinchRule::anchored}) {
        PreviewZoom zoom(rule);
        // The scale is relative to the zoom when the pinch began, so 2.0 from a start of 1 gives
        // 2.
        zoom.pinchChanged(2.0, QPointF(100, 50));
        QVERIFY(zoom.isPinching());
        QCOMPARE(zoom.zoom(), 2.0);
        // 0.3 times the start zoom of 1 falls below the lower bound, so the zoom clamps to 1.
        zoom.pinchChanged(0.3, QPointF(100, 50));
        QCOMPARE(zoom.zoom(), 1.0);
        // Ending the gesture at 1 clears pan and lastPan as well.
        zoom.pinchEnded();
        QVERIFY(!zoom.isPinching());
        QCOMPARE(zoom.state(), ZoomPan{});
        QCOMPARE(zoom.lastPan(), QPointF());

        // The start zoom is taken once: 1.0 here, whatever the gesture does.
        zoom.pinchChanged(1.5, QPointF());
        zoom.pinchChanged(3.0, QPointF());
        QCOMPARE(zoom.zoom(), 3.0);
        zoom.pinchChanged(20.0, QPointF());
        // 20 times the start of 1 clamps to 10.
        QCOMPARE(zoom.zoom(), 10.0);
        zoom.pinchEnded();
        // A pinch that ends above 1 keeps its zoom.
        QCOMPARE(zoom.zoom(), 10.0);
    }
}

void TestPreviewZoom::anchoredPinchScalesFromItsStart()
{
    // Quick Look keeps the point under the pointer when the pinch began, even
    // when the pointer drifts during the gesture.
    PreviewZoom zoom(PreviewZoom::PinchRule::anchored);
    // The first update fixes the start zoom of 1 and the anchor (100, 0); its scale of 1 leaves
    // the picture unchanged.
    zoom.pinchChanged(1.0, QPointF(100, 0));
    // Only the anchor counts, not the current focal point: pan = -(100, 0) × (2 - 1) = (-100, 0).
    zoom.pinchChanged(2.0, QPointF(400, 400));
    QCOMPARE(zoom.pan(), QPointF(-100, 0));
    // Still measured from the start anchor: -(100, 0) × (3 - 1) = (-200, 0).
    zoom.pinchChanged(3.0, QPointF(-400, 0));
    QCOMPARE(zoom.pan(), QPointF(-200, 0));
    zoom.pinchEnded();
    QCOMPARE(zoom.lastPan(), QPointF(-200, 0));
}

void TestPreviewZoom::doubleClickTogglesBetweenOneAndTwo()
{
    PreviewZoom zoom;
    // At 1 a double click zooms to 2 around the pointer, so the pan is the offset (120, -80) times
    // -(2 - 1).
    zoom.doubleClick(QPointF(120, -80));
    QCOMPARE(zoom.zoom(), 2.0);
    QCOMPARE(zoom.pan(), QPointF(-120, 80)); // the negative of the pointer's offset
    QCOMPARE(zoom.lastPan(), zoom.pan());
    // At 2 a double click resets to the default state, wherever it lands.
    zoom.doubleClick(QPointF(5, 5));
    QCOMPARE(zoom.state(), ZoomPan{});
    QCOMPARE(zoom.lastPan(), QPointF());
}

void TestPreviewZoom::fitNeverEnlargesAndKeepsTheMargin()
{
    // A 200-pixel thumbnail in a large area stays at its own size.
    QCOMPARE(ZoomMath::fitFactor(QSizeF(200, 150), QSizeF(900, 700), 32), 1.0);
    // The margin of 32 comes off each dimension once: 900 / 6000 = 0.15 is smaller than 668 / 4000
    // ≈ 0.167, so the width decides.
    QCOMPARE(ZoomMath::fitFactor(QSizeF(6000, 4000), QSizeF(932, 700), 32), 0.15);
    // With no margin the two ratios are 900 / 3000 = 0.3 and 900 / 4500 = 0.2, and the smaller
    // wins.
    QCOMPARE(ZoomMath::fitFactor(QSizeF(3000, 4500), QSizeF(900, 900), 0), 0.2);
    // The fit would be 368 / 200 = 1.84, above 1, so it stays 1. Zoom 2 makes the frame 400 by
    // 200, centred at (0, 50) in the 400 by 300 area, and the pan (10, -5) moves it to (10, 45).
    const QRectF frame = ZoomMath::imageFrame(QSizeF(200, 100), QRectF(0, 0, 400, 300), 32, ZoomPan{2.0, {10, -5}});
    QCOMPARE(frame, QRectF(10, 45, 400, 200));
}

// Only geometry is tested, so no GUI application is created.
QTEST_GUILESS_MAIN(TestPreviewZoom)
#include "tst_previewzoom.moc"
