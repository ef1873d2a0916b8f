#include "explorer/DisplayItemModel.h"
#include "explorer/ExplorerPaneState.h"
#include "explorer/PaneFileCommands.h"
#include "platform/FileDragPayload.h"
#include "views/AssembledWindowTest.h"
#include "views/FileExplorerView.h"
#include "views/MainMenuBar.h"
#include "views/MainView.h"
#include "views/MainWindow.h"
#include "views/explorer/ExplorerGridView.h"
#include "views/explorer/FileConflictDialog.h"
#include "views/explorer/PaneContextMenus.h"
#include "views/explorer/PaneStatusBar.h"
#include "views/explorer/SelectionSummaryBar.h"
#include "views/layers/MainLayerHost.h"
#include "views/preview/BusySpinner.h"

#include "platform/LogSink.h"
#include "state/AppState.h"
#include "support/TestFiles.h"

#include "../services/FileFaults.h"

#include <QApplication>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QSemaphore>
#include <QtTest>

#include <memory>

namespace {
QAction *entry(QMenu *menu, const QString &text)
{
    for (QAction *action : menu->actions())
        if (action->text() == text)
            return action;
    return nullptr;
}

QStringList names(const QList<FileItem> &files)
{
    QStringList result;
    for (const FileItem &file : files)
        result.append(file.name);
    result.sort();
    return result;
}

QStringList names(const QSet<FileItem> &files)
{
    return names(QList<FileItem>(files.cbegin(), files.cend()));
}

} // namespace

// The window's file commands while file work runs, driven through the
// assembled window over real temporary folders: Rename from the keyboard and
// the item menu, what a pane refuses while its transfer runs and what its
// status bar says, a cut taken by its paste, and Undo and Redo on the
// transfer worker.
//
// "Running" work is held by a task queued on the application's transfer
// worker ahead of it; the worker runs one task at a time, in order.
class WindowFileCommandsTest : public AssembledWindowTest
{
    Q_OBJECT
private:
    std::shared_ptr<QSemaphore> m_gate;
    QStringList m_errors;

    QString folder(const QString &name, const QStringList &entries)
    {
        return TestFiles::createFolderWith(m_dir.filePath(name), entries,
                                           [](const QString &file) { return file.toUtf8(); });
    }

    MainMenuBar &menus() const { return *window().menus(); }
    QAction *editItem(const char *text) const { return entry(menus().editMenu(), QString::fromLatin1(text)); }
    QAction *fileItem(const char *text) const { return entry(menus().fileMenu(), QString::fromLatin1(text)); }

    bool open(const QString &leftFolder, const QString &rightFolder)
    {
        PaneFileCommands::Prompts prompts;
        prompts.confirmDelete = [](int) { return true; };
        prompts.askNewFolderName = [] { return std::optional<QString>(QStringLiteral("made")); };
        prompts.showError = [this](const QString &message) { m_errors.append(message); };
        return showWindow(leftFolder, rightFolder, prompts);
    }

    // Clicks the cell of `name` in a pane (a plain click selects it alone
    // and makes the pane active).
    void click(PaneIdentifier side, const QString &name, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        FileExplorerView *shown = pane(side);
        ExplorerGridView &grid = shown->gridView();
        int row = -1;
        for (int i = 0; i < shown->model().rowCount(); ++i)
            if (shown->model().itemAt(i).displayName() == name)
                row = i;
        QVERIFY2(row >= 0, qPrintable(name));
        const QRect cell = grid.visualRect(shown->model().index(row));
        QTest::mouseClick(grid.viewport(), Qt::LeftButton, modifiers, cell.center());
        QCOMPARE(m_appState->selectionState().activePane(), side);
    }

    const DisplayItem &itemNamed(PaneIdentifier side, const QString &name)
    {
        FileExplorerView *shown = pane(side);
        for (int i = 0; i < shown->model().rowCount(); ++i)
            if (shown->model().itemAt(i).displayName() == name)
                return shown->model().itemAt(i);
        qFatal("no item %s", qPrintable(name));
    }

