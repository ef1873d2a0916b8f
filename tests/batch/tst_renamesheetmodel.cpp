/*
 * Tests the rename sheet's model end to end. It covers the order of files (pairs first), counters
 * and preview rebuilding, and applying renames on a worker thread. Applying records undo entries,
 * clears both pane selections, posts one explorer refresh and closes the rename modal. The other
 * side covers failure, cancel and conflicts. Each test starts with a fresh temporary folder and
 * AppState that has no templates and the rename modal open, so closing and template preselection
 * can be observed.
 */
#include "batch/RenameSheetModel.h"

#include "platform/NotificationHub.h"
#include "services/PairingService.h"
#include "services/TemplateService.h"
#include "services/UndoService.h"
#include "state/AppState.h"
#include "state/SelectionState.h"
#include "state/UIModalState.h"
#include "support/FakeItems.h"
#include "support/TestFiles.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using Modal = UIModalState::ActiveModal;

class RenameSheetModelTest : public QObject
{
    Q_OBJECT

private:
    QString path(const QString &name) const { return m_root->filePath(name); }
    // Each file is created with its own name as content. A set is returned, so the order given
    // here is not kept; the model sets the order itself.
    QSet<FileItem> files(const QStringList &names)
    {
        QSet<FileItem> result;
        for (const QString &name : names)
            result.insert(FileItem(TestFiles::createFile(path(name), name.toUtf8())));
        return result;
    }
    // Collects the new names in the model's preview order, which is the rename order.
    static QStringList previewNames(const RenameSheetModel &model)
    {
        QStringList names;
        for (const auto &preview : model.previews())
            names.append(preview.newName);
        return names;
    }
    // The wait is skipped when loading has already ended, because the signal would not come again
    // and the wait would time out.
    void waitForMetadata(RenameSheetModel &model)
    {
        if (!model.isMetadataLoaded())
            QVERIFY(QSignalSpy(&model, &RenameSheetModel::metadataLoaded).wait(10000));
    }

    std::unique_ptr<QTemporaryDir> m_root;
    std::unique_ptr<AppState> m_state;

private Q_SLOTS:
    void init()
    {
        m_root = std::make_unique<QTemporaryDir>();
        QVERIFY(m_root->isValid());
        m_state = std::make_unique<AppState>();
        // No templates unless a test installs some, so nothing is preselected. The modal is set to
        // rename so tests can see the sheet close it.
        m_state->templateService().setTemplates({});
        m_state->modalState().setActiveModal(Modal::rename);
    }
    void cleanup()
    {
        m_state.reset();
        m_root.reset();
    }

    // A JPG with a raw file of the same base name forms a pair. Pairs come first, JPG before raw,
    // and the rest follow in natural order. In the second list the z pair leads despite its name,
    // "a" sorts before "B" regardless of case, and img9 sorts before img10 by number.
    void pairsComeFirstWithTheirRawFilesThenTheRestInNaturalOrder()
    {
        using namespace FakeItems;
        const QList<FileItem> input{item("IMG_0002.JPG"), item("IMG_0002.CR2"), item("IMG_0001.JPG"),
                                    item("IMG_0001.CR2"), item("notes.txt")};
        PairingService pairing;
        QCOMPARE(names(RenameSheetModel::orderFilesWithPairs(input, pairing)),
                 (QStringList{"IMG_0001.JPG", "IMG_0001.CR2", "IMG_0002.JPG", "IMG_0002.CR2", "notes.txt"}));
        const QList<FileItem> loose{item("img10.jpg"), item("B.jpg"), item("a.jpg"),   item("img9.jpg"),
                                    item("z.jpg"),     item("z.CR2"), item("lone.CR2")};
        QCOMPARE(names(RenameSheetModel::orderFilesWithPairs(loose, pairing)),
                 (QStringList{"z.jpg", "z.CR2", "a.jpg", "B.jpg", "img9.jpg", "img10.jpg", "lone.CR2"}));
    }

    // The counter runs in rename order, padded to three digits, and extensions come out
    // lower-case.
    void countersFollowTheRenameOrder()
    {
        m_state->selectionState().setLeftPaneSelection(
            files({"IMG_0002.JPG", "IMG_0002.CR2", "IMG_0001.JPG", "IMG_0001.CR2", "notes.txt"}));
        RenameSheetModel model(*m_state);
        model.handleAppear();
        waitForMetadata(model);
        model.setUseCustomPattern(true);
        model.setCustomPattern(QStringLiteral("{counter}"));
        QCOMPARE(previewNames(model), (QStringList{"001.jpg", "002.cr2", "003.jpg", "004.cr2", "005.txt"}));
    }

    void foldersOnlyGiveNoFilesAndNoPreviews()
    {
        TestFiles::createFolder(path("sub"));
        m_state->selectionState().setLeftPaneSelection({FileItem(path("sub"))});
        RenameSheetModel model(*m_state);
        QVERIFY(model.filesToRename().isEmpty());
        model.handleAppear();
        waitForMetadata(model);
        QVERIFY(model.previews().isEmpty());
        QVERIFY(!model.canApply());
    }

