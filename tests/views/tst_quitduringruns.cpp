// Quitting while work runs: each kind of run is started through the assembled
// window, then the window is closed (or the process gets SIGTERM) and the
// window and application state are destroyed in the order main() destroys
// them. Nothing may crash, every file in hand ends whole or not at all, and
// nothing is written once the state is gone. Where the test can, it holds the
// work at a known point when the application goes (requests held by the model
// server, a batch run's worker held before a given file), so that only the
// quit's stopping and joining can end it.

#include "batch/MetadataAdjustmentModel.h"
#include "batch/ResizeSheetModel.h"
#include "explorer/ExplorerPaneState.h"
#include "platform/NotificationHub.h"
#include "platform/NotificationNames.h"
#include "platform/ServiceAddresses.h"
#include "services/FileBatchRun.h"
#include "services/MarkdownService.h"
#include "state/AppState.h"
#include "support/FakeOllama.h"
#include "support/FakeVisionPeer.h"
#include "support/ImageFixtures.h"
#include "support/TestFiles.h"
#include "views/AssembledWindow.h"
#include "views/FileExplorerView.h"
#include "views/MainWindow.h"
#include "views/batch/MetadataAdjustmentView.h"
#include "views/batch/ResizeView.h"
#include "views/templates/ApplyTemplateView.h"
#include "views/templates/TemplateDetailView.h"
#include "views/templates/TemplateManagerView.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QImageReader>
#include <QPushButton>
#include <QRandomGenerator>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <csignal>
#include <memory>

using Modal = UIModalState::ActiveModal;

namespace {

QAbstractButton *buttonNamed(QWidget *root, const QString &text)
{
    for (QAbstractButton *button : root->findChildren<QAbstractButton *>()) {
        if (button->text() == text || button->accessibleName() == text)
            return button;
    }
    return nullptr;
}

// Whether every image in `folder` decodes completely: a file cut short by a
// quit would fail here.
bool imagesAreWhole(const QString &folder, int *count = nullptr)
{
    const QFileInfoList entries = QDir(folder).entryInfoList(QDir::Files | QDir::Hidden);
    if (count)
        *count = int(entries.size());
    for (const QFileInfo &entry : entries) {
        if (entry.fileName() == QLatin1String("index.md"))
            continue;
        QImageReader reader(entry.filePath());
        if (reader.read().isNull()) {
            qWarning() << "not whole:" << entry.filePath() << reader.errorString();
            return false;
        }
    }
    return true;
}

// The same for every image below `folder`, in sub-folders too.
bool imagesBelowAreWhole(const QString &folder, int *count)
{
    *count = 0;
    QDirIterator it(folder, QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
    bool whole = imagesAreWhole(folder, count);
    while (it.hasNext()) {
        int here = 0;
        whole = imagesAreWhole(it.next(), &here) && whole;
        *count += here;
    }
    return whole;
}

// Holds a batch run's worker before the turn of one file until the run is
// told to stop. The application then quits at a known point: the files
// before that one are done, the worker has passed its stop check for that
// one, and nothing lets it go on but the stop the quit must give. Turns
// taken are noted, so a test can tell that the worker took no file after
// the held one.
class FileTurnHold : public QObject
{
public:
    explicit FileTurnHold(qsizetype heldTurn) : m_heldTurn(heldTurn) {}

    // Installs the hold on `run`; it must come before the run's worker starts
    // (a run announces its start, its files pending, before that).
    void attach(FileBatchRun *run)
    {
        if (!run || m_attached)
            return;
        m_attached = true;
        run->setBeforeFileHook([heldTurn = m_heldTurn, shared = m_shared](qsizetype turn) {
            shared->lastTurn = turn;
            if (turn != heldTurn)
                return;
            shared->holding = true;
            shared->gate.acquire();
        });
        connect(run, &FileBatchRun::progressChanged, this, [run, shared = m_shared] {
            if (!run->isRunning() && !shared->released.exchange(true))
                shared->gate.release();
        });
    }
    bool isHolding() const { return m_shared->holding; }
    qsizetype lastTurn() const { return m_shared->lastTurn; }

private:
    struct Shared
    {
        QSemaphore gate;
        std::atomic<bool> holding = false;
        std::atomic<bool> released = false;
        std::atomic<qsizetype> lastTurn = -1;
    };
    const qsizetype m_heldTurn;
    bool m_attached = false;
    std::shared_ptr<Shared> m_shared = std::make_shared<Shared>();
};

} // namespace

class QuitDuringRunsTest : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;
    QString m_folder;
    QString m_output;
    std::unique_ptr<FakeVisionPeer> m_peer;
    std::unique_ptr<AppState> m_state;
    std::unique_ptr<AssembledWindow> m_assembled;

    MainWindow &window() { return m_assembled->window(); }

    QSet<FileItem> photos(int count, int width, int height)
    {
        QSet<FileItem> files;
        for (int i = 0; i < count; ++i) {
            const QString path = m_folder + QStringLiteral("/IMG_%1.jpg").arg(i, 3, 10, QLatin1Char('0'));
            if (!ImageFixtures::writeJpeg(path, ImageFixtures::photoLike(width, height, quint32(i)), 90))
                qFatal("fixture");
            files.insert(FileItem(path));
        }
        return files;
    }

