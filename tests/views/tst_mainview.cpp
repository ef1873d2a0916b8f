#include "platform/UserDefaults.h"
#include "state/AppState.h"
#include "views/FileExplorerView.h"
#include "views/MainView.h"
#include "views/MainWindow.h"
#include "views/explorer/PathBreadcrumb.h"
#include "views/sidebar/SidebarView.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QSplitter>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

// Registers the enums with the meta-type system so QTest data columns and QFETCH can carry them as
// QVariant values.
Q_DECLARE_METATYPE(LayoutMode)
Q_DECLARE_METATYPE(PaneIdentifier)

namespace {
// Stands in for the explorer pane and the preview: plain widgets named after
// what they stand for, counted as they are built.
struct Factories
{
    // Counts every pane built by the factory that pane() returns, so a test can tell a rebuilt
    // pane from one that was kept.
    int panesBuilt = 0;
    MainView::PaneFactory pane()
    {
        // Captures this, so the Factories object must outlive any view that holds the factory;
        // each test declares it before the view, so it is destroyed after the view.
        return [this](PaneIdentifier pane) {
            ++panesBuilt;
            auto *widget = new QWidget;
            // Any identifier other than left gets the name rightPane.
            widget->setObjectName(pane == PaneIdentifier::left ? QStringLiteral("leftPane")
                                                               : QStringLiteral("rightPane"));
            return widget;
        };
    }
    // Static, so its address converts to MainView::PreviewFactory; tests pass an empty
    // PreviewFactory when the preview should not exist yet.
    static QWidget *preview()
    {
        auto *widget = new QWidget;
        widget->setObjectName(QStringLiteral("preview"));
        return widget;
    }
};

// Object names in splitter order, e.g. {"leftPane", "preview"} for the preview-right layout.
QStringList partNames(const MainView &view)
{
    QStringList names;
    QSplitter *splitter = view.layoutSplitter();
    for (int i = 0; i < splitter->count(); ++i)
        names.append(splitter->widget(i)->objectName());
    return names;
}

// Drags a splitter handle sideways by `distance` pixels with the left button.
void dragHandle(QWidget *handle, int distance)
{
    const QPoint grip = handle->rect().center();
    // Events go straight to the handle, each with a global position mapped from the same local
    // point, so the splitter sees consistent coordinates without any window system round trip.
    auto send = [handle](QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons buttons) {
        QMouseEvent event(type, at, handle->mapToGlobal(at), button, buttons, Qt::NoModifier);
        QApplication::sendEvent(handle, &event);
    };
    send(QEvent::MouseButtonPress, grip, Qt::LeftButton, Qt::LeftButton);
    // A first move to a quarter of the distance before the full move, e.g. -500 then -2000 for a
    // drag of -2000.
    send(QEvent::MouseMove, grip + QPoint(distance / 4, 0), Qt::NoButton, Qt::LeftButton);
    send(QEvent::MouseMove, grip + QPoint(distance, 0), Qt::NoButton, Qt::LeftButton);
    // On release the button field names the left button while the held buttons are none, because
    // it has just been let go.
    send(QEvent::MouseButtonRelease, grip + QPoint(distance, 0), Qt::LeftButton, Qt::NoButton);
}

// Minimum widths in splitter order, compared against the table rows.
QList<int> partMinimumWidths(const MainView &view)
{
    QList<int> widths;
    QSplitter *splitter = view.layoutSplitter();
    for (int i = 0; i < splitter->count(); ++i)
        widths.append(splitter->widget(i)->minimumWidth());
    return widths;
}
} // namespace

