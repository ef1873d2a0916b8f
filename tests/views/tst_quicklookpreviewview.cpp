/*
 * Tests for the full-window quick-look preview. A fixture folder is written once: four JPEGs whose
 * names sort differently by code point than by number or case, a text file, and a folder named
 * like a JPEG. Each test gets a new AppState and an 1100×800 host window from init, and cleanup
 * frees them. selectFiles sets the left pane's selection and the preview, and openQuickLook raises
 * the modal flag, lays the view over the window and waits for the window to become active. Tests
 * then send keys, wheel turns and clicks, and read the selection and modal state.
 */
#include "platform/NotificationHub.h"
#include "platform/NotificationNames.h"
#include "preview/ImagePreviewLoader.h"
#include "preview/PreviewImageCache.h"
#include "preview/QuickLookNavigation.h"
#include "state/AppState.h"
#include "support/ImageFixtures.h"
#include "support/TestFiles.h"
#include "views/layers/LayerFactories.h"
#include "views/layers/MainLayerHost.h"
#include "views/preview/ImagePreviewPanel.h"
#include "views/preview/QuickLookPreviewView.h"
#include "views/preview/ZoomableImageView.h"
#include "views/sidebar/ElidedLabel.h"

#include <QApplication>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QWheelEvent>

class TestQuickLookPreviewView : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void itemsAreImagesInCodePointOrder();
    void arrowsStepAndWrap();
    void fewerThanTwoPhotosOnlyResetTheZoom();
    void aPreviewOutsideTheSelectionDoesNotStep();
    void spaceAndEscapeClose();
    void keysActOnlyOnceItHoldsTheFocus();
    void percentageHiddenAtOneHundred();
    void clickBesideThePictureCloses();
    void opensOnThePanelsPictureWithoutDecoding();
    void clearedPreviewShowsTheFailureText();
    void spaceInAPaneOpensItAsTheTopLayer();

private:
    void selectFiles(const QStringList &names, const QString &preview);
    QuickLookPreviewView *openQuickLook();
    QString path(const QString &name) const { return m_dir.filePath(name); }

    QTemporaryDir m_dir;
    std::unique_ptr<AppState> m_appState;
    std::unique_ptr<QWidget> m_window;
};

void TestQuickLookPreviewView::initTestCase()
{
    // Each JPEG is seeded from its name's hash, so the four pictures differ.
    for (const QString &name : QStringList{"B.jpg", "a.jpg", "IMG_10.jpg", "IMG_9.jpg"})
        QVERIFY(ImageFixtures::writeJpeg(path(name), ImageFixtures::photoLike(600, 400, quint32(qHash(name)))));
    TestFiles::createFile(path("notes.txt"), "text");
    // A directory with a .jpg name, which navigation must skip like notes.txt.
    TestFiles::createFolder(path("Folder.jpg"));
}

void TestQuickLookPreviewView::init()
{
    m_appState = std::make_unique<AppState>();
    m_window = std::make_unique<QWidget>();
    m_window->resize(1100, 800);
}

void TestQuickLookPreviewView::cleanup()
{
    // The window goes first, so views parented to it are destroyed while the AppState they were
    // built with still exists.
    m_window.reset();
    m_appState.reset();
}

void TestQuickLookPreviewView::selectFiles(const QStringList &names, const QString &preview)
{
    // The selection is an unordered set, so any order in the results comes from navigation, not
    // from the names passed in.
    QSet<FileItem> selection;
    for (const QString &name : names)
        selection.insert(FileItem(path(name)));
    SelectionState &state = m_appState->selectionState();
    state.setActivePane(PaneIdentifier::left);
    state.setLeftPaneSelection(selection);
    // An empty name clears the URL instead of building a path from it.
    state.setPreviewImageURL(preview.isEmpty() ? QString() : path(preview));
    state.setPreviewImageName(preview);
}

QuickLookPreviewView *TestQuickLookPreviewView::openQuickLook()
{
    // The flag is raised before the view is built, as it is when the preview opens.
    m_appState->modalState().setShowQuickLookPreview(true);
    auto *view = new QuickLookPreviewView(*m_appState, m_window.get());
    view->setGeometry(m_window->rect());
    m_window->show();
    view->show();
    // Returns null if the window never becomes active, and callers QVERIFY the result; key focus
    // needs an active window.
    if (!QTest::qWaitForWindowActive(m_window.get()))
        return nullptr;
    return view;
}

void TestQuickLookPreviewView::itemsAreImagesInCodePointOrder()
{
    QSet<FileItem> selection;
    for (const QString &name : QStringList{"a.jpg", "notes.txt", "IMG_9.jpg", "Folder.jpg", "B.jpg", "IMG_10.jpg"})
        selection.insert(FileItem(path(name)));
    QStringList names;
    for (const FileItem &item : QuickLookNavigation::quickLookImageItems(selection))
        names << item.name;
    // In code point order uppercase comes before lowercase, and "IMG_10" precedes "IMG_9" because
    // '1' < '9'; the text file and the folder are dropped.
    QCOMPARE(names, (QStringList{"B.jpg", "IMG_10.jpg", "IMG_9.jpg", "a.jpg"}));
}

