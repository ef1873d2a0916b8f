/*
 * Builds real FileExplorerView panes over folders in a temporary directory and checks what
 * surrounds their items: the header bar, the no-folder, empty-folder and error placeholders, the
 * status and selection summary bars, and the conflict dialog of a repeated paste. Each test gets a
 * fresh AppState from init, and cleanup waits for queued file operations and listings before
 * destroying it. makePane sets the pane's path in the navigation state before building the view,
 * installs prompts that record errors instead of showing them, and waits for the first listing to
 * finish. Tests then drive panes through the shared AppState and NotificationHub posts, polling
 * with the QTRY_ macros wherever the work completes asynchronously.
 */
#include "explorer/ExplorerPaneState.h"
#include "explorer/PaneFileCommands.h"
#include "views/FileExplorerView.h"
#include "views/explorer/EmptyFolderView.h"
#include "views/explorer/ExplorerGridView.h"
#include "views/explorer/FileConflictDialog.h"
#include "views/explorer/FolderErrorView.h"
#include "views/explorer/NoFolderView.h"
#include "views/explorer/PaneHeaderBar.h"
#include "views/explorer/PaneStatusBar.h"
#include "views/explorer/PathBreadcrumb.h"
#include "views/explorer/SelectionSummaryBar.h"
#include "views/preview/BusySpinner.h"

#include "platform/LogSink.h"
#include "platform/NotificationHub.h"
#include "platform/NotificationNames.h"
#include "state/AppState.h"
#include "support/TestFiles.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>

// What surrounds a pane's items: the header bar, the placeholders shown
// instead of them, the two bottom bars, and the conflict dialog of a paste.
class PaneChromeTest : public QObject
{
    Q_OBJECT
private:
    // Created once per test object and not recreated in init, so folders made by one test are
    // still on disk in later tests.
    QTemporaryDir m_dir;
    std::unique_ptr<AppState> m_appState;
    // Every message passed to the showError prompt, cleared in init; a test can assert that no
    // operation reported a failure.
    QStringList m_errors;

    std::unique_ptr<FileExplorerView> makePane(PaneIdentifier side, const QString &folder)
    {
        // The path is stored before the view is constructed, so the view is built already pointing
        // at this folder (or at none when the path is empty).
        if (side == PaneIdentifier::left)
            m_appState->navigationState().setLeftPanePath(folder);
        else
            m_appState->navigationState().setRightPanePath(folder);
        auto pane = std::make_unique<FileExplorerView>(*m_appState, side);
        PaneFileCommands::Prompts prompts;
        prompts.showError = [this](const QString &message) { m_errors.append(message); };
        // Deletions are always confirmed, so no test blocks on a dialog.
        prompts.confirmDelete = [](int) { return true; };
        prompts.askNewFolderName = [] { return std::optional<QString>(QString()); };
        pane->fileCommands().setPrompts(prompts);
        pane->resize(700, 500);
        pane->show();
        // QTRY_VERIFY returns from its enclosing function on failure, which cannot compile in a
        // function returning a unique_ptr; the void lambda takes that return, the failure is still
        // recorded, and the pane is returned anyway.
        [&] { QTRY_VERIFY(!pane->state().isLoading()); }();
        return pane;
    }

