/*
 * Drives drag and drop into and out of file panes with hand-built Qt drag and mouse events instead
 * of a real drag, then checks the files on disk, the pane's busy flag and the undo stack. Each
 * test gets a fresh app state from init and gives it back in cleanup. Panes come from makePane,
 * which turns any error the pane reports into a test failure unless a test installs its own
 * prompts afterwards. Copies finish after the drop returns, so results are polled with QTRY until
 * the pane is idle.
 */
#include "explorer/ExplorerPaneState.h"
#include "explorer/PaneFileCommands.h"
#include "platform/FileDragPayload.h"
#include "platform/LogSink.h"
#include "state/AppState.h"
#include "support/TestFiles.h"
#include "views/FileExplorerView.h"
#include "views/PaneTest.h"
#include "views/explorer/EmptyFolderView.h"
#include "views/explorer/ExplorerGridView.h"
#include "views/explorer/GridRubberBand.h"
#include "views/explorer/PaneDragDrop.h"

#include <QDrag>
#include <QMimeData>
#include <QMouseEvent>
#include <QtTest>

// Files dropped on a pane from a file manager or the other pane, and what a
// drag out of a pane carries.
class PaneDragDropTest : public PaneTest
{
    Q_OBJECT
private:
    std::unique_ptr<FileExplorerView> makePane(PaneIdentifier side, const QString &folder)
    {
        // The callback runs on the new pane before it is returned. Routing showError to QFAIL
        // makes any copy or move error fail the running test, so a test that expects an error must
        // replace the prompts itself.
        return showPane(side, folder, [](FileExplorerView &pane) {
            PaneFileCommands::Prompts prompts;
            prompts.showError = [](const QString &message) { QFAIL(qPrintable(message)); };
            pane.fileCommands().setPrompts(prompts);
        });
    }

    // Sends what a drag over `target` and a drop on it send; true when the drop was accepted.
    static bool drop(QWidget *target, QMimeData *data, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        // Enter and drop use the same point, so both events are handled as one spot on the target.
        const QPointF at(20, 20);
        // Copy and move are both offered, as a real drag source does; the modifiers decide which
        // one the pane carries out.
        QDragEnterEvent enter(at.toPoint(), Qt::CopyAction | Qt::MoveAction, data, Qt::LeftButton, modifiers);
        QApplication::sendEvent(target, &enter);
        // In a real drag a target that ignores the enter event never receives the drop, so a
        // refusal is reported here.
        if (!enter.isAccepted())
            return false;
        QDropEvent dropEvent(at, Qt::CopyAction | Qt::MoveAction, data, Qt::LeftButton, modifiers);
        QApplication::sendEvent(target, &dropEvent);
        // Acceptance alone is not enough; the action must be Qt::CopyAction. The Shift test below
        // still expects true, so the pane reports a copy action even when it moves the files
        // itself.
        return dropEvent.isAccepted() && dropEvent.dropAction() == Qt::CopyAction;
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Throws log records away; aFailedDropIsShownAndLogged swaps in a recording sink and then
        // puts this one back.
        LogSink::setSink([](const LogRecord &) {});
    }
    void init()
    {
        // Every test builds its folders under m_dir, so a directory that could not be made stops
        // the test here.
        QVERIFY(m_dir.isValid());
        makeAppState(FileTypeFilter::all);
    }
    void cleanup() { releaseAppState(); }

    void aFileManagersFilesAreAllCopied()
    {
        // The names hold a space and a non-ASCII letter, so the drop only succeeds if the URI list
        // is percent-decoded correctly.
        const QString from = TestFiles::createFolder(m_dir.filePath("desktop"));
        for (const char *name : {"a b.jpg", "ü.jpg", "c.jpg"})
            TestFiles::createFile(from + "/" + QString::fromUtf8(name), "x");
        const QString to = TestFiles::createFolder(m_dir.filePath("to"));
        auto pane = makePane(PaneIdentifier::left, to);
        // The target folder starts empty, so the drop lands on the empty-folder view and not on
        // the grid.
        QCOMPARE(pane->currentContent(), &pane->emptyFolderView());
        QMimeData data;
        // base is the encoded URL of the source folder; the names appended below are already in
        // encoded form, matching the files created above.
        const QString base = QString::fromUtf8(QUrl::fromLocalFile(from).toEncoded());
        // The raw text/uri-list is written by hand with CRLF separators instead of using setUrls,
        // so the pane's reading of the raw list is what gets tested.
        data.setData("text/uri-list",
                     (base + "/a%20b.jpg\r\n" + base + "/%C3%BC.jpg\r\n" + base + "/c.jpg\r\n").toUtf8());
        QVERIFY(drop(&pane->emptyFolderView(), &data));
        QTRY_COMPARE(TestFiles::entryNames(to), (QStringList{"a b.jpg", "c.jpg", "ü.jpg"}));
        QTRY_VERIFY(!pane->fileCommands().isBusy());
        // A plain drop copies, so the source still holds all three files.
        QCOMPARE(TestFiles::entryNames(from).size(), 3);
        // Once the folder has files, the pane switches from the empty view to the grid.
        QTRY_COMPARE(pane->currentContent(), &pane->gridView());
    }

