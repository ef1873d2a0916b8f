/*
 * Checks ModelManagerView, the sheet that lists the models installed on a local model server,
 * offers recommended models for download and deletes models. A FakeHttpPeer stands in for the
 * server: init points the service address at it, and each test scripts answers per request path,
 * counts requests, and can hold or cut streamed answers. The view runs on an OllamaService over an
 * OllamaProcessManager, all built afresh in init and torn down in cleanup in reverse order.
 * Helpers find labels and rows by object name and by the modelName property, counting only widgets
 * visible within the sheet, so hidden or replaced widgets are ignored.
 */
#include "platform/ServiceAddresses.h"
#include "services/OllamaProcessManager.h"
#include "services/OllamaService.h"
#include "state/AppState.h"
#include "support/FakeHttpPeer.h"
#include "support/FutureWait.h"
#include "views/ai/ModelManagerView.h"

#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>
#include <QtTest>

using Answer = FakeHttpPeer::Answer;

namespace {
// Builds a listing body with one object per (name, size) pair; the digest repeats the name and
// every model gets the same family, which appears in the row details.
QByteArray tags(const QList<std::pair<const char *, qint64>> &models)
{
    QJsonArray list;
    for (const auto &[name, size] : models)
        list.append(QJsonObject{{"name", name},
                                {"modified_at", "2024-05-01T12:34:56Z"},
                                {"size", size},
                                {"digest", name},
                                {"details", QJsonObject{{"family", "llama"}}}});
    return QJsonDocument(QJsonObject{{"models", list}}).toJson(QJsonDocument::Compact);
}

// One streamed progress line; completed over total gives the fraction, e.g. 456 of 1000 is shown
// as 45%.
QByteArray progressLine(qint64 completed, qint64 total)
{
    return QStringLiteral(R"({"status":"downloading","total":%1,"completed":%2})").arg(total).arg(completed).toUtf8();
}

// Text the error messages are expected to end with when the server check fails.
const QString kNotRunning = QStringLiteral("Ollama server is not running. Please start it from the settings.");
} // namespace

class ModelManagerViewTest : public QObject
{
    Q_OBJECT
    std::unique_ptr<FakeHttpPeer> m_peer;
    // Only reset through cleanup, which destroys the view first and the peer last.
    std::unique_ptr<OllamaProcessManager> m_manager;
    std::unique_ptr<OllamaService> m_service;
    std::unique_ptr<ModelManagerView> m_view;

    // A sheet on screen whose first listing has been applied.
    ModelManagerView &shownView()
    {
        // Each call builds a new view, replacing any earlier one.
        m_view = std::make_unique<ModelManagerView>(*m_service);
        m_view->show();
        // QTRY_VERIFY returns from its enclosing function on failure, so it sits in a lambda
        // returning void; it could not sit directly in a function returning a reference.
        [&] { QTRY_VERIFY(!m_view->isLoading()); }();
        return *m_view;
    }

    // Texts of the labels with this object name that are visible within the sheet.
    QStringList texts(const QString &objectName) const
    {
        QStringList result;
        for (QLabel *label : m_view->findChildren<QLabel *>(objectName))
            if (label->isVisibleTo(m_view.get()))
                result.append(label->text());
        return result;
    }
    // First visible widget of this kind whose modelName matches, or null if none does.
    QWidget *row(const char *kind, const QString &name) const
    {
        for (QWidget *widget : m_view->findChildren<QWidget *>(QLatin1String(kind)))
            if (widget->isVisibleTo(m_view.get()) && widget->property("modelName").toString() == name)
                return widget;
        return nullptr;
    }
    QStringList rowNames(const char *kind) const
    {
        QStringList result;
        for (QWidget *widget : m_view->findChildren<QWidget *>(QLatin1String(kind)))
            if (widget->isVisibleTo(m_view.get()))
                result.append(widget->property("modelName").toString());
        return result;
    }
    // Null when the row is missing or shows something else in place of the button, e.g. while
    // downloading.
    QPushButton *downloadButton(const QString &name) const
    {
        QWidget *available = row("availableModelRow", name);
        return available ? available->findChild<QPushButton *>(QStringLiteral("downloadButton")) : nullptr;
    }
    QString percent(const QString &name) const
    {
        QWidget *available = row("availableModelRow", name);
        QLabel *label = available ? available->findChild<QLabel *>(QStringLiteral("downloadPercent")) : nullptr;
        return label ? label->text() : QString();
    }

private Q_SLOTS:
    void init()
    {
        m_peer = std::make_unique<FakeHttpPeer>();
        // Set before the manager and service are built, so they talk to the fake peer.
        ServiceAddresses::setAddress(ServiceAddresses::ollamaKey, m_peer->baseURL().toString());
        m_manager = std::make_unique<OllamaProcessManager>();
        m_service = std::make_unique<OllamaService>(m_manager.get());
    }
    void cleanup()
    {
        // The view refers to the service, so it goes first; the peer goes last so it is still
        // there for everything built on it.
        m_view.reset();
        m_service.reset();
        m_manager.reset();
        m_peer.reset();
    }