void TestQuickLookPreviewView::arrowsStepAndWrap()
{
    selectFiles({"a.jpg", "B.jpg", "IMG_9.jpg", "IMG_10.jpg", "Folder.jpg", "notes.txt"}, "a.jpg");
    QuickLookPreviewView *view = openQuickLook();
    QVERIFY(view);
    QTRY_VERIFY(view->hasFocus());
    QTRY_COMPARE(view->shownPage(), QuickLookPreviewView::Page::image);

    QStringList visited;
    // Starting on a.jpg, the last item in the list, the first Right wraps to B.jpg and the fifth
    // wraps again.
    for (int i = 0; i < 5; ++i) {
        QTest::keyClick(view, Qt::Key_Right);
        visited << m_appState->selectionState().previewImageName();
    }
    // From the last by name to the first, then on; folders and other files never come up.
    QCOMPARE(visited, (QStringList{"B.jpg", "IMG_10.jpg", "IMG_9.jpg", "a.jpg", "B.jpg"}));
    // Left from B.jpg wraps back to the last item, and the URL follows the name.
    QTest::keyClick(view, Qt::Key_Left);
    QCOMPARE(m_appState->selectionState().previewImageName(), QStringLiteral("a.jpg"));
    QCOMPARE(m_appState->selectionState().previewImageURL(), path("a.jpg"));
    // Waits until the loader holds a.jpg and has finished before it reads the name label.
    QTRY_VERIFY(view->loader().currentURL() == path("a.jpg") && !view->loader().isLoading());
    QCOMPARE(view->nameLabel()->text(), QStringLiteral("a.jpg"));
}

void TestQuickLookPreviewView::fewerThanTwoPhotosOnlyResetTheZoom()
{
    selectFiles({"a.jpg", "notes.txt"}, "a.jpg");
    QuickLookPreviewView *view = openQuickLook();
    QVERIFY(view);
    QTRY_VERIFY(view->hasFocus());
    QTRY_COMPARE(view->shownPage(), QuickLookPreviewView::Page::image);
    view->imageView()->zoomIn();
    // With one photo, Right leaves the preview where it is and only returns the zoom to a default
    // ZoomPan.
    QTest::keyClick(view, Qt::Key_Right);
    QCOMPARE(m_appState->selectionState().previewImageURL(), path("a.jpg"));
    QCOMPARE(view->imageView()->zoom().state(), ZoomPan{});
}

void TestQuickLookPreviewView::aPreviewOutsideTheSelectionDoesNotStep()
{
    selectFiles({"a.jpg", "B.jpg"}, "IMG_9.jpg");
    QuickLookPreviewView *view = openQuickLook();
    QVERIFY(view);
    QTRY_VERIFY(view->hasFocus());
    // The preview is not in the selection, so there is no position to step from and the preview
    // stays.
    view->navigate(1);
    QCOMPARE(m_appState->selectionState().previewImageURL(), path("IMG_9.jpg"));
}

void TestQuickLookPreviewView::spaceAndEscapeClose()
{
    // Each key gets a new view, and it is deleted at the end of the pass, so only one quick look
    // is in the window at a time.
    for (const Qt::Key key : {Qt::Key_Space, Qt::Key_Escape}) {
        selectFiles({"a.jpg"}, "a.jpg");
        QuickLookPreviewView *view = openQuickLook();
        QVERIFY(view);
        QTRY_VERIFY(view->hasFocus());
        QSignalSpy changed(m_appState.get(), &AppState::changed);
        // Space carries the text " " and Escape none; the event goes straight to the view, and
        // being accepted shows the view handled it rather than passing it up.
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, key == Qt::Key_Space ? QStringLiteral(" ") : QString());
        QApplication::sendEvent(view, &press);
        QVERIFY(press.isAccepted());
        QVERIFY(!m_appState->modalState().showQuickLookPreview());
        // AppState::changed fires, so listeners learn that the modal closed.
        QVERIFY(changed.count() >= 1);
        delete view;
    }
}

void TestQuickLookPreviewView::keysActOnlyOnceItHoldsTheFocus()
{
    auto *other = new QWidget(m_window.get());
    other->setFocusPolicy(Qt::StrongFocus);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    other->setFocus();
    selectFiles({"a.jpg", "B.jpg"}, "a.jpg");
    m_appState->modalState().setShowQuickLookPreview(true);
    auto *view = new QuickLookPreviewView(*m_appState, m_window.get());
    view->setGeometry(m_window->rect());
    view->show();
    QVERIFY(other->hasFocus()); // not yet
    // Focus arrives only after the event loop runs, hence QTRY after the immediate check.
    QTRY_VERIFY(view->hasFocus());
}

