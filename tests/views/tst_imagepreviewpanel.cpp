/*
 * Drives the image preview panel through a live AppState and checks what it shows. Each test
 * selects a path through the selection state and waits for the panel's page to change. It then
 * drives zoom with buttons, hub notifications, shortcut keys, wheel and mouse events, and checks
 * the percent label, the pan and the drawn frame. init builds a fresh AppState and a panel shown
 * at 900×700 before each test, and cleanup destroys them again. The fixture pictures and one file
 * that is not an image are written once into a temporary folder that lives as long as the test
 * object.
 */
#include "platform/NotificationHub.h"
#include "platform/NotificationNames.h"
#include "preview/ImagePreviewLoader.h"
#include "preview/PreviewImage.h"
#include "state/AppState.h"
#include "support/ImageFixtures.h"
#include "support/TestFiles.h"
#include "views/preview/ImagePreviewPanel.h"
#include "views/preview/ZoomableImageView.h"
#include "views/sidebar/ElidedLabel.h"

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QWheelEvent>

namespace {

// Sends a wheel event to `widget` at `position` and answers whether it was taken.
bool sendWheel(QWidget *widget, QPointF position, QPoint angle, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
               QPoint pixel = {}, Qt::ScrollPhase phase = Qt::NoScrollPhase)
{
    QWheelEvent event(position, widget->mapToGlobal(position), pixel, angle, Qt::NoButton, modifiers, phase, false);
    // A QEvent is constructed accepted, so the flag is cleared first and the returned value
    // reflects only whether the receiver accepted the event.
    event.setAccepted(false);
    QApplication::sendEvent(widget, &event);
    return event.isAccepted();
}

// The event is delivered synchronously, so the view's handler has run and its zoom state can be
// read as soon as this returns.
void sendMouse(QWidget *widget, QEvent::Type type, QPointF position, Qt::MouseButton button, Qt::MouseButtons buttons)
{
    QMouseEvent event(type, position, widget->mapToGlobal(position), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

// Where the picture point under `position` is drawn after the view changed.
QPointF pictureToScreen(const ZoomableImageView *view, QPointF picturePoint)
{
    const QRectF frame = view->imageFrame();
    // The scale is drawn width over picture width in points. For example, a 2400-point picture
    // drawn 600 wide gives 0.25, so picture point (400, 200) is drawn at (100, 50) from the
    // frame's top-left.
    return frame.topLeft() + picturePoint * (frame.width() / view->imageSizeInPoints().width());
}

QPointF screenToPicture(const ZoomableImageView *view, QPointF position)
{
    const QRectF frame = view->imageFrame();
    // This inverts pictureToScreen with the same scale. Reading a point before a zoom and mapping
    // it back afterwards shows whether the zoom kept it under the cursor.
    return (position - frame.topLeft()) / (frame.width() / view->imageSizeInPoints().width());
}

} // namespace

class TestImagePreviewPanel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void placeholderWithoutASelectedPhoto();
    void showsThePhotoAndItsName();
    void buttonsStepFromOneHundredToOneThousand();
    void notificationsAndKeysZoomLikeTheButtons();
    void wheelZoomsAroundTheCursorOrPassesOn();
    void dragAndDoubleClick();
    void aNewPhotoStartsAtOneHundredPercent();
    void failureShowsTextAndHidesTheZoomBar();
    void thumbnailIsNeverEnlarged();
    void picturesShownSmallAreAveragedNotSampled_data();
    void picturesShownSmallAreAveragedNotSampled();

private:
    void select(const QString &path);
    QString m_wide;
    QString m_tall;
    QString m_broken;
    QTemporaryDir m_dir;
    std::unique_ptr<AppState> m_appState;
    std::unique_ptr<ImagePreviewPanel> m_panel;
};

void TestImagePreviewPanel::initTestCase()
{
    m_wide = m_dir.filePath("wide.jpg");
    m_tall = m_dir.filePath("tall.jpg");
    QVERIFY(ImageFixtures::writeJpeg(m_wide, ImageFixtures::photoLike(2400, 1600, 1)));
    QVERIFY(ImageFixtures::writeJpeg(m_tall, ImageFixtures::photoLike(1000, 1500, 2)));
    m_broken = TestFiles::createFile(m_dir.filePath("broken.jpg"), "not a picture");
}

void TestImagePreviewPanel::init()
{
    m_appState = std::make_unique<AppState>();
    m_panel = std::make_unique<ImagePreviewPanel>(*m_appState);
    // A fixed size keeps the fitted frame and the wheel positions repeatable, and waiting for
    // exposure lets layout settle before any test reads geometry.
    m_panel->resize(900, 700);
    m_panel->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_panel.get()));
}

