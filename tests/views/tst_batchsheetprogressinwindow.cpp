#include "batch/ResizeSheetModel.h"
#include "state/AppState.h"
#include "support/ImageFixtures.h"
#include "support/TestFiles.h"
#include "views/AssembledWindowTest.h"
#include "views/MainToolbar.h"
#include "views/batch/BatchFileListModel.h"
#include "views/batch/BatchFileRowDelegate.h"
#include "views/batch/ProgressLine.h"
#include "views/batch/ResizeView.h"
#include "views/layers/MainLayerHost.h"

#include <QAbstractItemView>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>

namespace {

// Counts the paint events a widget receives.
class PaintCounter : public QObject
{
public:
    explicit PaintCounter(QWidget *watched) { watched->installEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++count;
        return false;
    }
};

// Delivers the reports of a run (the queued calls that carry its progress
// to the UI thread) itself, and counts the paint events any widget receives
// while one of them is being handled.
class PaintsInsideReports : public QObject
{
public:
    explicit PaintsInsideReports(QObject *run) : m_run(run) { qApp->installEventFilter(this); }
    ~PaintsInsideReports() override { qApp->removeEventFilter(this); }
    int reports = 0;
    int paints = 0;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && m_inReport)
            ++paints;
        if (event->type() != QEvent::MetaCall || watched != m_run || m_inReport)
            return false;
        m_inReport = true;
        ++reports;
        watched->event(event);
        m_inReport = false;
        return true;
    }

private:
    QObject *m_run;
    bool m_inReport = false;
};

// The rows' own painter, counting how often the list asks for a row's size.
class SizeCountingDelegate : public BatchFileRowDelegate
{
public:
    using BatchFileRowDelegate::BatchFileRowDelegate;
    mutable int sizeRequests = 0;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        ++sizeRequests;
        return BatchFileRowDelegate::sizeHint(option, index);
    }
};

QPushButton *pushButtonNamed(QWidget *root, const QString &text)
{
    for (QPushButton *button : root->findChildren<QPushButton *>()) {
        if (button->text() == text)
            return button;
    }
    return nullptr;
}

} // namespace

// The resize sheet following a long run in the window as the application
// assembles it, started the way a user starts it: the photos selected with
// Ctrl+A, the toolbar's Resize, the output folder chosen and Resize clicked.
class BatchSheetProgressInWindowTest : public AssembledWindowTest
{
    Q_OBJECT

    static constexpr int kPhotos = 320;
    QString m_photos;
    QString m_out;
    ResizeView *m_sheet = nullptr;

