/*
 * Drives the analyse-selected-images flow of two FileExplorerView panes that share one AppState,
 * started through the app-wide notification. Each test gets fresh state from init(): its own
 * folder, a PATH with no programs in it, a fake vision peer as the Ollama address, and Ollama
 * search paths that find nothing unless a test writes a fake binary. A test selects files in one
 * pane and posts the request. It then waits on that pane's PaneAnalysisRoad signals through
 * settle(), reads the pane's state and the QMessageBox it shows, and presses buttons by their
 * text.
 */
#include "explorer/ExplorerPaneState.h"
#include "explorer/PaneAnalysisRoad.h"
#include "platform/NotificationHub.h"
#include "platform/NotificationNames.h"
#include "platform/ServiceAddresses.h"
#include "services/MarkdownService.h"
#include "state/AppState.h"
#include "support/FakeOllama.h"
#include "support/FakeVisionPeer.h"
#include "support/ImageFixtures.h"
#include "support/TestFiles.h"
#include "views/FileExplorerView.h"

#include <QAbstractButton>
#include <QApplication>
#include <QHBoxLayout>
#include <QMessageBox>
#include <QScreen>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

class AnalysisRoadTest : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;
    // Destroyed after the window in cleanup(), since both panes were built on this AppState.
    std::unique_ptr<AppState> m_appState;
    // Parent of both panes and their layout, so resetting it destroys the panes too.
    std::unique_ptr<QWidget> m_window;
    FileExplorerView *m_left = nullptr;
    FileExplorerView *m_right = nullptr;
    QString m_folder;
    // Counts calls of the panes' open-settings action; init() resets it to zero.
    int m_settingsOpened = 0;
    // Its base URL becomes the Ollama service address before the AppState is built.
    std::unique_ptr<FakeVisionPeer> m_peer;

    // Returns the image at name in the test folder, writing a 32×24 JPEG only the first time, so
    // calling it twice with one name yields the same file.
    FileItem image(const QString &name)
    {
        const QString path = m_folder + u'/' + name;
        if (!QFile::exists(path))
            ImageFixtures::makeJpeg(path, 32, 24);
        return FileItem(path);
    }

    // Stores an analysis for the file through MarkdownService, so the road sees it as already
    // analysed; a failed save fails the test from inside this helper.
    void markAnalysed(const FileItem &file)
    {
        const AnalysisResult result{
            QStringLiteral("Stored."), {QStringLiteral("old")}, QStringLiteral("llava"), QDateTime::currentDateTime()};
        QVERIFY(MarkdownService::saveAnalysisNow(file.path, result, std::nullopt, file).ok());
    }

    // Sets the selection of the given pane and makes that pane active, because only the active
    // pane answers an analyse request.
    void select(PaneIdentifier pane, const QSet<FileItem> &items)
    {
        SelectionState &selection = m_appState->selectionState();
        if (pane == PaneIdentifier::left)
            selection.setLeftPaneSelection(items);
        else
            selection.setRightPaneSelection(items);
        selection.setActivePane(pane);
    }

    // Posts the same notification the app posts to analyse the selected images; the panes react to
    // it, not this test.
    void analyze() { NotificationHub::instance().post(NotificationNames::analyzeSelectedImages); }

    // Waits until the road of `pane` is idle again or shows something.
    void settle(FileExplorerView *pane)
    {
        // The spy exists before waiting, so a check that finishes during the wait is counted.
        QSignalSpy checked(&pane->analysisRoad(), &PaneAnalysisRoad::checkFinished);
        QVERIFY(checked.wait(20'000));
        // With no override alert up, the road goes on to its readiness check, so that result is
        // awaited as well.
        if (!pane->state().showAnalysisOverrideConfirmation()) {
            QSignalSpy ready(&pane->analysisRoad(), &PaneAnalysisRoad::readinessChecked);
            QVERIFY(ready.count() > 0 || ready.wait(20'000));
        }
    }

    // Clicks the first button whose text matches exactly; if none matches, the test fails with the
    // text it looked for.
    void press(QMessageBox *alert, const QString &text)
    {
        for (QAbstractButton *button : alert->buttons()) {
            if (button->text() == text) {
                button->click();
                return;
            }
        }
        QFAIL(qPrintable(QStringLiteral("no button ") + text));
    }

private Q_SLOTS:
    void init()
    {
        // A random folder name gives every test function a fresh folder inside the one temporary
        // directory that lives as long as the test object.
        m_folder =
            TestFiles::createFolder(m_dir.filePath(QStringLiteral("f%1").arg(QRandomGenerator::global()->generate())));
        // PATH points at a folder that does not exist, so no program can be found through it.
        qputenv("PATH", QFile::encodeName(m_dir.filePath(QStringLiteral("no-programs"))));
        m_peer = std::make_unique<FakeVisionPeer>();
        ServiceAddresses::setAddress(ServiceAddresses::ollamaKey, m_peer->baseURL().toString());
        m_appState = std::make_unique<AppState>();
        // The only search path is missing, so Ollama counts as not installed unless a test
        // replaces this list.
        m_appState->ollamaService().setStandardPaths({m_dir.filePath(QStringLiteral("missing"))});
        m_appState->navigationState().setLeftPanePath(m_folder);
        m_appState->navigationState().setRightPanePath(m_folder);
        m_window = std::make_unique<QWidget>();
        m_window->resize(900, 560);
        auto *layout = new QHBoxLayout(m_window.get());
        m_left = new FileExplorerView(*m_appState, PaneIdentifier::left, m_window.get());
        m_right = new FileExplorerView(*m_appState, PaneIdentifier::right, m_window.get());
        for (FileExplorerView *pane : {m_left, m_right}) {
            layout->addWidget(pane);
            // Both panes count into the same field, so a test can see whether either one asked for
            // Settings.
            pane->setOpenSettingsAction([this] { ++m_settingsOpened; });
        }
        m_settingsOpened = 0;
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    }
    void cleanup()
    {
        m_window.reset();
        m_appState.reset();
        m_peer.reset();
    }

    void selectionWithoutImagesDoesNothing()
    {
        const FileItem folder(TestFiles::createFolder(m_folder + QStringLiteral("/sub")));
        const FileItem text(TestFiles::createFile(m_folder + QStringLiteral("/notes.txt"), "x"));
        select(PaneIdentifier::left, {folder, text});
        analyze();
        QVERIFY(!m_left->analysisRoad().isBusy());
        QVERIFY(!m_left->analysisAlert());
    }

    // The right pane is active and holds one analysed and one new image, so its check must stop at
    // the override alert.
    void onlyTheActivePaneActsAndASecondRequestIsIgnored()
    {
        const FileItem analysed = image(QStringLiteral("a.jpg"));
        markAnalysed(analysed);
        select(PaneIdentifier::right, {analysed, image(QStringLiteral("b.jpg"))});
        QSignalSpy leftChecks(&m_left->analysisRoad(), &PaneAnalysisRoad::checkFinished);
        QSignalSpy rightChecks(&m_right->analysisRoad(), &PaneAnalysisRoad::checkFinished);
        analyze();
        // Sent while the first check is still running; the counts below show it starts no second
        // check.
        analyze(); // while the first check runs
        settle(m_right);
        QVERIFY(m_right->state().showAnalysisOverrideConfirmation());
        QVERIFY(m_right->analysisAlert());
        // A third request while the alert is up must not start a check either.
        analyze(); // while the alert is up
        QCoreApplication::processEvents();
        // One check in the right pane and none in the left means the repeated and inactive
        // requests were all ignored.
        QCOMPARE(rightChecks.count(), 1);
        QCOMPARE(leftChecks.count(), 0);
        QVERIFY(!m_left->analysisAlert());

        QMessageBox *alert = m_right->analysisAlert();
        QCOMPARE(alert->windowTitle(), QStringLiteral("Override Existing Analysis?"));
        QCOMPARE(alert->informativeText(),
                 QStringLiteral("One or more selected images already have AI analysis. Do you want to skip files with "
                                "existing analysis or override all?"));
        QStringList buttons;
        for (QAbstractButton *button : alert->buttons())
            buttons.append(button->text());
        QVERIFY(buttons.contains(QStringLiteral("Cancel")) && buttons.contains(QStringLiteral("Skip Existing")) &&
                buttons.contains(QStringLiteral("Override All")));
        QCOMPARE(alert->windowModality(), Qt::WindowModal);

        const QString shots = qEnvironmentVariable("QUORVELA_SCREENSHOT_DIR");
        // Only when the screenshot directory variable is set does the test refresh the panes and
        // save a picture of the whole primary screen.
        if (!shots.isEmpty()) {
            // Show the pane's files under the alert, then let the alert be mapped.
            NotificationHub::instance().post(NotificationNames::refreshFileExplorers);
            QTRY_VERIFY(!m_right->state().isLoading() && !m_right->state().displayItems().isEmpty());
            // Gives the window system time to map the alert before the grab.
            QTest::qWait(800);
            QGuiApplication::primaryScreen()->grabWindow(0).save(shots + QStringLiteral("/override-alert.png"));
        }
    }

    // For Cancel, checked is false, so force is never compared and the flag must keep its value
    // from before.
    void choicesSetTheOverrideFlag_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<bool>("force");
        QTest::addColumn<bool>("checked");
        QTest::newRow("cancel") << "Cancel" << true << false;
        QTest::newRow("skip") << "Skip Existing" << false << true;
        QTest::newRow("override") << "Override All" << true << true;
    }
    void choicesSetTheOverrideFlag()
    {
        QFETCH(QString, button);
        QFETCH(bool, force);
        QFETCH(bool, checked);
        // The flag starts opposite to what the chosen button should leave: true for Skip Existing,
        // which should clear it, and false for Override All, which should set it. The comparison
        // after the press then proves the button changed it.
        m_appState->setForceAnalysisOverride(true);
        if (button == QStringLiteral("Skip Existing"))
            m_appState->setForceAnalysisOverride(true);
        else if (button == QStringLiteral("Override All"))
            m_appState->setForceAnalysisOverride(false);
        const bool before = m_appState->forceAnalysisOverride();
        const FileItem analysed = image(QStringLiteral("a.jpg"));
        markAnalysed(analysed);
        select(PaneIdentifier::left, {analysed});
        analyze();
        settle(m_left);
        // Made after settle() so it counts only the readiness check that follows the press.
        QSignalSpy readiness(&m_left->analysisRoad(), &PaneAnalysisRoad::readinessChecked);
        press(m_left->analysisAlert(), button);
        QTRY_VERIFY(!m_left->state().showAnalysisOverrideConfirmation());
        if (checked) {
            QVERIFY(readiness.wait(20'000));
            QCOMPARE(m_appState->forceAnalysisOverride(), force);
        } else {
            QCOMPARE(m_appState->forceAnalysisOverride(), before);
            QVERIFY(!m_left->analysisRoad().isBusy());
        }
    }

    // Images without a stored analysis skip the override alert; with Ollama not found, the
    // readiness check ends in the Setup Required alert.
    void noSideFileGoesStraightToTheReadinessCheck()
    {
        select(PaneIdentifier::left, {image(QStringLiteral("x.jpg")), image(QStringLiteral("y.jpg"))});
        analyze();
        settle(m_left);
        QVERIFY(m_left->state().showSetupRequiredAlert());
        QMessageBox *alert = m_left->analysisAlert();
        QVERIFY(alert);
        QCOMPARE(alert->windowTitle(), QStringLiteral("Setup Required"));
        QCOMPARE(alert->informativeText(), QStringLiteral("Ollama is not installed. Please install it in Settings."));
        press(alert, QStringLiteral("Open Settings"));
        // Open Settings runs the pane's open-settings action exactly once, and the road then goes
        // idle without showing progress.
        QCOMPARE(m_settingsOpened, 1);
        QTRY_VERIFY(!m_left->analysisRoad().isBusy());
        QVERIFY(!m_appState->showAnalysisProgress());
    }

    void readySetupShowsTheOverlay()
    {
        // A fake Ollama binary on the search path makes the readiness check pass.
        m_appState->ollamaService().setStandardPaths({FakeOllama::write(m_dir.filePath(QStringLiteral("ollama")))});
        select(PaneIdentifier::left, {image(QStringLiteral("x.jpg"))});
        analyze();
        settle(m_left);
        QCOMPARE(m_left->state().setupRequiredMessage(), QString());
        QVERIFY(m_appState->showAnalysisProgress());
        QVERIFY(!m_left->analysisAlert());
        // The overlay is up: a further request does nothing.
        QSignalSpy checks(&m_left->analysisRoad(), &PaneAnalysisRoad::checkFinished);
        analyze();
        QCoreApplication::processEvents();
        QCOMPARE(checks.count(), 0);
        // Hides the progress overlay again before cleanup.
        m_appState->modalState().setShowAnalysisProgress(false);
    }
};

QTEST_MAIN(AnalysisRoadTest)
#include "tst_analysisroad.moc"
