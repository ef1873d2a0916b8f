#include "batch/RenameSheetModel.h"
#include "services/TemplateService.h"
#include "state/AppState.h"
#include "state/SelectionState.h"
#include "state/UIModalState.h"
#include "support/TestFiles.h"
#include "views/batch/RenameView.h"

#include <QAbstractButton>
#include <QAbstractItemModel>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>

namespace {

QAbstractButton *buttonNamed(QWidget *root, const QString &text)
{
    for (QAbstractButton *button : root->findChildren<QAbstractButton *>()) {
        if (button->text() == text || button->accessibleName() == text)
            return button;
    }
    return nullptr;
}

} // namespace

// What the batch sheets do beyond their looks: applying a rename in the
// background, and the unusable names their rows explain.
class BatchSheetBehaviourTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_root;
    std::unique_ptr<AppState> m_state;

    QString path(const QString &name) const { return m_root->filePath(name); }
    QSet<FileItem> files(const QStringList &names)
    {
        QSet<FileItem> result;
        for (const QString &name : names)
            result.insert(FileItem(TestFiles::createFile(path(name), "x")));
        return result;
    }

private Q_SLOTS:
    void init()
    {
        m_root = std::make_unique<QTemporaryDir>();
        m_state = std::make_unique<AppState>();
        m_state->templateService().setTemplates({});
    }
    void cleanup()
    {
        m_state.reset();
        m_root.reset();
    }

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
