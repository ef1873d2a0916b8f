// Thumbnail throughput and memory of ThumbnailService (through the image
// layer), side by side with vipsthumbnail on the same files and the same
// parallelism. Prints figures; asserts nothing. See bench/README.md.

#include "platform/LargeBufferPolicy.h"
#include "services/ThumbnailService.h"
#include "support/ImageFixtures.h"
#include "support/Median.h"
#include "support/VipsBaseline.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtConcurrent/QtConcurrentMap>

#include <algorithm>
#include <cstdio>
#include <deque>

#include <unistd.h>

namespace {

// Each timed phase runs this many times; the median is printed.
constexpr int kRounds = 3;
// Files per kind (enough for every core to get several).
constexpr int kFilesPerKind = 40;
// Files pushed through the 1000-entry cache in the memory phase.
constexpr int kMemoryFiles = 5000;
// Requests the memory phase keeps in flight, as a scrolling grid would.
constexpr int kInFlight = 64;

// Seconds to thumbnail all files through a fresh service.
double timeService(const QStringList &files)
{
    // A fresh service starts with an empty cache. Every request is issued before any result is
    // awaited, so the service's own scheduling decides the parallelism, and issuing counts toward
    // the time. A failure is a future whose optional is empty.
    ThumbnailService service;
    QElapsedTimer timer;
    timer.start();
    QList<QFuture<std::optional<QImage>>> requests;
    for (const QString &file : files)
        requests.append(service.thumbnail(file));
    int failed = 0;
    for (auto &request : requests)
        failed += request.result() ? 0 : 1;
    const double seconds = timer.nsecsElapsed() / 1e9;
    if (failed)
        std::printf("  (%d of %lld thumbnails failed)\n", failed, qlonglong(files.size()));
    return seconds;
}

// Reads the VmHWM line of /proc/self/status. For "VmHWM:   123456 kB", mid(6) and trimmed give
// "123456 kB", and the first word gives 123456. Returns -1 when the file cannot be opened or has
// no such line.
qint64 peakResidentKiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong();
    }
    return -1;
}

// Runs in a child process so its peak memory is the service's alone.
int memoryPhase(const QString &listFile)
{
    // The list holds one path per line, and empty lines are skipped. The phase returns 1 if the
    // list cannot be opened.
    QFile list(listFile);
    if (!list.open(QIODevice::ReadOnly))
        return 1;
    const QStringList files = QString::fromUtf8(list.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ThumbnailService service;
    std::deque<QFuture<std::optional<QImage>>> inFlight;
    QElapsedTimer timer;
    timer.start();
    int failed = 0;
    for (const QString &file : files) {
        inFlight.push_back(service.thumbnail(file));
        // After each request is added, the oldest ones are awaited until fewer than 64 remain, so
        // 63 stay pending between submissions, as a scrolling grid would hold them.
        while (int(inFlight.size()) >= kInFlight) {
            failed += inFlight.front().result() ? 0 : 1;
            inFlight.pop_front();
        }
    }
    // Drains the last pending requests before reporting.
    for (auto &request : inFlight)
        failed += request.result() ? 0 : 1;
    std::printf("memory: %lld files through the %d-entry cache in %.1f s (%d failed), %d cached; "
                "peak resident (VmHWM) %.1f MB (goal: under 300 MB)\n",
                qlonglong(files.size()), service.cache().maxSize(), timer.nsecsElapsed() / 1e9, failed,
                service.cache().count(), peakResidentKiB() / 1024.0);
    return 0;
}

// Paths run img_0000.suffix to img_0039.suffix. The files are made in parallel by blockingMap, and
// index i matches position i in files. A failed file is only reported on stderr; its path is still
// returned.
QStringList makeFiles(const QString &folder, const QString &suffix,
                      const std::function<bool(const QString &, int)> &make)
{
    QDir().mkpath(folder);
    QList<int> indexes;
    for (int i = 0; i < kFilesPerKind; ++i)
        indexes.append(i);
    QStringList files;
    for (int i : indexes)
        files.append(folder + QStringLiteral("/img_%1.%2").arg(i, 4, 10, QLatin1Char('0')).arg(suffix));
    QtConcurrent::blockingMap(indexes, [&](int i) {
        if (!make(files[i], i))
            std::fprintf(stderr, "could not make %s\n", qPrintable(files[i]));
    });
    return files;
}

// Throughput is the file count divided by the median seconds of kRounds fresh-service runs.
void report(const char *label, const QStringList &files)
{
    QList<double> rounds;
    for (int round = 0; round < kRounds; ++round)
        rounds.append(timeService(files));
    const double seconds = median(rounds);
    std::printf("%-44s %3lld files  %6.3f s  %8.1f thumbnails/s\n", label, qlonglong(files.size()), seconds,
                files.size() / seconds);
}

} // namespace

