/*
 * Tests the preview pipeline from loader down to pixels: the loader's published signals and their
 * order, stale and superseded decodes, thumbnail fallback, the shared byte-bounded cache, halving
 * into smaller copies, band-by-band decoding and the memory budget. The loader tests swap in
 * GatedDecoder for full-size decoding, so each test decides when a given file's decode may finish
 * while it watches the loader through Publications and QTRY polling. ThumbnailService gets
 * thumbnailDecoder, so only paths containing "thumb" have a fallback. init gives every test a
 * fresh temporary folder and thumbnail service. The later tests call PreviewImage,
 * PreviewImageCache and the band readers directly on pictures written by ImageFixtures.
 */
#include "platform/ImageLoader.h"
#include "platform/imaging/DeclaredSize.h"
#include "platform/imaging/JpegBandReader.h"
#include "platform/imaging/PngBandReader.h"
#include "preview/ImagePreviewLoader.h"
#include "preview/PreviewImage.h"
#include "preview/PreviewImageCache.h"
#include "services/FileCacheKey.h"
#include "services/ThumbnailService.h"
#include "support/ImageFixtures.h"
#include "support/TestFiles.h"

#include <QSemaphore>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

namespace {

// A full-size decoder that holds each decode until the test opens its file's
// gate, and counts decodes per file. Files named "*bad*" give nothing; the
// picture's width tells the file apart.
struct GatedDecoder
{
    // Locked by every accessor and by the decode lambda, because the loader may run decodes off
    // the test thread while the test polls the counts.
    QMutex mutex;
    // Held through shared_ptr: gate() hands out a copy, and the decoder waits on it after the lock
    // is released, so a rehash of the table cannot free a semaphore that is in use.
    QHash<QString, std::shared_ptr<QSemaphore>> gates;
    QHash<QString, int> started;
    QHash<QString, int> finished;
    // Tests that only care about the result set this to false, so decodes run through at once.
    bool gated = true;

    // Makes the gate on first use with no permits, so open() and the decoder meet on the same
    // semaphore whichever comes first; an open before the decode starts is not lost.
    std::shared_ptr<QSemaphore> gate(const QString &path)
    {
        QMutexLocker locker(&mutex);
        auto &gate = gates[path];
        if (!gate)
            gate = std::make_shared<QSemaphore>(0);
        return gate;
    }
    // Far more permits than any test decodes one file, so the gate stays open for later decodes of
    // the same path as well.
    void open(const QString &path) { gate(path)->release(1000); }
    int startedFor(const QString &path)
    {
        QMutexLocker locker(&mutex);
        return started.value(path);
    }
    int finishedFor(const QString &path)
    {
        QMutexLocker locker(&mutex);
        return finished.value(path);
    }
    // The lambda captures this, so the GatedDecoder must outlive the loader and any decode still
    // running; each test declares it before its loader.
    ImagePreviewLoader::Decoder decoder()
    {
        return [this](const QString &path) {
            {
                // Counted before waiting, so startedFor tells the test a decode has begun and is
                // now held at its gate.
                QMutexLocker locker(&mutex);
                ++started[path];
            }
            // Waits outside the lock; holding the mutex here would block open() and the count
            // accessors the test needs to release it.
            if (gated)
                gate(path)->acquire();
            QImage image;
            // A null QImage is what the loader receives as a failed decode, which the fallback
            // tests rely on.
            if (!path.contains(QLatin1String("bad"))) {
                image = QImage(widthFor(path), 40, QImage::Format_RGB32);
                image.fill(Qt::darkCyan);
            }
            // Counted only after the picture is built, so finishedFor(path) == 1 means the decoder
            // has returned, though its result may still be on its way to the loader.
            QMutexLocker locker(&mutex);
            ++finished[path];
            return image;
        };
    }
    // Between 300 and 799, taken from the path's hash so the width of a published picture shows
    // which file's decode it came from.
    static int widthFor(const QString &path) { return 300 + int(qHash(path) % 500); }
};

// Thumbnails: files named "*thumb*" have one (of 120 pixels), the rest none.
ThumbnailService::Decoder thumbnailDecoder()
{
    // The int argument is ignored; only the path decides.
    return [](const QString &path, int) {
        // Paths without "thumb" get a null image, that is, no thumbnail.
        if (!path.contains(QLatin1String("thumb")))
            return QImage();
        QImage image(120, 80, QImage::Format_RGB32);
        image.fill(Qt::green);
        return image;
    };
}

// Records, in order, every value the loader publishes.
struct Publications
{
    QStringList events;
    QList<int> imageWidths; // 0 for none

