/*
 * Drives a FileExplorerView for the left pane over folders created in a temporary directory. It
 * covers listing, filtering and paired files, sorting, stale and failing loads, mouse and keyboard
 * selection, rubber-band dragging, grid geometry, and metadata and thumbnail loading. Each test
 * gets a fresh AppState from init, with the file type filter set to all. cleanup waits for
 * outstanding listings before destroying that state. makePane points the left pane at a folder,
 * records opened files in m_opened instead of opening them, shows the pane and waits until loading
 * ends, so most checks run on a settled listing.
 */
#include "explorer/DisplayItemModel.h"
#include "explorer/ExplorerPaneState.h"
#include "explorer/FolderListing.h"
#include "explorer/PaneSelectionController.h"
#include "views/FileExplorerView.h"
#include "views/explorer/ExplorerGridView.h"
#include "views/explorer/ExplorerListView.h"
#include "views/explorer/FolderErrorView.h"
#include "views/explorer/GridItemDelegate.h"
#include "views/explorer/GridRubberBand.h"
#include "views/explorer/NoFolderView.h"
#include "views/explorer/PathBreadcrumb.h"

#include "platform/NotificationHub.h"
#include "state/AppState.h"
#include "support/TestFiles.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPainter>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>
#include <QtTest>

#include <unistd.h>

namespace {
// Names of the display items in display order, so a combined pair appears once, under its pair
// name.
QStringList shownNames(const ExplorerPaneState &state)
{
    QStringList names;
    for (const DisplayItem &item : state.displayItems())
        names.append(item.displayName());
    return names;
}

// Names of the selected files, sorted so checks don't depend on selection order; a selected pair
// contributes both of its files.
QStringList selectedNames(const ExplorerPaneState &state)
{
    QStringList names;
    for (const FileItem &file : state.selection())
        names.append(file.name);
    names.sort();
    return names;
}

// Presses, moves and releases on a view's viewport with the given modifiers.
void sendMouse(QWidget *target, QEvent::Type type, const QPoint &pos, Qt::MouseButtons buttons,
               Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    // Move events carry no button of their own, while press and release carry the left button.
    // buttons gives the buttons held after the event, which is why releases pass Qt::NoButton.
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, QPointF(pos), target->mapToGlobal(QPointF(pos)), button, buttons, modifiers);
    // sendEvent delivers synchronously, so the view has handled the event when this returns.
    QApplication::sendEvent(target, &event);
}
} // namespace

// One explorer pane over real temporary folders on the offscreen platform.
class FileExplorerViewTest : public QObject
{
    Q_OBJECT
private:
    // Parent of every folder the tests create; it lives as long as the test object, so folders
    // from earlier tests remain on disk.
    QTemporaryDir m_dir;
    // Recreated in init and reset in cleanup, so each test starts with default navigation,
    // selection and preference state.
    std::unique_ptr<AppState> m_appState;

    // The path is set before the view is built so the pane starts on that folder; an empty path
    // gives a pane with no folder. QTRY_VERIFY returns from its enclosing function on failure, so
    // it runs inside a lambda here, and the pane is still returned after a failed wait.
    std::unique_ptr<FileExplorerView> makePane(const QString &folder, QSize size = {640, 480})
    {
        m_appState->navigationState().setLeftPanePath(folder);
        auto pane = std::make_unique<FileExplorerView>(*m_appState, PaneIdentifier::left);
        // Opening a file only appends its local path to m_opened, so double clicks and Return can
        // be checked without launching anything.
        pane->selection().setFileOpener([this](const QUrl &url) { m_opened.append(url.toLocalFile()); });
        pane->resize(size);
        pane->show();
        if (!QTest::qWaitForWindowExposed(pane.get()))
            qWarning("pane not exposed");
        [&] { QTRY_VERIFY(!pane->state().isLoading()); }();
        return pane;
    }

    // Creates the named folder under m_dir with the listed entries, each file holding 10 bytes,
    // and returns its path. A name ending in a slash becomes a folder: Sub/ shows as Sub.
    QString folder(const QString &name, const QStringList &files)
    {
        return TestFiles::createFolderWith(m_dir.filePath(name), files,
                                           [](const QString &) { return QByteArray(10, 'x'); });
    }

    // Returns the first item whose display name matches; when none does, qFatal aborts the whole
    // run, since a reference can't be left empty.
    const DisplayItem &itemNamed(const ExplorerPaneState &state, const QString &name)
    {
        for (const DisplayItem &item : state.displayItems())
            if (item.displayName() == name)
                return item;
        qFatal("no item %s", qPrintable(name));
    }

    // Centre of a row's cell in viewport coordinates, used as the click position.
    QPoint centreOf(ExplorerGridView &grid, int row) { return grid.visualRect(grid.model()->index(row, 0)).center(); }

    // Local paths handed to the file opener, in order; cleared in init.
    QStringList m_opened;

private Q_SLOTS:
    void init()
    {
        QVERIFY(m_dir.isValid());
        m_appState = std::make_unique<AppState>();
        m_appState->preferencesState().setFileTypeFilter(FileTypeFilter::all);
        m_opened.clear();
    }
    void cleanup()
    {
        // Waits for the listings still running in the background before the state they report to
        // is destroyed.
        m_appState->fileSystemService().waitForListings();
        m_appState.reset();
    }

    void newPaneStartsInGridByName()
    {
        auto pane = makePane({});
        QCOMPARE(pane->state().viewMode(), ViewMode::grid);
        QCOMPARE(pane->state().sortOrder(), SortOrder::name);
        QVERIFY(pane->state().files().isEmpty());
        // With no folder there are no statistics and no rubber-band rectangle.
        QVERIFY(!pane->state().folderStats());
        QVERIFY(!pane->gridView().rubberBand().selectionRect());
    }

