#include "batch/RenameSheetModel.h"
#include "state/AppState.h"
#include "state/SelectionState.h"
#include "state/UIModalState.h"
#include "views/BatchSheetTest.h"
#include "views/batch/RenameView.h"

#include <QAbstractButton>
#include <QAbstractItemModel>
#include <QFileInfo>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTreeView>

// What the batch sheets do beyond their looks: applying a rename in the
// background, and the unusable names their rows explain.
class BatchSheetBehaviourTest : public BatchSheetTest
{
    Q_OBJECT

private Q_SLOTS:
    void init() { makeState(); }
    void cleanup() { dropState(); }

    // Apply Rename returns at once with the sheet busy (its progress
    // indicator shown, Apply disabled); the renames finish afterwards and
    // close the sheet.
    void applyRenameRunsAfterTheClick()
    {
        m_state->selectionState().setLeftPaneSelection(files({"a.jpg", "b.jpg"}));
        m_state->modalState().setActiveModal(UIModalState::ActiveModal::rename);
        RenameView view(*m_state);
        view.resize(750, 550);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QTRY_VERIFY(view.model().isMetadataLoaded());
        buttonNamed(&view, "Custom Pattern")->click();
        view.patternField()->selectAll();
        QTest::keyClicks(view.patternField(), "new_{original}");
        QVERIFY(view.applyButton()->isEnabled());

        QTest::mouseClick(view.applyButton(), Qt::LeftButton);
        QVERIFY(view.model().isApplying());
        QCOMPARE(m_state->modalState().activeModal(), UIModalState::ActiveModal::rename);
        QVERIFY(!view.applyButton()->isEnabled());
        QProgressBar *busy = nullptr;
        for (QProgressBar *bar : view.findChildren<QProgressBar *>())
            if (bar->maximum() == 0 && bar->isVisibleTo(&view))
                busy = bar;
        QVERIFY(busy);

        QTRY_VERIFY(!m_state->modalState().activeModal());
        QVERIFY(!view.model().isApplying());
        QVERIFY(QFileInfo::exists(path("new_a.jpg")) && QFileInfo::exists(path("new_b.jpg")));
        QCOMPARE(m_state->undoService().undoStack().size(), 2);
    }

    // A name that is itself unusable says why in its row: as the row's
    // tooltip and in what a screen reader reads.
    void unusableNameExplainsItself()
    {
        m_state->selectionState().setLeftPaneSelection(files({"a.jpg", "b.jpg"}));
        RenameView view(*m_state);
        view.resize(750, 550);
        view.show();
        QTRY_VERIFY(view.model().isMetadataLoaded());
        buttonNamed(&view, "Custom Pattern")->click();
        view.patternField()->selectAll();
        QTest::keyClicks(view.patternField(), QString(300, u'n') + QStringLiteral("{counter}"));
        QAbstractItemModel *rows = view.previewList()->model();
        QCOMPARE(rows->rowCount(), 2);
        const QString reason = QStringLiteral("The name is longer than 255 bytes.");
        QCOMPARE(rows->index(0, 0).data(Qt::ToolTipRole).toString(), reason);
        QVERIFY(rows->index(0, 0).data(Qt::AccessibleTextRole).toString().endsWith(reason));

        // A plain clash has no reason of its own: no tooltip.
        view.patternField()->selectAll();
        QTest::keyClicks(view.patternField(), QStringLiteral("same"));
        QVERIFY(view.model().previews().at(1).hasConflict);
        QVERIFY(rows->index(1, 0).data(Qt::ToolTipRole).toString().isEmpty());
    }
};

QTEST_MAIN(BatchSheetBehaviourTest)
#include "tst_batchsheetbehaviour.moc"