    // The loader is the context of each connection, so every lambda reads the loader's state at
    // the moment of the signal; "image" is logged together with the width then shown.
    explicit Publications(ImagePreviewLoader &loader)
    {
        QObject::connect(&loader, &ImagePreviewLoader::previewImageChanged, &loader, [this, &loader] {
            events << QStringLiteral("image");
            imageWidths << (loader.previewImage() ? loader.previewImage()->size().width() : 0);
        });
        QObject::connect(&loader, &ImagePreviewLoader::currentURLChanged, &loader,
                         [this] { events << QStringLiteral("url"); });
        QObject::connect(&loader, &ImagePreviewLoader::isLoadingChanged, &loader, [this, &loader] {
            events << (loader.isLoading() ? QStringLiteral("loading") : QStringLiteral("idle"));
        });
    }
};

// Loading has ended, whether with a picture or without.
bool settled(const ImagePreviewLoader &loader)
{
    return !loader.isLoading();
}

} // namespace

// QtTest runs the private slots in declaration order, calling init before each one.
class TestImagePreviewLoader : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void loadsPublishesInOrderAndNoneClears();
    void theShownPictureStartsNoDecode();
    void aThenBNeverShowsA();
    void rapidRequestsKeepOneRunningAndTheNewestWaiting();
    void clearingWhileDecodingNeverShowsTheOldPicture();
    void fallsBackToTheThumbnail();
    void bothFailingEndsWithNothing();
    void destroyedMidDecodePublishesNothing();
    void sharedCacheServesTheOtherLoaderWithoutDecoding();
    void realFilesDecodeOrFallBack();
    void cacheIsBoundedInBytes();
    void levelsHalveAndAverage();
    void copiesAreMadeWhileDecodingAlike();
    void largePicturesAreHeldWithinTheBudget_data();
    void largePicturesAreHeldWithinTheBudget();
    void tightlyHeldPicturesKeepEveryPixel();
    void aFileCutShortWhileDecodingIsDecodedAsRead();

private:
    // Held by pointer so init can swap in a new folder per test; the old one is deleted on
    // replacement.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<ThumbnailService> m_thumbnails;
};

void TestImagePreviewLoader::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    // Built on the fake thumbnail decoder, so only "*thumb*" paths have a thumbnail to fall back
    // on.
    m_thumbnails = std::make_unique<ThumbnailService>(10, QSize(200, 200), thumbnailDecoder());
}

void TestImagePreviewLoader::loadsPublishesInOrderAndNoneClears()
{
    GatedDecoder decoder;
    decoder.gated = false;
    // No shared cache is passed: every load here goes to the decoder.
    ImagePreviewLoader loader(nullptr, decoder.decoder());
    Publications published(loader);

    loader.loadImage(QStringLiteral("/photos/a.jpg"), *m_thumbnails);
    // Nothing is published before loadImage has returned.
    QVERIFY(published.events.isEmpty());
    // Publication happens through the event loop, so the test polls until the picture is there.
    QTRY_VERIFY(loader.previewImage());
    QCOMPARE(published.events, (QStringList{"url", "loading", "image", "idle"}));
    QCOMPARE(loader.currentURL(), QStringLiteral("/photos/a.jpg"));
    QCOMPARE(loader.previewImage()->size().width(), GatedDecoder::widthFor("/photos/a.jpg"));

    published.events.clear();
    // An empty path clears: no "loading" is published since nothing is decoded, and the image goes
    // before the URL.
    loader.loadImage(QString(), *m_thumbnails);
    QTRY_COMPARE(published.events, (QStringList{"image", "url", "idle"}));
    QVERIFY(!loader.previewImage());
    QVERIFY(loader.currentURL().isEmpty());
    QVERIFY(!loader.isLoading());
}

// Asking again for the picture already on show must publish nothing and start no second decode.
void TestImagePreviewLoader::theShownPictureStartsNoDecode()
{
    GatedDecoder decoder;
    decoder.gated = false;
    ImagePreviewLoader loader(nullptr, decoder.decoder());
    loader.loadImage(QStringLiteral("/photos/a.jpg"), *m_thumbnails);
    QTRY_VERIFY(loader.previewImage() && settled(loader));

    Publications published(loader);
    loader.loadImage(QStringLiteral("/photos/a.jpg"), *m_thumbnails);
    // Two rounds of events give any queued publication, and one it might trigger, time to arrive.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    QVERIFY(published.events.isEmpty());
    QCOMPARE(decoder.startedFor("/photos/a.jpg"), 1);
}

