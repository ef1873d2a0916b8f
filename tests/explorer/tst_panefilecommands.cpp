/*
 * Drives two widgetless panes over real files in a temporary folder, and checks what delete, cut,
 * copy, paste, new folder, select all, view toggles, refresh and drops leave on disk, in the
 * freedesktop Trash, on the shared clipboard and in the undo stack. Each pane bundles its state,
 * selection controller, file commands and notification handlers around one AppState, and
 * test-owned prompts answer in place of dialogs. Commands are triggered by posting named
 * notifications that only the active pane acts on, so tests set the active pane before posting.
 * Transfers run asynchronously, so tests wait for the commands to go idle.
 */
#include "explorer/ExplorerPaneState.h"
#include "explorer/PaneCommandHandlers.h"
#include "explorer/PaneFileCommands.h"
#include "explorer/PaneSelectionController.h"

#include "platform/LogSink.h"
#include "platform/NotificationHub.h"
#include "platform/NotificationNames.h"
#include "state/AppState.h"
#include "support/TestFiles.h"

#include <QtTest>

#include <unistd.h>

namespace {
using Operation = UndoService::UndoableOperation;
using Resolution = FileSystemService::ConflictResolution;

// One pane without widgets: its state, selection, file commands and the
// notification handlers, with prompts that answer as the test says.
struct Pane
{
    // Members are initialised in declaration order, and each one takes the ones before it, so
    // state, selection, commands and handlers must stay in that order. The prompts record every
    // call so tests can check confirmations and errors.
    Pane(AppState &appState, PaneIdentifier id)
        : state(appState, id), selection(state), commands(state), handlers(state, selection, commands)
    {
        PaneFileCommands::Prompts prompts;
        // Records the count shown in the question, then answers with the current confirmDelete
        // flag, which tests flip between posts.
        prompts.confirmDelete = [this](int count) {
            confirmedCounts.append(count);
            return confirmDelete;
        };
        // An empty optional stands for a cancelled name prompt.
        prompts.askNewFolderName = [this] { return folderName; };
        prompts.showError = [this](const QString &message) { errors.append(message); };
        commands.setPrompts(prompts);
        // The signal fires for either pane, so the lambda filters to this one. Using state as the
        // context object drops the connection when the Pane is destroyed, which matters because
        // the lambda captures this.
        QObject::connect(&state.appState().selectionState(), &SelectionState::paneSelectionChanged, &state,
                         [this](PaneIdentifier pane) {
                             if (pane == state.pane())
                                 selection.handleSelectionChange();
                         });
    }

    ExplorerPaneState state;
    PaneSelectionController selection;
    PaneFileCommands commands;
    PaneCommandHandlers handlers;
    // The answer the delete confirmation gives; true lets deletes go ahead.
    bool confirmDelete = true;
    std::optional<QString> folderName;
    // Each count passed to the delete confirmation, in call order.
    QList<int> confirmedCounts;
    // Each message passed to showError, in call order.
    QStringList errors;
};

// Paths in the list's own order, for comparing clipboard contents.
QStringList pathsOf(const QList<FileItem> &items)
{
    QStringList paths;
    for (const FileItem &item : items)
        paths.append(item.path);
    return paths;
}

// The original paths recorded in the freedesktop Trash's info files.
QStringList trashedOriginals()
{
    QStringList paths;
    // Reads the home Trash's info folder under GenericDataLocation, where each .trashinfo file
    // describes one trashed item.
    const QDir info(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
                    QStringLiteral("/Trash/info"));
    for (const QString &name : info.entryList({QStringLiteral("*.trashinfo")}, QDir::Files)) {
        const QString text = QString::fromUtf8(TestFiles::readAll(info.filePath(name)));
        for (const QString &line : text.split(u'\n'))
            if (line.startsWith(QStringLiteral("Path=")))
                paths.append(QUrl::fromPercentEncoding(line.mid(5).toUtf8()));
    }
    // Sorted so comparisons do not depend on directory listing order.
    paths.sort();
    return paths;
}
} // namespace

// The file commands of a pane over real temporary folders: what ends up on
// disk, in the Trash, on the clipboard and in the undo history.
class PaneFileCommandsTest : public QObject
{
    Q_OBJECT
private:
    // Rebuilt after each test, so every test starts from an empty folder.
    QTemporaryDir m_dir;
    // Owned separately from the panes and reset after them, because each Pane holds a reference to
    // it.
    std::unique_ptr<AppState> m_appState;
    std::unique_ptr<Pane> m_left;
    std::unique_ptr<Pane> m_right;