    void theOtherPanesDragIsReadFromItsListAndShiftMoves()
    {
        const QString from = TestFiles::createFolder(m_dir.filePath("from2"));
        for (const char *name : {"IMG_1.JPG", "IMG_1.CR2", "other.jpg"})
            TestFiles::createFile(from + "/" + QString::fromUtf8(name), "x");
        const QString to = TestFiles::createFolder(m_dir.filePath("to2"));
        // The combined filter joins IMG_1.JPG and IMG_1.CR2 into one display item named IMG_1.
        // That pair is what makes the order and selection checks below meaningful.
        m_appState->preferencesState().setFileTypeFilter(FileTypeFilter::combined);
        auto left = makePane(PaneIdentifier::left, from);
        auto right = makePane(PaneIdentifier::right, to);
        // The drag logic is a child object of the pane, so it is looked up instead of being
        // reached through an accessor.
        PaneDragDrop *dragDrop = left->findChild<PaneDragDrop *>();
        QVERIFY(dragDrop);
        // An unselected pair drags its photo, then its RAW file.
        QCOMPARE(left->state().displayItems().first().displayName(), QStringLiteral("IMG_1"));
        QCOMPARE(dragDrop->draggedPaths(0), (QStringList{from + "/IMG_1.JPG", from + "/IMG_1.CR2"}));
        // Part of the selection: the whole selection goes.
        m_appState->selectionState().setLeftPaneSelection(
            {FileItem(from + "/IMG_1.CR2"), FileItem(from + "/other.jpg")});
        // The order of a selection's paths is not relied on, so the list is sorted before the
        // comparison. The pair's JPG is left out because only its CR2 is selected.
        QStringList dragged = dragDrop->draggedPaths(0);
        dragged.sort();
        QCOMPARE(dragged, (QStringList{from + "/IMG_1.CR2", from + "/other.jpg"}));
        // The payload is built from the same selection. The unique_ptr owns it, since no QDrag
        // takes ownership here.
        std::unique_ptr<QMimeData> data(FileDragPayload::mimeDataForPaths(dragDrop->draggedPaths(0)));
        // The text names another file: the private list wins.
        data->setData(FileDragPayload::textType, QString(from + "/IMG_1.JPG").toUtf8());
        data->setText(from + "/IMG_1.JPG");
        // Shift asks for a move, and the target is the other pane's grid viewport.
        QVERIFY(drop(right->gridView().viewport(), data.get(), Qt::ShiftModifier));
        QTRY_COMPARE(TestFiles::entryNames(to), (QStringList{"IMG_1.CR2", "other.jpg"}));
        QTRY_VERIFY(!right->fileCommands().isBusy());
        // Only the JPG stays behind, which shows that the text naming it was ignored and that the
        // moved files were removed from the source.
        QCOMPARE(TestFiles::entryNames(from), QStringList{"IMG_1.JPG"});
        // The move is recorded as a move on the undo stack, so it can be undone as one.
        QCOMPARE(m_appState->undoService().undoStack().last().type,
                 UndoService::UndoableOperation::OperationType::move);
    }

    // A transfer that fails part-way is both shown and written to the log.
    void aFailedDropIsShownAndLogged()
    {
        const QString from = TestFiles::createFolder(m_dir.filePath("from3"));
        TestFiles::createFile(from + "/a.jpg", "x");
        const QString to = TestFiles::createFolder(m_dir.filePath("to3"));
        auto pane = makePane(PaneIdentifier::left, to);
        QStringList alerts;
        PaneFileCommands::Prompts prompts;
        // Replaces the failing prompt from makePane so that the expected error is collected
        // instead.
        prompts.showError = [&alerts](const QString &message) { alerts.append(message); };
        pane->fileCommands().setPrompts(prompts);
        QList<LogRecord> records;
        LogSink::setSink([&records](const LogRecord &record) { records.append(record); });
        QMimeData data;
        // gone.jpg is never created, so the second transfer fails after a.jpg has already been
        // copied.
        data.setUrls({QUrl::fromLocalFile(from + "/a.jpg"), QUrl::fromLocalFile(from + "/gone.jpg")});
        QVERIFY(drop(&pane->emptyFolderView(), &data));
        QTRY_COMPARE(alerts.size(), 1);
        QTRY_VERIFY(!pane->fileCommands().isBusy());
        // The discarding sink goes back before the checks, so the lambda holding a reference to
        // the local records list no longer runs once this test returns.
        LogSink::setSink([](const LogRecord &) {});
        QCOMPARE(records.size(), 1);
        QCOMPARE(records.first().category, QStringLiteral("FileManager"));
        // The log line ends with a fixed prefix followed by exactly the message the user was
        // shown.
        QVERIFY2(records.first().line.endsWith(QStringLiteral(": Error during copy/move: ") + alerts.first()),
                 qPrintable(records.first().line));
        // What was copied before the failure stays.
        QCOMPARE(TestFiles::entryNames(to), QStringList{"a.jpg"});
    }