// A's decode is held while B is requested, then A is let through first, so its result reaches the
// loader after it was superseded and must be dropped.
void TestImagePreviewLoader::aThenBNeverShowsA()
{
    GatedDecoder decoder;
    ImagePreviewLoader loader(nullptr, decoder.decoder());
    Publications published(loader);
    const QString a = QStringLiteral("/photos/a.jpg");
    const QString b = QStringLiteral("/photos/b.jpg");

    loader.loadImage(a, *m_thumbnails);
    QTRY_COMPARE(decoder.startedFor(a), 1);
    loader.loadImage(b, *m_thumbnails);
    // Opening A before B makes the stale result arrive first, the order that would show A if it
    // were not dropped.
    decoder.open(a);
    QTRY_COMPARE(decoder.finishedFor(a), 1);
    decoder.open(b);
    QTRY_VERIFY(loader.previewImage() && settled(loader));

    QCOMPARE(published.imageWidths, QList<int>{GatedDecoder::widthFor(b)});
    QCOMPARE(loader.currentURL(), b);
}

// The first decode is held while 299 more requests arrive; every later gate is opened at once, so
// any of them that had been started would finish and be counted.
void TestImagePreviewLoader::rapidRequestsKeepOneRunningAndTheNewestWaiting()
{
    // An arrow key held down: only the decode already running and the last
    // request ever run.
    GatedDecoder decoder;
    ImagePreviewLoader loader(nullptr, decoder.decoder());
    Publications published(loader);
    const QString first = QStringLiteral("/photos/000.jpg");
    loader.loadImage(first, *m_thumbnails);
    QTRY_COMPARE(decoder.startedFor(first), 1);
    QString last;
    for (int i = 1; i < 300; ++i) {
        // Paths "/photos/001.jpg" up to "/photos/299.jpg"; the last one is the newest request.
        last = QStringLiteral("/photos/%1.jpg").arg(i, 3, 10, QLatin1Char('0'));
        loader.loadImage(last, *m_thumbnails);
        decoder.open(last);
    }
    decoder.open(first);
    QTRY_VERIFY(loader.previewImage() && settled(loader) && loader.currentURL() == last);

    int decodes = 0;
    // Across all 300 paths only two decodes may have begun: the first, already running, and the
    // newest.
    for (const int count : std::as_const(decoder.started))
        decodes += count;
    QCOMPARE(decodes, 2);
    QCOMPARE(decoder.startedFor(last), 1);
    // The first file's picture arrives after 299 newer requests and is never shown.
    QCOMPARE(published.imageWidths, QList<int>{GatedDecoder::widthFor(last)});
}

// Clearing while A decodes: once A's result comes back late, the loader must stay empty and idle.
void TestImagePreviewLoader::clearingWhileDecodingNeverShowsTheOldPicture()
{
    GatedDecoder decoder;
    ImagePreviewLoader loader(nullptr, decoder.decoder());
    const QString a = QStringLiteral("/photos/a.jpg");
    loader.loadImage(a, *m_thumbnails);
    QTRY_COMPARE(decoder.startedFor(a), 1);
    loader.loadImage(QString(), *m_thumbnails);
    decoder.open(a);
    QTRY_COMPARE(decoder.finishedFor(a), 1);
    // Let a late result reach the event loop, if one were sent.
    QTest::qWait(0);
    QCoreApplication::processEvents();
    QVERIFY(!loader.previewImage());
    QVERIFY(!loader.isLoading());
    QVERIFY(loader.currentURL().isEmpty());
}

// "bad-with-thumb" makes the full decode fail but has a thumbnail, so the 120 by 80 thumbnail is
// what is shown.
void TestImagePreviewLoader::fallsBackToTheThumbnail()
{
    GatedDecoder decoder;
    decoder.gated = false;
    ImagePreviewLoader loader(nullptr, decoder.decoder());
    loader.loadImage(QStringLiteral("/photos/bad-with-thumb.jpg"), *m_thumbnails);
    QTRY_VERIFY(loader.previewImage() && settled(loader));
    QCOMPARE(loader.previewImage()->size(), QSize(120, 80));
}

// "bad.jpg" has neither a decode nor a thumbnail, so loading goes on and off and no picture is
// left.
void TestImagePreviewLoader::bothFailingEndsWithNothing()
{
    GatedDecoder decoder;
    decoder.gated = false;
    ImagePreviewLoader loader(nullptr, decoder.decoder());
    QSignalSpy idle(&loader, &ImagePreviewLoader::isLoadingChanged);
    loader.loadImage(QStringLiteral("/photos/bad.jpg"), *m_thumbnails);
    QTRY_COMPARE(idle.count(), 2); // loading, then not
    QVERIFY(!loader.isLoading());
    QVERIFY(!loader.previewImage());
    // Unlike a clear, a failed load keeps its URL current.
    QCOMPARE(loader.currentURL(), QStringLiteral("/photos/bad.jpg"));
}