    // Holds the transfer worker until `release`: whatever is queued after
    // this waits, as behind a long copy.
    void holdTransfers()
    {
        m_gate = std::make_shared<QSemaphore>();
        std::shared_ptr<QSemaphore> gate = m_gate;
        // Bounded, so a failing test never leaves the worker (and the quit) stuck.
        m_appState->fileOperationQueue().run([gate] { gate->tryAcquire(1, 60000); });
    }

    void release()
    {
        if (m_gate)
            m_gate->release();
        m_gate.reset();
    }

    bool isIdle(PaneIdentifier side) const { return !pane(side)->fileCommands().isBusy(); }

    BusySpinner *shownSpinner(PaneIdentifier side) const
    {
        BusySpinner *spinner = pane(side)->statusBar().findChild<BusySpinner *>();
        return spinner && spinner->isVisible() ? spinner : nullptr;
    }

private Q_SLOTS:
    void initTestCase()
    {
        LogSink::setSink([](const LogRecord &) {});
    }

    void init()
    {
        QVERIFY(m_dir.isValid());
        makeAppState();
        m_errors.clear();
    }

    void cleanup()
    {
        release();
        closeWindowAndState();
        QVERIFY(m_dir.remove());
        m_dir.~QTemporaryDir();
        new (&m_dir) QTemporaryDir();
    }

    // F2 and Edit > Rename open the rename sheet for the active pane's
    // selection, and wait while it is empty.
    void f2OpensTheRenameSheetForTheSelection()
    {
        QVERIFY(open(folder("left", {"a.jpg", "b.jpg"}), folder("right", {"c.jpg"})));
        QVERIFY(!menus().renameAction()->isEnabled());
        press(Qt::Key_F2);
        QCOMPARE(m_appState->modalState().activeModal(), std::nullopt);

        click(PaneIdentifier::left, "b.jpg");
        QVERIFY(menus().renameAction()->isEnabled());
        press(Qt::Key_F2);
        QCOMPARE(m_appState->modalState().activeModal(), std::optional(UIModalState::ActiveModal::rename));
        QTRY_VERIFY(window().layerHost()->modalContent() && window().layerHost()->modalContent()->isVisible());
        QCOMPARE(names(m_appState->selectionState().currentSelection()), QStringList{"b.jpg"});
    }

    // The item menu's Rename opens the same sheet for the clicked item's
    // selection: the selection when the item is part of it, else the item
    // alone, in the pane it was clicked in.
    void itemMenuRenameOpensTheSheetForTheClickedItem_data()
    {
        QTest::addColumn<QString>("clicked");
        QTest::addColumn<QStringList>("renamed");
        QTest::newRow("part of the selection") << "a.jpg" << QStringList{"a.jpg", "b.jpg"};
        QTest::newRow("outside the selection") << "c.jpg" << QStringList{"c.jpg"};
    }
    void itemMenuRenameOpensTheSheetForTheClickedItem()
    {
        QFETCH(QString, clicked);
        QFETCH(QStringList, renamed);
        QVERIFY(open(folder("left", {"a.jpg", "b.jpg", "c.jpg"}), folder("right", {"d.jpg"})));
        click(PaneIdentifier::left, "a.jpg");
        click(PaneIdentifier::left, "b.jpg", Qt::ControlModifier);
        // The other pane is active when the menu is used.
        click(PaneIdentifier::right, "d.jpg");

        FileExplorerView *left = pane(PaneIdentifier::left);
        std::unique_ptr<QMenu> menu(
            left->contextMenus().itemMenu(itemNamed(PaneIdentifier::left, clicked), &left->gridView()));
        QAction *rename = entry(menu.get(), "Rename");
        QVERIFY(rename);
        QVERIFY(rename->isEnabled());
        rename->trigger();
        QCOMPARE(m_appState->modalState().activeModal(), std::optional(UIModalState::ActiveModal::rename));
        QCOMPARE(m_appState->selectionState().activePane(), PaneIdentifier::left);
        QCOMPARE(names(m_appState->selectionState().currentSelection()), renamed);
    }

