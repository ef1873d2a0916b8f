#include "batch/MetadataAdjustmentModel.h"
#include "batch/ResizeSheetModel.h"
#include "platform/UserDefaults.h"
#include "state/AppState.h"
#include "state/SelectionState.h"
#include "support/ImageFixtures.h"
#include "support/TestFiles.h"
#include "views/batch/BatchFileListModel.h"
#include "views/batch/MetadataAdjustmentView.h"
#include "views/batch/ResizeView.h"

#include <QAbstractItemView>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

using DateMode = MetadataAdjustmentModel::DateMode;

// How the resize and metadata sheets follow a run: each status change
// touches the row of its file and the footer, never the whole list.
class BatchSheetProgressTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_root;
    std::unique_ptr<AppState> m_state;
    QList<FileItem> m_files;

    // A sheet of either kind, ready to run over the selected files.
    std::unique_ptr<QWidget> readySheet(const QString &kind, QPushButton **action, std::function<bool()> *complete)
    {
        if (kind == QStringLiteral("resize")) {
            auto *sheet = new ResizeView(*m_state);
            TestFiles::createFolder(m_root->filePath("out"));
            sheet->model().setOutputFolder(m_root->filePath("out"));
            *action = sheet->resizeButton();
            *complete = [sheet] { return sheet->model().isComplete(); };
            return std::unique_ptr<QWidget>(sheet);
        }
        auto *sheet = new MetadataAdjustmentView(*m_state);
        sheet->model().setModeOn(DateMode::shiftByOffset, true);
        sheet->model().applyPreset(MetadataAdjustmentModel::quickPresets().at(1)); // +1 hour
        *action = sheet->applyButton();
        *complete = [sheet] { return sheet->model().isComplete(); };
        return std::unique_ptr<QWidget>(sheet);
    }

    static int widgetCount(QWidget *root) { return int(root->findChildren<QWidget *>().size()); }

private Q_SLOTS:
    void init()
    {
        UserDefaults::store().clear();
        m_root = std::make_unique<QTemporaryDir>();
        m_state = std::make_unique<AppState>();
        QSet<FileItem> selection;
        m_files.clear();
        for (int i = 0; i < 30; ++i) {
            const QString path = m_root->filePath(QStringLiteral("f%1.jpg").arg(i, 2, 10, QChar(u'0')));
            QVERIFY(ImageFixtures::makeJpeg(path, 40, 30));
            selection.insert(FileItem(path));
        }
        m_state->selectionState().setLeftPaneSelection(selection);
    }
    void cleanup()
    {
        m_state.reset();
        m_root.reset();
    }

    void runMakesNoWidgetsPerStatus_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("resize") << "resize";
        QTest::newRow("metadata") << "metadata";
    }
    // Rebuilding the rows on every status change piled up thousands of
    // widgets on large runs; the rows are painted instead, so the sheet's
    // widgets stay as they were while the files move.
    void runMakesNoWidgetsPerStatus()
    {
        QFETCH(QString, kind);
        QPushButton *action = nullptr;
        std::function<bool()> complete;
        std::unique_ptr<QWidget> sheet = readySheet(kind, &action, &complete);
        sheet->resize(850, 700);
        sheet->show();
        QTRY_VERIFY_WITH_TIMEOUT(action->isEnabled(), 20000);
        QCoreApplication::processEvents();
        const int before = widgetCount(sheet.get());
        int most = before;
        int seen = 0;
        // Counted at every status change, before any deferred deletion.
        const auto count = [&] {
            ++seen;
            most = std::max(most, widgetCount(sheet.get()));
        };
        if (auto *resize = qobject_cast<ResizeView *>(sheet.get()))
            connect(&resize->model(), &ResizeSheetModel::runChanged, sheet.get(), count);
        if (auto *metadata = qobject_cast<MetadataAdjustmentView *>(sheet.get()))
            connect(&metadata->model(), &MetadataAdjustmentModel::runChanged, sheet.get(), count);
        action->click();
        QTRY_VERIFY_WITH_TIMEOUT(complete(), 60000);
        QVERIFY(seen >= 30);
        QVERIFY2(most - before <= 8,
                 qPrintable(QStringLiteral("%1 widgets before the run, %2 during it").arg(before).arg(most)));
    }

    // Every row ends with its own file's outcome, pending before the run.
    void rowsShowEachFilesStatus()
    {
        QPushButton *action = nullptr;
        std::function<bool()> complete;
        std::unique_ptr<QWidget> sheet = readySheet(QStringLiteral("resize"), &action, &complete);
        sheet->resize(700, 600);
        sheet->show();
        auto *list = sheet->findChild<QAbstractItemView *>();
        QVERIFY(list);
        QAbstractItemModel *rows = list->model();
        QCOMPARE(rows->rowCount(), 30);
        using State = FileProcessingStatus::State;
        const auto stateOf = [rows](int row) {
            return State(rows->index(row, 0).data(BatchFileListModel::StatusRole).toInt());
        };
        QCOMPARE(stateOf(0), State::pending);
        // One file is gone before the run reaches it: its row alone fails.
        const QString gone = rows->index(7, 0).data().toString();
        QVERIFY(QFile::remove(m_root->filePath(gone)));
        action->click();
        QTRY_VERIFY_WITH_TIMEOUT(complete(), 60000);
        for (int row = 0; row < 30; ++row)
            QCOMPARE(stateOf(row), row == 7 ? State::failed : State::completed);
    }
};

QTEST_MAIN(BatchSheetProgressTest)
#include "tst_batchsheetprogress.moc"
