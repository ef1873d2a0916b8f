#include "platform/LogSink.h"
#include "services/AnalysisBatchRunner.h"
#include "state/AppState.h"
#include "state/UIModalState.h"
#include "views/ai/AnalysisProgressView.h"
#include "views/ai/ErrorDetailsView.h"
#include "views/ai/ErrorRow.h"
#include "views/layers/LayerFactories.h"

#include "support/FakeItems.h"

#include <QLabel>
#include <QProgressBar>
#include <QPromise>
#include <QPushButton>
#include <QTest>

#include <stdexcept>

namespace {

struct BatchCancelled : std::runtime_error
{
    BatchCancelled() : std::runtime_error("cancelled") {}
};

// A batch that reports and ends only when the test says so.
class FakeBatchRunner : public AnalysisBatchRunner
{
public:
    QList<FileItem> files;
    AIAnalysisSettings settings;
    ProgressHandler progress;
    std::unique_ptr<QPromise<void>> promise;
    int starts = 0;
    int cancels = 0;

    QFuture<void> analyzeBatch(const QList<FileItem> &batchFiles, const AIAnalysisSettings &batchSettings,
                               ProgressHandler handler, QObject *) override
    {
        ++starts;
        files = batchFiles;
        settings = batchSettings;
        progress = std::move(handler);
        promise = std::make_unique<QPromise<void>>();
        promise->start();
        return promise->future();
    }
    void cancelAnalysis() override { ++cancels; }
    bool isCancellation(std::exception_ptr error) const override
    {
        try {
            std::rethrow_exception(error);
        } catch (const BatchCancelled &) {
            return true;
        } catch (...) {
            return false;
        }
    }

    void report(int processed, int total, const QString &name, const QList<AnalysisImageError> &errors = {})
    {
        progress(AnalysisProgressReport{processed, total, name, errors});
    }
    void finish() { promise->finish(); }
    void fail(std::exception_ptr error)
    {
        promise->setException(error);
        promise->finish();
    }
};

struct Host
{
    bool presented = true;
    bool force = false;
    QObject owner;
    QList<qsizetype> completions;

    AnalysisProgressView::Bindings bindings()
    {
        AnalysisProgressView::Bindings result;
        result.setPresented = [this](bool value) { presented = value; };
        result.forceOverride = [this] { return force; };
        result.setForceOverride = [this](bool value) { force = value; };
        result.owner = &owner;
        return result;
    }
};

QString text(const QWidget *root, const char *name)
{
    auto *label = root->findChild<QLabel *>(QString::fromLatin1(name));
    return label && label->isVisibleTo(const_cast<QWidget *>(root)) ? label->text() : QString();
}

QPushButton *button(const QWidget *root, const QString &title)
{
    for (QPushButton *candidate : root->findChildren<QPushButton *>())
        if (candidate->text() == title && candidate->isVisibleTo(const_cast<QWidget *>(root)))
            return candidate;
    return nullptr;
}

// Saves a picture of a widget when QUORVELA_SHOT_DIR names a folder.
void shoot(QWidget *widget, const QString &name)
{
    const QString folder = qEnvironmentVariable("QUORVELA_SHOT_DIR");
    if (!folder.isEmpty())
        widget->grab().save(folder + "/" + name + ".png");
}

AnalysisImageError providerError(const QString &name)
{
    return {name, QStringLiteral("Model not found"), QStringLiteral("Pull the model in Settings first.")};
}

} // namespace

// The progress card of a batch analysis and its error list, against a fake
// batch that reports as the test tells it.
class TestAnalysisProgress : public QObject
{
    Q_OBJECT

    struct Card
    {
        Host host;
        FakeBatchRunner runner;
        std::unique_ptr<AnalysisProgressView> view;

        Card(const QList<FileItem> &files, bool skipExisting = true, bool force = false)
        {
            host.force = force;
            AIAnalysisSettings settings;
            settings.skipExistingAnalysis = skipExisting;
            view = std::make_unique<AnalysisProgressView>(
                host.bindings(), files, settings, runner,
                [this](const QList<AnalysisImageError> &errors) { host.completions.append(errors.size()); });
            view->show();
        }
    };

private Q_SLOTS:
    void photoWithRawTwinCompletesOnlyWithTheFinalReport()
    {
        Card card({FakeItems::item("a.jpg"), FakeItems::item("a.cr2"), FakeItems::folder("sub"),
                   FakeItems::item("notes.txt")});
        QCOMPARE(card.runner.starts, 1);
        QCOMPARE(card.runner.files.size(), 4); // the batch keeps its own photo and RAW files
        QCOMPARE(text(card.view.get(), "analysisCounts"), QString("0 of 2"));

        card.runner.report(0, 2, "a (JPG+RAW)");
        QCOMPARE(text(card.view.get(), "processingName"), QString("a (JPG+RAW)"));
        QVERIFY(button(card.view.get(), "Cancel"));
        QVERIFY(!button(card.view.get(), "Done"));

        card.runner.report(1, 2, QString());
        QCOMPARE(text(card.view.get(), "analysisCounts"), QString("1 of 2"));
        QCOMPARE(card.view->findChild<QProgressBar *>()->value(), 500);
        QVERIFY(text(card.view.get(), "processingName").isEmpty());
        QVERIFY(!card.view->isComplete());
        QVERIFY(card.host.completions.isEmpty());

        card.runner.report(2, 2, "Complete");
        QVERIFY(card.view->isComplete());
        QCOMPARE(text(card.view.get(), "successText"), QString("Analysis complete!"));
        QVERIFY(button(card.view.get(), "Done"));
        QVERIFY(!button(card.view.get(), "Cancel"));
        QCOMPARE(card.host.completions, (QList<qsizetype>{0}));
    }