    QString folder(const QString &name, const QStringList &files)
    {
        // Every file gets 1500 bytes, which is what the size texts rely on: two files give 3000
        // bytes, shown as "3 KB".
        return TestFiles::createFolderWith(m_dir.filePath(name), files,
                                           [](const QString &) { return QByteArray(1500, 'x'); });
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Discards all log records so the test output carries only test results.
        LogSink::setSink([](const LogRecord &) {});
        // Fixes number and size formatting so the expected strings such as "3 items" and "3 KB"
        // match on any machine.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    }
    void init()
    {
        QVERIFY(m_dir.isValid());
        m_appState = std::make_unique<AppState>();
        // Starts each test with no file hidden by type.
        m_appState->preferencesState().setFileTypeFilter(FileTypeFilter::all);
        m_errors.clear();
    }
    void cleanup()
    {
        // The order matters: pending copies and listings are drained first so no background work
        // touches the AppState after reset destroys it.
        m_appState->fileOperationQueue().waitForIdle();
        m_appState->fileSystemService().waitForListings();
        m_appState.reset();
    }

    void withoutAFolder()
    {
        // An empty path gives a pane with no folder, which shows the no-folder view and no status
        // texts.
        auto pane = makePane(PaneIdentifier::left, {});
        PaneHeaderBar &header = pane->headerBar();
        QVERIFY(!header.parentButton()->isEnabled());
        QVERIFY(header.placeholder()->isVisible());
        QCOMPARE(header.placeholder()->text(), QStringLiteral("Select a folder"));
        QVERIFY(!header.breadcrumb().isVisible());
        QVERIFY(header.sortMenu()->isVisible());
        QCOMPARE(header.sortMenu()->width(), 120);
        QVERIFY(header.viewToggle()->isVisible());
        QVERIFY(header.openFolderButton()->isVisible());
        QVERIFY(!header.indexButton()->isVisible());
        QCOMPARE(pane->currentContent(), &pane->noFolderView());
        QVERIFY(pane->statusBar().shownTexts().isEmpty());
        QVERIFY(!pane->summaryBar().isVisible());
        // "Open Folder..." runs the header's chooser; cancelling changes nothing.
        QStringList asked;
        // The chooser stands in for the folder dialog; returning an empty string acts as a cancel,
        // and the checks below confirm it leaves the path and the recent folders untouched.
        header.setFolderChooser([&asked](QWidget *) {
            asked.append("asked");
            return QString();
        });
        pane->noFolderView().openButton()->click();
        QCOMPARE(asked.size(), 1);
        QVERIFY(m_appState->navigationState().leftPanePath().isEmpty());
        QVERIFY(m_appState->navigationState().recentFolders().isEmpty());
        // A chosen folder becomes the pane's and goes first in the recent folders.
        const QString chosen = folder("chosen", {"a.jpg"});
        const QString other = folder("other", {});
        // Recents are added as other, chosen, other; after opening chosen the list is {chosen,
        // other}, so the folder just opened moves to the front and no folder appears twice.
        m_appState->navigationState().addToRecentFolders(other);
        m_appState->navigationState().addToRecentFolders(chosen);
        m_appState->navigationState().addToRecentFolders(other);
        header.setFolderChooser([chosen](QWidget *) { return chosen; });
        // Calls the same path as the Open Folder button, this time with a chooser that returns a
        // folder.
        header.openFolderPanel();
        QCOMPARE(m_appState->navigationState().leftPanePath(), chosen);
        QCOMPARE(m_appState->navigationState().recentFolders(), (QStringList{chosen, other}));
        // The grid appears only after the new folder's listing arrives, hence the polling compare.
        QTRY_COMPARE(pane->currentContent(), &pane->gridView());
        QVERIFY(header.breadcrumb().isVisible());
        QVERIFY(header.parentButton()->isEnabled());
    }

    void parentButtonAndViewToggle()
    {
        const QString path = folder("deep/inner", {"a.jpg"});
        auto pane = makePane(PaneIdentifier::left, path);
        // A selection is set so the parent navigation below can be shown to clear it.
        m_appState->selectionState().setLeftPaneSelection({FileItem(path + "/a.jpg")});
        PaneHeaderBar &header = pane->headerBar();
        // The toggle's symbol and tooltip name the mode a click switches to, not the current one.
        QCOMPARE(header.viewToggle()->property("symbol").toString(), QStringLiteral("list.bullet"));
        QCOMPARE(header.viewToggle()->toolTip(), QStringLiteral("Switch to list view"));
        header.viewToggle()->click();
        QCOMPARE(pane->state().viewMode(), ViewMode::list);
        QCOMPARE(header.viewToggle()->property("symbol").toString(), QStringLiteral("square.grid.2x2"));
        QCOMPARE(header.viewToggle()->toolTip(), QStringLiteral("Switch to grid view"));
        header.parentButton()->click();
        // The parent of "deep/inner" is "deep".
        QCOMPARE(m_appState->navigationState().leftPanePath(), m_dir.filePath("deep"));
        QVERIFY(m_appState->selectionState().leftPaneSelection().isEmpty());
        // At the root there is no parent to go to.
        m_appState->navigationState().setLeftPanePath(QStringLiteral("/"));
        // Navigation starts a new listing; the parent button state is read only after it finishes.
        QTRY_VERIFY(!pane->state().isLoading());
        QVERIFY(!header.parentButton()->isEnabled());
        // The sort menu re-sorts only on a change.
        QSignalSpy sorted(&pane->state(), &ExplorerPaneState::sortOrderChanged);
        // Activating the entry of the order already in effect must not emit sortOrderChanged.
        header.sortMenu()->activated(0);
        QCOMPARE(sorted.size(), 0);
        // The index is moved first because emitting activated by hand does not change the combo
        // box's selection; index 2 maps to SortOrder::size.
        header.sortMenu()->setCurrentIndex(2);
        header.sortMenu()->activated(2);
        QCOMPARE(pane->state().sortOrder(), SortOrder::size);
        QCOMPARE(sorted.size(), 1);
    }

    void indexButtonFollowsTheFileAtEachRefresh()
    {
        const QString path = folder("indexed", {"a.jpg"});
        auto pane = makePane(PaneIdentifier::left, path);
        QToolButton *button = pane->headerBar().indexButton();
        QVERIFY(!button->isVisible());
        // The check is for an entry named index.md, so a folder of that name is enough to show the
        // button.
        TestFiles::createFolder(path + "/index.md"); // existence is enough, even a folder
        // The button is re-evaluated only on a refresh, so the test posts one after each change on
        // disk.
        NotificationHub::instance().post(NotificationNames::refreshFileExplorers);
        QTRY_VERIFY(button->isVisible());
        QCOMPARE(button->toolTip(), QStringLiteral("Edit index.md"));
        QVERIFY(button->isEnabled());
        QDir(path + "/index.md").removeRecursively();
        NotificationHub::instance().post(NotificationNames::refreshFileExplorers);
        QTRY_VERIFY(!button->isVisible());
    }

    void emptyAndErrorViews()
    {
        const QString empty = folder("nothing shown", {"notes.txt", "b.cr2"});
        const QString other = folder("other", {"a.jpg"});
        auto left = makePane(PaneIdentifier::left, empty);
        auto right = makePane(PaneIdentifier::right, other);
        // Switching to photos only and back leaves every file shown, so the grid stays.
        m_appState->preferencesState().setFileTypeFilter(FileTypeFilter::photosOnly);
        m_appState->preferencesState().setFileTypeFilter(FileTypeFilter::all);
        QCOMPARE(left->currentContent(), &left->gridView());
        // Only files the filter hides (and files never shown): the empty-folder view.
        QFile::remove(empty + "/b.cr2");
        NotificationHub::instance().post(NotificationNames::refreshFileExplorers);
        QTRY_COMPARE(left->currentContent(), &left->emptyFolderView());
        EmptyFolderView &view = left->emptyFolderView();
        QVERIFY(view.newFolderButton()->isEnabled());
        // Nothing has been copied yet, so Paste is off.
        QVERIFY(!view.pasteButton()->isEnabled());
        // A copy in the other pane enables Paste, which pastes here.
        m_appState->selectionState().setActivePane(PaneIdentifier::right);
        m_appState->selectionState().setRightPaneSelection({FileItem(other + "/a.jpg")});
        // The copy takes the active pane's selection, which is why the right pane is made active
        // first.
        NotificationHub::instance().post(NotificationNames::copySelectedFiles);
        QVERIFY(view.pasteButton()->isEnabled());
        view.pasteButton()->click();
        // Paste is disabled again as soon as the copy is queued, which stops a second click from
        // starting another paste.
        QVERIFY(!view.pasteButton()->isEnabled()); // while the copy runs
        QTRY_COMPARE(left->currentContent(), &left->gridView());
        QVERIFY(QFile::exists(empty + "/a.jpg"));
        // A folder that cannot be listed shows its error; Retry lists it again.
        QVERIFY(QDir(empty).removeRecursively());
        NotificationHub::instance().post(NotificationNames::refreshFileExplorers);
        QTRY_COMPARE(left->currentContent(), &left->errorView());
        const QString firstError = left->errorView().descriptionLabel()->text();
        QVERIFY(!firstError.isEmpty());
        // Plain text keeps an error message that contains markup from being rendered as rich text.
        QCOMPARE(left->errorView().descriptionLabel()->textFormat(), Qt::PlainText);
        // Retrying while the folder is still missing fails again and stays on the error view.
        left->errorView().retryButton()->click();
        QTRY_VERIFY(!left->state().isLoading());
        QCOMPARE(left->currentContent(), &left->errorView());
        // Recreating the folder under the same name lets the second retry succeed and return to
        // the grid.
        folder("nothing shown", {"c.jpg"});
        left->errorView().retryButton()->click();
        QTRY_COMPARE(left->currentContent(), &left->gridView());
    }

    void statusAndSummaryBars()
    {
        const QString path = folder("bars", {"IMG_1.JPG", "IMG_1.CR2", "Sub/"});
        auto pane = makePane(PaneIdentifier::left, path);
        // Status texts are filled in after the listing, so they are polled for.
        QTRY_VERIFY(!pane->statusBar().shownTexts().isEmpty());
        const QStringList texts = pane->statusBar().shownTexts();
        // Two files and one folder give "3 items"; 2 × 1500 bytes gives "3 KB"; the bullets are
        // separate entries between the parts.
        QCOMPARE(texts.mid(0, 5), (QStringList{"3 items", "\u2022", "2 files, 1 folder", "\u2022", "3 KB"}));
        // The last text is the free space of the volume, whose amount varies, so only its suffix
        // is compared.
        QVERIFY(texts.last().endsWith(" available"));
        QVERIFY(!pane->summaryBar().isVisible());
        // A folder alone gives no summary.
        m_appState->selectionState().setLeftPaneSelection({FileItem(path + "/Sub")});
        QVERIFY(!pane->summaryBar().isVisible());
        // With one file and one folder selected the summary describes the single file, so folders
        // are not counted.
        m_appState->selectionState().setLeftPaneSelection({FileItem(path + "/IMG_1.JPG"), FileItem(path + "/Sub")});
        QVERIFY(pane->summaryBar().isVisible());
        QCOMPARE(pane->summaryBar().content().kind, PaneBarTexts::SelectionSummaryContent::Kind::oneFile);
        QCOMPARE(pane->summaryBar().content().name, QStringLiteral("IMG_1.JPG"));
        m_appState->selectionState().setLeftPaneSelection(
            {FileItem(path + "/IMG_1.JPG"), FileItem(path + "/IMG_1.CR2")});
        // Two files of 1500 bytes each give "3 KB", the same figure as the status bar.
        QCOMPARE(pane->summaryBar().content().filesSelected, QStringLiteral("2 files selected"));
        QCOMPARE(pane->summaryBar().content().totalSize, QStringLiteral("3 KB"));
    }

    // While one file's facts are read, its title row shows a turning spinner
    // (half the normal size, in a 12-point frame), gone once they are in.
    void summarySpinnerWhileFactsAreRead()
    {
        const QString path = folder("spin", {"IMG_2.JPG"});
        auto pane = makePane(PaneIdentifier::left, path);
        m_appState->selectionState().setLeftPaneSelection({FileItem(path + "/IMG_2.JPG")});
        QVERIFY(pane->summaryBar().isVisible());
        // The second argument marks the facts as still being read, with no metadata yet.
        pane->state().setSelectedFileMetadata(std::nullopt, true);
        QVERIFY(pane->summaryBar().isShowingSpinner());
        // The busy state uses the spinner widget, never a progress bar.
        QVERIFY(pane->summaryBar().findChildren<QProgressBar *>().isEmpty());
        auto *spinner = pane->summaryBar().findChild<BusySpinner *>();
        QVERIFY(spinner);
        // Spinning starts asynchronously after the spinner is shown, so it is polled for.
        QTRY_VERIFY(spinner->isSpinning());
        QCOMPARE(spinner->size(), QSize(10, 10));
        QCOMPARE(spinner->parentWidget()->size(), QSize(12, 12));
        pane->state().setSelectedFileMetadata(std::nullopt, false);
        QVERIFY(!pane->summaryBar().isShowingSpinner());
        // Once reading ends the spinner widget is removed, not merely hidden.
        QVERIFY(!pane->summaryBar().findChild<BusySpinner *>());
    }

    void aSecondPasteAsksAndCtrlKKeepsBoth()
    {
        const QString from = folder("from", {"a.jpg", "b.jpg"});
        const QString to = folder("to", {});
        auto left = makePane(PaneIdentifier::left, from);
        auto right = makePane(PaneIdentifier::right, to);
        m_appState->selectionState().setActivePane(PaneIdentifier::left);
        m_appState->selectionState().setLeftPaneSelection({FileItem(from + "/a.jpg"), FileItem(from + "/b.jpg")});
        NotificationHub::instance().post(NotificationNames::copySelectedFiles);
        m_appState->selectionState().setActivePane(PaneIdentifier::right);
        // The destination is empty, so the first paste finishes without any conflict dialog.
        NotificationHub::instance().post(NotificationNames::pasteFiles);
        QTRY_VERIFY(!right->fileCommands().isBusy());
        QVERIFY(!right->conflictDialog());
        // Pasting the same two files again finds both names taken and opens the conflict dialog.
        NotificationHub::instance().post(NotificationNames::pasteFiles);
        QTRY_VERIFY(right->conflictDialog() && right->conflictDialog()->isVisible());
        FileConflictDialog *dialog = right->conflictDialog();
        QCOMPARE(dialog->windowModality(), Qt::WindowModal);
        QCOMPARE(dialog->messageLabel()->text(), QStringLiteral("2 files already exist at the destination."));
        // The dialog must be the active window for the key click below to reach its shortcut.
        dialog->activateWindow();
        QTRY_COMPARE(QApplication::activeWindow(), static_cast<QWidget *>(dialog));
        // Ctrl+K chooses keep both, so each copy gets a numbered name: "a.jpg" is kept and the new
        // copy becomes "a 1.jpg".
        QTest::keyClick(dialog, Qt::Key_K, Qt::ControlModifier);
        QTRY_VERIFY(!dialog->isVisible());
        QTRY_VERIFY(!right->conflictDialog());
        QTRY_VERIFY(!right->fileCommands().isBusy());
        QCOMPARE(TestFiles::entryNames(to), (QStringList{"a 1.jpg", "a.jpg", "b 1.jpg", "b.jpg"}));
        // One undo entry per paste, two pastes in all.
        QCOMPARE(m_appState->undoService().undoStack().size(), 2);
        QVERIFY(m_errors.isEmpty());
        // The pane relists after the paste and shows all four files.
        QTRY_COMPARE(right->state().files().size(), 4);
    }
};

// Generates main, which creates the QApplication the widgets need and runs every private slot as a
// test; the moc include below is required because the Q_OBJECT class is declared in this .cpp.
QTEST_MAIN(PaneChromeTest)
#include "tst_panechrome.moc"
