/*
 * Drives the whole assembled window from the keyboard to check how the command palette and Quick
 * Look layers appear over the detail column and fade away again. init gives each test a fresh
 * AppState set to show all files, the preview-right layout and the left pane as active. open()
 * writes small JPEGs, points the left pane at them and builds and shows the window, waiting until
 * the listing is done and the grid holds focus. press() always sends keys to whatever widget holds
 * focus, so each test follows focus as the layers take it. cleanup hides and drops the window
 * before it drops the state.
 */
#include "explorer/ExplorerPaneState.h"
#include "platform/LogSink.h"
#include "state/AppState.h"
#include "support/TestFiles.h"
#include "views/AssembledWindow.h"
#include "views/FileExplorerView.h"
#include "views/MainView.h"
#include "views/MainWindow.h"
#include "views/explorer/ExplorerGridView.h"
#include "views/layers/LayerTransition.h"
#include "views/layers/MainLayerHost.h"

#include <QApplication>
#include <QLabel>
#include <QPropertyAnimation>
#include <QtTest>

namespace {
// True when widget is the container itself or any widget inside it; a null for either gives false,
// so a missing focus widget fails the check instead of crashing.
bool isInside(const QWidget *widget, const QWidget *container)
{
    return widget && container && (widget == container || container->isAncestorOf(widget));
}

// Looks only at the column's direct children for the label named disappearingLayer, the picture a
// dismissed layer leaves behind while it fades; null once it is gone.
QLabel *disappearingPicture(QWidget *column)
{
    return column->findChild<QLabel *>(QStringLiteral("disappearingLayer"), Qt::FindDirectChildrenOnly);
}
} // namespace