    void loadingBuildsItemsIndexAndStatistics()
    {
        // Two photos, a text file, a hidden photo and a subfolder. Even with the filter at all,
        // the text file and the hidden file are left out, and the folder sorts first.
        const QString path = folder("load", {"Sub/", "b.cr2", "a.jpg", "notes.txt", ".hidden.jpg"});
        m_appState->navigationState().setLeftPanePath(path);
        FileExplorerView pane(*m_appState, PaneIdentifier::left);
        // The tester checks the model's consistency on every change during the load and fails the
        // test through QtTest on any violation.
        QAbstractItemModelTester tester(&pane.model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        pane.resize(640, 480);
        pane.show();
        // Statistics arrive after the listing, so waiting for them also waits for the load.
        QTRY_VERIFY(pane.state().folderStats().has_value());
        const ExplorerPaneState &state = pane.state();
        QCOMPARE(shownNames(state), (QStringList{"Sub", "a.jpg", "b.cr2"}));
        QCOMPARE(pane.model().rowCount(), 3);
        QCOMPARE(pane.currentContent(), &pane.gridView());
        // Every display item maps back from its primary file's id to its own id through the index.
        for (const DisplayItem &item : state.displayItems())
            QCOMPARE(state.displayItemID(item.primaryFile().id), std::optional<QUuid>(item.id()));
        const FolderStats stats = *state.folderStats();
        // 3 items, of which 2 are files and 1 a folder, and 20 bytes for the two 10-byte files;
        // the text and hidden files count nowhere.
        QCOMPARE(stats.itemCount, 3);
        QCOMPARE(stats.fileCount, 2);
        QCOMPARE(stats.folderCount, 1);
        QCOMPARE(stats.totalSize, qint64(20));
        QVERIFY(stats.availableSpace.has_value());
        QCOMPARE(pane.breadcrumb().path(), path);

        // An empty folder: nothing shown, all counts 0.
        m_appState->navigationState().setLeftPanePath(folder("empty", {"only.txt"}));
        // All three conditions are needed: loading can end before the new folder's statistics
        // arrive, and until then the earlier folder's statistics, with 3 items, are still present.
        QTRY_VERIFY(!state.isLoading() && state.folderStats() && state.folderStats()->itemCount == 0);
        QVERIFY(state.displayItems().isEmpty());
        QVERIFY(state.index().allDisplayIds().isEmpty());
    }

    void filtersAndCombinedPairs()
    {
        const QString path = folder("pairs", {"Folder/", "IMG_1.JPG", "IMG_1.CR2", "IMG_2.JPG", "RAW_3.NEF"});
        auto pane = makePane(path);
        ExplorerPaneState &state = pane->state();
        QAbstractItemModelTester tester(&pane->model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        // With the filter at all, both halves of IMG_1 show separately, in name order, so CR2
        // comes before JPG.
        QCOMPARE(shownNames(state), (QStringList{"Folder", "IMG_1.CR2", "IMG_1.JPG", "IMG_2.JPG", "RAW_3.NEF"}));

        m_appState->preferencesState().setFileTypeFilter(FileTypeFilter::photosOnly);
        // photosOnly drops the RAW files, CR2 and NEF, from what is shown.
        QCOMPARE(shownNames(state), (QStringList{"Folder", "IMG_1.JPG", "IMG_2.JPG"}));
        // A file that is not shown has no display id, even though it is still in the listing.
        QVERIFY(!state.index().displayItemIDForPath(path + "/RAW_3.NEF"));
        // Statistics count the listing, not what is shown; they are computed
        // after the listing, so wait for them.
        QTRY_VERIFY(state.folderStats() && state.folderStats()->fileCount == 4);

        m_appState->preferencesState().setFileTypeFilter(FileTypeFilter::combined);
        // combined merges IMG_1.JPG and IMG_1.CR2 into one item named IMG_1, while files without a
        // partner keep their own names.
        QCOMPARE(shownNames(state), (QStringList{"Folder", "IMG_1", "IMG_2.JPG", "RAW_3.NEF"}));
        const DisplayItem pair = itemNamed(state, "IMG_1");
        QVERIFY(pair.isPair());
        // Both files of the pair map to the pair's single display id.
        for (const FileItem &file : pair.files())
            QCOMPARE(state.displayItemID(file.id), std::optional<QUuid>(pair.id()));

        // A selected RAW file of a pair marks the pair as selected.
        state.setSelection({pair.filePair()->rawFile});
        QVERIFY(state.isSelected(pair));
        QVERIFY(m_appState->selectionTracker().isSelected(pair.id(), PaneIdentifier::left));
        // Row 1 is the pair, after the folder at row 0.
        const QModelIndex pairRow = pane->model().index(1);
        QVERIFY(pane->model().data(pairRow, DisplayItemModel::SelectedRole).toBool());

        // Sorting does not change the combined order.
        state.setSortOrder(SortOrder::size);
        QCOMPARE(shownNames(state), (QStringList{"Folder", "IMG_1", "IMG_2.JPG", "RAW_3.NEF"}));
    }

    void sortOrdersReorderTheShownItems()
    {
        const QString path = m_dir.filePath("sorted");
        const QDateTime day(QDate(2024, 1, 1), QTime(10, 0));
        // Creates a file of size bytes, then sets its modification time, which needs the file open
        // for writing.
        const auto create = [&path](const QString &name, int size, const QDateTime &mtime) {
            QFile file(TestFiles::createFile(path + u'/' + name, QByteArray(size, 'x')));
            QVERIFY(file.open(QIODevice::ReadWrite) && file.setFileTime(mtime, QFileDevice::FileModificationTime));
        };
        create("small.jpg", 5, day.addDays(2));
        create("large.jpg", 50, day);
        create("middle.jpg", 20, day.addDays(1));
        TestFiles::createFolder(path + "/zFolder");
        auto pane = makePane(path);
        ExplorerPaneState &state = pane->state();
        // By name the folder leads, then the files alphabetically.
        QCOMPARE(shownNames(state), (QStringList{"zFolder", "large.jpg", "middle.jpg", "small.jpg"}));
        state.setSortOrder(SortOrder::date);
        // Newest first: small is two days after the base time, middle one day, large the base
        // itself; the folder stays first.
        QCOMPARE(shownNames(state), (QStringList{"zFolder", "small.jpg", "middle.jpg", "large.jpg"}));
        state.setSortOrder(SortOrder::size);
        // Largest first: 50, 20, then 5 bytes.
        QCOMPARE(shownNames(state), (QStringList{"zFolder", "large.jpg", "middle.jpg", "small.jpg"}));
        // The order kept across a reload of the folder.
        NotificationHub::instance().post(QStringLiteral("refreshFileExplorers"));
        QTRY_VERIFY(!state.isLoading());
        QCOMPARE(shownNames(state), (QStringList{"zFolder", "large.jpg", "middle.jpg", "small.jpg"}));
    }

    void staleLoadIsDropped()
    {
        QStringList many;
        for (int i = 0; i < 3000; ++i)
            many.append(QStringLiteral("p%1.jpg").arg(i));
        // 3000 files give the first listing real work, so it is likely still running when the
        // second path is set.
        const QString big = folder("big", many);
        const QString small = folder("small", {"only.jpg"});
        auto pane = makePane({});
        ExplorerPaneState &state = pane->state();
        // Two path changes in a row: the big folder's listing starts and is superseded at once by
        // the small one.
        m_appState->navigationState().setLeftPanePath(big);
        m_appState->navigationState().setLeftPanePath(small);
        QTRY_VERIFY(!state.isLoading());
        // Waiting for every listing and then processing events lets the big listing's result
        // arrive. It must be dropped, leaving only the small folder's single file.
        m_appState->fileSystemService().waitForListings();
        QCoreApplication::processEvents();
        QCOMPARE(shownNames(state), QStringList{"only.jpg"});
        QCOMPARE(state.files().size(), 1);
    }

    void clearingTheFolderWhileItLoadsEndsTheLoading()
    {
        const QString path = folder("cleared", {"a.jpg", "b.jpg"});
        auto pane = makePane({});
        ExplorerPaneState &state = pane->state();
        m_appState->navigationState().setLeftPanePath(path);
        // Loading starts synchronously when the path is set.
        QVERIFY(state.isLoading());
        // Clearing the path while the listing runs; the pane must end the load without a result to
        // apply.
        m_appState->navigationState().setLeftPanePath({});
        m_appState->fileSystemService().waitForListings();
        QCoreApplication::processEvents();
        QVERIFY(!state.isLoading());
        QVERIFY(state.displayItems().isEmpty());
        // A pane with no folder shows the no-folder view.
        QCOMPARE(pane->currentContent(), &pane->noFolderView());
    }

    void unlistableFolderShowsAMessage()
    {
        const QString path = folder("gone", {"a.jpg", "b.jpg"});
        auto pane = makePane(path);
        ExplorerPaneState &state = pane->state();
        // The folder disappears after its first listing, so the refresh below cannot list it.
        QVERIFY(QDir(path).removeRecursively());
        NotificationHub::instance().post(QStringLiteral("refreshFileExplorers"));
        QTRY_VERIFY(!state.isLoading());
        QVERIFY(state.error().has_value());
        QCOMPARE(pane->currentContent(), &pane->errorView());
        QVERIFY(!pane->errorView().descriptionLabel()->text().isEmpty());
        // Plain text, so the error message is never interpreted as markup.
        QCOMPARE(pane->errorView().descriptionLabel()->textFormat(), Qt::PlainText);
        QCOMPARE(state.displayItems().size(), 2); // the earlier items stay behind the message
        QVERIFY(!state.folderStats());
        // Retry after the folder is back clears the error at once.
        folder("gone", {"c.jpg"});
        // loadFiles clears the error synchronously, before the new listing completes.
        state.loadFiles();
        QVERIFY(!state.error());
        QTRY_COMPARE(shownNames(state), QStringList{"c.jpg"});
    }

    void unreadableFolderShowsAMessage()
    {
        // Root ignores permission bits, so the folder would list and no error would appear.
        if (geteuid() == 0)
            QSKIP("root reads every folder");
        const QString path = folder("locked", {"a.jpg"});
        // With no permissions at all, listing the folder fails during makePane's wait.
        QFile::setPermissions(path, QFileDevice::Permissions());
        auto pane = makePane(path);
        // Permissions are restored right after the load so the temporary directory can be removed;
        // the error was already recorded.
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        QVERIFY(pane->state().error().has_value());
        QCOMPARE(pane->currentContent(), &pane->errorView());
    }

    void clicksWithModifiers()
    {
        QStringList names;
        for (int i = 0; i < 10; ++i)
            names.append(QStringLiteral("p%1.jpg").arg(i));
        // A larger pane so that the clicked cells are in view.
        auto pane = makePane(folder("clicks", names), {900, 700});
        ExplorerPaneState &state = pane->state();
        ExplorerGridView &grid = pane->gridView();
        // Making the right pane active first shows that a click in the left pane activates it.
        m_appState->selectionState().setActivePane(PaneIdentifier::right);

        QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, centreOf(grid, 5));
        QCOMPARE(selectedNames(state), QStringList{"p5.jpg"});
        QCOMPARE(m_appState->selectionState().activePane(), PaneIdentifier::left);

        // Only the rows whose flag flips repaint.
        QSignalSpy changedRows(&pane->model(), &QAbstractItemModel::dataChanged);
        // Shift-click from the anchor at 5 back to 2. Rows 2, 3 and 4 flip while 5 was already
        // selected, and they arrive as a single dataChanged from row 2 to row 4.
        QTest::mouseClick(grid.viewport(), Qt::LeftButton, Qt::ShiftModifier, centreOf(grid, 2));
        QCOMPARE(selectedNames(state), (QStringList{"p2.jpg", "p3.jpg", "p4.jpg", "p5.jpg"}));
        QCOMPARE(changedRows.size(), 1);
        QCOMPARE(changedRows.first().at(0).value<QModelIndex>().row(), 2);
        QCOMPARE(changedRows.first().at(1).value<QModelIndex>().row(), 4);
        // The anchor stays at 5.
        QTest::mouseClick(grid.viewport(), Qt::LeftButton, Qt::ShiftModifier, centreOf(grid, 7));
        QCOMPARE(selectedNames(state), (QStringList{"p2.jpg", "p3.jpg", "p4.jpg", "p5.jpg", "p6.jpg", "p7.jpg"}));

        // Ctrl toggles a single item, here removing 3 from the selection.
        QTest::mouseClick(grid.viewport(), Qt::LeftButton, Qt::ControlModifier, centreOf(grid, 3));
        QVERIFY(!selectedNames(state).contains("p3.jpg"));
        // Ctrl and Shift together toggle.
        QTest::mouseClick(grid.viewport(), Qt::LeftButton, Qt::ControlModifier | Qt::ShiftModifier, centreOf(grid, 9));
        QVERIFY(selectedNames(state).contains("p9.jpg"));

        // A plain click on a selected item keeps just that one.
        changedRows.clear();
        QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, centreOf(grid, 4));
        QCOMPARE(selectedNames(state), QStringList{"p4.jpg"});
        QCOMPARE(pane->model().data(pane->model().index(4), DisplayItemModel::SelectedRole).toBool(), true);
        QCOMPARE(pane->model().data(pane->model().index(5), DisplayItemModel::SelectedRole).toBool(), false);

        // A Shift click after a reload: the old anchor is gone, the item is added.
        state.loadFiles();
        QTRY_VERIFY(!state.isLoading());
        // The reload left no anchor, so Shift adds just p8 to the kept p4.
        QTest::mouseClick(grid.viewport(), Qt::LeftButton, Qt::ShiftModifier, centreOf(grid, 8));
        QCOMPARE(selectedNames(state), (QStringList{"p4.jpg", "p8.jpg"}));
        // The selection survived the reload by path, and its rows show it.
        QVERIFY(pane->model().data(pane->model().index(4), DisplayItemModel::SelectedRole).toBool());

        // A click on empty space clears the selection.
        QTest::mouseClick(grid.viewport(), Qt::LeftButton, {},
                          QPoint(grid.viewport()->width() / 2, grid.viewport()->height() - 5));
        QVERIFY(state.selection().isEmpty());

        // A double click selects with its first click, then opens (QTest sends
        // the second click's events only).
        QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, centreOf(grid, 1));
        QTest::mouseDClick(grid.viewport(), Qt::LeftButton, {}, centreOf(grid, 1));
        QCOMPARE(selectedNames(state), QStringList{"p1.jpg"});
        // The opener received the primary file path of row 1, the second item in display order.
        QCOMPARE(m_opened, QStringList{state.displayItems()[1].primaryFile().path});
    }

    // A Ctrl-click changes the selection in place; the selected ids and the
    // row flags end exactly where a full recount would put them, pairs
    // included (a pair stays selected while one of its files is).
    void ctrlClicksInALargeSelectionKeepIdsAndFlagsExact()
    {
        m_appState->preferencesState().setFileTypeFilter(FileTypeFilter::combined);
        auto pane = makePane(folder("toggle", {"IMG_1.JPG", "IMG_1.CR2", "b.jpg", "c.jpg", "Sub/"}));
        ExplorerPaneState &state = pane->state();
        // Checks two rules: the selected display ids equal what the index derives from the
        // selected files, and the tracker's per-item flag agrees with those ids for every shown
        // item.
        const auto consistent = [&] {
            if (state.selectedDisplayItemIDs() != state.index().displayIdsOf(state.selection()))
                return false;
            for (const DisplayItem &item : state.displayItems())
                if (m_appState->selectionTracker().isSelected(item.id(), PaneIdentifier::left) !=
                    state.selectedDisplayItemIDs().contains(item.id()))
                    return false;
            return true;
        };
        // Selects every file but not the folder Sub, which is only added by the Ctrl-click at the
        // end.
        pane->selection().selectAllFiles();
        QVERIFY(consistent());
        const DisplayItem pair = itemNamed(state, "IMG_1");
        // Ctrl-click on the fully selected pair removes both of its files.
        pane->selection().handleItemClick(pair, Qt::ControlModifier);
        QCOMPARE(selectedNames(state), (QStringList{"b.jpg", "c.jpg"}));
        QVERIFY(consistent());
        pane->selection().handleItemClick(itemNamed(state, "b.jpg"), Qt::ControlModifier);
        QCOMPARE(selectedNames(state), QStringList{"c.jpg"});
        QVERIFY(consistent());
        // One half of the pair selected: toggling the pair swaps the halves,
        // and the pair stays selected throughout.
        state.setSelection({pair.files().first()});
        pane->selection().handleItemClick(pair, Qt::ControlModifier);
        QCOMPARE(selectedNames(state), QStringList{"IMG_1.CR2"});
        QVERIFY(state.isSelected(pair));
        QVERIFY(consistent());
        // Ctrl-click on a folder adds it like any file.
        pane->selection().handleItemClick(itemNamed(state, "Sub"), Qt::ControlModifier);
        QVERIFY(consistent());
        QCOMPARE(selectedNames(state), (QStringList{"IMG_1.CR2", "Sub"}));
    }

    // The list's own row selection is bound to the pane's through file ids:
    // a selected single row carries the list's highlight, a pair row never
    // does (its selection flag marks it), and a change of the list's own
    // selection sets the pane's selection to exactly those rows' files.
    void listRowSelectionIsBoundThroughFileIds()
    {
        m_appState->preferencesState().setFileTypeFilter(FileTypeFilter::combined);
        auto pane = makePane(folder("listbinding", {"IMG_1.JPG", "IMG_1.CR2", "b.jpg", "c.jpg"}));
        ExplorerPaneState &state = pane->state();
        state.setViewMode(ViewMode::list);
        ExplorerListView &list = pane->listView();
        QItemSelectionModel &rows = *list.selectionModel();
        // Row of a named item in display order, as held by the index; the name must be shown,
        // since the optional is dereferenced.
        const auto rowOf = [&](const QString &name) { return *state.index().rowOf(itemNamed(state, name).id()); };
        const int pairRow = rowOf("IMG_1");
        const int bRow = rowOf("b.jpg");
        const int cRow = rowOf("c.jpg");

        // A plain click on a single row gives the list exactly one highlighted row.
        QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, list.visualRect(pane->model().index(bRow)).center());
        QVERIFY(rows.isRowSelected(bRow));
        QCOMPARE(rows.selectedRows().size(), 1);

        // Clicking the pair selects both its files in the pane but leaves the list with no
        // highlighted row, b's included.
        QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, list.visualRect(pane->model().index(pairRow)).center());
        QCOMPARE(selectedNames(state), (QStringList{"IMG_1.CR2", "IMG_1.JPG"}));
        QVERIFY(!rows.isRowSelected(pairRow));
        QVERIFY(rows.selectedRows().isEmpty());
        QVERIFY(pane->model().index(pairRow).data(DisplayItemModel::SelectedRole).toBool());

        // Ctrl-click adds a single row to the highlight, row by row.
        QTest::mouseClick(list.viewport(), Qt::LeftButton, Qt::ControlModifier,
                          list.visualRect(pane->model().index(cRow)).center());
        QVERIFY(rows.isRowSelected(cRow));
        QVERIFY(!rows.isRowSelected(pairRow));

        // The list's own selection written: exactly those rows' files.
        QItemSelection chosen;
        chosen.select(pane->model().index(bRow), pane->model().index(bRow));
        chosen.select(pane->model().index(cRow), pane->model().index(cRow));
        // ClearAndSelect replaces the list's selection, and the pane follows with just b and c;
        // the pair's files, selected before, are dropped.
        rows.select(chosen, QItemSelectionModel::ClearAndSelect);
        QCOMPARE(selectedNames(state), (QStringList{"b.jpg", "c.jpg"}));

        // A selection set while the grid shows is read when the list shows again.
        state.setViewMode(ViewMode::grid);
        state.setSelection({itemNamed(state, "b.jpg").primaryFile()});
        // Switching back to the list reads the pane's selection into the list's rows.
        state.setViewMode(ViewMode::list);
        QVERIFY(rows.isRowSelected(bRow));
        QVERIFY(!rows.isRowSelected(cRow));
    }

    void clickingAPairInTheListSelectsBothFiles()
    {
        m_appState->preferencesState().setFileTypeFilter(FileTypeFilter::combined);
        auto pane = makePane(folder("listpair", {"IMG_1.JPG", "IMG_1.CR2", "Sub/"}));
        pane->state().setViewMode(ViewMode::list);
        QCOMPARE(pane->currentContent(), &pane->listView());
        ExplorerListView &list = pane->listView();
        // Row 1 is the pair, after the folder Sub at row 0.
        QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, list.visualRect(pane->model().index(1)).center());
        QCOMPARE(selectedNames(pane->state()), (QStringList{"IMG_1.CR2", "IMG_1.JPG"}));
        // A double click on the folder's row opens it in the pane.
        QTest::mouseDClick(list.viewport(), Qt::LeftButton, {}, list.visualRect(pane->model().index(0)).center());
        // Opening a folder moves the pane's path to it and empties the selection.
        QVERIFY(m_appState->navigationState().leftPanePath().endsWith("/listpair/Sub"));
        QVERIFY(pane->state().selection().isEmpty());
    }

    void arrowKeysInTheGrid()
    {
        QStringList names;
        for (int i = 0; i < 10; ++i)
            names.append(QStringLiteral("p%1.jpg").arg(i));
        // Square enough that ten items take more than one row, as checked below.
        auto pane = makePane(folder("keys", names), {600, 600});
        ExplorerPaneState &state = pane->state();
        ExplorerGridView &grid = pane->gridView();
        // The measured count matches the cells drawn in the first row, once the
        // layout has settled (a scroll bar coming or going re-lays the grid).
        const auto drawnInFirstRow = [&] {
            int drawn = 0;
            // Counts the leading cells whose top equals the first cell's top, capped at all ten.
            while (drawn < 10 &&
                   grid.visualRect(pane->model().index(drawn)).top() == grid.visualRect(pane->model().index(0)).top())
                ++drawn;
            return drawn;
        };
        // QTRY_COMPARE re-evaluates both sides until they agree, since a scroll bar appearing can
        // change the column count after the load.
        QTRY_COMPARE(state.gridItemsPerRow(), drawnInFirstRow());
        const int perRow = state.gridItemsPerRow();
        QVERIFY(perRow >= 2 && perRow < 10);
        grid.setFocus();
        const auto selectedRow = [&state] {
            for (int row = 0; row < state.displayItems().size(); ++row)
                if (state.isSelected(state.displayItems()[row]))
                    return row;
            return -1;
        };
        // With nothing selected, Down lands on perRow - 1: with 4 per row it selects index 3.
        QTest::keyClick(&grid, Qt::Key_Down);
        QCOMPARE(selectedRow(), perRow - 1);
        // Right moves one cell on, wrapping into the next row at index perRow.
        QTest::keyClick(&grid, Qt::Key_Right);
        QCOMPARE(selectedRow(), perRow);
        // Up goes back one whole row, from perRow to 0.
        QTest::keyClick(&grid, Qt::Key_Up);
        QCOMPARE(selectedRow(), 0);
        // Left at the first item stays there.
        QTest::keyClick(&grid, Qt::Key_Left);
        QCOMPARE(selectedRow(), 0);
        // Five Downs from 0 reach the bottom for any perRow from 2 to 9: with 2 per row, four
        // steps reach 8 and the fifth stops at 9.
        QTest::keyClick(&grid, Qt::Key_Down);
        QTest::keyClick(&grid, Qt::Key_Down);
        QTest::keyClick(&grid, Qt::Key_Down);
        QTest::keyClick(&grid, Qt::Key_Down);
        QTest::keyClick(&grid, Qt::Key_Down);
        QCOMPARE(selectedRow(), 9); // no item below: the last one
        // Right at the last item stays put.
        QTest::keyClick(&grid, Qt::Key_Right);
        QCOMPARE(selectedRow(), 9);
        // Shift+Left extends the selection from 9 to 8.
        QTest::keyClick(&grid, Qt::Key_Left, Qt::ShiftModifier);
        QCOMPARE(selectedNames(state), (QStringList{"p8.jpg", "p9.jpg"}));
        // Return opens through the recording file opener.
        QTest::keyClick(&grid, Qt::Key_Return);
        QCOMPARE(m_opened.size(), 1);
        // Space posts toggleQuickLookPreview on the notification hub, caught here by a spy on its
        // posted signal.
        QSignalSpy quickLook(&NotificationHub::instance(), &NotificationHub::posted);
        QTest::keyClick(&grid, Qt::Key_Space);
        QCOMPARE(quickLook.size(), 1);
        QCOMPARE(quickLook.first().first().toString(), QStringLiteral("toggleQuickLookPreview"));

        // Keys in a pane that is not the active one are left alone.
        m_appState->selectionState().setActivePane(PaneIdentifier::right);
        quickLook.clear();
        QTest::keyClick(&grid, Qt::Key_Up);
        QTest::keyClick(&grid, Qt::Key_Space);
        QCOMPARE(selectedNames(state), (QStringList{"p8.jpg", "p9.jpg"}));
        QCOMPARE(quickLook.size(), 0);
    }

    // Arrow keys work without a click first: the active pane holds the
    // focus at launch and takes it back after each folder change.
    void activePaneHoldsTheFocus()
    {
        const QString path = folder("focus", {"Inner/", "a.jpg"});
        TestFiles::createFile(path + "/Inner/b.jpg", "x");
        // A window with a line edit ahead of the pane, so the focus has somewhere else to go.
        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        auto *field = new QLineEdit(&window);
        layout->addWidget(field);
        m_appState->navigationState().setLeftPanePath(path);
        auto *pane = new FileExplorerView(*m_appState, PaneIdentifier::left, &window);
        layout->addWidget(pane);
        window.resize(640, 480);
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QTRY_VERIFY(!pane->state().isLoading());
        // The grid gets the focus without any click once the load ends.
        QTRY_VERIFY(pane->gridView().hasFocus());
        QTest::keyClick(&pane->gridView(), Qt::Key_Right);
        // Right with no selection selects the first item, the folder Inner.
        QCOMPARE(selectedNames(pane->state()), QStringList{"Inner"});

        field->setFocus();
        QTRY_VERIFY(field->hasFocus());
        // The focus is in the line edit when the folder changes; the grid must take it back.
        m_appState->navigationState().setLeftPanePath(path + "/Inner");
        QTRY_COMPARE(shownNames(pane->state()), QStringList{"b.jpg"});
        QTRY_VERIFY(pane->gridView().hasFocus());

        // A reload keeps the focus in the pane, also in the list.
        pane->state().setViewMode(ViewMode::list);
        QTRY_VERIFY(pane->listView().hasFocus());
        pane->state().loadFiles();
        QTRY_VERIFY(!pane->state().isLoading());
        QTRY_VERIFY(pane->listView().hasFocus());
        m_appState->fileSystemService().waitForListings();
    }

    // A keyboard step scrolls its target into view with the least scroll:
    // none while it shows, to the bottom edge going down, the top edge going up.
    void keyboardStepsScrollTheTargetIntoView_data()
    {
        QTest::addColumn<bool>("grid");
        QTest::newRow("grid") << true;
        QTest::newRow("list") << false;
    }
    void keyboardStepsScrollTheTargetIntoView()
    {
        QFETCH(bool, grid);
        QStringList names;
        // Names padded to three digits so name order matches number order.
        for (int i = 0; i < 200; ++i)
            names.append(QStringLiteral("s%1.jpg").arg(i, 3, 10, QLatin1Char('0')));
        auto pane = makePane(folder(grid ? "scrollgrid" : "scrolllist", names), {500, 600});
        ExplorerPaneState &state = pane->state();
        if (!grid)
            state.setViewMode(ViewMode::list);
        QAbstractItemView &view = grid ? static_cast<QAbstractItemView &>(pane->gridView()) : pane->listView();
        // Waits for the grid to lay out its columns; the list needs no such wait.
        QTRY_VERIFY(state.gridItemsPerRow() >= 2 || !grid);
        view.setFocus();
        const auto selectedRow = [&state] {
            for (int row = 0; row < state.displayItems().size(); ++row)
                if (state.isSelected(state.displayItems()[row]))
                    return row;
            return -1;
        };
        const auto targetRect = [&] { return view.visualRect(view.model()->index(selectedRow(), 0)); };
        QTest::keyClick(&view, Qt::Key_Down);
        // The first step selects an item already in view, so nothing scrolls.
        QCOMPARE(view.verticalScrollBar()->value(), 0);
        // Enough steps to leave the first screen: list rows are short.
        const int steps = grid ? 12 : 40;
        for (int i = 0; i < steps; ++i) {
            QTest::keyClick(&view, Qt::Key_Down);
            // After each step the selected cell lies wholly inside the viewport; the failure
            // message gives the step number.
            QVERIFY2(view.viewport()->rect().contains(targetRect()), qPrintable(QString::number(i)));
        }
        QVERIFY(view.verticalScrollBar()->value() > 0);
        // Going down brought it just to the bottom edge.
        QVERIFY(targetRect().bottom() > view.viewport()->height() - targetRect().height());
        for (int i = 0; i < steps; ++i) {
            QTest::keyClick(&view, Qt::Key_Up);
            QVERIFY(view.viewport()->rect().contains(targetRect()));
        }
        // Coming back up leaves the cell within one cell height of the top edge.
        QVERIFY(targetRect().top() < targetRect().height());
    }

    void arrowKeysInTheList()
    {
        const QString path = folder("listkeys", {"Inner/", "a.jpg", "b.jpg"});
        auto pane = makePane(path);
        ExplorerPaneState &state = pane->state();
        state.setViewMode(ViewMode::list);
        ExplorerListView &list = pane->listView();
        list.setFocus();
        // In the list, Down with no selection selects the first row, Inner.
        QTest::keyClick(&list, Qt::Key_Down);
        QCOMPARE(selectedNames(state), QStringList{"Inner"});
        QTest::keyClick(&list, Qt::Key_Down);
        QCOMPARE(selectedNames(state), QStringList{"a.jpg"});
        QTest::keyClick(&list, Qt::Key_Right); // a file: nothing
        QCOMPARE(m_appState->navigationState().leftPanePath(), path);
        QTest::keyClick(&list, Qt::Key_Up);
        QTest::keyClick(&list, Qt::Key_Right); // a folder: opens it
        QCOMPARE(m_appState->navigationState().leftPanePath(), path + "/Inner");
        // Opening a folder clears the selection.
        QVERIFY(state.selection().isEmpty());
        // Waits for the inner folder's load before going up again.
        QTRY_VERIFY(!state.isLoading());
        QTest::keyClick(&list, Qt::Key_Left); // the parent folder
        QCOMPARE(m_appState->navigationState().leftPanePath(), path);
        // Back in the parent, the same three items return.
        QTRY_COMPARE(shownNames(state), (QStringList{"Inner", "a.jpg", "b.jpg"}));
    }

    void goingUpStopsAtTheRoot()
    {
        auto pane = makePane(QStringLiteral("/"));
        pane->state().setViewMode(ViewMode::list);
        ExplorerListView &list = pane->listView();
        list.setFocus();
        // Left twice at the root: there is no parent, so the path stays /.
        QTest::keyClick(&list, Qt::Key_Left);
        QTest::keyClick(&list, Qt::Key_Left);
        QCOMPARE(m_appState->navigationState().leftPanePath(), QStringLiteral("/"));
        // The root path gives the breadcrumb no buttons at all.
        QVERIFY(pane->breadcrumb().findChildren<QToolButton *>().isEmpty());
    }

    void rubberBandSelectsAndScrolls()
    {
        QStringList names;
        for (int i = 0; i < 60; ++i)
            names.append(QStringLiteral("p%1.jpg").arg(i, 2, 10, QChar(u'0')));
        auto pane = makePane(folder("band", names), {600, 420});
        ExplorerPaneState &state = pane->state();
        ExplorerGridView &grid = pane->gridView();
        QWidget *viewport = grid.viewport();
        const int perRow = state.gridItemsPerRow();
        QVERIFY(perRow >= 2);
        // Three items outside the band are selected before the drag.
        const QList<DisplayItem> &items = state.displayItems();
        state.setSelection({items[perRow].primaryFile(), items[perRow + 1].primaryFile(), items[2].primaryFile()});
        // The preview follows the selection to p02, the first selected in display order; QTRY
        // waits because publication happens later.
        QTRY_COMPARE(m_appState->selectionState().previewImageName(), QStringLiteral("p02.jpg"));

        // Start in the gap below the first row, drag up over the first two cells.
        const QRect first = grid.visualRect(pane->model().index(0));
        const QRect second = grid.visualRect(pane->model().index(1));
        // Four pixels below the first cell, in the gap between rows, so the press hits no item.
        const QPoint start(first.left() + 5, first.bottom() + 4);
        QVERIFY(!grid.indexAt(start).isValid());
        sendMouse(viewport, QEvent::MouseButtonPress, start, Qt::LeftButton);
        sendMouse(viewport, QEvent::MouseMove, start + QPoint(2, 0), Qt::LeftButton); // under 5 pixels: nothing yet
        QVERIFY(!grid.rubberBand().isActive());
        const QPoint over(second.left() + 5, second.top() + 60);
        // From the gap up into the second cell, 60 points down, the band spans the first two
        // cells. Without Ctrl it replaces the selection made before the drag.
        sendMouse(viewport, QEvent::MouseMove, over, Qt::LeftButton);
        QVERIFY(grid.rubberBand().isActive());
        QVERIFY(state.isDragSelecting());
        QCOMPARE(selectedNames(state), (QStringList{"p00.jpg", "p01.jpg"}));
        // While the drag lasts, the preview is not touched.
        QCoreApplication::processEvents();
        QCOMPARE(m_appState->selectionState().previewImageName(), QStringLiteral("p02.jpg"));

        // Into the bottom edge zone: the grid scrolls by itself, one direction.
        sendMouse(viewport, QEvent::MouseMove, QPoint(over.x(), viewport->height() - 10), Qt::LeftButton);
        QVERIFY(grid.rubberBand().isAutoScrolling());
        QCOMPARE(grid.rubberBand().autoScrollDirection(), GridGeometry::AutoScroll::down);
        // The scroll runs on a timer, so wait for the scroll bar to move.
        QTRY_VERIFY(grid.verticalScrollBar()->value() > 0);
        // Back to the middle: scrolling stops.
        sendMouse(viewport, QEvent::MouseMove, QPoint(over.x(), viewport->height() / 2), Qt::LeftButton);
        QVERIFY(!grid.rubberBand().isAutoScrolling());
        // Kept to shift later points by the scroll, so they land over the same cells as before.
        const int scrolled = grid.verticalScrollBar()->value();

        // With Ctrl, the items the band no longer covers return to their state
        // before the drag.
        sendMouse(viewport, QEvent::MouseMove, over - QPoint(0, scrolled), Qt::LeftButton, Qt::ControlModifier);
        // The three items selected before the drag plus the two cells the band covers.
        QCOMPARE(selectedNames(state).size(), 5);

        // The release carries no held buttons.
        sendMouse(viewport, QEvent::MouseButtonRelease, over - QPoint(0, scrolled), Qt::NoButton);
        QVERIFY(!grid.rubberBand().isActive());
        QVERIFY(!grid.rubberBand().isAutoScrolling());
        QVERIFY(!state.isDragSelecting());
        // The end of the drag publishes the preview once.
        QTRY_COMPARE(m_appState->selectionState().previewImageName(), QStringLiteral("p00.jpg"));

        // Auto-scroll upward from the top zone.
        sendMouse(viewport, QEvent::MouseButtonPress, start - QPoint(0, scrolled), Qt::LeftButton);
        // Ten pixels from the top is in the top edge zone; the view keeps scrolling up until the
        // scroll bar reaches 0.
        sendMouse(viewport, QEvent::MouseMove, QPoint(start.x() + 20, 10), Qt::LeftButton);
        QCOMPARE(grid.rubberBand().autoScrollDirection(), GridGeometry::AutoScroll::up);
        QTRY_COMPARE(grid.verticalScrollBar()->value(), 0);
        sendMouse(viewport, QEvent::MouseButtonRelease, QPoint(start.x() + 20, 10), Qt::NoButton);
        QVERIFY(!grid.rubberBand().isAutoScrolling());
    }

    void pressOnEmptySpaceIsAClickUntilItMovesFivePoints_data()
    {
        QTest::addColumn<QPoint>("movement");
        QTest::addColumn<bool>("band");
        // The distance is measured in a straight line from the press.
        QTest::newRow("diagonal 3,3 (4.2 points)") << QPoint(3, 3) << false;
        QTest::newRow("horizontal 4") << QPoint(4, 0) << false;
        // 3,3 is about 4.24 and 4,0 is 4, both under five, while 4,3 is exactly 5. So a distance
        // of exactly 5 already starts the band.
        QTest::newRow("diagonal 4,3 (5 points)") << QPoint(4, 3) << true;
        QTest::newRow("vertical 6") << QPoint(0, 6) << true;
    }

    void pressOnEmptySpaceIsAClickUntilItMovesFivePoints()
    {
        QFETCH(QPoint, movement);
        QFETCH(bool, band);
        auto pane = makePane(folder("wobble", {"a.jpg", "b.jpg"}));
        ExplorerPaneState &state = pane->state();
        ExplorerGridView &grid = pane->gridView();
        QWidget *viewport = grid.viewport();
        // One item is selected first, so that the clearing on release can be seen.
        state.setSelection({state.displayItems().first().primaryFile()});
        // Well below the last row, on empty space.
        const QPoint start(viewport->width() / 2, viewport->height() - 60);
        QVERIFY(!grid.indexAt(start).isValid());
        sendMouse(viewport, QEvent::MouseButtonPress, start, Qt::LeftButton);
        sendMouse(viewport, QEvent::MouseMove, start + movement, Qt::LeftButton);
        QCOMPARE(grid.rubberBand().isActive(), band);
        sendMouse(viewport, QEvent::MouseButtonRelease, start + movement, Qt::NoButton);
        // A click on empty space clears the selection; so does a band over nothing.
        QVERIFY(state.selection().isEmpty());
        QVERIFY(!grid.rubberBand().isActive());
    }

    void gridCellsKeepTheirWidthCentredInTheirColumns_data()
    {
        QTest::addColumn<int>("viewportWidth");
        QTest::addColumn<int>("slot");
        // Columns of 150 (the widest), of 142 and of 120 (the narrowest), each
        // followed by 8 points of spacing.
        QTest::newRow("150-point columns") << 504 << 158;
        QTest::newRow("142-point columns") << 624 << 150;
        QTest::newRow("120-point columns") << 408 << 128;
    }

    void gridCellsKeepTheirWidthCentredInTheirColumns()
    {
        QFETCH(int, viewportWidth);
        QFETCH(int, slot);
        QStringList names;
        for (int i = 0; i < 12; ++i)
            names.append(QStringLiteral("p%1.jpg").arg(i, 2, 10, QChar(u'0')));
        auto pane = makePane(folder("cells", names));
        ExplorerGridView &grid = pane->gridView();
        // The breadcrumb of a deep temporary folder would keep the pane wider
        // than the narrowest case.
        pane->headerRow().hide();
        pane->layout()->activate();
        // Resizes the pane by the difference between the wanted and the current viewport width, so
        // the viewport ends at viewportWidth.
        pane->resize(pane->width() + viewportWidth - grid.viewport()->width(), pane->height());
        QTRY_COMPARE(grid.viewport()->width(), viewportWidth);
        QTRY_COMPARE(grid.gridSize().width(), slot);
        // A cell is the 120-point thumbnail padded by 8 on each side, centred in
        // its column; it never reaches into the neighbouring column.
        const int expected = std::min(136, slot);
        for (int row = 0; row < viewportWidth / slot; ++row) {
            const QRect cell = grid.visualRect(pane->model().index(row));
            QCOMPARE(cell.width(), expected);
            // With slot 158 and cell 136 the offset is 11 in each column, so column 1 starts at
            // 158 + 11 = 169.
            QCOMPARE(cell.left(), row * slot + (slot - expected) / 2);
        }
    }

    void pairBadgeSitsFourPointsInsideTheThumbnailCorner()
    {
        // A pair's cell with a thumbnail filling the whole 120-point area.
        QStandardItemModel model(1, 1);
        const QModelIndex index = model.index(0, 0);
        QPixmap thumbnail(120, 120);
        thumbnail.fill(Qt::red);
        model.setData(index, thumbnail, DisplayItemModel::ThumbnailRole);
        model.setData(index, true, DisplayItemModel::IsPairRole);
        model.setData(index, false, DisplayItemModel::IsFolderRole);
        model.setData(index, QStringLiteral("pair"), Qt::DisplayRole);
        GridItemDelegate delegate;
        QStyleOptionViewItem option;
        // The cell's size at the standard cell width, laid out from the origin of the image.
        option.rect = QRect(QPoint(0, 0), GridItemDelegate::cellSize(GridItemDelegate::cellWidth, option.font));
        QImage image(option.rect.size(), QImage::Format_ARGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        delegate.paint(&painter, option, index);
        painter.end();
        // The thumbnail area starts 8 in; the badge starts 4 in from its top and
        // trailing edges, so the 4 outermost columns and rows stay the thumbnail.
        const int right = 8 + 119;
        const int top = 8;
        const QColor red(Qt::red);
        for (int inset : {0, 1, 2, 3}) {
            // Along row top + 12 and column right - 12, both of which cross the badge, the four
            // pixels nearest the thumbnail's edges stay red.
            QCOMPARE(image.pixelColor(right - inset, top + 12), red);
            QCOMPARE(image.pixelColor(right - 12, top + inset), red);
        }
        // The pixel at inset 4 is already the badge.
        QVERIFY(image.pixelColor(right - 4, top + 12) != red);
        QVERIFY(image.pixelColor(right - 12, top + 4) != red);
    }

    void singleImageFactsAndPreview()
    {
        const QString path = folder("facts", {"Sub/", "a.jpg", "b.jpg"});
        auto pane = makePane(path);
        ExplorerPaneState &state = pane->state();
        QStringList asked;
        // The reader records each file asked for and answers ISO 400 from a QtConcurrent task.
        pane->selection().setMetadataReader([&asked](const QString &file) {
            asked.append(file);
            return QtConcurrent::run([] {
                FileMetadata facts;
                facts.iso = 400;
                return std::optional<FileMetadata>(facts);
            });
        });
        const DisplayItem &a = itemNamed(state, "a.jpg");
        const DisplayItem &b = itemNamed(state, "b.jpg");
        const DisplayItem &sub = itemNamed(state, "Sub");
        SelectionState &selection = m_appState->selectionState();

        // A folder and one photo: the folder is ignored, so facts are read for a.jpg alone and it
        // becomes the preview.
        state.setSelection({sub.primaryFile(), a.primaryFile()});
        QTRY_VERIFY(!state.isLoadingMetadata());
        QCOMPARE(state.selectedFileMetadata()->iso, std::optional<int>(400));
        QCOMPARE(asked, QStringList{path + "/a.jpg"});
        QTRY_COMPARE(selection.previewImageURL(), path + "/a.jpg");
        QCOMPARE(selection.previewImageName(), QStringLiteral("a.jpg"));

        // Two photos: no facts; the preview shows the first in display order.
        state.setSelection({b.primaryFile(), a.primaryFile()});
        QVERIFY(!state.selectedFileMetadata());
        QVERIFY(!state.isLoadingMetadata());
        // The spy starts after the selection is set, so only publications deferred to the event
        // loop are counted. a.jpg stays the preview as the first photo in display order.
        QSignalSpy previewChanges(&selection, &SelectionState::previewImageChanged);
        QCoreApplication::processEvents();
        QCOMPARE(previewChanges.size(), 0); // same photo: nothing published

        // Only a folder: the preview is cleared.
        state.setSelection({sub.primaryFile()});
        QTRY_VERIFY(selection.previewImageURL().isEmpty());
        QVERIFY(selection.previewImageName().isEmpty());
    }

    void lateFactsForAnEarlierSelectionAreDropped()
    {
        const QString path = folder("late", {"a.jpg", "b.jpg"});
        auto pane = makePane(path);
        ExplorerPaneState &state = pane->state();
        QPromise<std::optional<FileMetadata>> slow;
        // a.jpg gets a promise that is finished by hand later; every other file gets ISO 800 at
        // once.
        pane->selection().setMetadataReader([&slow, path](const QString &file) {
            if (file.endsWith("a.jpg"))
                return slow.future();
            FileMetadata facts;
            facts.iso = 800;
            return QtFuture::makeReadyFuture(std::optional<FileMetadata>(facts));
        });
        // start() puts the future in the running state, so selecting a.jpg reports that metadata
        // is loading.
        slow.start();
        state.setSelection({itemNamed(state, "a.jpg").primaryFile()});
        QVERIFY(state.isLoadingMetadata());
        // Switching to b.jpg supersedes the pending request for a.jpg.
        state.setSelection({itemNamed(state, "b.jpg").primaryFile()});
        QTRY_VERIFY(state.selectedFileMetadata().has_value());
        QCOMPARE(state.selectedFileMetadata()->iso, std::optional<int>(800));
        FileMetadata stale;
        stale.iso = 100;
        // The answer for a.jpg arrives after b's, and processEvents lets its continuation run; ISO
        // stays 800.
        slow.addResult(std::optional<FileMetadata>(stale));
        slow.finish();
        QCoreApplication::processEvents();
        QCOMPARE(state.selectedFileMetadata()->iso, std::optional<int>(800));
    }

    void thumbnailsWaitForScrollingToStop()
    {
        QStringList names;
        for (int i = 0; i < 200; ++i)
            names.append(QStringLiteral("p%1.jpg").arg(i, 3, 10, QChar(u'0')));
        const QString path = folder("thumbs", names);
        m_appState->navigationState().setLeftPanePath(path);
        // Built directly so the thumbnail source is in place before the pane is first shown.
        FileExplorerView pane(*m_appState, PaneIdentifier::left);
        QStringList requested;
        // Every request is recorded and answered at once with a small red image.
        pane.model().setThumbnailSource([&requested](const QString &file) {
            requested.append(file);
            QImage image(8, 8, QImage::Format_RGB32);
            image.fill(Qt::red);
            return QtFuture::makeReadyFuture(std::optional<QImage>(image));
        });
        pane.resize(600, 400);
        pane.show();
        QTRY_VERIFY(!requested.isEmpty());
        QVERIFY(requested.size() < 200); // only what is in view, plus a little
        ExplorerGridView &grid = pane.gridView();
        QTRY_VERIFY(pane.model().hasThumbnail(pane.state().displayItems().first().id()));

        requested.clear();
        // Jumping to the bottom starts scrolling, and no thumbnails are requested while it lasts.
        grid.verticalScrollBar()->setValue(grid.verticalScrollBar()->maximum());
        QVERIFY(pane.state().isScrolling());
        QCoreApplication::processEvents();
        QVERIFY(requested.isEmpty());
        // Once scrolling stops, the rows now in view are requested, down to the last, p199.
        QTRY_VERIFY(!pane.state().isScrolling());
        QVERIFY(!requested.isEmpty());
        QVERIFY(requested.contains(path + "/p199.jpg"));
    }

    void reloadKeepsImagesShownAndAsksAgain()
    {
        const QString path = folder("reload", {"a.jpg", "b.jpg"});
        m_appState->navigationState().setLeftPanePath(path);
        FileExplorerView pane(*m_appState, PaneIdentifier::left);
        QStringList requested;
        // Once holding, answers stay pending until the test releases them (one
        // promise per request: a future takes a single continuation).
        bool holding = false;
        // A std::list keeps each promise at a fixed address as more are added.
        std::list<QPromise<std::optional<QImage>>> held;
        pane.model().setThumbnailSource([&](const QString &file) {
            requested.append(file);
            if (holding) {
                // Each held request gets its own started promise, and that promise's future goes
                // back to the model.
                held.emplace_back().start();
                return held.back().future();
            }
            QImage image(8, 8, QImage::Format_RGB32);
            image.fill(Qt::red);
            return QtFuture::makeReadyFuture(std::optional<QImage>(image));
        });
        pane.resize(600, 400);
        pane.show();
        QTRY_VERIFY(!pane.state().displayItems().isEmpty() &&
                    pane.model().hasThumbnail(pane.state().displayItems().first().id()));

        holding = true;
        requested.clear();
        // The refresh reloads the listing while holding is on, so every new request waits.
        NotificationHub::instance().post(QStringLiteral("refreshFileExplorers"));
        QTRY_VERIFY(requested.contains(path + "/a.jpg")); // a rewritten file must get its new image
        // Until the answer comes, the row still shows the image it had: no flash of placeholders.
        QVERIFY(pane.model().hasThumbnail(pane.state().displayItems().first().id()));
        // Each held answer is an empty optional, meaning no image could be decoded.
        for (QPromise<std::optional<QImage>> &promise : held) {
            promise.addResult(std::optional<QImage>());
            promise.finish();
        }
        // The new answer (nothing decodable any more) replaces the old image.
        QTRY_VERIFY(!pane.model().hasThumbnail(pane.state().displayItems().first().id()));
    }

    void shownImagesAreBounded()
    {
        QStringList names;
        // 100 more photos than the model keeps images for.
        const int count = DisplayItemModel::shownThumbnailCapacity + 100;
        for (int i = 0; i < count; ++i)
            names.append(QStringLiteral("p%1.jpg").arg(i, 4, 10, QChar(u'0')));
        auto pane = makePane(folder("many", names));
        pane->model().setThumbnailSource([](const QString &) {
            QImage image(8, 8, QImage::Format_RGB32);
            image.fill(Qt::blue);
            return QtFuture::makeReadyFuture(std::optional<QImage>(image));
        });
        QList<int> rows;
        for (int row = 0; row < count; ++row)
            rows.append(row);
        // Every row is requested at once, bypassing the view, and each answer is ready
        // immediately.
        pane->model().requestThumbnails(rows);
        // The last row having its image shows that the answers have arrived.
        QTRY_VERIFY(pane->model().hasThumbnail(pane->state().displayItems().last().id()));
        int kept = 0;
        for (const DisplayItem &item : pane->state().displayItems())
            kept += pane->model().hasThumbnail(item.id()) ? 1 : 0;
        // Of all answered rows, exactly shownThumbnailCapacity keep an image.
        QCOMPARE(kept, DisplayItemModel::shownThumbnailCapacity);
    }

    void awkwardNamesPaintWithoutTrouble()
    {
        // Names with a newline, escaped non-ASCII characters, markup and 204 characters, all in a
        // folder whose name holds a space and an ampersand.
        const QString path =
            folder("names & more", {QStringLiteral("new\nline.jpg"),
                                    QStringLiteral("\u05e9\u05dc\u05d5\u05dd \u05e2\u05d5\u05dc\u05dd.jpg"),
                                    QStringLiteral("<b>bold</b>.jpg"), QString(200, u'x') + QStringLiteral(".jpg")});
        m_appState->preferencesState().setFileTypeFilter(FileTypeFilter::all);
        auto pane = makePane(path);
        QCOMPARE(pane->state().displayItems().size(), 4);
        // Grabbing renders the whole pane, in grid mode and then in list mode, and must produce an
        // image.
        QVERIFY(!pane->grab().isNull());
        pane->state().setViewMode(ViewMode::list);
        QVERIFY(!pane->grab().isNull());
    }

    void commandsActOnTheActivePane()
    {
        auto pane = makePane(folder("commands", {"Sub/", "a.jpg", "b.cr2"}));
        ExplorerPaneState &state = pane->state();
        // photosOnly hides b.cr2 from view.
        m_appState->preferencesState().setFileTypeFilter(FileTypeFilter::photosOnly);
        m_appState->selectionState().setActivePane(PaneIdentifier::right);
        // Commands reach only the active pane; with the right pane active, the left one ignores
        // both.
        NotificationHub::instance().post(QStringLiteral("selectAllFiles"));
        NotificationHub::instance().post(QStringLiteral("toggleViewMode"));
        QVERIFY(state.selection().isEmpty());
        QCOMPARE(state.viewMode(), ViewMode::grid);
        m_appState->selectionState().setActivePane(PaneIdentifier::left);
        NotificationHub::instance().post(QStringLiteral("selectAllFiles"));
        // Every listed file that is not a folder, the hidden RAW file too.
        QCOMPARE(selectedNames(state), (QStringList{"a.jpg", "b.cr2"}));
        // toggleViewMode switches the active pane from grid to list.
        NotificationHub::instance().post(QStringLiteral("toggleViewMode"));
        QCOMPARE(pane->currentContent(), &pane->listView());
    }

    void selectionFlagsArePrunedAfterReload()
    {
        QStringList names;
        for (int i = 0; i < 20; ++i)
            names.append(QStringLiteral("p%1.jpg").arg(i));
        auto pane = makePane(folder("prune", names));
        ExplorerPaneState &state = pane->state();
        pane->selection().selectAllFiles();
        // All 20 files are tracked as selected.
        QCOMPARE(m_appState->selectionTracker().trackedCount(PaneIdentifier::left), 20);
        // Five reloads; the tracked count must stay at 20 rather than grow with each reload.
        for (int i = 0; i < 5; ++i) {
            state.loadFiles();
            QTRY_VERIFY(!state.isLoading());
        }
        QCOMPARE(m_appState->selectionTracker().trackedCount(PaneIdentifier::left), 20);
        QVERIFY(state.isSelected(state.displayItems().first()));
    }

    void breadcrumbNavigates()
    {
        // A folder three levels below m_dir.
        const QString path = folder("crumbs/a/b", {"x.jpg"});
        auto pane = makePane(path);
        QSignalSpy navigate(&pane->breadcrumb(), &PathBreadcrumb::navigateRequested);
        auto buttons = pane->breadcrumb().findChildren<QToolButton *>();
        QCOMPARE(buttons.size(), 4);
        // The first button emits one navigation request, and the pane's path follows it to the
        // first path component.
        QTest::mouseClick(buttons.first(), Qt::LeftButton);
        QCOMPARE(navigate.size(), 1);
        QCOMPARE(m_appState->navigationState().leftPanePath(), PathBreadcrumb::pathComponents(path).first());
    }
};

QTEST_MAIN(FileExplorerViewTest)
#include "tst_fileexplorerview.moc"