    // While a pane's transfer runs, the commands that change that pane's
    // files are off (menus, item and background menus, a drop), its status
    // bar shows the work; the other pane stays usable. Afterwards all is
    // back.
    void aRunningTransferHoldsThePaneCommandsAndShowsInTheStatusBar()
    {
        const QString from = folder("from", {"a.jpg", "b.jpg"});
        const QString to = folder("to", {"c.jpg", "sub/"});
        QVERIFY(open(from, to));
        click(PaneIdentifier::left, "a.jpg");
        click(PaneIdentifier::left, "b.jpg", Qt::ControlModifier);
        press(Qt::Key_C, Qt::ControlModifier);
        click(PaneIdentifier::right, "c.jpg");
        QVERIFY(!shownSpinner(PaneIdentifier::right));
        // Something to undo, so Undo is on until the transfer starts.
        m_appState->undoService().record(
            UndoService::UndoableOperation::make(UndoService::UndoableOperation::OperationType::rename,
                                                 {m_dir.filePath("x.jpg")}, {m_dir.filePath("y.jpg")}));
        QVERIFY(menus().undoAction()->isEnabled());

        holdTransfers();
        press(Qt::Key_V, Qt::ControlModifier);
        QVERIFY(!isIdle(PaneIdentifier::right));
        QVERIFY(shownSpinner(PaneIdentifier::right));
        QVERIFY(shownSpinner(PaneIdentifier::right)->isSpinning());
        QCOMPARE(pane(PaneIdentifier::right)->statusBar().shownTexts(), QStringList{"Copying… 0 of 2 done"});
        QVERIFY(!shownSpinner(PaneIdentifier::left));

        // The menus of the window, for the active (busy) pane.
        QVERIFY(!editItem("Paste")->isEnabled());
        QVERIFY(!fileItem("New Folder")->isEnabled());
        QVERIFY(!fileItem("Delete")->isEnabled());
        QVERIFY(!menus().renameAction()->isEnabled());
        QVERIFY(!menus().undoAction()->isEnabled());

        FileExplorerView *right = pane(PaneIdentifier::right);
        std::unique_ptr<QMenu> background(right->contextMenus().backgroundMenu(&right->gridView()));
        QVERIFY(!entry(background.get(), "New Folder")->isEnabled());
        QVERIFY(!entry(background.get(), "Paste")->isEnabled());
        std::unique_ptr<QMenu> item(
            right->contextMenus().itemMenu(itemNamed(PaneIdentifier::right, "c.jpg"), &right->gridView()));
        for (const char *text : {"Duplicate", "Rename", "Move to Trash"})
            QVERIFY2(!entry(item.get(), QString::fromLatin1(text))->isEnabled(), text);
        std::unique_ptr<QMenu> folderItem(
            right->contextMenus().itemMenu(itemNamed(PaneIdentifier::right, "sub"), &right->gridView()));
        QVERIFY(!entry(folderItem.get(), "Paste")->isEnabled());

        // A drop is refused up front: no accepting cursor, nothing carried out later.
        const QString dropped = TestFiles::createFile(m_dir.filePath("elsewhere/d.jpg"), "d");
        std::unique_ptr<QMimeData> data(FileDragPayload::mimeDataForPaths({dropped}));
        QDragEnterEvent enter(QPoint(20, 20), Qt::CopyAction | Qt::MoveAction, data.get(), Qt::LeftButton,
                              Qt::NoModifier);
        QApplication::sendEvent(right->gridView().viewport(), &enter);
        QVERIFY(!enter.isAccepted());
        QDropEvent drop(QPointF(20, 20), Qt::CopyAction | Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(right->gridView().viewport(), &drop);
        QVERIFY(!drop.isAccepted());

        // The other pane keeps its commands.
        FileExplorerView *left = pane(PaneIdentifier::left);
        std::unique_ptr<QMenu> leftItem(
            left->contextMenus().itemMenu(itemNamed(PaneIdentifier::left, "a.jpg"), &left->gridView()));
        QVERIFY(entry(leftItem.get(), "Move to Trash")->isEnabled());
        click(PaneIdentifier::left, "a.jpg");
        QVERIFY(editItem("Paste")->isEnabled());
        QVERIFY(menus().renameAction()->isEnabled());
        click(PaneIdentifier::right, "c.jpg");
        QVERIFY(!editItem("Paste")->isEnabled());

        release();
        QTRY_VERIFY(isIdle(PaneIdentifier::right));
        QTRY_COMPARE(TestFiles::entryNames(to), (QStringList{"a.jpg", "b.jpg", "c.jpg", "sub"}));
        QVERIFY(!shownSpinner(PaneIdentifier::right));
        QTRY_VERIFY(!pane(PaneIdentifier::right)->statusBar().shownTexts().join(u' ').contains("Copying"));
        QVERIFY(editItem("Paste")->isEnabled());
        QVERIFY(fileItem("New Folder")->isEnabled());
        QVERIFY(fileItem("Delete")->isEnabled());
        QVERIFY(menus().undoAction()->isEnabled());
        QTRY_VERIFY(!right->state().isLoading());
        std::unique_ptr<QMenu> after(right->contextMenus().backgroundMenu(&right->gridView()));
        QVERIFY(entry(after.get(), "New Folder")->isEnabled());
        QVERIFY(!TestFiles::entryNames(to).contains("d.jpg"));
        QVERIFY(m_errors.isEmpty());
    }

    // A cut leaves the clipboard when its paste starts, so the other pane
    // cannot paste it a second time; a cancelled conflict dialog leaves it.
    void aCutIsTakenWhenItsPasteStarts_data()
    {
        QTest::addColumn<bool>("conflict");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("cutStays");
        QTest::newRow("no conflict") << false << "" << false;
        QTest::newRow("keep both") << true << "keepBoth" << false;
        QTest::newRow("cancel") << true << "cancel" << true;
    }
    void aCutIsTakenWhenItsPasteStarts()
    {
        QFETCH(bool, conflict);
        QFETCH(QString, answer);
        QFETCH(bool, cutStays);
        const QString from = folder("from", {"a.jpg", "keep.jpg"});
        const QString to = folder("to", conflict ? QStringList{"a.jpg"} : QStringList{"z.jpg"});
        const QString third = folder("third", {});
        QVERIFY(open(from, to));
        click(PaneIdentifier::left, "a.jpg");
        press(Qt::Key_X, Qt::ControlModifier);
        click(PaneIdentifier::right, conflict ? "a.jpg" : "z.jpg");

        holdTransfers();
        press(Qt::Key_V, Qt::ControlModifier);
        if (conflict) {
            FileConflictDialog *dialog = nullptr;
            QTRY_VERIFY((dialog = pane(PaneIdentifier::right)->conflictDialog()));
            QCOMPARE(names(m_appState->selectionState().clipboard()), QStringList{"a.jpg"});
            (answer == QLatin1String("cancel") ? dialog->cancelButton() : dialog->keepBothButton())->click();
            window().activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(&window()));
        }
        if (cutStays) {
            QCOMPARE(names(m_appState->selectionState().clipboard()), QStringList{"a.jpg"});
            release();
            return;
        }
        QVERIFY(!isIdle(PaneIdentifier::right));
        QVERIFY(m_appState->selectionState().clipboard().isEmpty());
        // The left pane, on a third folder, has nothing to paste while the move runs.
        m_appState->navigationState().setLeftPanePath(third);
        QTRY_VERIFY(!pane(PaneIdentifier::left)->state().isLoading());
        m_appState->selectionState().setActivePane(PaneIdentifier::left);
        press(Qt::Key_V, Qt::ControlModifier);
        release();
        QTRY_VERIFY(isIdle(PaneIdentifier::right));
        m_appState->fileOperationQueue().waitForIdle();
        QCoreApplication::processEvents();
        QVERIFY(TestFiles::entryNames(third).isEmpty());
        QCOMPARE(TestFiles::entryNames(from), QStringList{"keep.jpg"});
        QVERIFY(m_errors.isEmpty());
    }

