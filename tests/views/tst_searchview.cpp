#include "platform/NotificationHub.h"
#include "platform/NotificationNames.h"
#include "state/AppState.h"
#include "state/SearchPaletteState.h"
#include "support/FakeItems.h"
#include "support/TestFiles.h"
#include "views/FileExplorerView.h"
#include "views/MainWindow.h"
#include "views/layers/LayerFactories.h"
#include "views/layers/MainLayerHost.h"
#include "views/search/ClickThroughGuard.h"
#include "views/search/SearchEmptyPanel.h"
#include "views/search/SearchHintPanel.h"
#include "views/search/SearchResultListView.h"
#include "views/search/SearchResultsModel.h"
#include "views/search/SearchView.h"

#include <QLineEdit>
#include <QMouseEvent>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

using FakeItems::item;
using Modal = UIModalState::ActiveModal;

namespace {
// Stands for the pane under the palette: counts every click that reaches it.
class ClickCounter : public QWidget
{
public:
    using QWidget::QWidget;
    int presses = 0;

protected:
    void mousePressEvent(QMouseEvent *) override { ++presses; }
    void mouseDoubleClickEvent(QMouseEvent *) override { ++presses; }
};

QList<FileItem> images(int count)
{
    QList<FileItem> files;
    for (int i = 0; i < count; ++i)
        files.append(item(QStringLiteral("img_%1.jpg").arg(i, 3, 10, QLatin1Char('0'))));
    return files;
}
} // namespace

// The palette as the user meets it: over a column with a pane beneath, opened
// through the modal state, typed into, moved through with the keys, and
// closed by a key, a click on a row or a click beside the panel.
class SearchViewTest : public QObject
{
    Q_OBJECT
private:
    struct Fixture
    {
        AppState appState;
        QWidget column;
        ClickCounter *pane = nullptr;
        MainLayerHost *host = nullptr;
        QStringList posted;

        Fixture()
        {
            column.resize(1000, 800);
            pane = new ClickCounter(&column);
            pane->setGeometry(column.rect());
            host = new MainLayerHost(appState, &column, makeLayerFactories(appState), &column);
            QObject::connect(&NotificationHub::instance(), &NotificationHub::posted, &column,
                             [this](const QString &name) { posted.append(name); });
            column.show();
            column.activateWindow();
        }
        SearchView *open()
        {
            appState.modalState().setActiveModal(Modal::search);
            return qobject_cast<SearchView *>(host->modalLayer());
        }
        bool isOpen() { return appState.modalState().activeModal() == Modal::search; }
    };

    // The model rows that show as highlighted.
    static QList<int> highlightedRows(SearchView *view)
    {
        QList<int> rows;
        SearchResultsModel *model = view->resultsModel();
        for (int row = 0; row < model->rowCount(); ++row)
            if (model->index(row).data(SearchResultsModel::IsSelectedRole).toBool())
                rows.append(row);
        return rows;
    }

    // Where row `row` is drawn, once the list has laid out its rows.
    static QPoint centreOfRow(SearchView *view, int row)
    {
        const QModelIndex index = view->resultsModel()->index(row);
        static_cast<void>(QTest::qWaitFor([&] { return !view->resultList()->visualRect(index).isEmpty(); }));
        return view->resultList()->visualRect(index).center();
    }

private Q_SLOTS:
    // A guard left by the previous test's click would swallow this test's clicks.
    void init() { QTRY_VERIFY(!QCoreApplication::instance()->findChild<ClickThroughGuard *>()); }

    void opensEmptyWithTheFieldFocused()
    {
        Fixture f;
        QVERIFY(QTest::qWaitForWindowActive(&f.column));
        SearchView *view = f.open();
        QVERIFY(view);
        // The backdrop covers the whole column; the panel is centred on it.
        QCOMPARE(view->geometry(), f.column.rect());
        QCOMPARE(view->panel()->width(), SearchView::panelWidth);
        QCOMPARE(view->panel()->geometry().center().x(), view->rect().center().x());
        QTRY_VERIFY(view->searchField()->hasFocus());
        QVERIFY(view->hintPanel()->isVisible());
        QVERIFY(!view->emptyPanel()->isVisible());
        QVERIFY(!view->resultList()->isVisible());
        QVERIFY(!view->clearButton()->isVisible());
        QCOMPARE(view->searchField()->placeholderText(), QStringLiteral("Search files or type a command..."));

        // With nothing typed, the keys do nothing and Return keeps the palette open.
        for (Qt::Key key : {Qt::Key_Down, Qt::Key_Up, Qt::Key_Return})
            QTest::keyClick(view->searchField(), key);
        QVERIFY(f.isOpen());
        QCOMPARE(view->state().selectedIndex(), 0);

        QTest::keyClicks(view->searchField(), "zzz");
        QVERIFY(view->emptyPanel()->isVisible());
        QVERIFY(!view->hintPanel()->isVisible());
        QTest::keyClick(view->searchField(), Qt::Key_Return);
        QVERIFY(f.isOpen());
        QVERIFY(f.posted.isEmpty());
    }