// A decode is held while its loader is destroyed; once it completes no signal may arrive, counted
// through a receiver that outlives the loader.
void TestImagePreviewLoader::destroyedMidDecodePublishesNothing()
{
    GatedDecoder decoder;
    auto cache = std::make_shared<PreviewImageCache>();
    auto loader = std::make_unique<ImagePreviewLoader>(cache, decoder.decoder());
    int publications = 0;
    QObject receiver;
    connect(loader.get(), &ImagePreviewLoader::changed, &receiver, [&publications] { ++publications; });
    const QString a = QStringLiteral("/photos/a.jpg");
    loader->loadImage(a, *m_thumbnails);
    QTRY_COMPARE(decoder.startedFor(a), 1);
    QCoreApplication::processEvents(); // the "loading" publication
    // Measured after the "loading" publication, so only publications after destruction would
    // change the count.
    const int before = publications;
    QPointer<ImagePreviewLoader> guard(loader.get());
    loader.reset(); // returns at once although the decode still runs
    // The QPointer shows the loader really is gone while its decode is still held.
    QVERIFY(!guard);
    decoder.open(a);
    QTRY_COMPARE(decoder.finishedFor(a), 1);
    QTest::qWait(0);
    QCOMPARE(publications, before);
}

// Two loaders sharing one cache: the second is served the very same PreviewImage and the decoder
// runs once.
void TestImagePreviewLoader::sharedCacheServesTheOtherLoaderWithoutDecoding()
{
    // A real file is made because the cache key is taken from the file on disk.
    TestFiles::createFile(m_dir->filePath("shared.jpg"), "x");
    const QString path = m_dir->filePath("shared.jpg");
    GatedDecoder decoder;
    decoder.gated = false;
    auto cache = std::make_shared<PreviewImageCache>();
    ImagePreviewLoader panel(cache, decoder.decoder());
    panel.loadImage(path, *m_thumbnails);
    QTRY_VERIFY(panel.previewImage() && settled(panel));

    ImagePreviewLoader quickLook(cache, decoder.decoder());
    Publications published(quickLook);
    quickLook.loadImage(path, *m_thumbnails);
    QTRY_VERIFY(quickLook.previewImage() && settled(quickLook));
    // A cache hit still publishes the same sequence as a decode, loading included.
    QCOMPARE(published.events, (QStringList{"url", "loading", "image", "idle"}));
    QCOMPARE(quickLook.previewImage(), panel.previewImage());
    QCOMPARE(decoder.startedFor(path), 1);

    // A rewritten file is a new picture.
    TestFiles::createFile(path, "xy", QDateTime::currentDateTime().addSecs(60));
    ImagePreviewLoader later(cache, decoder.decoder());
    later.loadImage(path, *m_thumbnails);
    QTRY_VERIFY(later.previewImage() && settled(later));
    QCOMPARE(decoder.startedFor(path), 2);
}

// No decoder is passed here, so the loader uses the image layer's own decoding.
void TestImagePreviewLoader::realFilesDecodeOrFallBack()
{
    // The image layer itself: a real photo, and the bad inputs a folder holds.
    const QString photo = m_dir->filePath("photo.jpg");
    QVERIFY(ImageFixtures::writeJpeg(photo, ImageFixtures::photoLike(2400, 1600, 7)));
    const QString empty = TestFiles::createFile(m_dir->filePath("empty.jpg"));
    const QString text = TestFiles::createFile(m_dir->filePath("notes.jpg"), "just some text\n");
    QByteArray jpeg = TestFiles::readAll(photo);
    const QString truncated = TestFiles::createFile(m_dir->filePath("truncated.jpg"), jpeg.left(200));
    const QString missing = m_dir->filePath("gone.jpg");
    const QString dng = m_dir->filePath("broken-preview.dng");
    QVERIFY(ImageFixtures::makeDng(dng, 64, 48, ImageFixtures::DngPreview::broken));
    // An HEIF brand followed by nothing that decodes.
    const QString heic = TestFiles::createFile(m_dir->filePath("corrupt.heic"),
                                               QByteArray::fromHex("00000018667479706865696300000000") + jpeg.left(64));

    ThumbnailService thumbnails(10);
    ImagePreviewLoader loader(std::make_shared<PreviewImageCache>());
    loader.loadImage(photo, thumbnails);
    QTRY_VERIFY(loader.previewImage() && settled(loader));
    QCOMPARE(loader.previewImage()->size(), QSize(2400, 1600));
    // Each copy halves the previous one: 2400, 1200, 600.
    QCOMPARE(loader.previewImage()->levels().size(), 3); // 2400, 1200, 600

    // Each bad input must end settled with its own path current, not stuck loading.
    for (const QString &bad : {empty, text, truncated, missing, dng, heic}) {
        loader.loadImage(bad, thumbnails);
        QTRY_VERIFY2(settled(loader) && loader.currentURL() == bad, qPrintable(bad));
        // Either nothing (the views' failure text) or at most a thumbnail.
        if (loader.previewImage())
            QVERIFY2(loader.previewImage()->size().width() <= 200 || bad == truncated || bad == dng, qPrintable(bad));
    }
}