    // Each created file holds its own name as UTF-8, so a copy's bytes show which file it came
    // from: a.jpg contains "a.jpg".
    QString folder(const QString &name, const QStringList &files)
    {
        return TestFiles::createFolderWith(m_dir.filePath(name), files,
                                           [](const QString &file) { return file.toUtf8(); });
    }

    // Sets the navigation path for the pane's side, then reloads the pane and waits for the
    // listing.
    void open(Pane &pane, const QString &path)
    {
        if (pane.state.pane() == PaneIdentifier::left)
            m_appState->navigationState().setLeftPanePath(path);
        else
            m_appState->navigationState().setRightPanePath(path);
        load(pane);
    }

    static void load(Pane &pane)
    {
        // loadFiles returns before the listing arrives. QTRY_VERIFY spins the event loop until
        // loading ends, or fails the test at its timeout.
        pane.state.loadFiles();
        QTRY_VERIFY(!pane.state.isLoading());
    }

    void select(Pane &pane, const QStringList &names)
    {
        QSet<FileItem> selected;
        for (const FileItem &file : pane.state.files())
            if (names.contains(file.name))
                selected.insert(file);
        // Every requested name must match a listed file, so a misspelt name fails here instead of
        // producing a smaller selection.
        QCOMPARE(selected.size(), names.size());
        // The pane is made active first because only the active pane's handlers act on posted
        // notifications.
        m_appState->selectionState().setActivePane(pane.state.pane());
        pane.state.setSelection(selected);
    }

    // Pastes, drops and deletes finish asynchronously. This polls with the event loop running
    // until the commands report idle.
    static void waitForIdle(Pane &pane) { QTRY_VERIFY(!pane.commands.isBusy()); }

    // Posts through the shared hub. The prompts are called during the post, so tests check counts
    // right after it.
    void post(const QString &name) { NotificationHub::instance().post(name); }

    const QList<Operation> &undoStack() { return m_appState->undoService().undoStack(); }

private Q_SLOTS:
    void initTestCase()
    {
        // Discards every log record, so expected failures do not clutter the output.
        LogSink::setSink([](const LogRecord &) {});
    }

    void init()
    {
        QVERIFY(m_dir.isValid());
        m_appState = std::make_unique<AppState>();
        // Every test starts with all file types shown; tests that need the combined or photos-only
        // views switch the filter themselves.
        m_appState->preferencesState().setFileTypeFilter(FileTypeFilter::all);
        m_left = std::make_unique<Pane>(*m_appState, PaneIdentifier::left);
        m_right = std::make_unique<Pane>(*m_appState, PaneIdentifier::right);
    }

    void cleanup()
    {
        // Waits out queued file operations and listings, then delivers pending events, so nothing
        // is still working on the folder or the panes when they are destroyed.
        m_appState->fileOperationQueue().waitForIdle();
        m_appState->fileSystemService().waitForListings();
        QCoreApplication::processEvents();
        // Panes go before AppState because they refer to it.
        m_left.reset();
        m_right.reset();
        m_appState.reset();
        // Fails the test if anything is left that cannot be removed, such as a folder still
        // without write permission.
        QVERIFY(m_dir.remove());
        // Destroying and rebuilding m_dir in place creates a new unique directory, so the next
        // test starts empty.
        m_dir.~QTemporaryDir();
        new (&m_dir) QTemporaryDir();
    }