void TestImagePreviewPanel::cleanup()
{
    // The panel was built on a reference to the AppState, so it is destroyed first.
    m_panel.reset();
    m_appState.reset();
}

void TestImagePreviewPanel::select(const QString &path)
{
    // An empty path clears both the URL and the name. Otherwise the name is the file name alone,
    // for example "wide.jpg" from the full fixture path.
    m_appState->selectionState().setPreviewImageURL(path);
    m_appState->selectionState().setPreviewImageName(path.isEmpty() ? QString() : QFileInfo(path).fileName());
}

void TestImagePreviewPanel::placeholderWithoutASelectedPhoto()
{
    // Right after init nothing is selected, so the placeholder page is expected without waiting.
    QCOMPARE(m_panel->shownPage(), ImagePreviewPanel::Page::placeholder);
    QVERIFY(!m_panel->zoomBar()->isVisible());
    QVERIFY(!m_panel->nameLabel()->isVisible());
    QStringList texts;
    for (const QLabel *label : m_panel->findChildren<QLabel *>())
        if (label->isVisible() && !label->text().isEmpty())
            texts << label->text();
    QVERIFY(texts.contains("Preview"));
    QVERIFY(texts.contains("No Image Selected"));
    QVERIFY(texts.contains("Select an image to see a preview"));
}

void TestImagePreviewPanel::showsThePhotoAndItsName()
{
    select(m_wide);
    // Loading is asynchronous, so QTRY polls until the image page appears.
    QTRY_COMPARE(m_panel->shownPage(), ImagePreviewPanel::Page::image);
    QCOMPARE(m_panel->imageView()->image()->size(), QSize(2400, 1600));
    QVERIFY(m_panel->zoomBar()->isVisible());
    QCOMPARE(m_panel->nameLabel()->text(), QStringLiteral("wide.jpg"));
    // A short name has room: shown whole.
    QTRY_COMPARE(m_panel->nameLabel()->shownText(), QStringLiteral("wide.jpg"));
    QCOMPARE(m_panel->zoomOutButton()->toolTip(), QStringLiteral("Zoom Out (Ctrl+-)"));
    QCOMPARE(m_panel->zoomInButton()->toolTip(), QStringLiteral("Zoom In (Ctrl++)"));
    QCOMPARE(m_panel->fitButton()->toolTip(), QStringLiteral("Fit to View (Ctrl+0)"));
    // Fitted within the content area less 32 points, centred.
    const QRectF frame = m_panel->imageView()->imageFrame();
    const QRectF area = m_panel->imageView()->rect();
    // The 0.5 allows for rounding when the frame is fitted inside the content area less its
    // 32-point margin.
    QVERIFY(frame.width() <= area.width() - 32 + 0.5 && frame.height() <= area.height() - 32 + 0.5);
    QCOMPARE(frame.center(), area.center());

    // Clearing the selection shows the placeholder at once.
    select(QString());
    // A plain QCOMPARE rather than QTRY: clearing the selection must switch the page
    // synchronously.
    QCOMPARE(m_panel->shownPage(), ImagePreviewPanel::Page::placeholder);
}