    // Opens the window on the fixture folders (left) and the output folder
    // (right), as a launch restoring them would, and waits until the left
    // pane lists `expected` files.
    void openWindow(int expected)
    {
        m_state = std::make_unique<AppState>();
        m_state->ollamaService().setStandardPaths({FakeOllama::write(m_dir.filePath(QStringLiteral("ollama")))});
        m_state->navigationState().setLeftPanePath(m_folder);
        m_state->navigationState().setRightPanePath(m_output);
        m_assembled = std::make_unique<AssembledWindow>(*m_state);
        window().resize(1300, 800);
        window().show();
        QVERIFY(QTest::qWaitForWindowExposed(&window()));
        auto *left = window().findChild<FileExplorerView *>(QStringLiteral("leftPane"));
        QVERIFY(left);
        QTRY_COMPARE_WITH_TIMEOUT(left->state().files().size(), expected, 20'000);
    }

    void selectInLeftPane(const QSet<FileItem> &files)
    {
        m_state->selectionState().setActivePane(PaneIdentifier::left);
        m_state->selectionState().setLeftPaneSelection(files);
    }

    template <typename View> View *openSheet(Modal modal)
    {
        m_state->modalState().setActiveModal(modal);
        View *view = nullptr;
        QDeadlineTimer deadline(10'000);
        while (!(view = window().findChild<View *>()) && !deadline.hasExpired())
            QTest::qWait(10);
        return view;
    }

    // Ends the application as the user (close) or the session (SIGTERM)
    // would, then destroys what main() destroys, in its order.
    void quit(const QString &how)
    {
        if (how == QLatin1String("sigterm")) {
            ::raise(SIGTERM);
            QTRY_VERIFY_WITH_TIMEOUT(!window().isVisible(), 10'000);
        } else {
            QVERIFY(window().close());
        }
        m_assembled.reset();
        m_state.reset();
    }

    static void addRows()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("window closed") << QStringLiteral("close");
        QTest::newRow("SIGTERM") << QStringLiteral("sigterm");
    }

private Q_SLOTS:
    void init()
    {
        QVERIFY(m_dir.isValid());
        const QString run = QString::number(QRandomGenerator::global()->generate());
        m_folder = TestFiles::createFolder(m_dir.filePath(QStringLiteral("photos-") + run));
        m_output = TestFiles::createFolder(m_dir.filePath(QStringLiteral("out-") + run));
        qputenv("PATH", QFile::encodeName(m_dir.filePath(QStringLiteral("no-programs"))) + ":/usr/bin:/bin");
        m_peer = std::make_unique<FakeVisionPeer>();
        ServiceAddresses::setAddress(ServiceAddresses::ollamaKey, m_peer->baseURL().toString());
    }

    void cleanup()
    {
        m_assembled.reset();
        m_state.reset();
        m_peer.reset();
    }

    void aiBatchWaitingForTheModel_data() { addRows(); }
    void aiBatchWaitingForTheModel()
    {
        QFETCH(QString, how);
        m_peer->setHolding(true);
        const QSet<FileItem> files = photos(6, 640, 480);
        openWindow(6);
        selectInLeftPane(files);
        NotificationHub::instance().post(NotificationNames::analyzeSelectedImages);
        QTRY_COMPARE_WITH_TIMEOUT(m_peer->openRequests(), 3, 20'000);
        quit(how);
        // The open requests were ended, not left to the server.
        QTRY_COMPARE_WITH_TIMEOUT(m_peer->droppedRequests(), 3, 10'000);
        QVERIFY(!QFile::exists(MarkdownService::sideFilePath(m_folder)));
        QVERIFY(imagesAreWhole(m_folder));
    }

    // Answers come at once, so side-file saves and exiftool writes into the
    // photos are under way when the application goes.
    void aiBatchWritingResults_data() { addRows(); }
    void aiBatchWritingResults()
    {
        QFETCH(QString, how);
        const QSet<FileItem> files = photos(12, 320, 240);
        openWindow(12);
        AIAnalysisSettings settings = m_state->analysisSettings();
        settings.writeToImageMetadata = true;
        settings.saveToMarkdown = true;
        m_state->setAnalysisSettings(settings);
        selectInLeftPane(files);
        NotificationHub::instance().post(NotificationNames::analyzeSelectedImages);
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(MarkdownService::sideFilePath(m_folder)), 20'000);
        quit(how);
        QVERIFY(imagesAreWhole(m_folder));
        const auto saved = MarkdownService::loadFolderMetadataNow(m_folder);
        QVERIFY(saved.ok());
        QVERIFY(!saved.value->imageEntries.isEmpty());
        // No exiftool temporary file is left beside the photos.
        QVERIFY(QDir(m_folder).entryList({QStringLiteral("*_exiftool_tmp")}, QDir::Files | QDir::Hidden).isEmpty());
    }

    void resizeRun_data() { addRows(); }
    void resizeRun()
    {
        QFETCH(QString, how);
        const QSet<FileItem> files = photos(12, 2400, 1600);
        openWindow(12);
        selectInLeftPane(files);
        auto *view = openSheet<ResizeView>(Modal::resize);
        QVERIFY(view);
        view->model().setOutputFolder(m_output);
        FileTurnHold hold(2);
        connect(&view->model(), &ResizeSheetModel::runChanged, &hold,
                [&hold, view] { hold.attach(view->model().run()); });
        view->resizeButton()->click();
        QTRY_VERIFY_WITH_TIMEOUT(hold.isHolding(), 60'000);
        quit(how);
        // The held file, in hand when the run was stopped, was written whole;
        // no file after it was started.
        QCOMPARE(hold.lastTurn(), qsizetype(2));
        int written = 0;
        QVERIFY(imagesAreWhole(m_output, &written));
        QCOMPARE(written, 3);
    }

    void metadataRun_data() { addRows(); }
    void metadataRun()
    {
        QFETCH(QString, how);
        const QSet<FileItem> files = photos(40, 160, 120);
        openWindow(40);
        selectInLeftPane(files);
        auto *view = openSheet<MetadataAdjustmentView>(Modal::metadataAdjustment);
        QVERIFY(view);
        QTRY_VERIFY_WITH_TIMEOUT(view->model().isExifToolAvailable(), 20'000);
        qobject_cast<QCheckBox *>(buttonNamed(view, QStringLiteral("Shift by Offset")))->setChecked(true);
        buttonNamed(view, QStringLiteral("+1 hour"))->click();
        QVERIFY(view->applyButton()->isEnabled());
        FileTurnHold hold(2);
        connect(&view->model(), &MetadataAdjustmentModel::runChanged, &hold,
                [&hold, view] { hold.attach(view->model().run()); });
        view->applyButton()->click();
        QTRY_VERIFY_WITH_TIMEOUT(hold.isHolding(), 60'000);
        QVERIFY(view->model().isProcessing());
        quit(how);
        // The held file's exiftool run went through before the service went;
        // no file after it was started.
        QCOMPARE(hold.lastTurn(), qsizetype(2));
        int count = 0;
        QVERIFY(imagesAreWhole(m_folder, &count));
        QCOMPARE(count, 40);
    }

    // Organised, resized copies of photos below the output folder.
    void templateApply_data() { addRows(); }
    void templateApply()
    {
        QFETCH(QString, how);
        const QSet<FileItem> files = photos(12, 2400, 1600);
        openWindow(12);
        selectInLeftPane(files);
        auto *manager = openSheet<TemplateManagerView>(Modal::templateManager);
        QVERIFY(manager);
        manager->selectTemplate(Template::defaultTemplates().at(5));
        TemplateDetailView *detail = manager->detailView();
        QVERIFY(detail);
        detail->setOutputFolder(m_output);
        QSignalSpy opened(detail, &TemplateDetailView::applySheetOpened);
        detail->openApplySheet();
        QCOMPARE(opened.count(), 1);
        auto *sheet = qobject_cast<ApplyTemplateView *>(opened.first().first().value<QWidget *>());
        QVERIFY(sheet);
        QSignalSpy ready(sheet, &ApplyTemplateView::previewsReady);
        QVERIFY(ready.count() > 0 || ready.wait(20'000));
        sheet->applyTemplate();
        int written = 0;
        QTRY_VERIFY_WITH_TIMEOUT((imagesBelowAreWhole(m_output, &written), written >= 1), 60'000);
        quit(how);
        QVERIFY(imagesBelowAreWhole(m_output, &written));
        QVERIFY(written >= 1);
        QVERIFY(written <= 12);
    }

    // A paste into the other pane's folder: the copy in hand is finished
    // before the application goes, so every copy has its source's size. (The
    // blobs carry a photo extension so the panes' default filter lists them;
    // their bytes are never decoded here.)
    void fileTransfer_data() { addRows(); }
    void fileTransfer()
    {
        QFETCH(QString, how);
        QSet<FileItem> sources;
        const QByteArray block(4 << 20, 'q');
        for (int i = 0; i < 24; ++i)
            sources.insert(FileItem(TestFiles::createFile(m_folder + QStringLiteral("/blob%1.jpg").arg(i), block)));
        openWindow(24);
        selectInLeftPane(sources);
        NotificationHub::instance().post(NotificationNames::copySelectedFiles);
        m_state->selectionState().setActivePane(PaneIdentifier::right);
        NotificationHub::instance().post(NotificationNames::pasteFiles);
        QTRY_VERIFY_WITH_TIMEOUT(!QDir(m_output).isEmpty(QDir::Files | QDir::Hidden), 20'000);
        quit(how);
        const QFileInfoList copies = QDir(m_output).entryInfoList(QDir::Files | QDir::Hidden);
        QVERIFY(!copies.isEmpty());
        for (const QFileInfo &copy : copies)
            QCOMPARE(copy.size(), qint64(block.size()));
    }
};

QTEST_MAIN(QuitDuringRunsTest)
#include "tst_quitduringruns.moc"