// The cache bound is checked in bytes, with least recently used eviction.
void TestImagePreviewLoader::cacheIsBoundedInBytes()
{
    const auto picture = [](int width) {
        QImage image(width, 100, QImage::Format_RGB32);
        image.fill(Qt::white);
        return PreviewImage::make(image);
    };
    const qint64 one = picture(100)->byteCount(); // 40,000 bytes
    // Room for exactly three of these pictures.
    PreviewImageCache cache(3 * one);
    const auto key = [](const char *name) { return FileCacheKey{QString::fromLatin1(name), 1, 1}; };
    cache.insert(key("a"), picture(100));
    cache.insert(key("b"), picture(100));
    cache.insert(key("c"), picture(100));
    QVERIFY(cache.find(key("a"))); // a becomes the most recent
    // The fourth insert evicts the least recently used; since a was just found, that is b.
    cache.insert(key("d"), picture(100));
    QCOMPARE(cache.count(), 3);
    QVERIFY(!cache.find(key("b")));
    QVERIFY(cache.find(key("a")) && cache.find(key("c")) && cache.find(key("d")));
    QCOMPARE(cache.byteCount(), 3 * one);

    // Replacing counts once; one picture above the bound stays alone.
    cache.insert(key("d"), picture(100));
    QCOMPARE(cache.byteCount(), 3 * one);
    // 500 by 100 is five times one picture, above the bound: all others are evicted and it is kept
    // alone.
    cache.insert(key("huge"), picture(500));
    QCOMPARE(cache.count(), 1);
    QVERIFY(cache.find(key("huge")));
    // Keys differing only in their second field are different entries.
    QVERIFY(!cache.find(FileCacheKey{QStringLiteral("huge"), 2, 1})); // another size is another file
}

// halve rounds each side up: 5 by 3 becomes 3 by 2.
void TestImagePreviewLoader::levelsHalveAndAverage()
{
    QImage image(5, 3, QImage::Format_RGB32);
    image.fill(Qt::black);
    image.setPixel(0, 0, qRgb(200, 100, 40));
    image.setPixel(1, 0, qRgb(0, 100, 0));
    image.setPixel(0, 1, qRgb(200, 0, 40));
    image.setPixel(1, 1, qRgb(0, 0, 0));
    image.setPixel(4, 2, qRgb(255, 255, 255)); // a lone corner pixel on odd sides
    const QImage half = PreviewImage::halve(image);
    QCOMPARE(half.size(), QSize(3, 2));
    // The mean of the top-left two by two: red (200+0+200+0)/4 = 100, green (100+100+0+0)/4 = 50,
    // blue (40+0+40+0)/4 = 20.
    QCOMPARE(QColor(half.pixel(0, 0)), QColor(100, 50, 20));
    // On odd sides the block repeats the edge pixel, so the lone white pixel at (4, 2) stays white
    // at (2, 1).
    QCOMPARE(QColor(half.pixel(2, 1)), QColor(255, 255, 255));
    // Black fill with RGB32 gives fully opaque results.
    QCOMPARE(qAlpha(half.pixel(1, 1)), 255);

    // Every pixel of a wide picture is the mean of its block, at most one above.
    const QImage texture = ImageFixtures::photoLike(67, 9, 5).convertToFormat(QImage::Format_RGB32);
    const QImage textureHalf = PreviewImage::halve(texture);
    for (int y = 0; y < textureHalf.height(); ++y) {
        for (int x = 0; x < textureHalf.width(); ++x) {
            // Clamping to the last column and row copies how halve fills blocks that stick out
            // past an odd edge.
            const int x1 = std::min(2 * x + 1, texture.width() - 1), y1 = std::min(2 * y + 1, texture.height() - 1);
            const QRgb block[4] = {texture.pixel(2 * x, 2 * y), texture.pixel(x1, 2 * y), texture.pixel(2 * x, y1),
                                   texture.pixel(x1, y1)};
            const auto mean = [&block](int (*channel)(QRgb)) {
                return (channel(block[0]) + channel(block[1]) + channel(block[2]) + channel(block[3])) / 4.0;
            };
            const QRgb got = textureHalf.pixel(x, y);
            // A tolerance of one allows for rounding of the mean.
            QVERIFY(std::abs(qRed(got) - mean(qRed)) <= 1.0);
            QVERIFY(std::abs(qGreen(got) - mean(qGreen)) <= 1.0);
            QVERIFY(std::abs(qBlue(got) - mean(qBlue)) <= 1.0);
        }
    }

    // Large pictures are halved in bands on several threads: the same result.
    QImage large = ImageFixtures::photoLike(3001, 2001, 3).convertToFormat(QImage::Format_RGB32);
    const QImage largeHalf = PreviewImage::halve(large);
    // 3001 by 2001 halves to 1501 by 1001, rounded up.
    QCOMPARE(largeHalf.size(), QSize(1501, 1001));
    const QImage serial = PreviewImage::halve(large.copy(0, 0, 1000, 1000)); // below the parallel threshold
    // The 1000-pixel crop has even sides and starts at the origin, so its blocks match the large
    // picture's and the top-left 500 by 500 must be identical.
    QCOMPARE(largeHalf.copy(0, 0, 500, 500), serial);

    const auto preview = PreviewImage::make(large);
    // levelFor picks the smallest copy at least as wide as the scale asks: 0.6 needs the full
    // picture, 0.5 and 0.3 the half, 0.1 the quarter, so a copy is never drawn enlarged.
    QCOMPARE(preview->levels().size(), 3); // 3001, 1501, 751
    QCOMPARE(preview->levelFor(1.0).width(), 3001);
    QCOMPARE(preview->levelFor(0.6).width(), 3001);
    QCOMPARE(preview->levelFor(0.5).width(), 1501);
    QCOMPARE(preview->levelFor(0.3).width(), 1501);
    QCOMPARE(preview->levelFor(0.1).width(), 751);
    // A null image gives no preview at all.
    QVERIFY(!PreviewImage::make(QImage()));
}