class TestMainView : public QObject
{
    Q_OBJECT

private:
    // Serves as HOME for the whole run and as an existing folder for the navigation tests.
    QTemporaryDir m_home;

private Q_SLOTS:
    void initTestCase()
    {
        qputenv("HOME", QFile::encodeName(m_home.path()));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_home.filePath(QStringLiteral(".config"))));
    }

    // Without this, a layout or sidebar setting stored by one test would carry into the next.
    void init() { UserDefaults::store().clear(); }

    // Each row gives the layout, whether a preview factory is passed, and the expected parts and
    // minimum widths in splitter order: an explorer beside a preview expects 350, the dual panes
    // and the preview 400. The last two rows pass no preview factory, so only that layout's
    // explorer pane is expected.
    void arrangesTheDetailColumnByLayout_data()
    {
        QTest::addColumn<LayoutMode>("mode");
        QTest::addColumn<bool>("withPreview");
        QTest::addColumn<QStringList>("parts");
        QTest::addColumn<QList<int>>("minimumWidths");
        QTest::newRow("dual") << LayoutMode::dualExplorer << true << QStringList{"leftPane", "rightPane"}
                              << QList<int>{400, 400};
        QTest::newRow("preview right") << LayoutMode::explorerPreviewRight << true << QStringList{"leftPane", "preview"}
                                       << QList<int>{350, 400};
        QTest::newRow("preview left") << LayoutMode::previewExplorerLeft << true << QStringList{"preview", "rightPane"}
                                      << QList<int>{400, 350};
        QTest::newRow("preview right, none built yet")
            << LayoutMode::explorerPreviewRight << false << QStringList{"leftPane"} << QList<int>{350};
        QTest::newRow("preview left, none built yet")
            << LayoutMode::previewExplorerLeft << false << QStringList{"rightPane"} << QList<int>{350};
    }

    void arrangesTheDetailColumnByLayout()
    {
        QFETCH(LayoutMode, mode);
        QFETCH(bool, withPreview);
        QFETCH(QStringList, parts);
        QFETCH(QList<int>, minimumWidths);

        AppState appState;
        appState.preferencesState().setLayoutMode(mode);
        Factories factories;
        // An empty PreviewFactory stands for a preview that cannot be built yet; the view must
        // then leave the preview part out.
        MainView view(appState, factories.pane(), withPreview ? &Factories::preview : MainView::PreviewFactory());

        QCOMPARE(view.shownLayout(), mode);
        QCOMPARE(partNames(view), parts);
        QCOMPARE(partMinimumWidths(view), minimumWidths);
        // Each getter must return non-null exactly when its part is in the splitter.
        QCOMPARE(view.pane(PaneIdentifier::left) != nullptr, parts.contains("leftPane"));
        QCOMPARE(view.pane(PaneIdentifier::right) != nullptr, parts.contains("rightPane"));
        QCOMPARE(view.preview() != nullptr, parts.contains("preview"));
        // Non-collapsible children mean no drag can shrink a part to zero width.
        QVERIFY(!view.layoutSplitter()->childrenCollapsible());
        QVERIFY(view.sidebar());
    }

    void dividerNeverGoesBelowTheMinimumWidths_data()
    {
        QTest::addColumn<LayoutMode>("mode");
        QTest::addColumn<QList<int>>("minimumWidths");
        QTest::newRow("dual") << LayoutMode::dualExplorer << QList<int>{400, 400};
        QTest::newRow("preview right") << LayoutMode::explorerPreviewRight << QList<int>{350, 400};
        QTest::newRow("preview left") << LayoutMode::previewExplorerLeft << QList<int>{400, 350};
    }

    void dividerNeverGoesBelowTheMinimumWidths()
    {
        QFETCH(LayoutMode, mode);
        QFETCH(QList<int>, minimumWidths);
        AppState appState;
        appState.preferencesState().setLayoutMode(mode);
        Factories factories;
        MainWindow window(appState, factories.pane(), &Factories::preview);
        // At the window's minimum size the splitter has the least spare room, so the minimums are
        // hardest to keep here.
        window.resize(MainWindow::minimumWidth, MainWindow::minimumHeight);
        window.show();
        // Waits until the window is shown so every widget has real geometry before the drag.
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        MainView *view = window.mainView();
        QSplitter *splitter = view->layoutSplitter();
        // Every layout here has two parts, so handle 1 is the only divider between them; QSplitter
        // never shows handle 0.
        QCOMPARE(splitter->count(), 2);

        // Drag the divider far to each side, as a user would.
        QSplitterHandle *handle = splitter->handle(1);
        // A drag far past either edge; the width check below proves the handle took the drag, and
        // the loop checks that neither part fell under its minimum.
        for (int distance : {-2000, 2000}) {
            const int before = splitter->widget(0)->width();
            dragHandle(handle, distance);
            QVERIFY(splitter->widget(0)->width() != before);
            for (int i = 0; i < 2; ++i) {
                QWidget *part = splitter->widget(i);
                QVERIFY2(part->width() >= minimumWidths.at(i),
                         qPrintable(QStringLiteral("%1 is %2 wide").arg(part->objectName()).arg(part->width())));
            }
        }
        // setSizes, the other way in, is held to the minimums too.
        splitter->setSizes({1, 5000});
        // Asking for 1 px must still leave the first part at least its minimum width.
        QVERIFY(splitter->widget(0)->width() >= minimumWidths.at(0));
        QVERIFY(view->sidebar()->width() >= SidebarView::minimumColumnWidth);
    }

    void layoutChangeRebuildsThePanesAndKeepsTheirState()
    {
        AppState appState;
        Factories factories;
        MainView view(appState, factories.pane());
        // The default layout shows both panes, so two are built up front.
        QCOMPARE(factories.panesBuilt, 2);
        appState.navigationState().setLeftPanePath(m_home.path());
        const QSet<FileItem> selection{FileItem(m_home.filePath("a.jpg"))};
        appState.selectionState().setLeftPaneSelection(selection);

        // Hiding the left pane builds one new pane for the remaining right slot, so the count goes
        // from 2 to 3.
        appState.preferencesState().setLayoutMode(LayoutMode::previewExplorerLeft);
        QCOMPARE(partNames(view), QStringList{"rightPane"});
        QVERIFY(!view.pane(PaneIdentifier::left));
        QCOMPARE(factories.panesBuilt, 3);

        // Assigning the layout already shown keeps the panes.
        QWidget *right = view.pane(PaneIdentifier::right);
        // Assigning the same layout again builds nothing, so the count stays at 3.
        appState.preferencesState().setLayoutMode(LayoutMode::previewExplorerLeft);
        QCOMPARE(view.pane(PaneIdentifier::right), right);
        QCOMPARE(factories.panesBuilt, 3);

        // The hidden pane's folder and selection come back with it.
        appState.preferencesState().setLayoutMode(LayoutMode::dualExplorer);
        QCOMPARE(partNames(view), (QStringList{"leftPane", "rightPane"}));
        // Both panes are built again, so the count goes from 3 to 5.
        QCOMPARE(factories.panesBuilt, 5);
        // Folder and selection live in AppState, not in the pane widgets, so they outlast the
        // destroyed left pane.
        QCOMPARE(appState.navigationState().leftPanePath(), m_home.path());
        QCOMPARE(appState.selectionState().leftPaneSelection(), selection);
        // Old panes may be deleted later, hence QTRY; afterwards the only leftPane left anywhere
        // under the view is the new one inside the splitter.
        QTRY_VERIFY(!view.findChild<QWidget *>(QStringLiteral("leftPane"), Qt::FindDirectChildrenOnly));
        QCOMPARE(view.findChildren<QWidget *>(QStringLiteral("leftPane")).size(), 1);
    }

    // Rows cover an active pane that the new layout hides, which should hand activity to the shown
    // pane, and one that stays shown, which should keep it.
    void layoutChangeMakesTheShownPaneActive_data()
    {
        QTest::addColumn<PaneIdentifier>("active");
        QTest::addColumn<LayoutMode>("mode");
        QTest::addColumn<PaneIdentifier>("expected");
        QTest::newRow("left active, left hidden")
            << PaneIdentifier::left << LayoutMode::previewExplorerLeft << PaneIdentifier::right;
        QTest::newRow("right active, right hidden")
            << PaneIdentifier::right << LayoutMode::explorerPreviewRight << PaneIdentifier::left;
        QTest::newRow("right active, right shown")
            << PaneIdentifier::right << LayoutMode::previewExplorerLeft << PaneIdentifier::right;
        QTest::newRow("left active, left shown")
            << PaneIdentifier::left << LayoutMode::explorerPreviewRight << PaneIdentifier::left;
    }

    void layoutChangeMakesTheShownPaneActive()
    {
        QFETCH(PaneIdentifier, active);
        QFETCH(LayoutMode, mode);
        QFETCH(PaneIdentifier, expected);
        AppState appState;
        Factories factories;
        MainView view(appState, factories.pane());
        appState.selectionState().setActivePane(active);
        QSignalSpy changes(&appState, &AppState::changed);

        appState.preferencesState().setLayoutMode(mode);

        QCOMPARE(appState.selectionState().activePane(), expected);
        // Changing the layout alone signals AppState::changed at least once, whether or not the
        // active pane moved.
        QVERIFY(changes.count() >= 1);
        // Back to both panes: the active pane stays where it went.
        appState.preferencesState().setLayoutMode(LayoutMode::dualExplorer);
        QCOMPARE(appState.selectionState().activePane(), expected);
    }

    void restoredLayoutHidingTheActivePaneActivatesTheShownOne()
    {
        AppState appState;
        appState.preferencesState().setLayoutMode(LayoutMode::previewExplorerLeft);
        // Setting the layout before any view exists leaves the default left pane active; building
        // the view is what moves activity to the shown right pane.
        QCOMPARE(appState.selectionState().activePane(), PaneIdentifier::left);
        Factories factories;
        MainView view(appState, factories.pane());
        QCOMPARE(appState.selectionState().activePane(), PaneIdentifier::right);
    }

    void paneWithoutAFolderIsStillShown()
    {
        AppState appState;
        // A fresh AppState has no left pane folder, yet both panes are expected to be built.
        QVERIFY(appState.navigationState().leftPanePath().isEmpty());
        Factories factories;
        MainView view(appState, factories.pane());
        QVERIFY(view.pane(PaneIdentifier::left));
        QVERIFY(view.pane(PaneIdentifier::right));
    }

    void sidebarCanBeHiddenAndRestored()
    {
        AppState appState;
        Factories factories;
        MainWindow window(appState, factories.pane());
        window.resize(MainWindow::minimumWidth, MainWindow::minimumHeight);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        MainView *view = window.mainView();
        QVERIFY(view->isSidebarVisible());
        view->setSidebarVisible(false);
        QVERIFY(!view->isSidebarVisible());
        view->setSidebarVisible(true);
        QVERIFY(view->isSidebarVisible());
        // Once shown again, the sidebar must get back at least its minimum column width rather
        // than stay squeezed.
        QVERIFY(view->sidebar()->width() >= SidebarView::minimumColumnWidth);
    }

    // A long path in one pane neither widens it nor squeezes the other: the
    // dual layout's panes share the width evenly until the user drags the
    // divider, and the breadcrumb keeps within its pane.
    void dualPanesShareTheWidthEvenly()
    {
        QTemporaryDir dir;
        QString deep = dir.path();
        for (int i = 0; i < 4; ++i) {
            // Four nested folders named with 60 repeats of the letters a to d make a path too long
            // for the breadcrumb to show whole.
            deep += QStringLiteral("/%1").arg(QString(60, QChar(u'a' + i)));
            QVERIFY(QDir().mkpath(deep));
        }
        AppState appState;
        appState.preferencesState().setLayoutMode(LayoutMode::dualExplorer);
        appState.navigationState().setLeftPanePath(deep);
        appState.navigationState().setRightPanePath(dir.path());
        MainWindow window(
            appState, [&appState](PaneIdentifier pane) -> QWidget * { return new FileExplorerView(appState, pane); });
        window.resize(1400, 800);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QSplitter *splitter = window.mainView()->layoutSplitter();
        auto *left = qobject_cast<FileExplorerView *>(splitter->widget(0));
        auto *right = qobject_cast<FileExplorerView *>(splitter->widget(1));
        QVERIFY(left && right);
        // Splitter rounding can leave a pixel or so of difference, so up to 2 px counts as even;
        // QTRY waits for the layout to settle.
        QTRY_VERIFY(std::abs(left->width() - right->width()) <= 2);
        QVERIFY(left->breadcrumb().width() <= left->width());
        // A hidden count above zero means the breadcrumb dropped segments instead of widening the
        // pane, while its last button stays visible.
        QVERIFY(left->breadcrumb().hiddenCount() > 0);
        QVERIFY(left->breadcrumb().buttons().last()->isVisible());

        // Growing the window keeps them even; the user's drag is kept.
        window.resize(1600, 800);
        // At 1600 px both panes stay even and each is more than 500 px wide.
        QTRY_VERIFY(std::abs(left->width() - right->width()) <= 2 && left->width() > 500);
        // setSizes in a 1:2 ratio stands in for the drag; the right pane must then stay more than
        // 100 px wider than the left.
        splitter->setSizes({splitter->width() / 3, splitter->width() * 2 / 3});
        QTRY_VERIFY(right->width() > left->width() + 100);
    }

    void mainWindowHoldsTheMainView()
    {
        AppState appState;
        Factories factories;
        MainWindow window(appState, factories.pane());
        QCOMPARE(window.windowTitle(), QStringLiteral("Quorvela"));
        QCOMPARE(window.minimumSize(), QSize(1200, 700));
        // The view is the window's central widget, so window.mainView() reaches the same object
        // that the tests above use.
        QCOMPARE(window.centralWidget(), static_cast<QWidget *>(window.mainView()));
    }
};

QTEST_MAIN(TestMainView)
#include "tst_mainview.moc"