int main(int argc, char **argv)
{
    // Memory is measured as the application runs, with its allocation policy.
    LargeBufferPolicy::apply();
    QCoreApplication app(argc, argv);
    // The child form is exactly "--memory-phase <list file>", and it returns before any fixture is
    // made.
    if (argc == 3 && QByteArray(argv[1]) == "--memory-phase")
        return memoryPhase(QString::fromLocal8Bit(argv[2]));

    QTemporaryDir dir;
    const int parallelism = std::max(1, QThread::idealThreadCount());
    std::printf("bench_thumbnails: %d cores, fixtures in %s\n", parallelism, qPrintable(dir.path()));

    QElapsedTimer setup;
    setup.start();
    // Forty 24 MP JPEGs at quality 90, seeded by index. The camera set below copies these, so it
    // must be made after them.
    const QStringList big = makeFiles(dir.filePath("big"), "jpg", [](const QString &path, int i) {
        return ImageFixtures::writeJpeg(path, ImageFixtures::photoLike(6000, 4000, quint32(i)), 90);
    });
    // Copies of the big JPEGs with a 160x107 EXIF thumbnail embedded, index for index.
    const QStringList camera = makeFiles(dir.filePath("camera"), "jpg", [&](const QString &path, int i) {
        return QFile::copy(big[i], path) &&
               ImageFixtures::embedExifThumbnail(path, ImageFixtures::photoLike(160, 107, quint32(i)));
    });
    const QStringList dngs = makeFiles(dir.filePath("dng"), "dng", [](const QString &path, int) {
        return ImageFixtures::makeDng(path, 600, 400, ImageFixtures::DngPreview::jpeg, 1620, 1080);
    });
    QStringList heics;
    // Without an encoder, heics stays empty, so it is skipped in the report and adds nothing to
    // the memory sources.
    if (ImageFixtures::canMakeHeic()) {
        heics = makeFiles(dir.filePath("heic"), "heic", [](const QString &path, int) {
            return ImageFixtures::makeHeic(path, 2048, 1536, true, 320);
        });
    }
    qint64 bigBytes = 0;
    for (const QString &file : big)
        bigBytes += QFileInfo(file).size();
    std::printf("fixtures made in %.1f s; the 24 MP JPEGs average %.1f MB\n\n", setup.nsecsElapsed() / 1e9,
                bigBytes / double(big.size()) / 1e6);

    // 24-megapixel JPEGs without an embedded thumbnail, against vipsthumbnail.
    QList<double> ours, vips;
    // Ours and vipsthumbnail alternate within each round. timeVipsThumbnail empties vips-out on
    // every call.
    for (int round = 0; round < kRounds; ++round) {
        ours.append(timeService(big));
        vips.append(timeVipsThumbnail(big, parallelism, {QStringLiteral("-s"), QStringLiteral("200")},
                                      dir.filePath("vips-out"), QStringLiteral("%s.jpg")));
    }
    // The ratio of rates printed below equals median(vips) / median(ours).
    const double oursRate = big.size() / median(ours);
    const double vipsRate = big.size() / median(vips);
    std::printf("24 MP JPEG, no embedded thumbnail (6000x4000), %d in parallel:\n", parallelism);
    std::printf("  ThumbnailService   %6.3f s  %8.1f thumbnails/s\n", median(ours), oursRate);
    std::printf("  vipsthumbnail -s 200 (%d processes)  %6.3f s  %8.1f thumbnails/s\n", parallelism, median(vips),
                vipsRate);
    std::printf("  ratio: %.2fx vipsthumbnail's throughput (goal: at least 1.5x)\n\n", oursRate / vipsRate);

    report("camera JPEG with EXIF thumbnail (24 MP)", camera);
    report("DNG with 1620x1080 JPEG preview", dngs);
    if (!heics.isEmpty())
        report("HEIC 2048x1536 with 320 px thumbnail item", heics);
    else
        std::printf("HEIC: skipped (no HEVC encoder)\n");

    // 5000 distinct paths (hard links to the fixtures above) through the cache.
    const QStringList sources = big + camera + dngs + heics;
    const QString linkDir = dir.filePath("links");
    QDir().mkpath(linkDir);
    QStringList links;
    for (int i = 0; i < kMemoryFiles; ++i) {
        // Links cycle over the sources: 160 of them with HEIC or 120 without, so link i uses
        // source i % size. A link that fails is left out of the list.
        const QString &source = sources[i % sources.size()];
        const QString link = linkDir + QStringLiteral("/%1.%2").arg(i).arg(QFileInfo(source).suffix());
        if (::link(QFile::encodeName(source).constData(), QFile::encodeName(link).constData()) == 0)
            links.append(link);
    }
    QFile list(dir.filePath("links.txt"));
    list.open(QIODevice::WriteOnly);
    list.write(links.join(QLatin1Char('\n')).toUtf8());
    list.close();
    std::printf("\n");
    // Flushed so this process's output appears before the child's forwarded output.
    std::fflush(stdout);
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    // The child is this same executable. Its exit code is not checked, and main returns 0
    // regardless.
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--memory-phase"), list.fileName()});
    child.waitForFinished(-1);
    return 0;
}