    void deletingAPairTrashesBothFilesAfterConfirmation()
    {
        const QString path = folder("pair", {"IMG_1.JPG", "IMG_1.CR2", "keep.jpg"});
        m_appState->preferencesState().setFileTypeFilter(FileTypeFilter::combined);
        open(*m_left, path);
        // Only the RAW file is selected; in the combined view that selects the pair.
        select(*m_left, {"IMG_1.CR2"});
        post(NotificationNames::deleteSelectedFiles);
        // The prompt is asked once, and its count includes both files of the pair.
        QCOMPARE(m_left->confirmedCounts, QList<int>{2});
        waitForIdle(*m_left);
        QCOMPARE(TestFiles::entryNames(path), QStringList{"keep.jpg"});
        const QStringList trashed = trashedOriginals();
        QVERIFY(trashed.contains(path + "/IMG_1.CR2"));
        QVERIFY(trashed.contains(path + "/IMG_1.JPG"));
        QCOMPARE(undoStack().size(), 1);
        QCOMPARE(undoStack().last().type, Operation::OperationType::deletion);
        // The undo entry lists the JPG before the RAW, even though only the RAW was selected.
        QCOMPARE(undoStack().last().sourceURLs, (QStringList{path + "/IMG_1.JPG", path + "/IMG_1.CR2"}));
        // The listing refreshes asynchronously after the delete, so this polls until only keep.jpg
        // remains.
        QTRY_COMPARE(m_left->state.files().size(), 1);
        // Undo cannot bring a deletion back: it says where to look, and the entry stays.
        QSignalSpy alerts(&m_appState->undoService(), &UndoService::alertRequested);
        m_appState->undoService().undo();
        QCOMPARE(alerts.size(), 1);
        // The alert's first argument is its title and the second is its message.
        QCOMPARE(alerts.at(0).at(0).toString(), QStringLiteral("Undo Failed"));
        QCOMPARE(alerts.at(0).at(1).toString(),
                 QStringLiteral("Cannot undo delete. Check the Trash to restore files."));
        QCOMPARE(undoStack().size(), 1);
    }

    void deleteIsCancelledOrSkippedWithoutAShownSelection()
    {
        const QString path = folder("cancel", {"a.jpg", "notes.txt"});
        open(*m_left, path);
        select(*m_left, {"a.jpg"});
        m_left->confirmDelete = false;
        post(NotificationNames::deleteSelectedFiles);
        // Refusing the prompt still asks once, for the one selected file. Both files stay, and the
        // commands stay idle.
        QCOMPARE(m_left->confirmedCounts, QList<int>{2 - 1});
        QVERIFY(!m_left->commands.isBusy());
        QCOMPARE(TestFiles::entryNames(path), (QStringList{"a.jpg", "notes.txt"}));
        // A selected file that the filter hides is not deleted, and with
        // nothing shown selected no question is asked.
        m_left->confirmDelete = true;
        m_appState->preferencesState().setFileTypeFilter(FileTypeFilter::photosOnly);
        // Re-applies the filter to the shown items, so notes.txt is hidden before it is selected.
        m_left->state.updateDisplayItems();
        m_left->state.setSelection({FileItem(path + "/notes.txt")});
        post(NotificationNames::deleteSelectedFiles);
        // The count list is still one long, so the second post asked nothing.
        QCOMPARE(m_left->confirmedCounts.size(), 1);
        QVERIFY(undoStack().isEmpty());
    }

    void aFailedTrashIsReportedAndRecordsNothing()
    {
        const QString path = folder("vanish", {"a.jpg", "b.jpg"});
        open(*m_left, path);
        select(*m_left, {"a.jpg", "b.jpg"});
        // Another program removes a.jpg before the delete gets to it.
        QFile::remove(path + "/a.jpg");
        const QStringList trashedBefore = trashedOriginals();
        post(NotificationNames::deleteSelectedFiles);
        waitForIdle(*m_left);
        // Exactly one error, naming the vanished file. b.jpg stays in the folder, nothing new
        // reaches the Trash, and no undo entry is made.
        QCOMPARE(m_left->errors.size(), 1);
        QVERIFY(m_left->errors.first().contains("a.jpg"));
        QCOMPARE(TestFiles::entryNames(path), QStringList{"b.jpg"});
        QCOMPARE(trashedOriginals(), trashedBefore);
        QVERIFY(undoStack().isEmpty());
    }

    void copyAndCutTakeTheWholeSelectionIncludingHiddenFiles()
    {
        const QString path = folder("clip", {"a.jpg", "b.cr2", "c.cr2"});
        m_appState->preferencesState().setFileTypeFilter(FileTypeFilter::photosOnly);
        open(*m_left, path);
        // c.cr2 is selected but hidden by the filter.
        select(*m_left, {"a.jpg", "c.cr2"});
        // Counts the AppState change notifications that the cut causes.
        QSignalSpy changes(m_appState.get(), &AppState::changed);
        post(NotificationNames::cutSelectedFiles);
        QStringList clip = pathsOf(m_appState->selectionState().clipboard());
        // The clipboard follows the selection set's order, so it is sorted before comparing.
        clip.sort();
        QCOMPARE(clip, (QStringList{path + "/a.jpg", path + "/c.cr2"}));
        QCOMPARE(m_appState->selectionState().clipboardOperation(), ClipboardOperation::move);
        // The cut must announce at least two changes; the exact number is not fixed.
        QVERIFY(changes.size() >= 2);
        post(NotificationNames::copySelectedFiles);
        QCOMPARE(m_appState->selectionState().clipboardOperation(), ClipboardOperation::copy);
        // An empty selection leaves the clipboard alone.
        m_left->state.setSelection({});
        post(NotificationNames::cutSelectedFiles);
        QCOMPARE(m_appState->selectionState().clipboardOperation(), ClipboardOperation::copy);
        // The clipboard still holds the two files and the copy operation from before.
        QCOMPARE(m_appState->selectionState().clipboard().size(), 2);
    }