// How the palette and Quick Look come and go over the assembled window.
class TestLayerTransitions : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;
    // Built in init and reset in cleanup only after m_assembled, which is constructed from it.
    std::unique_ptr<AppState> m_appState;
    std::unique_ptr<AssembledWindow> m_assembled;

    MainWindow &window() const { return m_assembled->window(); }
    FileExplorerView *leftPane() const
    {
        return qobject_cast<FileExplorerView *>(window().mainView()->pane(PaneIdentifier::left));
    }

    void open(const QStringList &files)
    {
        // The folder is named after the hash of the joined file names, so each distinct list gets
        // its own folder inside the temporary directory.
        const QString path = TestFiles::createFolder(m_dir.filePath(QString::number(qHash(files.join(',')))));
        for (const QString &file : files) {
            // A 16×12 solid image is enough for the grid to list it; a failed save fails the test
            // here.
            QImage image(16, 12, QImage::Format_RGB32);
            image.fill(Qt::darkCyan);
            QVERIFY(image.save(path + QLatin1Char('/') + file, "JPEG"));
        }
        // Set before the window is built, so the left pane opens in this folder from the start.
        m_appState->navigationState().setLeftPanePath(path);
        m_assembled = std::make_unique<AssembledWindow>(*m_appState);
        window().resize(1400, 800);
        window().show();
        window().activateWindow();
        // Waiting for activation, the end of loading and the grid's focus means later key presses
        // reach the grid and not nothing.
        QVERIFY(QTest::qWaitForWindowActive(&window()));
        QTRY_VERIFY(!leftPane()->state().isLoading());
        QTRY_VERIFY(leftPane()->gridView().hasFocus());
    }

    void press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        // Falls back to the active window when no widget has focus; with neither, the check fails.
        QWidget *target = QApplication::focusWidget() ? QApplication::focusWidget() : QApplication::activeWindow();
        QVERIFY(target);
        QTest::keyClick(target, Qt::Key(key), modifiers);
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Drops every log record so the test output holds only results.
        LogSink::setSink([](const LogRecord &) {});
    }
    void init()
    {
        m_appState = std::make_unique<AppState>();
        m_appState->preferencesState().setFileTypeFilter(FileTypeFilter::all);
        m_appState->preferencesState().setLayoutMode(LayoutMode::explorerPreviewRight);
        m_appState->selectionState().setActivePane(PaneIdentifier::left);
    }
    void cleanup()
    {
        // window() reads through m_assembled, so it is only hidden when a window was built.
        if (m_assembled)
            window().hide();
        m_assembled.reset();
        // Outstanding listings are awaited after the window is gone and before the AppState is
        // destroyed.
        m_appState->fileSystemService().waitForListings();
        m_appState.reset();
    }

    void paletteFadesInGrowingAndFadesOut()
    {
        open({"a.jpg"});
        // Ctrl+K is the palette's shortcut.
        press(Qt::Key_K, Qt::ControlModifier);
        QWidget *palette = window().layerHost()->modalLayer();
        QVERIFY(palette);
        auto *effect = qobject_cast<LayerTransitionEffect *>(palette->graphicsEffect());
        QVERIFY(effect);
        // The palette starts at 95% of its size and its appear animation runs towards 1.0.
        QCOMPARE(effect->fromScale(), 0.95);
        auto *appear = palette->findChild<QPropertyAnimation *>(QStringLiteral("appearTransition"));
        QVERIFY(appear);
        QCOMPARE(appear->state(), QAbstractAnimation::Running);
        QCOMPARE(appear->endValue().toReal(), 1.0);
        // Typing works while it fades in.
        QVERIFY(isInside(QApplication::focusWidget(), palette));
        // At rest the palette is drawn plainly again.
        QTRY_VERIFY(!palette->graphicsEffect());

        // Kept before Escape, since afterwards the host no longer reports the palette as its modal
        // layer.
        QWidget *column = palette->parentWidget();
        press(Qt::Key_Escape);
        // The modal state and the host clear at once; only the picture lingers.
        QCOMPARE(m_appState->modalState().activeModal(), std::nullopt);
        QVERIFY(!window().layerHost()->modalLayer());
        QLabel *picture = disappearingPicture(column);
        QVERIFY(picture);
        // The fading picture sits exactly where the palette was, at the same 0.95 starting scale,
        // and lets clicks pass through to what lies beneath.
        QCOMPARE(picture->geometry(), palette->geometry());
        auto *fade = qobject_cast<LayerTransitionEffect *>(picture->graphicsEffect());
        QVERIFY(fade);
        QCOMPARE(fade->fromScale(), 0.95);
        QVERIFY(picture->testAttribute(Qt::WA_TransparentForMouseEvents));
        QTRY_VERIFY(!disappearingPicture(column));
    }

    void quickLookTakesTheKeysAMomentLaterAndFadesOut()
    {
        open({"a.jpg", "b.jpg"});
        // Moving the selection gives the preview an image, which Quick Look needs before Space can
        // open it.
        press(Qt::Key_Right);
        QTRY_VERIFY(!m_appState->selectionState().previewImageURL().isEmpty());
        QWidget *grid = &leftPane()->gridView();
        QVERIFY(grid->hasFocus());
        press(Qt::Key_Space);
        QWidget *quickLook = window().layerHost()->quickLookLayer();
        QVERIFY(quickLook);
        // Not yet: keys pressed at once still go to the pane.
        QVERIFY(grid->hasFocus());
        // Focus moves into Quick Look only a moment later, so QTRY waits for it.
        QTRY_VERIFY(isInside(QApplication::focusWidget(), quickLook));

        QWidget *column = quickLook->parentWidget();
        press(Qt::Key_Escape);
        QVERIFY(!m_appState->modalState().showQuickLookPreview());
        QVERIFY(!window().layerHost()->quickLookLayer());
        QLabel *picture = disappearingPicture(column);
        QVERIFY(picture);
        // The fade-out runs for 150 ms and ends at 0.0.
        auto *animation = picture->findChild<QPropertyAnimation *>();
        QVERIFY(animation);
        QCOMPARE(animation->duration(), 150);
        QCOMPARE(animation->endValue().toReal(), 0.0);
        QTRY_VERIFY(!disappearingPicture(column));
    }
};

QTEST_MAIN(TestLayerTransitions)
#include "tst_layertransitions.moc"