    // The previews are rebuilt when the pattern in force or the template
    // changes, and at the end of the metadata load; nothing else rebuilds them.
    void regenerationTriggers()
    {
        m_state->templateService().setTemplates(Template::defaultTemplates());
        m_state->selectionState().setLeftPaneSelection(files({"a.jpg"}));
        RenameSheetModel model(*m_state);
        QSignalSpy rebuilt(&model, &RenameSheetModel::previewsChanged);
        model.handleAppear();
        QVERIFY(model.selectedTemplate());
        QCOMPARE(model.selectedTemplate()->name, QStringLiteral("Date Prefix"));
        // With the default templates, "Date Prefix" is preselected on appear, which changes the
        // pattern in force and so rebuilds at least once.
        QVERIFY(rebuilt.count() >= 1); // the preselection changed the pattern
        waitForMetadata(model);
        const int afterLoad = rebuilt.count();

        // Custom mode while the pattern stays "{original}"... the template's
        // pattern differs, so switching changes the pattern in force.
        model.setUseCustomPattern(true);
        QCOMPARE(rebuilt.count(), afterLoad + 1);
        model.setCustomPattern(QStringLiteral("{original}_x"));
        QCOMPARE(rebuilt.count(), afterLoad + 2);
        QCOMPARE(previewNames(model), QStringList{"a_x.jpg"});

        // A change of the selection alone does not rebuild them.
        m_state->selectionState().setLeftPaneSelection(files({"a.jpg", "b.jpg"}));
        QCOMPARE(model.filesToRename().size(), 2);
        QCOMPARE(model.previews().size(), 1);
        QCOMPARE(rebuilt.count(), afterLoad + 2);
        // Inserting a token changes the custom pattern to "{original}_x{counter}", which triggers
        // the rebuild over both files.
        model.insertToken(QStringLiteral("{counter}"));
        QCOMPARE(previewNames(model), (QStringList{"a_x001.jpg", "b_x002.jpg"}));
    }

    // With no templates installed the pattern falls back to "{original}". Nothing would change,
    // yet apply stays enabled.
    void withoutRenamingTemplatesTheNameIsKept()
    {
        m_state->selectionState().setLeftPaneSelection(files({"IMG_0001.jpg"}));
        RenameSheetModel model(*m_state);
        model.handleAppear();
        QVERIFY(!model.selectedTemplate());
        QCOMPARE(model.effectivePattern(), QStringLiteral("{original}"));
        waitForMetadata(model);
        QCOMPARE(model.changeCount(), 0);
        QVERIFY(model.canApply());
    }

    // One record per renamed file, in rename order; undo takes the last first.
    void applyRecordsOneUndoPerRenamedFile()
    {
        m_state->selectionState().setLeftPaneSelection(files({"a.jpg", "b.jpg", "keep.jpg"}));
        m_state->selectionState().setRightPaneSelection(files({"other.jpg"}));
        RenameSheetModel model(*m_state);
        model.handleAppear();
        waitForMetadata(model);
        model.setUseCustomPattern(true);
        // keep.jpg keeps its name; a and b get a suffix.
        model.setCustomPattern(QStringLiteral("{original}"));
        QCOMPARE(model.changeCount(), 0);
        model.setCustomPattern(QStringLiteral("{original}_r"));
        QList<FileSystemService::RenamePreview> previews = model.previews();
        int refreshes = 0;
        QObject observer;
        NotificationHub::instance().observe(QStringLiteral("refreshFileExplorers"), &observer,
                                            [&refreshes](const QVariant &) { ++refreshes; });
        model.applyRenames();
        QTRY_VERIFY(!model.isApplying()); // the moves end on a worker thread
        QVERIFY(!model.error());
        const auto &stack = m_state->undoService().undoStack();
        QCOMPARE(stack.size(), 3);
        QCOMPARE(stack.at(0).sourceURLs, QStringList{path("a.jpg")});
        QCOMPARE(stack.at(0).destinationURLs, QStringList{path("a_r.jpg")});
        QCOMPARE(stack.at(2).destinationURLs, QStringList{path("keep_r.jpg")});
        QVERIFY(m_state->selectionState().leftPaneSelection().isEmpty());
        QVERIFY(m_state->selectionState().rightPaneSelection().isEmpty());
        QCOMPARE(refreshes, 1);
        QVERIFY(!m_state->modalState().activeModal());
        m_state->undoService().undo();
        QVERIFY(QFile::exists(path("keep.jpg")));
        QVERIFY(QFile::exists(path("a_r.jpg")));
    }