// Each file is read once through the band path and once through the general decode followed by
// make; both must give the same copies, shifts and pixels.
void TestImagePreviewLoader::copiesAreMadeWhileDecodingAlike()
{
    // A JPEG or a plain PNG decodes band by band with its copies made
    // alongside; the result is the one of the image layer's decode followed
    // by make(), pixel for pixel, for odd sides, a last band cut short, grey
    // and palette pictures, and the files the band readers leave alone.
    const QString colour = m_dir->filePath("colour.jpg");
    QVERIFY(ImageFixtures::writeJpeg(colour, ImageFixtures::photoLike(2501, 1333, 11)));
    const QString grey = m_dir->filePath("grey.jpg");
    QVERIFY(ImageFixtures::writeJpeg(
        grey, ImageFixtures::photoLike(1100, 1031, 12).convertToFormat(QImage::Format_Grayscale8)));
    const QString turned = m_dir->filePath("turned.jpg");
    QVERIFY(ImageFixtures::writeJpeg(turned, ImageFixtures::photoLike(1500, 1100, 13)));
    QVERIFY(ImageFixtures::setOrientation(turned, 6));
    const QString png = m_dir->filePath("picture.png");
    QVERIFY(ImageFixtures::makePng(png, 1200, 1100));
    const QString photoPng = m_dir->filePath("photo.png");
    QVERIFY(ImageFixtures::photoLike(2601, 1199, 14).save(photoPng));
    const QString greyPng = m_dir->filePath("grey.png");
    QVERIFY(ImageFixtures::photoLike(1500, 900, 15).convertToFormat(QImage::Format_Grayscale8).save(greyPng));
    const QString palettePng = m_dir->filePath("palette.png");
    QVERIFY(ImageFixtures::photoLike(1300, 700, 16).convertToFormat(QImage::Format_Indexed8).save(palettePng));
    const QString clearPng = m_dir->filePath("transparent.png");
    QImage clear = ImageFixtures::photoLike(1100, 600, 17).convertToFormat(QImage::Format_ARGB32);
    clear.setPixel(5, 5, qRgba(10, 20, 30, 40));
    QVERIFY(clear.save(clearPng));
    // A budget of one byte holds every picture with a quarter-size copy tightly.
    for (const qint64 budget : {PreviewImage::kByteBudget, qint64(1)}) {
        for (const QString &path : {colour, grey, turned, png, photoPng, greyPng, palettePng, clearPng}) {
            const PreviewImagePtr loaded = PreviewImage::load(path, budget);
            const PreviewImagePtr made = PreviewImage::make(ImageLoader::loadImage(path, 0), budget);
            QVERIFY2(loaded && made, qPrintable(path));
            QCOMPARE(loaded->levels().size(), made->levels().size());
            QCOMPARE(loaded->levelShifts(), made->levelShifts());
            for (qsizetype i = 0; i < made->levels().size(); ++i)
                QVERIFY2(loaded->levels().at(i) == made->levels().at(i),
                         qPrintable(QStringLiteral("%1 level %2 within %3").arg(path).arg(i).arg(budget)));
        }
    }
    // Held tightly, opaque pictures keep three bytes a pixel; a transparent one stays
    // premultiplied ARGB32.
    QCOMPARE(PreviewImage::load(colour, 1)->full().format(), QImage::Format_RGB888);
    QCOMPARE(PreviewImage::load(photoPng, 1)->full().format(), QImage::Format_RGB888);
    QCOMPARE(PreviewImage::load(clearPng, 1)->full().format(), QImage::Format_ARGB32_Premultiplied);
    // Orientation 6 is a quarter turn, so the 1500 by 1100 file is shown 1100 by 1500.
    QCOMPARE(PreviewImage::load(turned)->size(), QSize(1100, 1500));
    QVERIFY(!PreviewImage::load(m_dir->filePath("missing.jpg")));

    // Bands follow one another from the top, whole except the last.
    QList<std::pair<int, int>> bands;
    QSize startedWith;
    // Reads in bands of 128 rows; the format chooser sets the picture's format, the second
    // callback gets the whole picture once the size is known, and the third each band's first row
    // and the row past its last.
    const QImage image = JpegBandReader::read(
        colour, 128, [](const QSize &) { return QImage::Format_RGB32; },
        [&](const QImage &picture) { startedWith = picture.size(); },
        [&](int first, int last) {
            bands.append({first, last});
        });
    QCOMPARE(image.size(), QSize(2501, 1333));
    QCOMPARE(startedWith, image.size());
    // 1333 rows in bands of 128 make ten whole bands and one of 53 rows, from 1280 to 1333.
    QCOMPARE(bands.size(), 11);
    for (qsizetype i = 0; i < bands.size(); ++i)
        QCOMPARE(bands.at(i), std::make_pair(int(i) * 128, std::min(int(i + 1) * 128, 1333)));
    bands.clear();
    const QImage fromPng = PngBandReader::read(
        photoPng, 128, [](const QSize &) { return QImage::Format_RGB888; }, [](const QImage &) {},
        [&](int first, int last) {
            bands.append({first, last});
        });
    // The PNG reader keeps the format the chooser returned.
    QCOMPARE(fromPng.format(), QImage::Format_RGB888);
    // 1199 rows: nine whole bands, then 1152 to 1199.
    QCOMPARE(bands.size(), 10);
    for (qsizetype i = 0; i < bands.size(); ++i)
        QCOMPARE(bands.at(i), std::make_pair(int(i) * 128, std::min(int(i + 1) * 128, 1199)));
    // What they do not take, they leave to the general path.
    const auto rgb32 = [](const QSize &) { return QImage::Format_RGB32; };
    // A rotated JPEG or a PNG gives a null image from the JPEG reader, leaving it to the general
    // path.
    for (const QString &other : {turned, png})
        QVERIFY(JpegBandReader::read(
                    other, 128, rgb32, [](const QImage &) {}, [](int, int) {})
                    .isNull());
    // Only the first 50,000 bytes of the PNG are kept; the PNG reader must give a null image for
    // it, for the JPEG and for the transparent PNG.
    const QString cutPng = TestFiles::createFile(m_dir->filePath("cut.png"), TestFiles::readAll(photoPng).left(50000));
    for (const QString &other : {colour, clearPng, cutPng})
        QVERIFY2(PngBandReader::read(
                     other, 128, rgb32, [](const QImage &) {}, [](int, int) {})
                     .isNull(),
                 qPrintable(other));
}