void TestImagePreviewPanel::buttonsStepFromOneHundredToOneThousand()
{
    select(m_wide);
    QTRY_COMPARE(m_panel->shownPage(), ImagePreviewPanel::Page::image);
    QCOMPARE(m_panel->percentLabel()->text(), QStringLiteral("100%"));
    // Zoom out is disabled at the starting 100%, which is the lower bound for the buttons.
    QVERIFY(!m_panel->zoomOutButton()->isEnabled());
    QStringList shown;
    while (m_panel->zoomInButton()->isEnabled()) {
        m_panel->zoomInButton()->click();
        shown << m_panel->percentLabel()->text();
    }
    // With 150% and 200% as the first steps, 18 clicks in steps of 50 go from 100% to 1000% (100 +
    // 18 × 50), where zoom in turns off.
    QCOMPARE(shown.size(), 18);
    QCOMPARE(shown.at(0), QStringLiteral("150%"));
    QCOMPARE(shown.at(1), QStringLiteral("200%"));
    QCOMPARE(shown.last(), QStringLiteral("1000%"));
    QVERIFY(m_panel->zoomOutButton()->isEnabled());

    // Panned, then zoomed out to 100 %: centred again.
    ZoomableImageView *view = m_panel->imageView();
    const QPointF centre = QRectF(view->rect()).center();
    sendMouse(view, QEvent::MouseButtonPress, centre, Qt::LeftButton, Qt::LeftButton);
    sendMouse(view, QEvent::MouseMove, centre + QPointF(60, 40), Qt::NoButton, Qt::LeftButton);
    sendMouse(view, QEvent::MouseButtonRelease, centre + QPointF(60, 40), Qt::LeftButton, Qt::NoButton);
    // At 1000% the press-move-release pans by exactly the mouse offset of (60, 40).
    QCOMPARE(view->zoom().pan(), QPointF(60, 40));
    while (m_panel->zoomOutButton()->isEnabled())
        m_panel->zoomOutButton()->click();
    QCOMPARE(m_panel->percentLabel()->text(), QStringLiteral("100%"));
    // Returning to 100% clears the pan. shownState then eases toward zoom().state(), which is why
    // the next check polls.
    QCOMPARE(view->zoom().pan(), QPointF());
    QTRY_COMPARE(view->shownState(), view->zoom().state()); // the animation ends where the state is
}

void TestImagePreviewPanel::notificationsAndKeysZoomLikeTheButtons()
{
    select(m_wide);
    QTRY_COMPARE(m_panel->shownPage(), ImagePreviewPanel::Page::image);
    QStringList posted;
    QObject observer;
    // The observer records each name posted, so the key presses below can be checked to go through
    // the same notifications. The lambda's captures outlive these calls because the test waits in
    // this scope.
    for (const QString &name : {NotificationNames::zoomIn, NotificationNames::zoomOut, NotificationNames::zoomReset})
        NotificationHub::instance().observe(name, &observer, [&posted, name](const QVariant &) { posted << name; });

    NotificationHub::instance().post(NotificationNames::zoomIn);
    NotificationHub::instance().post(NotificationNames::zoomIn);
    // Posting is handled synchronously: two zoom ins go 100% → 150% → 200%, one zoom out gives
    // 150%, and reset gives 100%.
    QCOMPARE(m_panel->percentLabel()->text(), QStringLiteral("200%"));
    NotificationHub::instance().post(NotificationNames::zoomOut);
    QCOMPARE(m_panel->percentLabel()->text(), QStringLiteral("150%"));
    NotificationHub::instance().post(NotificationNames::zoomReset);
    QCOMPARE(m_panel->percentLabel()->text(), QStringLiteral("100%"));
    // The list is cleared so that it holds only the notifications caused by the key presses.
    posted.clear();

    m_panel->activateWindow();
    // The shortcuts reach the panel only once its window is active.
    QVERIFY(QTest::qWaitForWindowActive(m_panel.get()));
    QTest::keyClick(m_panel.get(), Qt::Key_Plus, Qt::ControlModifier);
    QTest::keyClick(m_panel.get(), Qt::Key_Plus, Qt::ControlModifier);
    QTest::keyClick(m_panel.get(), Qt::Key_Minus, Qt::ControlModifier);
    QCOMPARE(m_panel->percentLabel()->text(), QStringLiteral("150%"));
    QTest::keyClick(m_panel.get(), Qt::Key_0, Qt::ControlModifier);
    QCOMPARE(m_panel->percentLabel()->text(), QStringLiteral("100%"));
    // The four key clicks are expected to post the same four notifications, in order, as the hub
    // calls above.
    QCOMPARE(posted, (QStringList{"zoomIn", "zoomIn", "zoomOut", "zoomReset"}));
}