    void copyPasteCopiesBytesRecordsUndoAndKeepsTheClipboard()
    {
        const QString from = folder("from", {"a.jpg", "b.jpg"});
        const QString to = folder("to", {});
        open(*m_left, from);
        open(*m_right, to);
        select(*m_left, {"a.jpg", "b.jpg"});
        post(NotificationNames::copySelectedFiles);
        m_appState->selectionState().setActivePane(PaneIdentifier::right);
        post(NotificationNames::pasteFiles);
        // The paste is still running when post returns, which shows the transfer is asynchronous.
        QVERIFY(m_right->commands.isBusy());
        // The pane's next paste waits for the running one.
        post(NotificationNames::pasteFiles);
        waitForIdle(*m_right);
        QCOMPARE(TestFiles::entryNames(to), (QStringList{"a.jpg", "b.jpg"}));
        QCOMPARE(TestFiles::readAll(to + "/a.jpg"), QByteArray("a.jpg"));
        QCOMPARE(TestFiles::entryNames(from), (QStringList{"a.jpg", "b.jpg"}));
        // Two posts produce one undo entry and two files, so the second post added no transfer of
        // its own.
        QCOMPARE(undoStack().size(), 1);
        QCOMPARE(undoStack().last().type, Operation::OperationType::copy);
        QCOMPARE(undoStack().last().destinationURLs.size(), 2);
        // A copy leaves the clipboard filled for further pastes.
        QCOMPARE(m_appState->selectionState().clipboard().size(), 2);
        QTRY_COMPARE(m_right->state.files().size(), 2);
        // Undo trashes the copies.
        m_appState->undoService().undo();
        // Nothing waits between the undo and this check, so the copies are gone by the time undo
        // returns.
        QVERIFY(TestFiles::entryNames(to).isEmpty());
    }

    void cutPasteInTheOtherPaneMovesAndEmptiesTheClipboard()
    {
        const QString from = folder("from", {"a.jpg"});
        const QString to = folder("to", {});
        open(*m_left, from);
        open(*m_right, to);
        select(*m_left, {"a.jpg"});
        post(NotificationNames::cutSelectedFiles);
        m_appState->selectionState().setActivePane(PaneIdentifier::right);
        post(NotificationNames::pasteFiles);
        waitForIdle(*m_right);
        QCOMPARE(TestFiles::entryNames(to), QStringList{"a.jpg"});
        QVERIFY(TestFiles::entryNames(from).isEmpty());
        // A completed move empties the clipboard, so the next paste finds nothing to do: the
        // commands stay idle and no entry is added.
        QVERIFY(m_appState->selectionState().clipboard().isEmpty());
        QCOMPARE(undoStack().last().type, Operation::OperationType::move);
        QCOMPARE(undoStack().last().sourceURLs, QStringList{from + "/a.jpg"});
        QCOMPARE(undoStack().last().destinationURLs, QStringList{to + "/a.jpg"});
        post(NotificationNames::pasteFiles);
        QVERIFY(!m_right->commands.isBusy());
        QCOMPARE(undoStack().size(), 1);
    }

