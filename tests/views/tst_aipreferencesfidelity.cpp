#include "models/AIAnalysisSettings.h"
#include "platform/ServiceAddresses.h"
#include "services/KeychainManager.h"
#include "services/OllamaInstaller.h"
#include "services/OllamaService.h"
#include "state/AppState.h"
#include "support/FakeHttpPeer.h"
#include "support/FakeOllama.h"
#include "support/FutureWait.h"
#include "views/ai/AIAnalysisPreferencesView.h"
#include "views/style/TextStyle.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QCryptographicHash>
#include <QGroupBox>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include <archive.h>
#include <archive_entry.h>

using Answer = FakeHttpPeer::Answer;

namespace {

const QByteArray kTags = R"({"models":[
    {"name":"llava:7b","modified_at":"2024-05-01T12:34:56Z","size":4000000000,"digest":"a"}]})";

// A release archive holding only a program that tells its version.
QByteArray releaseArchive()
{
    const QByteArray program =
        "#!/bin/sh\nPATH=/usr/bin:/bin\n[ \"$1\" = --version ] && echo 'ollama version is 0.5.7'\n";
    QByteArray buffer(1024 * 1024, '\0');
    size_t used = 0;
    archive *writer = archive_write_new();
    archive_write_add_filter_gzip(writer);
    archive_write_set_format_pax_restricted(writer);
    archive_write_open_memory(writer, buffer.data(), size_t(buffer.size()), &used);
    archive_entry *entry = archive_entry_new();
    archive_entry_set_pathname(entry, "bin/ollama");
    archive_entry_set_perm(entry, 0755);
    archive_entry_set_filetype(entry, AE_IFREG);
    archive_entry_set_size(entry, program.size());
    archive_write_header(writer, entry);
    archive_write_data(writer, program.constData(), size_t(program.size()));
    archive_entry_free(entry);
    archive_write_close(writer);
    archive_write_free(writer);
    return buffer.left(qsizetype(used));
}

void serveRelease(FakeHttpPeer &peer, const QByteArray &archive, const QByteArray &checksummed)
{
    const QByteArray name = "ollama-linux-amd64.tgz";
    peer.script("/releases/" + name, Answer::text(200, archive));
    peer.script("/releases/sha256sum.txt",
                Answer::text(200, QCryptographicHash::hash(checksummed, QCryptographicHash::Sha256).toHex() + "  ./" +
                                      name + "\n"));
    ServiceAddresses::setAddress(ServiceAddresses::ollamaArchiveKey,
                                 peer.baseURL().toString() + QStringLiteral("/releases/") + QString::fromLatin1(name));
    ServiceAddresses::setAddress(ServiceAddresses::ollamaChecksumKey,
                                 peer.baseURL().toString() + QStringLiteral("/releases/sha256sum.txt"));
}

bool showsText(QWidget *root, const QString &text)
{
    for (QLabel *label : root->findChildren<QLabel *>())
        if (label->text() == text && label->isVisibleTo(root))
            return true;
    return false;
}

QPushButton *button(QWidget *root, const QString &text)
{
    for (QPushButton *candidate : root->findChildren<QPushButton *>())
        if (candidate->text() == text)
            return candidate;
    return nullptr;
}

void selectOllama(AppState &appState)
{
    AIAnalysisSettings settings = appState.analysisSettings();
    settings.selectedProvider = LLMProviderType::ollama;
    settings.selectedModel = QStringLiteral("llava:7b");
    appState.setAnalysisSettings(settings);
}

// The darkest grey value of the ink in columns [from, to) of `image`, and the
// last column holding ink; 255 and -1 when there is none.
struct Ink
{
    int darkest = 255;
    int lastColumn = -1;
};

Ink inkBetween(const QImage &image, int from, int to)
{
    Ink ink;
    for (int x = std::max(from, 0); x < std::min(to, image.width()); ++x)
        for (int y = 0; y < image.height(); ++y) {
            const int grey = qGray(image.pixel(x, y));
            if (grey < 250)
                ink.lastColumn = x;
            ink.darkest = std::min(ink.darkest, grey);
        }
    return ink;
}

int firstInkColumn(const QImage &image)
{
    for (int x = 0; x < image.width(); ++x)
        for (int y = 0; y < image.height(); ++y)
            if (qGray(image.pixel(x, y)) < 250)
                return x;
    return -1;
}

} // namespace

