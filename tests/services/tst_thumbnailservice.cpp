#include "services/ThumbnailLoader.h"
#include "services/ThumbnailService.h"
#include "support/ImageFixtures.h"
#include "support/TestFiles.h"

#include <QMutex>
#include <QSemaphore>
#include <QSignalSpy>
#include <QtTest>

#include <atomic>
#include <memory>

using namespace ImageFixtures;

namespace {

// A decoder that holds each decode until the test releases its file, and
// counts the decodes per file. Files named "*bad*" give nothing.
struct GatedDecoder
{
    QMutex mutex;
    QHash<QString, std::shared_ptr<QSemaphore>> gates;
    QHash<QString, int> calls;

    std::shared_ptr<QSemaphore> gate(const QString &path)
    {
        QMutexLocker locker(&mutex);
        auto &gate = gates[path];
        if (!gate)
            gate = std::make_shared<QSemaphore>(0);
        return gate;
    }
    void release(const QString &path) { gate(path)->release(1000); }
    int callsFor(const QString &path)
    {
        QMutexLocker locker(&mutex);
        return calls.value(path);
    }
    ThumbnailService::Decoder decoder()
    {
        return [this](const QString &path, int maxPixelSize) {
            {
                QMutexLocker locker(&mutex);
                ++calls[path];
            }
            gate(path)->acquire();
            gate(path)->release(); // later attempts pass straight through
            return imageFor(path, maxPixelSize);
        };
    }
    static QImage imageFor(const QString &path, int maxPixelSize)
    {
        if (path.contains(QLatin1String("bad")))
            return QImage();
        QImage image(maxPixelSize, maxPixelSize / 2, QImage::Format_RGB32);
        image.fill(QColor::fromRgb(uint(qHash(path)) & 0xffffffu));
        return image;
    }
};

template <typename T> T await(QFuture<T> future)
{
    future.waitForFinished();
    return future.result();
}

} // namespace

// Joining of concurrent requests, caching rules, preloading and the loader's
// publication rule.
class TestThumbnailService : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QString path(const QString &name) const { return m_dir.filePath(name); }