    // The destination starts with b.jpg and a 5-byte "old a" as a.jpg, so pasting a.jpg and c.jpg
    // conflicts only on a.jpg. Keep Both leaves the old file and writes the new one as "a 1.jpg".
    // Replace overwrites it with the bytes "a.jpg". A cut empties the source and the clipboard
    // once it is done; a copy keeps both.
    void secondPasteHoldsTheOperationBackForTheDialog_data()
    {
        QTest::addColumn<bool>("cut");
        QTest::addColumn<int>("resolution");
        QTest::addColumn<QStringList>("destination");
        QTest::addColumn<QByteArray>("bytesOfA");
        QTest::addColumn<QStringList>("source");
        QTest::addColumn<bool>("clipboardKept");
        QTest::addColumn<int>("undoType"); // -1 for no entry
        const QStringList both{"a.jpg", "b.jpg"};
        QTest::newRow("copy, keep both") << false << int(Resolution::keepBoth)
                                         << QStringList{"a 1.jpg", "a.jpg", "b.jpg", "c.jpg"} << QByteArray("old a")
                                         << QStringList{"a.jpg", "c.jpg"} << true
                                         << int(Operation::OperationType::copy);
        QTest::newRow("cut, keep both") << true << int(Resolution::keepBoth)
                                        << QStringList{"a 1.jpg", "a.jpg", "b.jpg", "c.jpg"} << QByteArray("old a")
                                        << QStringList{} << false << int(Operation::OperationType::move);
        QTest::newRow("copy, replace") << false << int(Resolution::replace) << QStringList{"a.jpg", "b.jpg", "c.jpg"}
                                       << QByteArray("a.jpg") << QStringList{"a.jpg", "c.jpg"} << true
                                       << int(Operation::OperationType::copy);
        // Cancel transfers nothing, not even "c.jpg", which has no conflict.
        QTest::newRow("cancel") << true << int(Resolution::abort) << QStringList{"a.jpg", "b.jpg"}
                                << QByteArray("old a") << QStringList{"a.jpg", "c.jpg"} << true << -1;
    }
    void secondPasteHoldsTheOperationBackForTheDialog()
    {
        QFETCH(bool, cut);
        QFETCH(int, resolution);
        QFETCH(QStringList, destination);
        QFETCH(QByteArray, bytesOfA);
        QFETCH(QStringList, source);
        QFETCH(bool, clipboardKept);
        QFETCH(int, undoType);
        const QString from = folder("from", {"a.jpg", "c.jpg"});
        const QString to = folder("to", {"b.jpg"});
        TestFiles::createFile(to + "/a.jpg", "old a");
        open(*m_left, from);
        open(*m_right, to);
        select(*m_left, {"a.jpg", "c.jpg"});
        post(cut ? NotificationNames::cutSelectedFiles : NotificationNames::copySelectedFiles);
        m_appState->selectionState().setActivePane(PaneIdentifier::right);
        // The spy is attached before the paste, so the request emitted during the post is seen.
        QSignalSpy dialog(&m_right->commands, &PaneFileCommands::conflictDialogRequested);
        post(NotificationNames::pasteFiles);
        QCOMPARE(dialog.size(), 1);
        QVERIFY(m_right->commands.showConflictDialog());
        QCOMPARE(m_right->commands.pendingConflicts().size(), 1);
        QCOMPARE(m_right->commands.pendingConflicts().first().destinationURL, to + "/a.jpg");
        // The existing file's size is reported for the dialog: "old a" is 5 bytes.
        QCOMPARE(m_right->commands.pendingConflicts().first().existingFileSize, std::optional<qint64>(5));
        QCOMPARE(TestFiles::entryNames(to), (QStringList{"a.jpg", "b.jpg"})); // nothing yet
        // Resolutions pass through int because the data table stores them as int.
        m_right->commands.resolveConflicts(Resolution(resolution));
        waitForIdle(*m_right);
        QCOMPARE(TestFiles::entryNames(to), destination);
        QCOMPARE(TestFiles::readAll(to + "/a.jpg"), bytesOfA);
        QCOMPARE(TestFiles::entryNames(from), source);
        QCOMPARE(!m_appState->selectionState().clipboard().isEmpty(), clipboardKept);
        QVERIFY(!m_right->commands.pendingOperation());
        QVERIFY(m_right->commands.pendingConflicts().isEmpty());
        QVERIFY(m_right->errors.isEmpty());
        if (undoType < 0) {
            QVERIFY(undoStack().isEmpty());
        } else {
            QCOMPARE(undoStack().size(), 1);
            QCOMPARE(int(undoStack().last().type), undoType);
            // Sorted because the sources follow the clipboard's set order.
            QStringList sources = undoStack().last().sourceURLs;
            sources.sort();
            QCOMPARE(sources, (QStringList{from + "/a.jpg", from + "/c.jpg"}));
        }
    }