// tight marks the sizes whose layout must drop the half-size copy to stay within the budget.
void TestImagePreviewLoader::largePicturesAreHeldWithinTheBudget_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("alpha");
    QTest::addColumn<bool>("tight");
    QTest::newRow("24 megapixels") << QSize(6000, 4000) << false << false;
    QTest::newRow("100 megapixels") << QSize(10000, 10000) << false << false;
    QTest::newRow("16000 square") << QSize(16000, 16000) << false << true;
    QTest::newRow("16000 square, transparent") << QSize(16000, 16000) << true << true;
    const int wide = 40000;
    // The height is the largest that keeps width times height within the decoder's pixel limit.
    QTest::newRow("widest panorama decoded") << QSize(wide, int(DeclaredSize::maximumPixels() / wide)) << false << true;
}

void TestImagePreviewLoader::largePicturesAreHeldWithinTheBudget()
{
    QFETCH(QSize, size);
    QFETCH(bool, alpha);
    QFETCH(bool, tight);
    // Only the layout is computed; no picture of this size is made.
    const QList<PreviewImage::Level> layout = PreviewImage::layoutFor(size, alpha);
    // Always the full resolution, for 100 % and beyond.
    QCOMPARE(layout.first().size, size);
    QCOMPARE(layout.first().shift, 0);
    // The smallest copy is a screen's size, whatever the picture.
    QVERIFY(std::max(layout.last().size.width(), layout.last().size.height()) <= PreviewImage::kSmallestLevelSide);
    const QImage::Format usual = alpha ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32;
    // A usual layout: shift i is a copy 2 to the power i times smaller, all in the usual format,
    // all within kByteBudget.
    if (!tight) {
        for (qsizetype i = 0; i < layout.size(); ++i) {
            QCOMPARE(layout[i].shift, int(i));
            QCOMPARE(layout[i].format, usual);
        }
        QVERIFY(PreviewImage::byteCountFor(size, alpha) <= PreviewImage::kByteBudget);
        return;
    }
    // An opaque picture leaves the process an eighth of a gigabyte for
    // everything else; at four bytes a pixel a transparent one cannot.
    if (!alpha)
        QVERIFY2(PreviewImage::byteCountFor(size, alpha) <= 896ll * 1024 * 1024,
                 qPrintable(QStringLiteral("%1 MiB").arg(PreviewImage::byteCountFor(size, alpha) >> 20)));
    // No half-size copy; every other copy is kept.
    QCOMPARE(layout.at(1).shift, 2);
    for (qsizetype i = 2; i < layout.size(); ++i)
        QCOMPARE(layout[i].shift, layout[i - 1].shift + 1);
    // An opaque tight picture drops to three bytes a pixel; a transparent one keeps premultiplied
    // ARGB32.
    QCOMPARE(layout.first().format, alpha ? usual : QImage::Format_RGB888);
}