void TestImagePreviewPanel::wheelZoomsAroundTheCursorOrPassesOn()
{
    // A 1000×1500 picture fitted into a 900×700 area is limited by height, which leaves empty
    // bands on both sides.
    select(m_tall); // letterboxed left and right
    QTRY_COMPARE(m_panel->shownPage(), ImagePreviewPanel::Page::image);
    ZoomableImageView *view = m_panel->imageView();
    const QRectF frame = view->imageFrame();
    // The cursor sits 80% across and 25% down the picture, away from the centre, so that anchoring
    // to the cursor shows up.
    const QPointF cursor = frame.topLeft() + QPointF(frame.width() * 0.8, frame.height() * 0.25);

    // Beside the picture, and a tiny move without Ctrl: left to what lies behind.
    QVERIFY(!sendWheel(view, QPointF(frame.left() - 20, frame.center().y()), QPoint(0, 120)));
    QVERIFY(!sendWheel(view, cursor, QPoint(0, 6)));
    QCOMPARE(view->zoom().zoom(), 1.0);

    const QPointF picturePoint = screenToPicture(view, cursor);
    for (int i = 0; i < 12; ++i)
        QVERIFY(sendWheel(view, cursor, QPoint(0, 120)));
    QVERIFY(sendWheel(view, cursor, QPoint(0, 6), Qt::ControlModifier)); // Ctrl: even a tiny move zooms
    QVERIFY(sendWheel(view, cursor, QPoint(), Qt::NoModifier, QPoint(0, 30), Qt::ScrollUpdate));
    // The test expects 12 notches of 120 to add 1.2 (0.1 each), a Ctrl move of 6 to add 0.005, and
    // a pixel delta of 30 during a scroll update to add 0.15, for 2.355 in total.
    QVERIFY(qFuzzyCompare(view->zoom().zoom(), 1.0 + 1.2 + 0.005 + 0.15));
    // The label truncates, so 2.355 gives int(235.5) = "235%". The 1e-6 keeps a product that lands
    // just under an integer from dropping a whole percent.
    QCOMPARE(m_panel->percentLabel()->text(), QStringLiteral("%1%").arg(int(view->zoom().zoom() * 100 + 1e-6)));
    QTRY_COMPARE(view->shownState(), view->zoom().state()); // each step eases in 0.1 s
    // After the animation, the picture point first under the cursor is still within one pixel of
    // it.
    QVERIFY(QLineF(pictureToScreen(view, picturePoint), cursor).length() < 1.0);

    // A touchpad scroll under way is taken even when it does not move vertically.
    const ZoomPan before = view->zoom().state();
    // A horizontal-only touchpad update in progress is accepted, yet it changes neither zoom nor
    // pan.
    QVERIFY(sendWheel(view, cursor, QPoint(), Qt::NoModifier, QPoint(12, 0), Qt::ScrollUpdate));
    QCOMPARE(view->zoom().state(), before);

    // Far out: back at 100 %, centred.
    QVERIFY(sendWheel(view, cursor, QPoint(0, -120 * 100)));
    QCOMPARE(view->zoom().state(), ZoomPan{});
}