private Q_SLOTS:
    // Cells on screen go ahead of preloads, and a new preload drops the
    // decodes of the previous one that have not started, except those a
    // cell has asked for meanwhile.
    void shownThumbnailsGoFirstAndStalePreloadsAreDropped()
    {
        const int threads = std::max(1, QThread::idealThreadCount());
        QSemaphore gate;
        std::atomic<int> blocked = 0;
        QMutex mutex;
        QStringList decoded;
        ThumbnailService service(100, QSize(200, 200), [&](const QString &file, int) {
            const QString name = QFileInfo(file).fileName();
            if (name.startsWith(QLatin1String("busy"))) {
                ++blocked;
                gate.acquire();
            }
            QMutexLocker lock(&mutex);
            decoded.append(name);
            return QImage(4, 4, QImage::Format_RGB32);
        });
        // Whatever happens below, no worker stays blocked, so the service can
        // always be destroyed (a failed check returns early).
        const auto openGate = qScopeGuard([&] { gate.release(4 * threads + 16); });
        const auto files = [&](const QString &prefix, int count) {
            QStringList list;
            for (int i = 0; i < count; ++i)
                list.append(TestFiles::createFile(path(QStringLiteral("order/%1%2.jpg").arg(prefix).arg(i)), "x"));
            return list;
        };
        // Every worker busy; five preloads wait behind them.
        const QFuture<int> first = service.preloadThumbnails(files("busy", threads) + files("old", 5));
        // A bound, not a timing: under the address sanitizer on a loaded
        // machine starting a pool thread per core can take seconds.
        QTRY_COMPARE_WITH_TIMEOUT(await(service.inProgressCount()), threads + 5, 60'000);
        // Every worker really is inside a busy decode: one still queued would
        // see the drop below and skip itself, freeing a worker for the old
        // preloads too early.
        QTRY_COMPARE_WITH_TIMEOUT(blocked.load(), threads, 60'000);
        // A cell asks for one of the waiting preloads and for a new file.
        const QFuture<std::optional<QImage>> wantedOld = service.thumbnail(path("order/old0.jpg"));
        const QFuture<std::optional<QImage>> shown = service.thumbnail(files("shown", 1).first());
        // A new folder: its preload replaces the old one.
        const QFuture<int> second = service.preloadThumbnails(files("new", 2));
        // All of it is queued: the busy and old preloads, the shown file and
        // the two new preloads (the dropped ones leave when a worker sees them).
        QCOMPARE(await(service.inProgressCount()), threads + 8);
        // One worker comes free: the first thing it takes is the shown file.
        gate.release(1);
        const auto wasDecoded = [&](const QString &name) {
            QMutexLocker lock(&mutex);
            return decoded.contains(name);
        };
        QTRY_VERIFY_WITH_TIMEOUT(wasDecoded(QStringLiteral("shown0.jpg")), 60'000);
        gate.release(threads - 1);
        QCOMPARE(await(first), threads + 5);
        QCOMPARE(await(second), 2);
        QVERIFY(await(shown));
        QVERIFY(await(wantedOld));
        QMutexLocker lock(&mutex);
        for (int i = 1; i < 5; ++i)
            QVERIFY2(!decoded.contains(QStringLiteral("old%1.jpg").arg(i)), qPrintable(decoded.join(u' ')));
        QVERIFY(decoded.contains(QStringLiteral("old0.jpg")));
        // The shown file was decoded before any of the new folder's preloads.
        const qsizetype shownAt = decoded.indexOf(QStringLiteral("shown0.jpg"));
        QVERIFY(shownAt >= 0);
        QVERIFY(shownAt < decoded.indexOf(QStringLiteral("new0.jpg")));
        QVERIFY(shownAt < decoded.indexOf(QStringLiteral("new1.jpg")));
    }

    void initTestCase() { QVERIFY(m_dir.isValid()); }

    void tenSimultaneousRequestsCauseOneDecode()
    {
        GatedDecoder gated;
        ThumbnailService service(1000, QSize(200, 200), gated.decoder());
        const QString file = path("one.jpg");
        QList<QFuture<std::optional<QImage>>> requests;
        for (int i = 0; i < 10; ++i)
            requests.append(service.thumbnail(file));
        // Asked in the service's turn after all ten were registered.
        QCOMPARE(await(service.inProgressCount()), 1);
        gated.release(file);
        for (auto &request : requests) {
            const std::optional<QImage> image = await(request);
            QVERIFY(image);
            QCOMPARE(*image, *await(requests.first()));
        }
        QCOMPARE(service.decodeCount(), 1);
        QCOMPARE(gated.callsFor(file), 1);
        QCOMPARE(await(service.inProgressCount()), 0);
        QCOMPARE(service.cache().count(), 1);
        // Served from the cache from now on.
        QVERIFY(await(service.thumbnail(file)));
        QCOMPARE(service.decodeCount(), 1);
    }

    void undecodableFileIsNotCachedAndDecodedAgain()
    {
        GatedDecoder gated;
        const QString file = path("bad.jpg");
        gated.release(file);
        ThumbnailService service(1000, QSize(200, 200), gated.decoder());
        QCOMPARE(await(service.thumbnail(file)), std::nullopt);
        QCOMPARE(gated.callsFor(file), 2); // the decode rule tries twice
        QCOMPARE(service.cache().count(), 0);
        QCOMPARE(await(service.thumbnail(file)), std::nullopt);
        QCOMPARE(service.decodeCount(), 2);
    }

    void theThousandAndFirstFileEvictsTheLeastRecent()
    {
        ThumbnailService service(1000, QSize(200, 200), [](const QString &, int) {
            QImage image(4, 4, QImage::Format_RGB32);
            image.fill(Qt::white);
            return image;
        });
        for (int i = 0; i <= 1000; ++i)
            await(service.thumbnail(path(QStringLiteral("many/%1.jpg").arg(i))));
        QCOMPARE(service.cache().count(), 1000);
        QVERIFY(!service.cache().contains(FileCacheKey::of(path("many/0.jpg"))));
        QVERIFY(service.cache().contains(FileCacheKey::of(path("many/1.jpg"))));
        QVERIFY(service.cache().contains(FileCacheKey::of(path("many/1000.jpg"))));
    }

    void preloadSkipsFoldersOtherFilesAndCachedOnes()
    {
        const QString folder = path("listing");
        TestFiles::createFolder(folder + "/sub");
        TestFiles::createFile(folder + "/notes.txt", "text");
        for (const char *name : {"a.jpg", "b.jpg", "c.jpg"})
            QVERIFY(makeJpeg(folder + "/" + name, 40, 30));
        QVERIFY(makeDng(folder + "/d.dng", 64, 48));
        ThumbnailService service;
        QVERIFY(await(service.thumbnail(folder + "/a.jpg")));
        const QStringList listing = {folder + "/sub",   folder + "/notes.txt", folder + "/a.jpg",
                                     folder + "/b.jpg", folder + "/c.jpg",     folder + "/d.dng"};
        QCOMPARE(await(service.preloadThumbnails(listing)), 3);
        QCOMPARE(service.decodeCount(), 4);
        QCOMPARE(service.cache().count(), 4);
    }

    void realThumbnailsAreUprightAndBounded()
    {
        const QString file = path("portrait.jpg");
        QVERIFY(makeJpeg(file, 900, 600));
        QVERIFY(setOrientation(file, 6));
        ThumbnailService service;
        const std::optional<QImage> image = await(service.thumbnail(file));
        QVERIFY(image);
        QCOMPARE(image->size(), QSize(133, 200));
    }

    void rewrittenFileIsNotServedStale()
    {
        const QString file = path("replaced.jpg");
        QVERIFY(makeJpeg(file, 300, 200));
        ThumbnailService service;
        QCOMPARE(await(service.thumbnail(file))->size(), QSize(200, 133));
        QVERIFY(makeJpeg(file, 200, 300));
        QCOMPARE(await(service.thumbnail(file))->size(), QSize(133, 200));
    }

    void vanishedFileGivesNothing()
    {
        const QString file = path("vanishing.jpg");
        QVERIFY(makeJpeg(file, 30, 20));
        ThumbnailService service;
        QFile::remove(file);
        QCOMPARE(await(service.thumbnail(file)), std::nullopt);
    }

    // A then B; whichever decode finishes last, the loader ends on B and
    // never publishes A.
    void loaderShowsOnlyTheLatestRequest_data()
    {
        QTest::addColumn<bool>("firstFinishesFirst");
        QTest::newRow("A finishes first") << true;
        QTest::newRow("B finishes first") << false;
    }

    void loaderShowsOnlyTheLatestRequest()
    {
        QFETCH(bool, firstFinishesFirst);
        GatedDecoder gated;
        ThumbnailService service(1000, QSize(200, 200), gated.decoder());
        ThumbnailLoader loader;
        QSignalSpy published(&loader, &ThumbnailLoader::thumbnailChanged);
        const QString a = path(firstFinishesFirst ? "loader-a1.jpg" : "loader-a2.jpg");
        const QString b = path(firstFinishesFirst ? "loader-b1.jpg" : "loader-b2.jpg");
        loader.load(a, service);
        loader.load(b, service);
        const QImage expected = GatedDecoder::imageFor(b, 200);
        gated.release(firstFinishesFirst ? a : b);
        gated.release(firstFinishesFirst ? b : a);
        QTRY_COMPARE(published.count(), 1);
        QCOMPARE(loader.thumbnail(), expected);
        // Let every decode and continuation run out: still one publication.
        await(service.thumbnail(a));
        QCoreApplication::processEvents();
        QCOMPARE(published.count(), 1);
        QCOMPARE(loader.thumbnail(), expected);
    }

    void loaderClearsTheImageWhenALoadGivesNothing()
    {
        GatedDecoder gated;
        const QString good = path("good.jpg"), bad = path("bad-cell.jpg");
        gated.release(good);
        gated.release(bad);
        ThumbnailService service(1000, QSize(200, 200), gated.decoder());
        ThumbnailLoader loader;
        QSignalSpy published(&loader, &ThumbnailLoader::thumbnailChanged);
        loader.load(good, service);
        QTRY_COMPARE(published.count(), 1);
        QVERIFY(!loader.thumbnail().isNull());
        loader.load(bad, service);
        QTRY_COMPARE(published.count(), 2);
        QVERIFY(loader.thumbnail().isNull());
    }

    void cancelledLoadNeverPublishesButStillCaches()
    {
        GatedDecoder gated;
        const QString file = path("cancelled.jpg");
        ThumbnailService service(1000, QSize(200, 200), gated.decoder());
        ThumbnailLoader loader;
        QSignalSpy published(&loader, &ThumbnailLoader::thumbnailChanged);
        loader.load(file, service);
        loader.cancel();
        gated.release(file);
        QVERIFY(await(service.thumbnail(file))); // joins the same decode
        QCoreApplication::processEvents();
        QCOMPARE(published.count(), 0);
        QCOMPARE(service.decodeCount(), 1);
        QCOMPARE(service.cache().count(), 1);
    }
};

QTEST_GUILESS_MAIN(TestThumbnailService)
#include "tst_thumbnailservice.moc"