void TestImagePreviewLoader::tightlyHeldPicturesKeepEveryPixel()
{
    const QImage image = ImageFixtures::photoLike(3001, 2001, 9).convertToFormat(QImage::Format_RGB32);
    // A budget of one byte forces the tight layout even for this size.
    const PreviewImagePtr preview = PreviewImage::make(image, 1);
    QVERIFY(preview);
    QCOMPARE(preview->full().format(), QImage::Format_RGB888);
    // RGB888 loses nothing: converted back it equals the source.
    QCOMPARE(preview->full().convertToFormat(QImage::Format_RGB32), image);
    QCOMPARE(preview->levels().size(), 2);
    // The quarter rounds up: 3001/4 gives 751, 2001/4 gives 501.
    QCOMPARE(preview->levels().at(1).size(), QSize(751, 501));
    QCOMPARE(preview->levelShifts(), (QList<int>{0, 2}));
    // The reported size agrees with the layout's own computation for a tight budget.
    QCOMPARE(preview->byteCount(), PreviewImage::byteCountFor(image.size(), false, 1));
    // Between a quarter and a half the full picture is drawn from, below a quarter the copy.
    QCOMPARE(preview->levelFor(0.3).width(), 3001);
    QCOMPARE(preview->levelFor(0.25).width(), 751);

    // Each pixel of the quarter is the mean of its four by four, the last
    // row and column repeating the picture's edge.
    const QImage &quarter = preview->levels().at(1);
    // The last column and row, 750 and 500, take in pixels past the edge, which min() clamps to
    // column 3000 and row 2000.
    for (int y : {0, 1, 250, 500}) {
        for (int x : {0, 3, 377, 750}) {
            int sums[3] = {0, 0, 0};
            for (int dy = 0; dy < 4; ++dy)
                for (int dx = 0; dx < 4; ++dx) {
                    const QRgb pixel = image.pixel(std::min(4 * x + dx, 3000), std::min(4 * y + dy, 2000));
                    sums[0] += qRed(pixel);
                    sums[1] += qGreen(pixel);
                    sums[2] += qBlue(pixel);
                }
            const QRgb got = quarter.pixel(x, y);
            // Within half a level: the mean of sixteen, rounded.
            QVERIFY(std::abs(qRed(got) - sums[0] / 16.0) <= 0.5);
            QVERIFY(std::abs(qGreen(got) - sums[1] / 16.0) <= 0.5);
            QVERIFY(std::abs(qBlue(got) - sums[2] / 16.0) <= 0.5);
            QCOMPARE(qAlpha(got), 255);
        }
    }
}

// The start callback runs once the header has been read, and empties the file on disk at that
// point.
void TestImagePreviewLoader::aFileCutShortWhileDecodingIsDecodedAsRead()
{
    // Another program empties the file once its header has been read, as a
    // copy replacing it does: the decode goes on with the bytes it read, and
    // the process lives.
    const QString photo = m_dir->filePath("replaced.jpg");
    const QImage picture = ImageFixtures::photoLike(2400, 1600, 21);
    QVERIFY(ImageFixtures::writeJpeg(photo, picture));
    const QImage image = JpegBandReader::read(
        photo, 128, [](const QSize &) { return QImage::Format_RGB32; },
        [&](const QImage &) { QVERIFY(QFile::resize(photo, 0)); }, [](int, int) {});
    // The picture keeps the size read from the header.
    QCOMPARE(image.size(), picture.size());
    // The file is still empty afterwards, so every row came from bytes read before it was cut.
    QCOMPARE(QFileInfo(photo).size(), 0);
}

// A core application without GUI is enough; its event loop carries the loader's publications.
QTEST_GUILESS_MAIN(TestImagePreviewLoader)
#include "tst_imagepreviewloader.moc"