    void listsCommandsThenTwentyFiles()
    {
        Fixture f;
        f.appState.searchService().indexFiles(images(30));
        SearchView *view = f.open();
        QTest::keyClicks(view->searchField(), "im");
        QVERIFY(view->resultList()->isVisible());
        QVERIFY(view->clearButton()->isVisible());
        SearchResultsModel *model = view->resultsModel();
        // Header, one command, header, twenty files, the bottom spacer.
        QCOMPARE(model->rowCount(), 1 + 1 + 1 + 20 + 1);
        QCOMPARE(model->index(0).data().toString(), QStringLiteral("Commands"));
        QCOMPARE(model->index(1).data().toString(), QStringLiteral("Show Photos Only"));
        QCOMPARE(model->index(2).data().toString(), QStringLiteral("Files"));
        QCOMPARE(model->index(3).data().toString(), QStringLiteral("img_000.jpg"));
        QCOMPARE(model->index(3).data(SearchResultsModel::SubtitleRole).toString(), QStringLiteral("/photos"));
        QCOMPARE(model->index(2).data(SearchResultsModel::TopInsetRole).toInt(), 12);
        QVERIFY(view->resultList()->height() <= SearchResultListView::maximumListHeight);
        QCOMPARE(highlightedRows(view), QList<int>{1});

        // One Down goes from the last command to the first file.
        QTest::keyClick(view->searchField(), Qt::Key_Down);
        QCOMPARE(highlightedRows(view), QList<int>{3});
        QTest::keyClick(view->searchField(), Qt::Key_Up);
        QTest::keyClick(view->searchField(), Qt::Key_Up);
        QCOMPARE(highlightedRows(view), QList<int>{1});
        for (int i = 0; i < 30; ++i)
            QTest::keyClick(view->searchField(), Qt::Key_Down);
        QCOMPARE(view->state().selectedIndex(), 20);
        QCOMPARE(highlightedRows(view), QList<int>{22});
        // The highlighted row is brought to the middle of the list, or as near as it goes.
        QScrollBar *scroll = view->resultList()->verticalScrollBar();
        QCOMPARE(view->resultList()->scrollTarget(), scroll->maximum());
        QTRY_COMPARE(scroll->value(), scroll->maximum());

        // Typing again starts at the first row.
        QTest::keyClick(view->searchField(), Qt::Key_G);
        QCOMPARE(view->state().selectedIndex(), 0);
        QCOMPARE(highlightedRows(view), QList<int>{1});
        // The list scrolls back to centre it (animated).
        QTRY_COMPARE(scroll->value(), 0);
    }

    void theClearButtonEmptiesTheField()
    {
        Fixture f;
        f.appState.searchService().indexFiles(images(3));
        SearchView *view = f.open();
        QTest::keyClicks(view->searchField(), "img");
        QTest::keyClick(view->searchField(), Qt::Key_Down);
        QCOMPARE(view->clearButton()->toolTip(), QStringLiteral("Clear"));
        QTest::mouseClick(view->clearButton(), Qt::LeftButton);
        QVERIFY(view->searchField()->text().isEmpty());
        QCOMPARE(view->state().selectedIndex(), 0);
        QVERIFY(view->hintPanel()->isVisible());
        QVERIFY(f.isOpen());
    }

    void noRowIsHighlightedWhenTheListShrinksBelowIt()
    {
        Fixture f;
        f.appState.searchService().indexFiles(images(10));
        SearchView *view = f.open();
        QTest::keyClicks(view->searchField(), "img_");
        for (int i = 0; i < 8; ++i)
            QTest::keyClick(view->searchField(), Qt::Key_Down);
        f.appState.searchService().indexFiles(images(2));
        QCOMPARE(view->resultsModel()->rowCount(), 1 + 2 + 1);
        QVERIFY(highlightedRows(view).isEmpty());
        QTest::keyClick(view->searchField(), Qt::Key_Return);
        QVERIFY(f.isOpen());
        QTest::keyClick(view->searchField(), Qt::Key_Up);
        QCOMPARE(view->state().selectedIndex(), 7);
    }

    // A new file index (a pane reloaded by the folder watcher) leaves the
    // list where the user has it: no reset, no jump to the top, the
    // highlighted row still in view.
    void anIndexRefreshKeepsTheListWhereItIs()
    {
        Fixture f;
        f.appState.searchService().indexFiles(images(30));
        SearchView *view = f.open();
        QTest::keyClicks(view->searchField(), "img_");
        for (int i = 0; i < 17; ++i)
            QTest::keyClick(view->searchField(), Qt::Key_Down);
        SearchResultListView *list = view->resultList();
        const int row = view->resultsModel()->rowOfResult(17);
        QTRY_VERIFY(list->viewport()->rect().contains(list->visualRect(view->resultsModel()->index(row))));
        QTRY_VERIFY(list->verticalScrollBar()->value() > 0);
        QTRY_COMPARE(list->verticalScrollBar()->value(), list->scrollTarget());
        const int scrolled = list->verticalScrollBar()->value();

        QSignalSpy resets(view->resultsModel(), &QAbstractItemModel::modelReset);
        QList<FileItem> more = images(30);
        more.append(item(QStringLiteral("img_zzz.jpg")));
        f.appState.searchService().indexFiles(more);
        QCoreApplication::processEvents();
        QCOMPARE(resets.size(), 0);
        QCOMPARE(list->verticalScrollBar()->value(), scrolled);
        QCOMPARE(highlightedRows(view), QList<int>{row});
        QVERIFY(list->viewport()->rect().contains(list->visualRect(view->resultsModel()->index(row))));
    }