    // A batch without pairs reaches its total before the final report: the
    // host hears of the end once.
    void completionIsReportedOncePerBatch()
    {
        Card card({FakeItems::item("a.jpg"), FakeItems::item("b.jpg")});
        card.runner.report(1, 2, "b.jpg");
        card.runner.report(2, 2, QString());
        card.runner.report(2, 2, "Complete");
        QCOMPARE(card.host.completions, (QList<qsizetype>{0}));
        QVERIFY(!card.host.force);
    }

    void emptySelectionCompletesAtZero()
    {
        Card card({FakeItems::folder("only")});
        QCOMPARE(text(card.view.get(), "analysisCounts"), QString("0 of 0"));
        card.runner.report(0, 0, "Complete");
        QVERIFY(card.view->isComplete());
        QCOMPARE(card.view->findChild<QProgressBar *>()->value(), 0);
        QCOMPARE(text(card.view.get(), "successText"), QString("Analysis complete!"));
        QCOMPARE(card.host.completions, (QList<qsizetype>{0}));
    }

    void skipRule_data()
    {
        QTest::addColumn<bool>("skipExisting");
        QTest::addColumn<bool>("force");
        QTest::addColumn<bool>("batchSkips");
        QTest::newRow("skip, no override") << true << false << true;
        QTest::newRow("skip, override") << true << true << false;
        QTest::newRow("never skip, override") << false << true << false;
        QTest::newRow("never skip") << false << false << false;
    }
    void skipRule()
    {
        QFETCH(bool, skipExisting);
        QFETCH(bool, force);
        QFETCH(bool, batchSkips);
        Card card({FakeItems::item("a.jpg")}, skipExisting, force);
        QCOMPARE(card.runner.settings.skipExistingAnalysis, batchSkips);
        // The flag holds until the batch ends, then goes back for the next one.
        QCOMPARE(card.host.force, force);
        card.runner.report(1, 1, "Complete");
        card.runner.finish();
        QTRY_VERIFY(!card.host.force);
    }