// The AI preferences pane's looks and flows that its main test leaves out,
// against the real services with keys on the private keyring.
class AIPreferencesFidelityTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Progress is shown as it comes; a failed install is reported once and
    // left as an error status; a good one ends in the installed status.
    void installFlow()
    {
        QDir(OllamaInstaller::installRoot()).removeRecursively();
        QFile::remove(OllamaInstaller::userLinkPath());
        QTemporaryDir dir;
        FakeHttpPeer peer;
        const QByteArray archive = releaseArchive();
        serveRelease(peer, archive, "not the archive");
        AppState appState;
        appState.ollamaService().setStandardPaths({dir.filePath(QStringLiteral("none/ollama"))});
        selectOllama(appState);
        AIAnalysisPreferencesView view(appState);
        QStringList alerts;
        view.showError = [&alerts](const QString &message) { alerts << message; };
        view.confirmInstall = [](const QString &) { return true; };
        QSignalSpy changed(&view, &AIAnalysisPreferencesView::stateChanged);

        view.handleInstallProgress(0.5);
        QVERIFY(showsText(&view, QStringLiteral("Installing... 50%")));
        auto *bar = view.findChild<QProgressBar *>();
        QVERIFY(bar && bar->isVisibleTo(&view));
        QCOMPARE(double(bar->value() - bar->minimum()) / (bar->maximum() - bar->minimum()), 0.5);
        QVERIFY(!button(&view, QStringLiteral("Install Ollama"))->isVisibleTo(&view));

        view.installOllama();
        QTRY_COMPARE(view.installationStatus().kind, InstallationStatus::Kind::error);
        QTRY_COMPARE(alerts.size(), 1);
        QVERIFY2(alerts.first().startsWith(QStringLiteral("Installation failed: ")), qPrintable(alerts.first()));
        // The service's text already names the failure; the alert says it once.
        QVERIFY2(alerts.first().count(QStringLiteral("Installation failed")) == 1, qPrintable(alerts.first()));
        QVERIFY(showsText(&view, QStringLiteral("Error: ") + view.installationStatus().message));
        QVERIFY(!bar->isVisibleTo(&view));
        QVERIFY(!button(&view, QStringLiteral("Install Ollama"))->isVisibleTo(&view));
        QVERIFY(!QFileInfo::exists(OllamaInstaller::userLinkPath()));

        FakeHttpPeer goodPeer;
        serveRelease(goodPeer, archive, archive);
        appState.ollamaService().setStandardPaths({OllamaInstaller::userLinkPath()});
        view.installOllama();
        QTRY_VERIFY2(view.installationStatus().kind == InstallationStatus::Kind::installed,
                     qPrintable(alerts.join(u'|')));
        QVERIFY(showsText(&view, QStringLiteral("Installed (v0.5.7)")));
        // The failed install's alert stays the only one about installing (an
        // installed program then has its models listed, which may fail here:
        // no server runs).
        QVERIFY2(alerts.filter(QStringLiteral("Installation failed")).size() == 1, qPrintable(alerts.join(u'|')));
        QDir(OllamaInstaller::installRoot()).removeRecursively();
        QFile::remove(OllamaInstaller::userLinkPath());
    }

    // A started server loads the models; a start that fails is reported and
    // the server stays marked as stopped.
    void startServerSucceedsOrReports()
    {
        QTemporaryDir dir;
        FakeHttpPeer peer;
        ServiceAddresses::setAddress(ServiceAddresses::ollamaKey, peer.baseURL().toString());
        AppState appState;
        selectOllama(appState);
        AIAnalysisPreferencesView view(appState);
        QStringList alerts;
        view.showError = [&alerts](const QString &message) { alerts << message; };

        appState.ollamaService().setStandardPaths({dir.filePath(QStringLiteral("none/ollama"))});
        QSignalSpy changed(&view, &AIAnalysisPreferencesView::stateChanged);
        view.startServer();
        QVERIFY(changed.wait(30'000));
        QCOMPARE(alerts.size(), 1);
        QVERIFY2(alerts.first().startsWith(QStringLiteral("Failed to start server: ")), qPrintable(alerts.first()));
        QVERIFY(!view.serverRunning());

        const QString program = FakeOllama::write(dir.filePath(QStringLiteral("ollama")));
        appState.ollamaService().setStandardPaths({program});
        peer.setHandler([program](const FakeHttpPeer::Request &) {
            return FakeOllama::startCount(program) > 0 ? Answer::json(200, kTags) : Answer::json(503, "{}");
        });
        QSignalSpy loaded(&view, &AIAnalysisPreferencesView::modelsLoaded);
        view.startServer();
        QVERIFY(loaded.wait(30'000));
        QVERIFY(view.serverRunning());
        QCOMPARE(view.availableModels().size(), 1);
        QCOMPARE(alerts.size(), 1);
        QCOMPARE(FakeOllama::startCount(program), 1);
        view.stopServer();
        QTRY_VERIFY(!view.serverRunning());
    }

    void modelPickerDrawsTierAsCaptionInSecondaryColour()
    {
        QVERIFY(waitFor(KeychainManager::shared().saveAPIKey(QStringLiteral("sk-ant-test"), LLMProviderType::claude)));
        AppState appState;
        AIAnalysisSettings settings = appState.analysisSettings();
        settings.selectedProvider = LLMProviderType::claude;
        settings.selectedModel = QStringLiteral("claude-3-5-haiku-20241022");
        appState.setAnalysisSettings(settings);
        AIAnalysisPreferencesView view(appState);
        view.showError = [](const QString &message) { QFAIL(qPrintable(message)); };
        view.loadModelsForCurrentProvider();
        QTRY_VERIFY(!view.availableModels().isEmpty());

        auto *picker = view.findChild<QComboBox *>(QStringLiteral("modelPicker"));
        const int row = picker->findData(QStringLiteral("claude-3-5-haiku-20241022"));
        QVERIFY(row >= 0);
        const QString name = QStringLiteral("Claude 3.5 Haiku");
        QCOMPARE(picker->itemText(row), name + QStringLiteral(" (Low)"));

        // Paint the row as the open picker's list does, black text on white.
        QAbstractItemView *list = picker->view();
        QStyleOptionViewItem option;
        option.initFrom(list);
        option.widget = list;
        option.font = picker->font();
        option.fontMetrics = QFontMetrics(option.font);
        option.palette.setColor(QPalette::Text, Qt::black);
        option.palette.setColor(QPalette::WindowText, Qt::black);
        option.palette.setColor(QPalette::Base, Qt::white);
        option.state = QStyle::State_Enabled;
        const QModelIndex index = picker->model()->index(row, 0);
        const QSize hint = list->itemDelegate()->sizeHint(option, index);
        QImage image(hint.width() + 40, hint.height(), QImage::Format_RGB32);
        image.fill(Qt::white);
        option.rect = image.rect();
        {
            QPainter painter(&image);
            list->itemDelegate()->paint(&painter, option, index);
        }

        const QFontMetrics body(option.font);
        const int nameStart = firstInkColumn(image);
        QVERIFY(nameStart >= 0);
        const int nameEnd = nameStart + body.horizontalAdvance(name);
        const Ink nameInk = inkBetween(image, nameStart, nameEnd);
        const Ink suffixInk = inkBetween(image, nameEnd + 1, image.width());
        QVERIFY2(suffixInk.lastColumn > nameEnd, "the tier is painted after the name");
        // The name in the primary colour, the tier clearly lighter.
        QVERIFY2(nameInk.darkest < 80, qPrintable(QString::number(nameInk.darkest)));
        QVERIFY2(suffixInk.darkest > nameInk.darkest + 60,
                 qPrintable(QStringLiteral("name %1, tier %2").arg(nameInk.darkest).arg(suffixInk.darkest)));
        // The tier in the caption font: narrower than the same text in the row's font.
        QVERIFY(Style::font(Style::TextRole::caption).pointSizeF() < option.font.pointSizeF());
        const int suffixWidth = suffixInk.lastColumn - nameEnd;
        QVERIFY2(
            suffixWidth < body.horizontalAdvance(QStringLiteral(" (Low)")) * 0.92,
            qPrintable(
                QStringLiteral("%1 vs %2").arg(suffixWidth).arg(body.horizontalAdvance(QStringLiteral(" (Low)")))));
    }
};

QTEST_MAIN(AIPreferencesFidelityTest)
#include "tst_aipreferencesfidelity.moc"
