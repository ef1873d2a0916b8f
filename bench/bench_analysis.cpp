// The analysis pipeline's own cost when the model costs nothing: a folder of
// 12-megapixel JPEGs (hard links to a few originals, every tenth with a DNG
// partner) analysed by the local provider against a fake model server on
// 127.0.0.1 that answers at once, each run on fresh services and a fresh side
// file. Prints medians of three runs and ratios; asserts nothing.

#include "platform/ServiceAddresses.h"
#include "services/AIAnalysisService.h"
#include "services/ExifToolService.h"
#include "services/ImageEncoder.h"
#include "services/LLMProviderFactory.h"
#include "services/MarkdownService.h"
#include "services/MetadataService.h"
#include "services/OllamaAPIClient.h"
#include "services/OllamaProcessManager.h"
#include "services/OllamaService.h"
#include "support/FakeVisionPeer.h"
#include "support/FutureWait.h"
#include "support/ImageFixtures.h"
#include "support/Median.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QTimer>
#include <QtConcurrent/QtConcurrentMap>

#include <algorithm>
#include <cstdio>
#include <unistd.h>

namespace {
constexpr int kRuns = 3;
constexpr int kOriginals = 4;
constexpr int kAnswerDelayMs = 200;

struct Fixture
{
    QString folder;
    QList<FileItem> files;
    int images = 0;
};

// `count` JPEGs hard-linked to a few 12-megapixel originals, every tenth
// with a DNG partner, in a new folder under `root`.
Fixture makeFolder(const QString &root, const QString &name, int count, bool copies)
{
    Fixture fixture;
    fixture.folder = root + u'/' + name;
    QDir().mkpath(fixture.folder);
    static QStringList originals;
    if (originals.isEmpty()) {
        for (int i = 0; i < kOriginals; ++i) {
            const QString path = QDir(root).filePath(QStringLiteral("original-%1.jpg").arg(i));
            ImageFixtures::makeJpeg(path, 4000, 3000);
            originals.append(path);
        }
        ImageFixtures::makeDng(QDir(root).filePath(QStringLiteral("original.dng")), 640, 480);
    }
    for (int i = 0; i < count; ++i) {
        const QString base = fixture.folder + QStringLiteral("/IMG_%1").arg(i, 4, 10, QLatin1Char('0'));
        const QString jpeg = base + QStringLiteral(".jpg");
        const QString source = originals.at(i % kOriginals);
        if (copies)
            QFile::copy(source, jpeg);
        else
            ::link(QFile::encodeName(source).constData(), QFile::encodeName(jpeg).constData());
        fixture.files.append(FileItem(jpeg));
        ++fixture.images;
        if (i % 10 == 0) {
            const QString dng = base + QStringLiteral(".dng");
            QFile::copy(QDir(root).filePath(QStringLiteral("original.dng")), dng);
            fixture.files.append(FileItem(dng));
        }
    }
    return fixture;
}

struct BatchFigures
{
    double msPerImage = 0;
    int requests = 0;
    int mostInFlight = 0;
    int mostEncoding = 0;
};

// `answerDelayMs` 0: the fake model answers at once, so the batch time is the
// pipeline's own; otherwise each answer waits that long, so the requests a
// batch keeps open together can be counted.
BatchFigures runBatch(const Fixture &fixture, bool writeMetadata, int answerDelayMs = 0)
{
    QFile::remove(MarkdownService::sideFilePath(fixture.folder));
    FakeVisionPeer peer;
    peer.setAnswerDelay(answerDelayMs);
    peer.setAnswer(QStringLiteral("A quiet street at dusk with parked cars.\nTags: street, dusk, cars"));
    ServiceAddresses::setAddress(ServiceAddresses::ollamaKey, peer.baseURL().toString());
    OllamaProcessManager manager;
    OllamaService ollama(&manager);
    LLMProviderFactory factory(&manager, &ollama);
    MarkdownService markdown;
    MetadataService metadata(std::make_unique<ExifToolService>());
    AIAnalysisService service;
    waitFor(service.configure(&factory, &markdown, &metadata));

    AIAnalysisSettings settings;
    settings.skipExistingAnalysis = false;
    settings.writeToImageMetadata = writeMetadata;
    // Samples how many request images are being encoded at once (on the
    // encoder's pool, where every provider encodes).
    int mostEncoding = 0;
    QTimer sampler;
    sampler.setInterval(2);
    QObject::connect(&sampler, &QTimer::timeout,
                     [&mostEncoding] { mostEncoding = std::max(mostEncoding, ImageEncoder::activeEncodings()); });
    sampler.start();
    QElapsedTimer timer;
    timer.start();
    QFuture<void> done = service.analyzeBatch(fixture.files, settings, {});
    waitFor(done, 3'600'000);
    const double ms = double(timer.elapsed());
    sampler.stop();
    return {ms / fixture.images, peer.generateCount(), peer.maxOpenRequests(), mostEncoding};
}

double bareEncodePerImage(const Fixture &fixture)
{
    QThreadPool pool;
    pool.setMaxThreadCount(AIAnalysisService::kConcurrencyLimit);
    QList<QString> paths;
    for (const FileItem &file : fixture.files) {
        if (file.fileType == FileType::photo)
            paths.append(file.path);
    }
    QElapsedTimer timer;
    timer.start();
    QtConcurrent::blockingMap(&pool, paths, [](const QString &path) {
        bool failed = false;
        const QByteArray base64 =
            ImageEncoder::encodeJpeg(path, OllamaAPIClient::kMaxImagePixelSize, &failed).toBase64();
        Q_UNUSED(base64);
    });
    return double(timer.elapsed()) / paths.size();
}

struct SaveFigures
{
    double first = 0; // a service's first save into the folder: reads and parses the whole file
    double next = 0;  // the saves after it (median)
};

// Saves into the side file the batch left, through a fresh service, as a
// batch's units do one after another.
SaveFigures sideFileSaveMs(const Fixture &fixture)
{
    MarkdownService markdown;
    QList<double> times;
    const AnalysisResult result{
        QStringLiteral("One more."), {QStringLiteral("x")}, QStringLiteral("llava"), QDateTime::currentDateTime()};
    for (int i = 0; i < 6; ++i) {
        const FileItem file = fixture.files.at(i);
        QElapsedTimer timer;
        timer.start();
        waitFor(markdown.saveAnalysis(file.path, result, std::nullopt, file));
        times.append(timer.nsecsElapsed() / 1e6);
    }
    const double first = times.takeFirst();
    return {first, median(times)};
}

double bareExifToolPerImage(const Fixture &fixture)
{
    int images = 0;
    QElapsedTimer timer;
    timer.start();
    for (const FileItem &file : fixture.files) {
        QProcess exiftool;
        exiftool.start(QStringLiteral("exiftool"),
                       {QStringLiteral("-overwrite_original"), QStringLiteral("-charset"), QStringLiteral("iptc=UTF8"),
                        QStringLiteral("-IPTC:Caption-Abstract=A quiet street."),
                        QStringLiteral("-IPTC:Keywords=street"), QStringLiteral("-XMP:Description=A quiet street."),
                        QStringLiteral("-XMP:Subject=street"), file.path});
        exiftool.waitForFinished(-1);
        if (file.fileType == FileType::photo)
            ++images;
    }
    return double(timer.elapsed()) / images;
}
} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int count = argc > 1 ? QByteArray(argv[1]).toInt() : 500;
    const int metadataCount = std::max(1, count / 5);
    QTemporaryDir root;
    std::printf("making %d JPEGs (12 MP, hard links) with a DNG partner for every tenth...\n", count);
    std::fflush(stdout);

    QList<double> batchTimes, encodeTimes, saveTimes, firstSaveTimes, metadataTimes, exiftoolTimes;
    int requests = 0, inFlight = 0, metadataImages = 0, encoding = 0, inFlightDelayed = 0;
    for (int run = 0; run < kRuns; ++run) {
        const Fixture fixture = makeFolder(root.path(), QStringLiteral("run%1").arg(run), count, false);
        const BatchFigures batch = runBatch(fixture, false);
        batchTimes.append(batch.msPerImage);
        requests = batch.requests;
        inFlight = std::max(inFlight, batch.mostInFlight);
        encoding = std::max(encoding, batch.mostEncoding);
        if (run == 0) {
            // A model that takes a moment: the open requests overlap.
            const Fixture delayed = makeFolder(root.path(), QStringLiteral("delayed"), std::min(count, 30), false);
            inFlightDelayed = runBatch(delayed, false, kAnswerDelayMs).mostInFlight;
        }
        encodeTimes.append(bareEncodePerImage(fixture));
        const SaveFigures saves = sideFileSaveMs(fixture);
        saveTimes.append(saves.next);
        firstSaveTimes.append(saves.first);

        const Fixture withMetadata = makeFolder(root.path(), QStringLiteral("meta%1").arg(run), metadataCount, true);
        metadataImages = withMetadata.images;
        metadataTimes.append(runBatch(withMetadata, true).msPerImage);
        exiftoolTimes.append(bareExifToolPerImage(withMetadata));
    }

    const int units = count; // every DNG pairs with its JPEG
    const double batch = median(batchTimes);
    const double encode = median(encodeTimes);
    const double metadata = median(metadataTimes);
    const double exiftool = median(exiftoolTimes);
    std::printf("requests seen: %d (units: %d)\n", requests, units);
    std::printf("most requests in flight: %d (model answering at once; limit %d)\n", inFlight,
                AIAnalysisService::kConcurrencyLimit);
    std::printf("most requests in flight: %d (model answering after %d ms; limit %d)\n", inFlightDelayed,
                kAnswerDelayMs, AIAnalysisService::kConcurrencyLimit);
    std::printf("most units encoding at once: %d (limit %d)\n", encoding, AIAnalysisService::kConcurrencyLimit);
    std::printf("batch time per image: %.2f ms (median of %d runs)\n", batch, kRuns);
    std::printf("bare encode per image, %d at a time: %.2f ms\n", AIAnalysisService::kConcurrencyLimit, encode);
    std::printf("side-file save at %d entries: %.2f ms (a service's first save there, which parses the file: %.2f "
                "ms)\n",
                count + count / 10, median(saveTimes), median(firstSaveTimes));
    std::printf("with metadata writes (%d images): %.2f ms per image; bare exiftool writes: %.2f ms; ratio %.2f "
                "(goal <= 1.2)\n",
                metadataImages, metadata, exiftool, exiftool > 0 ? metadata / exiftool : 0.0);
    std::printf("overhead per image: %.2f ms (goal at most 10)\n", batch - encode);
    return 0;
}
