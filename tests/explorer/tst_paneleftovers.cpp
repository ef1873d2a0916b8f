// A paste that replaces a folder whose old contents cannot all be deleted
// still replaces it; the pane then says what remains of the old folder and
// where, instead of reporting plain success.

#include "explorer/ExplorerPaneState.h"
#include "explorer/PaneCommandHandlers.h"
#include "explorer/PaneFileCommands.h"
#include "explorer/PaneSelectionController.h"
#include "platform/LogSink.h"
#include "platform/NotificationHub.h"
#include "platform/NotificationNames.h"
#include "services/FileFaults.h"
#include "state/AppState.h"
#include "support/TestFiles.h"

#include <QtTest>

namespace {
using Resolution = FileSystemService::ConflictResolution;

// One pane without widgets whose error prompt records its messages.
struct Pane
{
    // The members are built in the order they are declared, so state, selection and commands all
    // exist before handlers takes them; reordering the fields would hand handlers objects that are
    // not yet constructed.
    Pane(AppState &appState, PaneIdentifier id)
        : state(appState, id), selection(state), commands(state), handlers(state, selection, commands)
    {
        PaneFileCommands::Prompts prompts;
        // Every delete is confirmed and every new-folder prompt is cancelled. Only showError has
        // an effect, and it captures this, so a Pane must stay where it was built.
        prompts.confirmDelete = [](int) { return true; };
        prompts.askNewFolderName = [] { return std::optional<QString>(); };
        prompts.showError = [this](const QString &message) { errors.append(message); };
        commands.setPrompts(prompts);
    }

    ExplorerPaneState state;
    PaneSelectionController selection;
    PaneFileCommands commands;
    PaneCommandHandlers handlers;
    // Error messages in the order the pane showed them; the test expects exactly one.
    QStringList errors;
};
} // namespace

class PaneLeftoversTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // An empty sink keeps log output out of the test run.
        LogSink::setSink([](const LogRecord &) {});
    }

    void aReplaceThatLeavesTheOldFolderBehindSaysSo()
    {
        QTemporaryDir root;
        QVERIFY(root.isValid());
        // No Trash to take the old folder: it is swapped out and deleted.
        const QString dataHome = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
        QVERIFY(QDir().mkpath(dataHome));
        // A plain file stands where the Trash folder would be created, so no Trash folder can
        // exist there.
        TestFiles::createFile(dataHome + QStringLiteral("/Trash"), "not a folder");
        TestFiles::createFile(root.filePath("from/Album/new.jpg"), "new");
        TestFiles::createFile(root.filePath("to/Album/kept/old.jpg"), "old");
        // The locked kept folder is what the replace cannot delete. If the platform cannot lock
        // it, the test is skipped with the fixture's reason. The unique_ptr keeps the lock for the
        // whole test.
        auto locked = std::make_unique<FileFaults::UnwritableFolder>(root.filePath("to/Album/kept"));
        if (!locked->isActive())
            QSKIP(qPrintable(locked->reason()));

        AppState appState;
        // Show every file type, so the listings are not filtered.
        appState.preferencesState().setFileTypeFilter(FileTypeFilter::all);
        Pane left(appState, PaneIdentifier::left);
        Pane right(appState, PaneIdentifier::right);
        appState.navigationState().setLeftPanePath(root.filePath("from"));
        appState.navigationState().setRightPanePath(root.filePath("to"));
        // Each pane must finish its first listing before the copy and paste, or the selection and
        // the conflict check would see no files.
        for (Pane *pane : {&left, &right}) {
            pane->state.loadFiles();
            QTRY_VERIFY(!pane->state.isLoading());
        }
        // "from" holds only Album, so it is the one file selected.
        QCOMPARE(left.state.files().size(), 1);
        appState.selectionState().setActivePane(PaneIdentifier::left);
        left.state.setSelection({left.state.files().first()});
        // The active pane is switched between the two posts so the copy is taken from the left
        // pane and the paste lands in the right one.
        NotificationHub::instance().post(NotificationNames::copySelectedFiles);
        appState.selectionState().setActivePane(PaneIdentifier::right);
        NotificationHub::instance().post(NotificationNames::pasteFiles);
        // Album exists on both sides, so exactly one conflict waits.
        QCOMPARE(right.commands.pendingConflicts().size(), 1);
        right.commands.resolveConflicts(Resolution::replace);
        QTRY_VERIFY(!right.commands.isBusy());

        QCOMPARE(TestFiles::readAll(root.filePath("to/Album/new.jpg")), QByteArray("new"));
        QCOMPARE(right.errors.size(), 1);
        QVERIFY2(right.errors.first().contains(QStringLiteral("“Album” was replaced")),
                 qPrintable(right.errors.first()));
        // The message must name a path inside "to" starting with a dot, where the remains of the
        // old folder are kept.
        QVERIFY2(right.errors.first().contains(root.filePath("to/.")), qPrintable(right.errors.first()));

        // Background queue work and listings must end before the chattr loop and the temporary
        // folder removal.
        appState.fileOperationQueue().waitForIdle();
        appState.fileSystemService().waitForListings();
        // Free the fixture so the temporary folder can go.
        for (const QString &name :
             QDir(root.filePath("to")).entryList(QDir::Hidden | QDir::Dirs | QDir::NoDotAndDotDot))
            FileFaults::runQuietly(QStringLiteral("chattr"),
                                   {QStringLiteral("-i"), root.filePath("to/" + name + "/kept")});
    }
};

// The test runs with an event loop but no GUI, which the QTRY waits rely on.
QTEST_GUILESS_MAIN(PaneLeftoversTest)
#include "tst_paneleftovers.moc"