    // The window over the photos (left) and the empty output folder (right),
    // every photo selected and the resize sheet open, ready to run.
    void openSheet()
    {
        makeAppState();
        QVERIFY(showWindow(m_photos, m_out, {}));
        QTRY_COMPARE_WITH_TIMEOUT(pane(PaneIdentifier::left)->state().files().size(), kPhotos, 30'000);
        pane(PaneIdentifier::left)->setFocus();
        press(Qt::Key_A, Qt::ControlModifier);
        QTRY_COMPARE(m_appState->selectionState().currentSelection().size(), kPhotos);
        QToolButton *resize = window().toolbar()->button(QStringLiteral("Resize"));
        QVERIFY(resize && resize->isEnabled());
        QTest::mouseClick(resize, Qt::LeftButton);
        m_sheet = qobject_cast<ResizeView *>(window().layerHost()->modalContent());
        QVERIFY(m_sheet);
        m_sheet->chooseFolder = [this](const QString &) { return std::optional<QString>(m_out); };
        QPushButton *choose = pushButtonNamed(m_sheet, QStringLiteral("Choose..."));
        QVERIFY(choose);
        QTest::mouseClick(choose, Qt::LeftButton);
        QTRY_VERIFY(m_sheet->resizeButton()->isEnabled());
    }

    void runToTheEnd()
    {
        QTest::mouseClick(m_sheet->resizeButton(), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(m_sheet->model().isComplete(), 240'000);
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_photos = TestFiles::createFolder(m_dir.filePath(QStringLiteral("photos")));
        const QString first = m_photos + QStringLiteral("/IMG_0000.jpg");
        QVERIFY(ImageFixtures::makeJpeg(first, 48, 32));
        for (int i = 1; i < kPhotos; ++i)
            QVERIFY(QFile::copy(first, m_photos + QStringLiteral("/IMG_%1.jpg").arg(i, 4, 10, QChar(u'0'))));
    }
    void init()
    {
        m_out = TestFiles::createFolder(m_dir.filePath(QStringLiteral("out")));
        m_sheet = nullptr;
    }
    void cleanup()
    {
        closeWindowAndState();
        QDir(m_out).removeRecursively();
    }

    // Every file is written and every row and the footer end with it: the
    // sheet keeps up with a run that reports hundreds of files in quick
    // succession. The window paints between the run's reports, never inside
    // one: a report that paints at once puts a paint of the window into the
    // middle of every file's report, hundreds of times over a long run.
    void longRunEndsWithEveryFile()
    {
        openSheet();
        auto *progress = m_sheet->findChild<ProgressLine *>();
        QVERIFY(progress);
        QTest::mouseClick(m_sheet->resizeButton(), Qt::LeftButton);
        QVERIFY(m_sheet->model().run());
        PaintsInsideReports watch(m_sheet->model().run());
        QTRY_VERIFY_WITH_TIMEOUT(m_sheet->model().isComplete(), 240'000);
        QVERIFY(watch.reports > kPhotos);
        QCOMPARE(watch.paints, 0);
        QCOMPARE(m_sheet->model().processedCount(), kPhotos);
        QCOMPARE(m_sheet->model().failedCount(), 0);
        QCOMPARE(QDir(m_out).entryList(QDir::Files).size(), kPhotos);
        QCOMPARE(progress->value(), kPhotos);
        QAbstractItemModel *rows = m_sheet->findChild<QAbstractItemView *>()->model();
        QCOMPARE(rows->rowCount(), kPhotos);
        for (int row = 0; row < kPhotos; ++row)
            QCOMPARE(rows->index(row, 0).data(BatchFileListModel::StatusRole).toInt(),
                     int(FileProcessingStatus::State::completed));
    }

    // A file's progress repaints its row and the footer, not the whole sheet:
    // the parts of the sheet that do not change are not painted again while
    // the run goes on.
    void runRepaintsOnlyWhatChanges()
    {
        openSheet();
        QLabel *title = nullptr;
        for (QLabel *label : m_sheet->findChildren<QLabel *>()) {
            if (label->text() == QStringLiteral("Custom Size"))
                title = label;
        }
        QVERIFY(title && title->isVisible());
        QTRY_VERIFY(m_sheet->resizeButton()->isEnabled());
        QCoreApplication::processEvents();
        PaintCounter titlePaints(title);
        // Counted from the first file's end on: starting the run changes the
        // sheet's header and footer, and may lay it out once.
        bool counting = false;
        const QMetaObject::Connection follow = connect(&m_sheet->model(), &ResizeSheetModel::runChanged, this, [&] {
            if (!counting && m_sheet->model().processedCount() > 0) {
                counting = true;
                titlePaints.count = 0;
            }
        });
        runToTheEnd();
        disconnect(follow);
        QVERIFY(counting);
        QCOMPARE(titlePaints.count, 0);
    }

    // A file's status changes how its row looks, never its size: following
    // the run does not lay the whole list out again at every file, which
    // would make each file cost as much as the list is long. (The sheet's
    // own changes around the start of the run may lay it out a few times.)
    void runDoesNotLayOutTheListAgain()
    {
        openSheet();
        auto *list = m_sheet->findChild<QAbstractItemView *>();
        QVERIFY(list);
        auto *rows = new SizeCountingDelegate(list);
        list->setItemDelegate(rows);
        QTRY_VERIFY(rows->sizeRequests >= kPhotos); // laid out once for the new delegate
        QCoreApplication::processEvents();
        rows->sizeRequests = 0;
        runToTheEnd();
        QVERIFY2(rows->sizeRequests < 8 * kPhotos,
                 qPrintable(QStringLiteral("%1 row sizes asked for during the run").arg(rows->sizeRequests)));
    }
};

QTEST_MAIN(BatchSheetProgressInWindowTest)
#include "tst_batchsheetprogressinwindow.moc"