    // A move that stops before its end puts back on the clipboard the part
    // of the cut it did not move.
    void aFailedMovePutsTheRestOfTheCutBack()
    {
        const QString from = folder("from", {"a.jpg", "b.jpg"});
        const QString to = folder("to", {"z.jpg"});
        QVERIFY(open(from, to));
        click(PaneIdentifier::left, "a.jpg");
        click(PaneIdentifier::left, "b.jpg", Qt::ControlModifier);
        press(Qt::Key_X, Qt::ControlModifier);
        click(PaneIdentifier::right, "z.jpg");
        FileFaults::UnwritableFolder locked(to);
        if (!locked.isActive())
            QSKIP(qPrintable(locked.reason()));
        press(Qt::Key_V, Qt::ControlModifier);
        QVERIFY(m_appState->selectionState().clipboard().isEmpty());
        QTRY_VERIFY(isIdle(PaneIdentifier::right));
        QCOMPARE(m_errors.size(), 1);
        QCOMPARE(names(m_appState->selectionState().clipboard()), (QStringList{"a.jpg", "b.jpg"}));
        QCOMPARE(m_appState->selectionState().clipboardOperation(), ClipboardOperation::move);
    }

    // Undo and Redo run on the transfer worker, after what it runs now,
    // while both panes show the work and hold their file commands.
    void undoAndRedoRunOnTheTransferWorker()
    {
        const QString from = folder("from", {"a.jpg"});
        const QString to = folder("to", {"z.jpg"});
        QVERIFY(open(from, to));
        click(PaneIdentifier::left, "a.jpg");
        press(Qt::Key_C, Qt::ControlModifier);
        click(PaneIdentifier::right, "z.jpg");
        press(Qt::Key_V, Qt::ControlModifier);
        QTRY_VERIFY(isIdle(PaneIdentifier::right));
        QCOMPARE(TestFiles::entryNames(to), (QStringList{"a.jpg", "z.jpg"}));
        QVERIFY(menus().undoAction()->isEnabled());

        holdTransfers();
        press(Qt::Key_Z, Qt::ControlModifier);
        // Queued behind the held work: the window answers, nothing moved yet.
        QCOMPARE(TestFiles::entryNames(to), (QStringList{"a.jpg", "z.jpg"}));
        for (PaneIdentifier side : {PaneIdentifier::left, PaneIdentifier::right}) {
            QVERIFY(shownSpinner(side));
            QCOMPARE(pane(side)->statusBar().shownTexts(), QStringList{"Undoing…"});
        }
        QVERIFY(!menus().undoAction()->isEnabled());
        QVERIFY(!menus().redoAction()->isEnabled());
        QVERIFY(!editItem("Paste")->isEnabled());
        // A second Undo meanwhile does nothing.
        press(Qt::Key_Z, Qt::ControlModifier);
        release();
        QTRY_VERIFY(isIdle(PaneIdentifier::left) && isIdle(PaneIdentifier::right));
        QCOMPARE(TestFiles::entryNames(to), QStringList{"z.jpg"});
        QCOMPARE(m_appState->undoService().undoStack().size(), 0);
        QCOMPARE(m_appState->undoService().redoStack().size(), 1);
        QVERIFY(menus().redoAction()->isEnabled());

        holdTransfers();
        press(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(TestFiles::entryNames(to), QStringList{"z.jpg"});
        QCOMPARE(pane(PaneIdentifier::right)->statusBar().shownTexts(), QStringList{"Redoing…"});
        release();
        QTRY_VERIFY(isIdle(PaneIdentifier::left) && isIdle(PaneIdentifier::right));
        QCOMPARE(TestFiles::entryNames(to), (QStringList{"a.jpg", "z.jpg"}));
        QCOMPARE(m_appState->undoService().undoStack().size(), 1);
        QTRY_COMPARE(pane(PaneIdentifier::right)->state().files().size(), 2);
    }

    // A file an undo or redo takes out of a pane's folder leaves that pane's
    // selection and its summary, so F2 never offers it; the selected files
    // still listed stay selected.
    void undoAndRedoDropGoneFilesFromTheSelection()
    {
        using Kind = PaneBarTexts::SelectionSummaryContent::Kind;
        const QString from = folder("from", {"a.jpg", "b.jpg"});
        const QString to = folder("to", {"z.jpg"});
        QVERIFY(open(from, to));
        const auto selected = [this](PaneIdentifier side) {
            return names(m_appState->selectionState().paneSelection(side));
        };
        const auto summary = [this](PaneIdentifier side) { return pane(side)->summaryBar().content(); };
        click(PaneIdentifier::left, "a.jpg");
        press(Qt::Key_X, Qt::ControlModifier);
        click(PaneIdentifier::right, "z.jpg");
        press(Qt::Key_V, Qt::ControlModifier);
        QTRY_VERIFY(isIdle(PaneIdentifier::right));
        QTRY_COMPARE(pane(PaneIdentifier::right)->state().files().size(), 2);

        // The moved file and one that stays, selected where the file went.
        click(PaneIdentifier::right, "a.jpg", Qt::ControlModifier);
        QCOMPARE(selected(PaneIdentifier::right), (QStringList{"a.jpg", "z.jpg"}));
        press(Qt::Key_Z, Qt::ControlModifier);
        QTRY_VERIFY(isIdle(PaneIdentifier::left) && isIdle(PaneIdentifier::right));
        QCOMPARE(TestFiles::entryNames(to), QStringList{"z.jpg"});
        QTRY_COMPARE(pane(PaneIdentifier::right)->state().files().size(), 1);
        QCOMPARE(selected(PaneIdentifier::right), QStringList{"z.jpg"});
        QTRY_COMPARE(summary(PaneIdentifier::right).kind, Kind::oneFile);
        QCOMPARE(summary(PaneIdentifier::right).name, QStringLiteral("z.jpg"));
        press(Qt::Key_F2);
        QCOMPARE(m_appState->modalState().activeModal(), std::optional(UIModalState::ActiveModal::rename));
        QCOMPARE(names(m_appState->selectionState().currentSelection()), QStringList{"z.jpg"});
        MainLayerHost::dismissActiveModal(m_appState->modalState());
        QTRY_VERIFY(!window().layerHost()->modalContent());

        // Redo takes the file away from the folder it came back to.
        QTRY_COMPARE(pane(PaneIdentifier::left)->state().files().size(), 2);
        click(PaneIdentifier::left, "a.jpg");
        QTRY_COMPARE(summary(PaneIdentifier::left).name, QStringLiteral("a.jpg"));
        press(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        QTRY_VERIFY(isIdle(PaneIdentifier::left) && isIdle(PaneIdentifier::right));
        QCOMPARE(TestFiles::entryNames(from), QStringList{"b.jpg"});
        QTRY_COMPARE(pane(PaneIdentifier::left)->state().files().size(), 1);
        QCOMPARE(selected(PaneIdentifier::left), QStringList());
        QTRY_COMPARE(summary(PaneIdentifier::left).kind, Kind::none);
        QVERIFY(!menus().renameAction()->isEnabled());
        press(Qt::Key_F2);
        QCOMPARE(m_appState->modalState().activeModal(), std::nullopt);
    }
};

QTEST_MAIN(WindowFileCommandsTest)
#include "tst_windowfilecommands.moc"