    void escapeAndTheBackdropCloseWithoutRunningAnything()
    {
        Fixture f;
        SearchView *view = f.open();
        QTest::keyClicks(view->searchField(), "copy");
        QTest::keyClick(view->searchField(), Qt::Key_Escape);
        QVERIFY(!f.appState.modalState().activeModal());
        QVERIFY(!f.host->modalLayer());

        view = f.open();
        QVERIFY(view->searchField()->text().isEmpty());
        QTest::keyClicks(view->searchField(), "copy");
        // A click on the panel keeps the palette.
        QTest::mouseClick(view->panel(), Qt::LeftButton, {}, QPoint(view->panel()->width() / 2, 5));
        QVERIFY(f.isOpen());
        QTest::mouseClick(view, Qt::LeftButton, {}, QPoint(5, 5));
        QVERIFY(!f.appState.modalState().activeModal());
        QVERIFY(f.posted.isEmpty());
        QCOMPARE(f.pane->presses, 0);
    }

    void aClickedRowRunsOnceAndNoClickFallsThrough()
    {
        Fixture f;
        SearchView *view = f.open();
        QTest::keyClicks(view->searchField(), "copy");
        QWidget *viewport = view->resultList()->viewport();
        const QPoint row = centreOfRow(view, 1);
        // Through the window, as the system delivers it: press, release, press,
        // double click, release, each to whatever lies under the pointer then.
        QWindow *window = f.column.windowHandle();
        QTest::mouseDClick(window, Qt::LeftButton, {}, viewport->mapTo(&f.column, row));
        QCOMPARE(f.posted, QStringList{NotificationNames::copySelectedFiles});
        QVERIFY(!f.appState.modalState().activeModal());
        QCOMPARE(f.pane->presses, 0);

        // A double click beside the panel closes it, and its second click stays out of the pane too.
        view = f.open();
        QTest::mouseDClick(window, Qt::LeftButton, {}, view->mapTo(&f.column, QPoint(5, 5)));
        QVERIFY(!f.appState.modalState().activeModal());
        QCOMPARE(f.pane->presses, 0);
    }

    void aClickOnAHeaderRunsNothing()
    {
        Fixture f;
        SearchView *view = f.open();
        QTest::keyClicks(view->searchField(), "copy");
        QTest::mouseClick(view->resultList()->viewport(), Qt::LeftButton, {}, centreOfRow(view, 0));
        QVERIFY(f.isOpen());
        QVERIFY(f.posted.isEmpty());
    }

    void massRenameOpensTheRenameSheet()
    {
        Fixture f;
        SearchView *view = f.open();
        QTest::keyClicks(view->searchField(), "mass");
        QTest::keyClick(view->searchField(), Qt::Key_Return);
        QCOMPARE(f.appState.modalState().activeModal(), std::optional<Modal>(Modal::rename));
    }

    void closingGivesTheActivePaneTheFocus()
    {
        QTemporaryDir dir;
        const QString left = TestFiles::createFolder(dir.filePath("left"));
        const QString right = TestFiles::createFolder(dir.filePath("right"));
        TestFiles::createFile(left + "/beach.jpg");
        AppState appState;
        appState.navigationState().setLeftPanePath(left);
        appState.navigationState().setRightPanePath(right);
        auto panes = [&appState](PaneIdentifier pane) -> QWidget * { return new FileExplorerView(appState, pane); };
        MainWindow window(appState, panes, {}, makeLayerFactories(appState));
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QTRY_COMPARE(appState.searchService().indexedFiles().size(), 1);
        auto *rightPane = qobject_cast<FileExplorerView *>(window.mainView()->pane(PaneIdentifier::right));
        appState.selectionState().setActivePane(PaneIdentifier::right);

        appState.modalState().setActiveModal(Modal::search);
        auto *view = window.findChild<SearchView *>();
        QTRY_VERIFY(view->searchField()->hasFocus());
        QTest::keyClicks(view->searchField(), "beach");
        QTest::keyClick(view->searchField(), Qt::Key_Return);
        // The file of the left folder opens in the active right pane, which has the keyboard.
        QCOMPARE(appState.navigationState().rightPanePath(), left);
        QCOMPARE(appState.selectionState().rightPaneSelection().size(), 1);
        QTRY_VERIFY(rightPane->isAncestorOf(QApplication::focusWidget()));
    }
};

QTEST_MAIN(SearchViewTest)
#include "tst_searchview.moc"