    void pastingIntoTheSourcesOwnFolderNeverReplacesAFileWithItself()
    {
        const QString path = folder("same", {"a.jpg", "b.jpg"});
        open(*m_left, path);
        select(*m_left, {"a.jpg", "b.jpg"});
        // A cut pasted where it lies does nothing, and the cut stays.
        post(NotificationNames::cutSelectedFiles);
        QSignalSpy dialog(&m_left->commands, &PaneFileCommands::conflictDialogRequested);
        post(NotificationNames::pasteFiles);
        QCOMPARE(dialog.size(), 0);
        QVERIFY(!m_left->commands.isBusy());
        QCOMPARE(m_appState->selectionState().clipboard().size(), 2);
        // A copy shows every file as its own conflict; Replace leaves them be.
        post(NotificationNames::copySelectedFiles);
        post(NotificationNames::pasteFiles);
        QCOMPARE(m_left->commands.pendingConflicts().size(), 2);
        m_left->commands.resolveConflicts(Resolution::replace);
        waitForIdle(*m_left);
        QCOMPARE(TestFiles::entryNames(path), (QStringList{"a.jpg", "b.jpg"}));
        // The bytes are unchanged and no undo entry exists, so Replace onto a file's own path
        // transferred nothing.
        QCOMPARE(TestFiles::readAll(path + "/a.jpg"), QByteArray("a.jpg"));
        QVERIFY(m_left->errors.isEmpty());
        QVERIFY(undoStack().isEmpty());
        // Keep Both makes numbered copies beside them.
        post(NotificationNames::pasteFiles);
        m_left->commands.resolveConflicts(Resolution::keepBoth);
        waitForIdle(*m_left);
        QCOMPARE(TestFiles::entryNames(path), (QStringList{"a 1.jpg", "a.jpg", "b 1.jpg", "b.jpg"}));
        QCOMPARE(undoStack().size(), 1);
    }

    void aTransferThatFailsPartWayRecordsWhatWasDoneThenReports()
    {
        const QString from = folder("from", {"a.jpg", "b.jpg", "c.jpg"});
        const QString to = folder("to", {});
        open(*m_left, from);
        open(*m_right, to);
        select(*m_left, {"a.jpg", "b.jpg", "c.jpg"});
        post(NotificationNames::copySelectedFiles);
        // The clipboard holds the selection in set order; b.jpg vanishes before the paste.
        QFile::remove(from + "/b.jpg");
        const QStringList order = pathsOf(m_appState->selectionState().clipboard());
        m_appState->selectionState().setActivePane(PaneIdentifier::right);
        post(NotificationNames::pasteFiles);
        waitForIdle(*m_right);
        QCOMPARE(m_right->errors.size(), 1);
        QVERIFY(m_right->errors.first().contains("b.jpg"));
        // The copy follows the clipboard's order and stops at the missing file, so the destination
        // holds exactly the files before it. With order c, b, a, done is 1: c.jpg is copied and
        // recorded, and a.jpg never is. When b.jpg comes first, nothing is copied and no undo
        // entry is made.
        const qsizetype done = order.indexOf(from + "/b.jpg");
        QCOMPARE(TestFiles::entryNames(to).size(), done);
        if (done == 0) {
            QVERIFY(undoStack().isEmpty());
        } else {
            QCOMPARE(undoStack().size(), 1);
            QCOMPARE(undoStack().last().sourceURLs, order.mid(0, done));
        }
    }