void TestImagePreviewPanel::dragAndDoubleClick()
{
    select(m_wide);
    QTRY_COMPARE(m_panel->shownPage(), ImagePreviewPanel::Page::image);
    ZoomableImageView *view = m_panel->imageView();
    // The start point is offset from the centre so the double click's anchor differs from the
    // view's centre.
    const QPointF start = QRectF(view->rect()).center() + QPointF(100, -60);

    // At 100 % a drag moves nothing.
    sendMouse(view, QEvent::MouseButtonPress, start, Qt::LeftButton, Qt::LeftButton);
    sendMouse(view, QEvent::MouseMove, start + QPointF(80, 30), Qt::NoButton, Qt::LeftButton);
    sendMouse(view, QEvent::MouseButtonRelease, start + QPointF(80, 30), Qt::LeftButton, Qt::NoButton);
    // At 100% the picture fits the view, so a drag leaves the pan at zero.
    QCOMPARE(view->zoom().pan(), QPointF());

    // A double click zooms to 200 % keeping the point under the pointer.
    const QPointF picturePoint = screenToPicture(view, start);
    sendMouse(view, QEvent::MouseButtonDblClick, start, Qt::LeftButton, Qt::LeftButton);
    QCOMPARE(m_panel->percentLabel()->text(), QStringLiteral("200%"));
    QTRY_COMPARE(view->shownState(), view->zoom().state());
    // The double click goes to 200% anchored at the pointer, checked after the easing finishes.
    QVERIFY(QLineF(pictureToScreen(view, picturePoint), start).length() < 1.0);

    // A short wobble is not a drag; a longer move is, from the press on.
    sendMouse(view, QEvent::MouseButtonPress, start, Qt::LeftButton, Qt::LeftButton);
    // A (4, 3) move, 5 points long, stays under the drag threshold, so the pan keeps its value
    // from before the press.
    sendMouse(view, QEvent::MouseMove, start + QPointF(4, 3), Qt::NoButton, Qt::LeftButton);
    QCOMPARE(view->zoom().pan(), view->zoom().lastPan());
    const QPointF panBefore = view->zoom().pan();
    sendMouse(view, QEvent::MouseMove, start + QPointF(-50, 20), Qt::NoButton, Qt::LeftButton);
    sendMouse(view, QEvent::MouseButtonRelease, start + QPointF(-50, 20), Qt::LeftButton, Qt::NoButton);
    // Once the threshold is passed, the pan follows the whole offset from the press, (-50, 20),
    // not the offset from the wobble position.
    QCOMPARE(view->zoom().pan(), panBefore + QPointF(-50, 20));

    sendMouse(view, QEvent::MouseButtonDblClick, start, Qt::LeftButton, Qt::LeftButton);
    // A double click while zoomed returns to the default state instead of zooming further.
    QCOMPARE(view->zoom().state(), ZoomPan{});
}

void TestImagePreviewPanel::aNewPhotoStartsAtOneHundredPercent()
{
    select(m_wide);
    QTRY_COMPARE(m_panel->shownPage(), ImagePreviewPanel::Page::image);
    m_panel->zoomInButton()->click();
    m_panel->zoomInButton()->click();
    select(m_tall);
    // Selecting a new path resets zoom and pan at once, and the loading page shows until the new
    // picture arrives.
    QCOMPARE(m_panel->imageView()->zoom().state(), ZoomPan{});
    QCOMPARE(m_panel->shownPage(), ImagePreviewPanel::Page::loading);
    QTRY_COMPARE(m_panel->shownPage(), ImagePreviewPanel::Page::image);
    QCOMPARE(m_panel->imageView()->image()->size(), QSize(1000, 1500));
    QCOMPARE(m_panel->percentLabel()->text(), QStringLiteral("100%"));
}

void TestImagePreviewPanel::failureShowsTextAndHidesTheZoomBar()
{
    select(m_broken);
    // A file that does not decode ends on the failed page, and the zoom bar is hidden there.
    QTRY_COMPARE(m_panel->shownPage(), ImagePreviewPanel::Page::failed);
    QVERIFY(!m_panel->zoomBar()->isVisible());
    bool found = false;
    for (const QLabel *label : m_panel->findChildren<QLabel *>())
        found = found || (label->isVisible() && label->text() == QStringLiteral("Unable to load preview"));
    QVERIFY(found);
}