    void errorCountsAndPlurals_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("running");
        QTest::addColumn<QString>("completed");
        QTest::addColumn<QString>("subtitle");
        QTest::newRow("one") << 1 << "1 error"
                             << "Completed with 1 error"
                             << "1 image failed to analyze";
        QTest::newRow("two") << 2 << "2 errors"
                             << "Completed with 2 errors"
                             << "2 images failed to analyze";
    }
    void errorCountsAndPlurals()
    {
        QFETCH(int, count);
        QFETCH(QString, running);
        QFETCH(QString, completed);
        QFETCH(QString, subtitle);
        Card card({FakeItems::item("a.jpg"), FakeItems::item("b.jpg"), FakeItems::item("c.jpg")});
        QList<AnalysisImageError> errors;
        for (int index = 0; index < count; ++index)
            errors.append(providerError(QString("%1.jpg").arg(index)));
        card.runner.report(count, 3, "c.jpg", errors);
        QCOMPARE(text(card.view.get(), "runningErrorCount"), running);
        shoot(card.view.get(), QString("analysis-progress-%1").arg(count));
        QVERIFY(!button(card.view.get(), "View Errors"));

        card.runner.report(3, 3, "Complete", errors);
        QCOMPARE(text(card.view.get(), "completedWithErrors"), completed);
        QVERIFY(text(card.view.get(), "runningErrorCount").isEmpty());
        QVERIFY(text(card.view.get(), "successText").isEmpty());
        QCOMPARE(card.host.completions, (QList<qsizetype>{count}));

        button(card.view.get(), "View Errors")->click();
        ErrorDetailsView *sheet = card.view->errorDetails();
        QVERIFY(sheet && sheet->isVisible());
        QCOMPARE(sheet->findChild<QLabel *>("errorSubtitle")->text(), subtitle);
        QCOMPARE(sheet->findChildren<ErrorRow *>().size(), count);
        shoot(sheet, QString("analysis-errors-%1").arg(count));
        button(sheet, "Done")->click();
        QTRY_VERIFY(!card.view->errorDetails());
    }

    void errorRowsShowWhatTheErrorCarries()
    {
        ErrorDetailsView sheet({providerError("a.jpg"),
                                {"b.jpg", "The file could not be read.", QString()},
                                {"<b>c</b>.jpg", "<i>markup</i>", QString()}});
        const QList<ErrorRow *> rows = sheet.findChildren<ErrorRow *>();
        QCOMPARE(rows.size(), 3);
        QCOMPARE(rows.at(0)->findChild<QLabel *>("recoverySuggestion")->text(),
                 QString("Pull the model in Settings first."));
        QVERIFY(!rows.at(1)->findChild<QLabel *>("recoverySuggestion"));
        QCOMPARE(rows.at(1)->findChild<QLabel *>("errorText")->text(), QString("The file could not be read."));
        QCOMPARE(rows.at(2)->findChild<QLabel *>("errorFilename")->textFormat(), Qt::PlainText);
        QCOMPARE(rows.at(2)->findChild<QLabel *>("errorText")->textFormat(), Qt::PlainText);
    }

    void cancelClosesAtOnceAndTheEndResetsTheOverride()
    {
        Card card({FakeItems::item("a.jpg"), FakeItems::item("b.jpg")}, true, true);
        QTest::keyClick(card.view.get(), Qt::Key_Escape);
        QCOMPARE(card.runner.cancels, 1);
        QVERIFY(!card.host.presented);
        QVERIFY(card.host.force); // not before the batch has ended
        // The host destroys the card when its layer closes; the cancellation
        // still sets the flag back and completes nothing.
        card.view.reset();
        card.runner.fail(std::make_exception_ptr(BatchCancelled()));
        QTRY_VERIFY(!card.host.force);
        QVERIFY(card.host.completions.isEmpty());
    }

    void cancellationWhileOpenClosesTheCard()
    {
        Card card({FakeItems::item("a.jpg")}, true, true);
        card.runner.fail(std::make_exception_ptr(BatchCancelled()));
        QTRY_VERIFY(!card.host.presented);
        QVERIFY(!card.host.force);
    }

    void otherFailureCompletesTheCardWithTheErrorsSoFar()
    {
        QStringList log;
        LogSink::setSink([&log](const LogRecord &record) { log.append(record.line); });
        const auto restoreSink = qScopeGuard([] { LogSink::setSink({}); });
        Card card({FakeItems::item("a.jpg"), FakeItems::item("b.jpg")}, true, true);
        card.runner.report(1, 2, "b.jpg", {providerError("a.jpg")});
        card.runner.fail(std::make_exception_ptr(std::runtime_error("provider gone")));
        QTRY_VERIFY(card.view->isComplete());
        // One line, naming the step that started the batch.
        QCOMPARE(log.size(), 1);
        QVERIFY2(log.first().endsWith(QStringLiteral("] startAnalysis(): Analysis batch failed: provider gone")),
                 qPrintable(log.first()));
        QVERIFY(card.host.presented);
        QVERIFY(!card.host.force);
        QCOMPARE(text(card.view.get(), "completedWithErrors"), QString("Completed with 1 error"));
        QVERIFY(card.host.completions.isEmpty());
    }

    void returnClosesTheCompletedCard()
    {
        Card card({FakeItems::item("a.jpg")});
        QTest::keyClick(card.view.get(), Qt::Key_Return);
        QVERIFY(card.host.presented); // Return does nothing while it runs
        card.runner.report(1, 1, "Complete");
        QTest::keyClick(card.view.get(), Qt::Key_Escape);
        QVERIFY(card.host.presented); // nor Escape once complete
        QCOMPARE(card.runner.cancels, 0);
        QTest::keyClick(card.view.get(), Qt::Key_Return);
        QVERIFY(!card.host.presented);
    }

    // The host's factory: the active pane's selection, the state's settings,
    // the modal flag and the override flag of the application state.
    void factoryBindsTheApplicationState()
    {
        AppState appState;
        FakeBatchRunner runner;
        const FileItem photo = FakeItems::item("a.jpg");
        appState.selectionState().setPaneSelection(appState.selectionState().activePane(), {photo});
        appState.modalState().setShowAnalysisProgress(true);
        appState.setForceAnalysisOverride(true);
        QList<qsizetype> completions;
        LayerFactories factories = makeLayerFactories(appState, &runner);
        QVERIFY(factories.analysisProgress);
        std::unique_ptr<QWidget> card(
            factories.analysisProgress(nullptr, [&](qsizetype errors) { completions.append(errors); }));
        card->show();
        QCOMPARE(runner.files, (QList<FileItem>{photo}));
        QVERIFY(!runner.settings.skipExistingAnalysis);
        runner.report(1, 1, "Complete", {providerError("a.jpg")});
        QCOMPARE(completions, (QList<qsizetype>{1}));
        runner.finish();
        QTRY_VERIFY(!appState.forceAnalysisOverride());
        button(card.get(), "Done")->click();
        QVERIFY(!appState.modalState().showAnalysisProgress());
        QVERIFY(!makeLayerFactories(appState).analysisProgress);
    }
};

QTEST_MAIN(TestAnalysisProgress)
#include "tst_analysisprogress.moc"