void TestQuickLookPreviewView::percentageHiddenAtOneHundred()
{
    selectFiles({"a.jpg"}, "a.jpg");
    QuickLookPreviewView *view = openQuickLook();
    QVERIFY(view);
    QTRY_COMPARE(view->shownPage(), QuickLookPreviewView::Page::image);
    QVERIFY(!view->percentLabel()->isVisible());
    ZoomableImageView *image = view->imageView();
    // A point off the picture's centre, inside it; one notch (120 in angle delta) zooms from 100%
    // to 110%, and the label appears only once the zoom leaves 100.
    const QPointF at = image->imageFrame().center() + QPointF(30, 10);
    QWheelEvent wheel(at, image->mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(image, &wheel);
    QVERIFY(view->percentLabel()->isVisible());
    QCOMPARE(view->percentLabel()->text(), QStringLiteral("110%"));
    QCOMPARE(view->closeButton()->toolTip(), QStringLiteral("Close (Space or Escape)"));
    view->closeButton()->click();
    QVERIFY(!m_appState->modalState().showQuickLookPreview());
}

void TestQuickLookPreviewView::clickBesideThePictureCloses()
{
    selectFiles({"a.jpg"}, "a.jpg");
    QuickLookPreviewView *view = openQuickLook();
    QVERIFY(view);
    QTRY_COMPARE(view->shownPage(), QuickLookPreviewView::Page::image);
    ZoomableImageView *image = view->imageView();
    // A click on the picture keeps the preview open; one near the view's corner, outside the
    // fitted picture, closes it.
    QTest::mouseClick(image, Qt::LeftButton, {}, image->imageFrame().center().toPoint());
    QVERIFY(m_appState->modalState().showQuickLookPreview());
    QTest::mouseClick(image, Qt::LeftButton, {}, QPoint(5, 5));
    QVERIFY(!m_appState->modalState().showQuickLookPreview());
}

void TestQuickLookPreviewView::opensOnThePanelsPictureWithoutDecoding()
{
    selectFiles({"B.jpg"}, "B.jpg");
    auto *panel = new ImagePreviewPanel(*m_appState, m_window.get());
    panel->resize(500, 500);
    m_window->show();
    QTRY_COMPARE(panel->shownPage(), ImagePreviewPanel::Page::image);
    // The cache count before opening; if it is unchanged and the image is the panel's own, quick
    // look reused the decoded picture.
    const int cached = m_appState->previewImageCache()->count();
    QuickLookPreviewView *view = openQuickLook();
    QVERIFY(view);
    QTRY_COMPARE(view->shownPage(), QuickLookPreviewView::Page::image);
    QCOMPARE(view->loader().previewImage(), panel->loader().previewImage());
    QCOMPARE(m_appState->previewImageCache()->count(), cached);
}

void TestQuickLookPreviewView::clearedPreviewShowsTheFailureText()
{
    selectFiles({"a.jpg"}, "a.jpg");
    QuickLookPreviewView *view = openQuickLook();
    QVERIFY(view);
    QTRY_COMPARE(view->shownPage(), QuickLookPreviewView::Page::image);
    // Clearing the selection while the preview is open switches it to the failed page and hides
    // the name, but does not close the modal.
    selectFiles({}, QString());
    QTRY_COMPARE(view->shownPage(), QuickLookPreviewView::Page::failed);
    QVERIFY(!view->nameLabel()->isVisible());
    QVERIFY(m_appState->modalState().showQuickLookPreview());
}

void TestQuickLookPreviewView::spaceInAPaneOpensItAsTheTopLayer()
{
    selectFiles({"a.jpg", "B.jpg"}, "a.jpg");
    // The host builds layers from the factories; the posted notification opens quick look as a
    // layer covering the whole window.
    MainLayerHost host(*m_appState, m_window.get(), makeLayerFactories(*m_appState));
    m_window->show();
    NotificationHub::instance().post(NotificationNames::toggleQuickLookPreview);
    auto *view = qobject_cast<QuickLookPreviewView *>(host.quickLookLayer());
    QVERIFY(view);
    QCOMPARE(view->geometry(), m_window->rect());
    QTRY_COMPARE(view->shownPage(), QuickLookPreviewView::Page::image);
    QTRY_VERIFY(view->hasFocus());
    QTest::keyClick(view, Qt::Key_Space);
    QVERIFY(!m_appState->modalState().showQuickLookPreview());
    // The layer is removed only after the flag drops, so the test waits for it.
    QTRY_VERIFY(!host.quickLookLayer());
}

QTEST_MAIN(TestQuickLookPreviewView)
#include "tst_quicklookpreviewview.moc"