    // The recommended list, the percentage text and the confirmation text are static, so no server
    // is needed.
    void recommendedTableAndPercentages()
    {
        QStringList names;
        for (const AvailableVisionModel &model : ModelManagerView::recommendedModels())
            names.append(model.name);
        QCOMPARE(names, (QStringList{"llava:latest", "llava:13b", "bakllava:latest", "llava-phi3:latest"}));
        QCOMPARE(ModelManagerView::recommendedModels().at(3).approximateSize, QStringLiteral("~2.9 GB"));
        // The whole part of the percentage, without floating-point slips.
        const QList<std::pair<double, QString>> table{
            {0.0, "0%"}, {0.456, "45%"}, {0.29, "29%"}, {0.999, "99%"}, {1.0, "100%"}};
        for (const auto &[fraction, text] : table)
            QCOMPARE(ModelManagerView::percentText(fraction), text);
        OllamaModel model;
        model.name = QStringLiteral("llava:13b");
        // 8,000,000,000 bytes is shown as 8 GB, so units are decimal and trailing zeros are
        // dropped; 4,100,000,000 gives 4.1 GB below.
        model.size = 8'000'000'000;
        QCOMPARE(ModelManagerView::deleteConfirmationText(model),
                 QStringLiteral("Are you sure you want to delete llava:13b? This will free up 8 GB of disk space."));
    }

    void emptyServerOffersEveryDownload()
    {
        m_peer->script("/api/tags", Answer::json(200, tags({})));
        ModelManagerView &view = shownView();
        // The sheet opens at a fixed 600x500.
        QCOMPARE(view.size(), QSize(600, 500));
        QCOMPARE(texts(QStringLiteral("noModelsLabel")), QStringList{"No models installed yet"});
        // With nothing installed, no group caption is shown.
        QCOMPARE(texts(QStringLiteral("caption")), QStringList());
        for (const AvailableVisionModel &model : ModelManagerView::recommendedModels())
            QVERIFY2(downloadButton(model.name), qPrintable(model.name));
        QCOMPARE(rowNames("installedModelRow"), QStringList());
    }