    void pastingIntoAReadOnlyFolderIsReported()
    {
        // Root ignores folder permissions, so the failure this test expects would not occur.
        if (geteuid() == 0)
            QSKIP("root writes into every folder");
        const QString from = folder("from", {"a.jpg"});
        const QString to = folder("locked", {});
        // Owner read and execute only: the folder can be listed but takes no new entries.
        QFile::setPermissions(to, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        open(*m_left, from);
        open(*m_right, to);
        select(*m_left, {"a.jpg"});
        post(NotificationNames::cutSelectedFiles);
        m_appState->selectionState().setActivePane(PaneIdentifier::right);
        post(NotificationNames::pasteFiles);
        waitForIdle(*m_right);
        // Write permission is restored before the checks, so a failing comparison still leaves
        // cleanup able to remove the folder.
        QFile::setPermissions(to, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        QCOMPARE(m_right->errors.size(), 1);
        // The failed move leaves the source file, the clipboard and the undo stack untouched.
        QCOMPARE(TestFiles::entryNames(from), QStringList{"a.jpg"});
        QCOMPARE(m_appState->selectionState().clipboard().size(), 1);
        QVERIFY(undoStack().isEmpty());
    }

    // Each typed name is used for two creations. An empty name falls back to "untitled folder",
    // and a second identical name gets " 1". A name with a slash creates the nested path,
    // numbering its last part inside "a". "..", "/" and a 300-character name are refused on each
    // attempt, giving two errors and no entries.
    void newFolderNames_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("entries"); // after creating it twice
        QTest::addColumn<int>("errors");
        QTest::newRow("empty") << "" << QStringList{"untitled folder", "untitled folder 1"} << 0;
        QTest::newRow("plain") << "Shoot" << QStringList{"Shoot", "Shoot 1"} << 0;
        QTest::newRow("nested") << "a/b" << QStringList{"a"} << 0;
        QTest::newRow("parent") << ".." << QStringList{} << 2;
        QTest::newRow("root") << "/" << QStringList{} << 2;
        QTest::newRow("too long") << QString(300, u'x') << QStringList{} << 2;
    }
    void newFolderNames()
    {
        QFETCH(QString, typed);
        QFETCH(QStringList, entries);
        QFETCH(int, errors);
        const QString path = folder("new", {});
        open(*m_left, path);
        m_left->folderName = typed;
        post(NotificationNames::createNewFolder);
        post(NotificationNames::createNewFolder);
        QCOMPARE(TestFiles::entryNames(path), entries);
        QCOMPARE(m_left->errors.size(), errors);
        if (typed == "a/b")
            QCOMPARE(TestFiles::entryNames(path + "/a"), (QStringList{"b", "b 1"}));
        // Creating a folder adds no undo entry.
        QVERIFY(undoStack().isEmpty());
        // Cancel creates nothing.
        m_left->folderName.reset();
        post(NotificationNames::createNewFolder);
        QCOMPARE(TestFiles::entryNames(path), entries);
    }

    void onlyTheActivePaneAnswersAndRefreshReachesBoth()
    {
        const QString left = folder("left", {"a.jpg", "b.cr2", "Sub/"});
        const QString right = folder("right", {"c.jpg"});
        open(*m_left, left);
        open(*m_right, right);
        // The filter changes after loading, so updateDisplayItems re-applies it to the left pane's
        // shown items only.
        m_appState->preferencesState().setFileTypeFilter(FileTypeFilter::photosOnly);
        m_left->state.updateDisplayItems();
        m_appState->selectionState().setActivePane(PaneIdentifier::left);
        post(NotificationNames::selectAllFiles);
        QStringList names;
        for (const FileItem &file : m_left->state.selection())
            names.append(file.name);
        names.sort();
        // The RAW file the filter hides is selected too; the folder is not.
        QCOMPARE(names, (QStringList{"a.jpg", "b.cr2"}));
        QVERIFY(m_right->state.selection().isEmpty());
        // Delete, Copy and Cut need a selection; Paste and New Folder do not.
        m_appState->selectionState().setActivePane(PaneIdentifier::right);
        post(NotificationNames::deleteSelectedFiles);
        post(NotificationNames::cutSelectedFiles);
        // The right pane has no selection, so Delete asks nothing and Cut leaves the clipboard
        // empty.
        QVERIFY(m_right->confirmedCounts.isEmpty());
        QVERIFY(m_appState->selectionState().clipboard().isEmpty());
        post(NotificationNames::toggleViewMode);
        // Only the active right pane toggles; the left one stays in grid.
        QCOMPARE(m_right->state.viewMode(), ViewMode::list);
        QCOMPARE(m_left->state.viewMode(), ViewMode::grid);
        TestFiles::createFile(left + "/d.jpg");
        TestFiles::createFile(right + "/e.jpg");
        // Refresh is not limited to the active pane. Each pane relists: the left with a.jpg,
        // b.cr2, Sub and d.jpg, the right with c.jpg and e.jpg.
        post(NotificationNames::refreshFileExplorers);
        QTRY_COMPARE(m_left->state.files().size(), 4);
        QTRY_COMPARE(m_right->state.files().size(), 2);
    }

    void sourcesAlreadyInTheFolderAreLeftOut()
    {
        const QString path = folder("here", {"a.jpg"});
        const QString other = folder("there", {"b.jpg"});
        // A path inside the folder is left out even when written through ".." or when it names a
        // file that does not exist, such as c.jpg. Only b.jpg from the other folder survives.
        QCOMPARE(PaneFileCommands::withoutSourcesIn({path + "/a.jpg", other + "/b.jpg", path + "/../here/c.jpg"}, path),
                 QStringList{other + "/b.jpg"});
        // Through a link to the folder too.
        QVERIFY(QFile::link(path, m_dir.filePath("link")));
        QCOMPARE(PaneFileCommands::withoutSourcesIn({m_dir.filePath("link") + "/a.jpg"}, path), QStringList{});
    }

    void dropsCopyOrMoveEveryFile()
    {
        const QString from = folder("from", {"a.jpg", "b c.jpg", "ü.jpg", "m.jpg"});
        const QString to = folder("to", {});
        open(*m_right, to);
        // Names with a space and a non-ASCII letter go in as plain paths. false means copy, so the
        // sources stay.
        m_right->commands.dropFiles({from + "/a.jpg", from + "/b c.jpg", from + "/ü.jpg"}, false);
        waitForIdle(*m_right);
        QCOMPARE(TestFiles::entryNames(to), (QStringList{"a.jpg", "b c.jpg", "ü.jpg"}));
        QCOMPARE(undoStack().last().type, Operation::OperationType::copy);
        QCOMPARE(undoStack().last().sourceURLs.size(), 3);
        // Shift held: a move.
        m_right->commands.dropFiles({from + "/m.jpg"}, true);
        waitForIdle(*m_right);
        QVERIFY(!QFile::exists(from + "/m.jpg"));
        QVERIFY(QFile::exists(to + "/m.jpg"));
        QCOMPARE(undoStack().last().type, Operation::OperationType::move);
        QTRY_COMPARE(m_right->state.files().size(), 4);
        // Names that collide go through the dialog; nothing moves before the answer.
        QSignalSpy dialog(&m_right->commands, &PaneFileCommands::conflictDialogRequested);
        m_right->commands.dropFiles({from + "/a.jpg"}, true);
        QCOMPARE(dialog.size(), 1);
        QVERIFY(QFile::exists(from + "/a.jpg"));
        // Abort at the dialog leaves the source where it was and the undo stack at its two earlier
        // entries.
        m_right->commands.resolveConflicts(Resolution::abort);
        QVERIFY(QFile::exists(from + "/a.jpg"));
        QCOMPARE(undoStack().size(), 2);
        // A drop without a folder does nothing.
        open(*m_left, {});
        m_left->commands.dropFiles({from + "/a.jpg"}, false);
        QVERIFY(!m_left->commands.isBusy());
    }

    void dropsThatWouldMoveAFolderIntoItselfAreRefused_data()
    {
        QTest::addColumn<QString>("dropped"); // relative to the test folder; "/" for the root
        QTest::addColumn<QString>("paneFolder");
        QTest::newRow("the root") << "/"
                                  << "tree/inner";
        QTest::newRow("onto itself") << "tree"
                                     << "tree";
        QTest::newRow("into its own child") << "tree"
                                            << "tree/inner";
    }
    void dropsThatWouldMoveAFolderIntoItselfAreRefused()
    {
        QFETCH(QString, dropped);
        QFETCH(QString, paneFolder);
        // Creates tree and tree/inner, with x.jpg inside inner.
        folder("tree/inner", {"x.jpg"});
        open(*m_left, m_dir.filePath(paneFolder));
        // The root is passed as "/" itself rather than as a path under the test folder.
        const QString source = dropped == "/" ? dropped : m_dir.filePath(dropped);
        for (bool move : {false, true}) {
            // The batch puts other.jpg, which does not exist, beside the offending folder. The
            // whole drop is refused, with no transfer and no dialog.
            m_left->commands.dropFiles({m_dir.filePath("other.jpg"), source}, move);
            QVERIFY(!m_left->commands.isBusy());
            QVERIFY(!m_left->commands.showConflictDialog());
        }
        // One error per drop, for the copy and the move alike.
        QCOMPARE(m_left->errors, (QStringList{"Invalid destination folder.", "Invalid destination folder."}));
        QCOMPARE(TestFiles::entryNames(m_dir.filePath("tree")), QStringList{"inner"});
        QCOMPARE(TestFiles::entryNames(m_dir.filePath("tree/inner")), QStringList{"x.jpg"});
        QVERIFY(undoStack().isEmpty());
    }
};

QTEST_GUILESS_MAIN(PaneFileCommandsTest)
#include "tst_panefilecommands.moc"