    // 10 older records plus 60 new ones make 70, and the stack keeps the newest 50. The 10 old
    // records and the first 10 renames (n001 to n010) are dropped, so n011 is the oldest left.
    // Recording new renames also empties the redo stack.
    void sixtyRenamesKeepTheNewestFifty()
    {
        QStringList names;
        for (int i = 0; i < 60; ++i)
            names.append(QStringLiteral("f%1.jpg").arg(i, 2, 10, QChar(u'0')));
        m_state->selectionState().setLeftPaneSelection(files(names));
        for (int i = 0; i < 10; ++i)
            m_state->undoService().record(UndoService::UndoableOperation::make(
                UndoService::UndoableOperation::OperationType::rename, {"/x"}, {"/y"}));
        RenameSheetModel model(*m_state);
        model.setUseCustomPattern(true);
        model.setCustomPattern(QStringLiteral("n{counter}"));
        model.applyRenames();
        QTRY_VERIFY(!model.isApplying()); // the moves end on a worker thread
        QCOMPARE(m_state->undoService().undoStack().size(), 50);
        QCOMPARE(m_state->undoService().undoStack().first().destinationURLs, QStringList{path("n011.jpg")});
        QVERIFY(m_state->undoService().redoStack().isEmpty());
    }

    // Previews are built directly, without handleAppear(). The only file keeps its name, so no
    // record is added, the pending redo entry survives, and the sheet still closes.
    void aRunThatChangesNothingStillClosesWithoutRecords()
    {
        m_state->selectionState().setLeftPaneSelection(files({"same.jpg"}));
        m_state->undoService().record(UndoService::UndoableOperation::make(
            UndoService::UndoableOperation::OperationType::rename, {"/x"}, {"/y"}));
        m_state->undoService().undo(); // leaves one entry to redo (nothing at /y: no move)
        const qsizetype redo = m_state->undoService().redoStack().size();
        RenameSheetModel model(*m_state);
        model.generatePreviews();
        model.applyRenames();
        QTRY_VERIFY(!model.isApplying()); // the moves end on a worker thread
        QCOMPARE(m_state->undoService().undoStack().size(), 0);
        QCOMPARE(m_state->undoService().redoStack().size(), redo);
        QVERIFY(!m_state->modalState().activeModal());
    }

    // A failing third move: the sheet stays open with the error, the
    // selections stay, nothing is posted, and the two files already renamed
    // get their undo records.
    void aFailingMoveKeepsTheSheetOpenAndRecordsWhatWasDone()
    {
        const QSet<FileItem> selection = files({"1.jpg", "2.jpg", "3.jpg", "4.jpg"});
        m_state->selectionState().setLeftPaneSelection(selection);
        RenameSheetModel model(*m_state);
        model.setUseCustomPattern(true);
        model.setCustomPattern(QStringLiteral("r{counter}"));
        QVERIFY(model.canApply());
        TestFiles::createFile(path("r003.jpg"), "late");
        int refreshes = 0;
        QObject observer;
        NotificationHub::instance().observe(QStringLiteral("refreshFileExplorers"), &observer,
                                            [&refreshes](const QVariant &) { ++refreshes; });
        model.applyRenames();
        QTRY_VERIFY(!model.isApplying()); // the moves end on a worker thread
        QVERIFY(model.error());
        QVERIFY(model.error()->contains(QStringLiteral("3.jpg")));
        QVERIFY(!model.isApplying());
        QCOMPARE(m_state->undoService().undoStack().size(), 2);
        QCOMPARE(m_state->selectionState().leftPaneSelection(), selection);
        QCOMPARE(refreshes, 0);
        QCOMPARE(m_state->modalState().activeModal(), std::optional(Modal::rename));
        QCOMPARE(TestFiles::readAll(path("r003.jpg")), QByteArray("late"));
    }

    // Dismissing closes the modal without touching files or the selection.
    void cancelTouchesNothing()
    {
        const QSet<FileItem> selection = files({"c.jpg"});
        m_state->selectionState().setLeftPaneSelection(selection);
        RenameSheetModel model(*m_state);
        model.setUseCustomPattern(true);
        model.setCustomPattern(QStringLiteral("d"));
        model.dismiss();
        QVERIFY(QFile::exists(path("c.jpg")));
        QCOMPARE(m_state->selectionState().leftPaneSelection(), selection);
        QVERIFY(!m_state->modalState().activeModal());
    }

    // Two files named "same" give one conflict. An empty pattern gives every file the unusable
    // name ".jpg", so each of the two counts as a conflict.
    void conflictsDisableApply()
    {
        m_state->selectionState().setLeftPaneSelection(files({"x.jpg", "y.jpg"}));
        RenameSheetModel model(*m_state);
        model.setUseCustomPattern(true);
        model.setCustomPattern(QStringLiteral("same"));
        QCOMPARE(model.conflictCount(), 1);
        QVERIFY(!model.canApply());
        model.setCustomPattern(QString());
        QCOMPARE(model.conflictCount(), 2); // ".jpg" is no usable name
    }
};

QTEST_GUILESS_MAIN(RenameSheetModelTest)
#include "tst_renamesheetmodel.moc"