    // A press on a cell followed by a move past the drag distance drags the
    // item's file; the same gesture from empty space draws a rubber band.
    void theDragGesture()
    {
        const QString from = TestFiles::createFolder(m_dir.filePath("gesture"));
        for (const char *name : {"a.jpg", "b.jpg"})
            TestFiles::createFile(from + "/" + name, "x");
        auto pane = makePane(PaneIdentifier::left, from);
        // The folder has files, so the grid replaces the empty view; wait for that before reading
        // cells.
        QTRY_COMPARE(pane->currentContent(), &pane->gridView());
        ExplorerGridView &grid = pane->gridView();
        QWidget *viewport = grid.viewport();
        // Sends a mouse event straight to the viewport, with the global position mapped from the
        // local one. buttons is the state held after the event, so releases pass NoButton.
        auto mouse = [viewport](QEvent::Type type, QPoint at, Qt::MouseButtons buttons) {
            QMouseEvent event(type, at, viewport->mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
            QApplication::sendEvent(viewport, &event);
        };
        // The platform's threshold; the moves below are placed relative to it, on either side.
        const int distance = QApplication::startDragDistance();
        // The centre of the first cell, which holds a.jpg.
        const QPoint cell = grid.visualRect(grid.model()->index(0, 0)).center();
        mouse(QEvent::MouseButtonPress, cell, Qt::LeftButton);
        // Half the distance must not start a drag yet.
        mouse(QEvent::MouseMove, cell + QPoint(distance / 2, 0), Qt::LeftButton);
        QVERIFY(!viewport->findChild<QDrag *>()); // not yet past the distance
        // Four pixels past the distance is enough to start the drag.
        mouse(QEvent::MouseMove, cell + QPoint(distance + 4, 0), Qt::LeftButton);
        // The offscreen platform ends the drag at once; the drag object stays.
        auto *drag = viewport->findChild<QDrag *>();
        QVERIFY(drag && drag->mimeData());
        QCOMPARE(FileDragPayload::droppedPaths(*drag->mimeData()), QStringList{from + "/a.jpg"});
        // A drag that starts on a cell must not also start a rubber band.
        QVERIFY(!grid.rubberBand().isActive());
        mouse(QEvent::MouseButtonRelease, cell + QPoint(distance + 4, 0), Qt::NoButton);

        // Five pixels in from the bottom-right corner; the next line checks that no cell is there.
        const QPoint empty(viewport->width() - 5, viewport->height() - 5);
        QVERIFY(!grid.indexAt(empty).isValid());
        // The earlier QDrag stays a child of the viewport. Deleting it means the check further
        // down can only find a drag started by this second gesture.
        delete drag;
        mouse(QEvent::MouseButtonPress, empty, Qt::LeftButton);
        // A 40 px move up and to the left from empty space.
        mouse(QEvent::MouseMove, empty - QPoint(40, 40), Qt::LeftButton);
        QVERIFY(grid.rubberBand().isActive());
        QVERIFY(!viewport->findChild<QDrag *>());
        mouse(QEvent::MouseButtonRelease, empty - QPoint(40, 40), Qt::NoButton);
        // Releasing the button ends the band.
        QVERIFY(!grid.rubberBand().isActive());
    }

    void aPaneWithoutAFolderRefusesDrops()
    {
        // An empty path leaves the pane with no folder.
        auto pane = makePane(PaneIdentifier::left, {});
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(m_dir.filePath("a.jpg"))});
        // Refused either at enter or at drop, so drop() returns false.
        QVERIFY(!drop(pane->gridView().viewport(), &data));
    }
};

// QTEST_MAIN creates the application and runs each private slot as a test, calling init before it
// and cleanup after it.
QTEST_MAIN(PaneDragDropTest)
#include "tst_panedragdrop.moc"