void TestImagePreviewPanel::thumbnailIsNeverEnlarged()
{
    // A small picture (as a thumbnail shown in place of a full decode) is
    // drawn at its own size at 100 %.
    const QString small = m_dir.filePath("small.png");
    QVERIFY(ImageFixtures::makePng(small, 200, 150));
    select(small);
    QTRY_COMPARE(m_panel->shownPage(), ImagePreviewPanel::Page::image);
    // A 200×150 picture fits the 900×700 area, so at 100% its frame keeps its own size in points
    // instead of being scaled up to fill the area.
    QCOMPARE(m_panel->imageView()->imageFrame().size(), QSizeF(200, 150));
}

void TestImagePreviewPanel::picturesShownSmallAreAveragedNotSampled_data()
{
    QTest::addColumn<int>("side");
    QTest::addColumn<qint64>("byteBudget");
    QTest::addColumn<int>("viewSide");
    // Smaller than the copies go: drawn from itself at under a third.
    QTest::newRow("no smaller copy") << 1000 << PreviewImage::kByteBudget << 300;
    // Held without its half-size copy: drawn from the full picture at a third.
    QTest::newRow("no half-size copy") << 2400 << qint64(1) << 800;
}

void TestImagePreviewPanel::picturesShownSmallAreAveragedNotSampled()
{
    QFETCH(int, side);
    QFETCH(qint64, byteBudget);
    QFETCH(int, viewSide);
    // One-pixel black and white stripes: shown at a third, every pixel on
    // screen covers about three of them and is a mid grey. Sampling two by
    // two of them instead leaves dark and light columns.
    QImage stripes(side, side, QImage::Format_RGB32);
    for (int y = 0; y < side; ++y) {
        auto *row = reinterpret_cast<QRgb *>(stripes.scanLine(y));
        for (int x = 0; x < side; ++x)
            row[x] = x % 2 ? qRgb(255, 255, 255) : qRgb(0, 0, 0);
    }
    // A budget of 1 in the second row keeps no smaller level, so drawing has to come from the full
    // picture.
    const PreviewImagePtr picture = PreviewImage::make(stripes, byteBudget);
    // A bare view with the default Look is enough, because only drawing is under test here.
    ZoomableImageView view{ZoomableImageView::Look{}};
    view.resize(viewSide, viewSide);
    view.setImage(picture);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    const QRectF frame = view.imageFrame();
    // Below side / 2.5 device pixels, each screen pixel covers more than 2.5 stripes.
    QVERIFY(frame.width() * view.devicePixelRatioF() < side / 2.5);
    // The level chosen for this scale is the full-width image, so the shrinking happens when
    // drawing from it.
    QCOMPARE(picture->levelFor(frame.width() * view.devicePixelRatioF() / side).width(), side);

    const QImage shown = view.grab().toImage();
    // A 4-pixel inset skips the frame's edges, where the picture blends with the background.
    const QRect inside = frame.toAlignedRect().adjusted(4, 4, -4, -4);
    int darkest = 255;
    int lightest = 0;
    // The stripes are vertical, so every seventh row is enough, but every column in a row is
    // checked.
    for (int y = inside.top(); y <= inside.bottom(); y += 7) {
        for (int x = inside.left(); x <= inside.right(); ++x) {
            const int grey = qGray(shown.pixel(x, y));
            darkest = std::min(darkest, grey);
            lightest = std::max(lightest, grey);
        }
    }
    // All grey values must stay between 60 and 195, around the 127 mid-grey; the message prints
    // the range that was found.
    QVERIFY2(darkest >= 60 && lightest <= 195, qPrintable(QStringLiteral("%1..%2").arg(darkest).arg(lightest)));
}

QTEST_MAIN(TestImagePreviewPanel)
#include "tst_imagepreviewpanel.moc"