    void installedModelsAreGrouped_data()
    {
        QTest::addColumn<QByteArray>("listing");
        QTest::addColumn<QStringList>("captions");
        QTest::addColumn<QStringList>("installedRows");
        QTest::addColumn<int>("visionBadges");
        QTest::addColumn<int>("dividers");

        // Case is ignored by the vision rule; the listing's order holds within
        // each group; a model that is not recommended shows twice.
        QTest::newRow("both kinds") << tags({{"mistral:7b", 4'100'000'000},
                                             {"LLaVA-Custom:7b", 4'700'000'000},
                                             {"llava:latest", 4'500'000'000},
                                             {"gemma3:4b", 3'300'000'000}})
                                    << QStringList{"Vision Models", "Other Models", "Other Installed Models"}
                                    << QStringList{"LLaVA-Custom:7b", "llava:latest",    "gemma3:4b", "mistral:7b",
                                                   "mistral:7b",      "LLaVA-Custom:7b", "gemma3:4b"}
                                    << 5 << 2;
        QTest::newRow("no vision model") << tags({{"mistral:7b", 4'100'000'000}})
                                         << QStringList{"Other Models", "Other Installed Models"}
                                         << QStringList{"mistral:7b", "mistral:7b"} << 0 << 1;
        QTest::newRow("only recommended") << tags({{"llava:13b", 8'000'000'000}}) << QStringList{"Vision Models"}
                                          << QStringList{"llava:13b"} << 1 << 0;
    }
    void installedModelsAreGrouped()
    {
        QFETCH(QByteArray, listing);
        m_peer->script("/api/tags", Answer::json(200, listing));
        ModelManagerView &view = shownView();
        QTEST(texts(QStringLiteral("caption")), "captions");
        // Rows in layout order: the installed part, then the other installed.
        QStringList ordered;
        QList<QWidget *> rows;
        for (QWidget *widget : view.findChildren<QWidget *>(QStringLiteral("installedModelRow")))
            if (widget->isVisibleTo(&view))
                rows.append(widget);
        // findChildren does not return widgets in layout order, so the visible rows are sorted by
        // their top edge within the sheet.
        std::sort(rows.begin(), rows.end(), [&](QWidget *a, QWidget *b) {
            return a->mapTo(&view, QPoint()).y() < b->mapTo(&view, QPoint()).y();
        });
        for (QWidget *widget : rows)
            ordered.append(widget->property("modelName").toString());
        QTEST(ordered, "installedRows");
        QTEST(int(texts(QStringLiteral("visionBadge")).size()), "visionBadges");
        int dividers = 0;
        // Dividers are counted only when visible within the sheet.
        for (QWidget *widget : view.findChildren<QWidget *>(QStringLiteral("groupDivider")))
            dividers += widget->isVisibleTo(&view) ? 1 : 0;
        QTEST(dividers, "dividers");
    }

    void installedRowShowsSizeAndRecommendedRowItsState()
    {
        // The first name carries markup; it must be shown as plain text, not rendered.
        m_peer->script("/api/tags", Answer::json(200, tags({{"<b>llava</b>:latest", 4'567'000'000},
                                                            {"llava:latest", 4'500'000'000}})));
        ModelManagerView &view = shownView();
        Q_UNUSED(view);
        QWidget *recommended = row("availableModelRow", QStringLiteral("llava:latest"));
        QVERIFY(recommended);
        // An installed recommended model shows an installed badge and no download button, while
        // one not installed keeps its button.
        QVERIFY(recommended->findChild<QLabel *>(QStringLiteral("installedBadge")));
        QVERIFY(!downloadButton(QStringLiteral("llava:latest")));
        QVERIFY(downloadButton(QStringLiteral("llava:13b")));
        // Under "Installed Models" only, not again under "Other Installed Models".
        QCOMPARE(rowNames("installedModelRow").count(QStringLiteral("llava:latest")), 1);
        // The markup name is not recommended, so it appears twice: in the installed part and again
        // among the other installed models.
        QCOMPARE(rowNames("installedModelRow").count(QStringLiteral("<b>llava</b>:latest")), 2);
        QWidget *odd = row("installedModelRow", QStringLiteral("<b>llava</b>:latest"));
        QVERIFY(odd);
        auto *name = odd->findChild<QLabel *>(QStringLiteral("modelName"));
        QCOMPARE(name->textFormat(), Qt::PlainText);
        QCOMPARE(name->text(), QStringLiteral("<b>llava</b>:latest"));
        // 4,567,000,000 bytes gives 4.57 GB, joined with the family that tags() supplies.
        QCOMPARE(odd->findChild<QLabel *>(QStringLiteral("modelDetails"))->text(), QStringLiteral("4.57 GB • llama"));
    }

    void downloadShowsProgressThenReloads()
    {
        m_peer->script("/api/tags", Answer::json(200, tags({})));
        ModelManagerView &view = shownView();
        // A 200 answer with an empty body, then lines streamed in order; 60 identical progress
        // lines keep the pull running long enough to observe 45%.
        Answer stream = Answer::json(200, {});
        for (int i = 0; i < 60; ++i)
            stream.lines.append(progressLine(456, 1000));
        stream.lines.append(R"({"status":"success"})");
        m_peer->script("/api/pull", stream);
        // Listings requested so far, so that later checks count only the new ones.
        const int listings = m_peer->count("/api/tags");

        downloadButton(QStringLiteral("llava:13b"))->click();
        // At once: an empty bar, 0 and "Downloading..." in place of the button.
        QCOMPARE(view.downloadProgress().value(QStringLiteral("llava:13b"), -1), 0.0);
        QCOMPARE(percent(QStringLiteral("llava:13b")), QStringLiteral("0%"));
        QVERIFY(!downloadButton(QStringLiteral("llava:13b")));
        QVERIFY(row("availableModelRow", QStringLiteral("llava:13b"))
                    ->findChild<QLabel *>(QStringLiteral("downloadingLabel")));
        QTRY_COMPARE(percent(QStringLiteral("llava:13b")), QStringLiteral("45%"));
        // The end leaves no entry behind and fetches the list again.
        QTRY_VERIFY(view.downloadProgress().isEmpty());
        QTRY_VERIFY(m_peer->count("/api/tags") >= listings + 2); // server check, then the listing
        QTRY_VERIFY(!view.isLoading());
        QVERIFY(!view.errorAlert());
        QVERIFY(downloadButton(QStringLiteral("llava:13b")));
    }

    // A server streams many progress lines a second: each one updates the
    // model's row where it stands, and no row of the sheet is built anew.
    void progressUpdatesTheRowInPlace()
    {
        m_peer->script("/api/tags", Answer::json(200, tags({{"mistral:7b", 4'000'000'000}})));
        ModelManagerView &view = shownView();
        Answer stream = Answer::json(200, {});
        stream.lines = {progressLine(100, 1000), progressLine(456, 1000), R"({"status":"success"})"};
        // Both fractions arrive; the end waits until the rows were compared.
        stream.holdAfter = 2;
        m_peer->script("/api/pull", stream);

        downloadButton(QStringLiteral("llava:13b"))->click();
        // A QPointer becomes null if its widget is deleted, which is how a rebuilt row would show.
        QPointer<QWidget> available = row("availableModelRow", QStringLiteral("llava:13b"));
        QPointer<QWidget> neighbour = row("availableModelRow", QStringLiteral("bakllava:latest"));
        QPointer<QWidget> installed = row("installedModelRow", QStringLiteral("mistral:7b"));
        QVERIFY(available && neighbour && installed);
        QCOMPARE(percent(QStringLiteral("llava:13b")), QStringLiteral("0%"));

        QTRY_COMPARE(percent(QStringLiteral("llava:13b")), QStringLiteral("45%"));
        QTest::qWait(0); // lets any deferred deletion of replaced rows happen
        QVERIFY(available && neighbour && installed);
        QCOMPARE(row("availableModelRow", QStringLiteral("llava:13b")), available.data());
        auto *bar = available->findChild<QProgressBar *>(QStringLiteral("downloadProgress"));
        QVERIFY(bar);
        // The bar must sit at 456/1000 of its range, computed with integer division, whatever
        // range it uses.
        QCOMPARE(bar->value(), bar->minimum() + (bar->maximum() - bar->minimum()) * 456 / 1000);

        // The end still reloads the list and offers the download again.
        m_peer->releaseHeldStreams();
        QTRY_VERIFY(view.downloadProgress().isEmpty());
        QTRY_VERIFY(!view.isLoading());
        QTRY_VERIFY(downloadButton(QStringLiteral("llava:13b")));
    }

    void failedDownloadsAlertAndOfferDownloadAgain_data()
    {
        QTest::addColumn<bool>("serverUp");
        QTest::addColumn<QString>("message");
        // With the server check failing, no pull is sent and the whole message is known in
        // advance.
        QTest::newRow("server stopped") << false << "Failed to download llava:13b: " + kNotRunning;
        // The stream ends without a success line: the server went away mid-way.
        QTest::newRow("stream cut") << true << QString();
    }
    void failedDownloadsAlertAndOfferDownloadAgain()
    {
        QFETCH(bool, serverUp);
        QFETCH(QString, message);
        m_peer->script("/api/tags", Answer::json(200, tags({})));
        ModelManagerView &view = shownView();
        Answer stream = Answer::json(200, {});
        stream.lines = {progressLine(300, 1000)};
        m_peer->script("/api/pull", stream);
        if (!serverUp)
            m_peer->setHandler([stream](const FakeHttpPeer::Request &request) {
                // The listing answers 500 so the server check fails; any other request gets the
                // stream.
                return request.target == "/api/tags" ? Answer::json(500, "{}") : stream;
            });
        const int listings = m_peer->count("/api/tags");

        downloadButton(QStringLiteral("llava:13b"))->click();
        // The row shows 0% at once, even though this download will fail.
        QCOMPARE(percent(QStringLiteral("llava:13b")), QStringLiteral("0%"));
        QTRY_VERIFY(view.errorAlert());
        QVERIFY(view.errorAlert()->isVisible());
        QCOMPARE(view.errorAlert()->windowTitle(), QStringLiteral("Error"));
        QCOMPARE(view.errorAlert()->textFormat(), Qt::PlainText);
        const QString shown = view.errorAlert()->text();
        QVERIFY(shown.startsWith(QStringLiteral("Failed to download llava:13b: ")));
        if (!message.isEmpty())
            QCOMPARE(shown, message);
        QCOMPARE(view.errorMessage(), std::optional<QString>(shown));
        QVERIFY(view.downloadProgress().isEmpty());
        QVERIFY(downloadButton(QStringLiteral("llava:13b")));
        // No reload after a failure: only the server check was asked.
        QCOMPARE(m_peer->count("/api/tags"), listings + 1);
        // With the server down no pull request is ever sent.
        QCOMPARE(m_peer->count("/api/pull"), serverUp ? 1 : 0);

        // "OK" closes the alert; the message stays.
        view.errorAlert()->button(QMessageBox::Ok)->click();
        QTRY_VERIFY(!view.errorAlert());
        QCOMPARE(view.errorMessage(), std::optional<QString>(shown));
    }

    void twoDownloadsRunSideBySide()
    {
        m_peer->script("/api/tags", Answer::json(200, tags({})));
        ModelManagerView &view = shownView();
        Answer slow = Answer::json(200, {});
        for (int i = 0; i < 40; ++i)
            slow.lines.append(progressLine(250, 1000));
        slow.lines.append(R"({"status":"success"})");
        Answer fast = Answer::json(200, {});
        fast.lines = {progressLine(700, 1000)};
        // The first pull is slow and succeeds; the second is cut short.
        m_peer->script("/api/pull", slow);
        m_peer->script("/api/pull", fast);

        downloadButton(QStringLiteral("llava:latest"))->click();
        // Waits until the first pull has reached the peer, so it takes the slow answer and the
        // second click gets the cut-short one.
        QTRY_COMPARE(m_peer->count("/api/pull"), 1);
        downloadButton(QStringLiteral("bakllava:latest"))->click();
        // Both downloads are tracked at once, one entry each.
        QCOMPARE(view.downloadProgress().size(), 2);
        QTRY_COMPARE(percent(QStringLiteral("llava:latest")), QStringLiteral("25%"));
        QTRY_VERIFY(view.errorAlert());
        // 35 characters is the prefix up to and including the colon after the model name.
        QCOMPARE(view.errorAlert()->text().left(35), QStringLiteral("Failed to download bakllava:latest:"));
        QTRY_VERIFY(view.downloadProgress().isEmpty());
        // The successful one fetches the list again.
        QTRY_VERIFY(downloadButton(QStringLiteral("bakllava:latest")));
        // The successful pull reloads the list, after which its download button is offered again.
        QTRY_VERIFY(downloadButton(QStringLiteral("llava:latest")));
    }

    void closingMidDownloadLeavesThePullRunning()
    {
        m_peer->script("/api/tags", Answer::json(200, tags({})));
        AppState appState;
        QWidget parent;
        parent.show();
        // open builds a window-modal sheet over the parent; QPointer shows when the sheet is
        // deleted.
        QPointer<ModelManagerView> view = ModelManagerView::open(appState, &parent);
        QVERIFY(view->isModal());
        QCOMPARE(view->windowModality(), Qt::WindowModal);
        QTRY_VERIFY(!view->isLoading());
        Answer stream = Answer::json(200, {});
        for (int i = 0; i < 20; ++i)
            stream.lines.append(progressLine(i, 20));
        stream.lines.append(R"({"status":"success"})");
        m_peer->script("/api/pull", stream);
        QPushButton *button = nullptr;
        for (QWidget *widget : view->findChildren<QWidget *>(QStringLiteral("availableModelRow")))
            if (widget->isVisibleTo(view) && widget->property("modelName") == QStringLiteral("llava:13b"))
                button = widget->findChild<QPushButton *>(QStringLiteral("downloadButton"));
        QVERIFY(button);
        button->click();
        QTRY_COMPARE(m_peer->count("/api/pull"), 1);
        view->findChild<QPushButton *>(QStringLiteral("doneButton"))->click();
        // After Done the closed sheet is deleted while its pull is still streaming.
        QTRY_VERIFY(!view);
        // A pull started later over the same stream ends after the first one:
        // the closed sheet's late progress and end are dropped without harm.
        QFuture<void> second = appState.ollamaService().pullModel(QStringLiteral("llava:13b"), &parent, {});
        QVERIFY(waitFor(second));
        QCOMPARE(failureText(second), QString());
        // Delivers any queued callbacks still aimed at the deleted sheet, so any harm they did
        // would surface within this test.
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }

    void deletionAsksFirst()
    {
        m_peer->script("/api/tags", Answer::json(200, tags({{"mistral:7b", 4'100'000'000}})));
        m_peer->script("/api/delete", Answer::json(200, {}));
        ModelManagerView &view = shownView();
        QWidget *installed = row("installedModelRow", QStringLiteral("mistral:7b"));
        installed->findChild<QToolButton *>(QStringLiteral("deleteButton"))->click();
        QVERIFY(view.deleteConfirmation());
        QCOMPARE(view.deleteConfirmation()->windowTitle(), QStringLiteral("Delete Model"));
        QCOMPARE(view.deleteConfirmation()->text(),
                 QStringLiteral("Are you sure you want to delete mistral:7b? This will free up 4.1 GB of disk space."));
        // Cancelling must send no delete request.
        view.deleteConfirmation()->button(QMessageBox::Cancel)->click();
        QTRY_VERIFY(!view.deleteConfirmation());
        QCOMPARE(m_peer->count("/api/delete"), 0);

        const int listings = m_peer->count("/api/tags");
        row("installedModelRow", QStringLiteral("mistral:7b"))
            ->findChild<QToolButton *>(QStringLiteral("deleteButton"))
            ->click();
        QAbstractButton *remove = nullptr;
        for (QAbstractButton *button : view.deleteConfirmation()->buttons())
            if (button->text() == QStringLiteral("Delete"))
                remove = button;
        QVERIFY(remove);
        // The empty listing is scripted before confirming, so the reload after deletion finds
        // nothing.
        m_peer->script("/api/tags", Answer::json(200, tags({})));
        remove->click();
        // Nothing leaves the list before the server agreed; then it is fetched again.
        QCOMPARE(view.installedModels().size(), 1);
        QTRY_COMPARE(view.installedModels(), QList<OllamaModel>());
        QCOMPARE(m_peer->count("/api/delete"), 1);
        for (const FakeHttpPeer::Request &request : m_peer->requests())
            if (request.target == "/api/delete")
                QCOMPARE(request.body, QByteArray(R"({"name":"mistral:7b"})"));
        QVERIFY(m_peer->count("/api/tags") >= listings + 2);
        QVERIFY(!view.isLoading());
        QCOMPARE(texts(QStringLiteral("noModelsLabel")), QStringList{"No models installed yet"});
    }

    void failedListingAndDeletionKeepTheList()
    {
        m_peer->script("/api/tags", Answer::json(200, tags({{"mistral:7b", 4'100'000'000}})));
        m_peer->script("/api/delete", Answer::json(404, R"({"error":"model not found"})"));
        ModelManagerView &view = shownView();
        const QList<OllamaModel> before = view.installedModels();
        QCOMPARE(before.size(), 1);
        // Calls deleteModel directly, skipping the confirmation.
        view.deleteModel(before.first());
        QTRY_VERIFY(view.errorAlert());
        QVERIFY(view.errorAlert()->text().startsWith(QStringLiteral("Failed to delete model: ")));
        QCOMPARE(view.installedModels(), before);
        view.errorAlert()->button(QMessageBox::Ok)->click();
        QTRY_VERIFY(!view.errorAlert());

        // Every request now answers 500, so the server check fails and the refresh reports the
        // not-running message.
        m_peer->setHandler([](const FakeHttpPeer::Request &) { return Answer::json(500, "{}"); });
        view.findChild<QToolButton *>(QStringLiteral("refreshButton"))->click();
        // Loading starts at once on click and has ended by the time the alert is up.
        QVERIFY(view.isLoading());
        QTRY_VERIFY(view.errorAlert());
        QCOMPARE(view.errorAlert()->text(), "Failed to load models: " + kNotRunning);
        QVERIFY(!view.isLoading());
        // A failed listing keeps the earlier list and its row.
        QCOMPARE(view.installedModels(), before);
        QVERIFY(row("installedModelRow", QStringLiteral("mistral:7b")));
    }
};

QTEST_MAIN(ModelManagerViewTest)
#include "tst_modelmanagerview.moc"
