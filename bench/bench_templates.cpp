// Applying a template to 200 24-megapixel JPEGs (rename, organise, resize to
// 2048x2048 JPEG at 0.85, two IPTC/XMP edits and a one-hour shift), beside
// vipsthumbnail plus exiftool doing the same work with one process per core.
// Prints figures; asserts nothing. See bench/README.md.

#include "platform/LargeBufferPolicy.h"
#include "platform/imaging/TemplateSizeRule.h"
#include "services/ExifToolService.h"
#include "services/MetadataService.h"
#include "services/OrganizationPreviewLoader.h"
#include "services/TemplateApplyRun.h"
#include "support/ImageFixtures.h"
#include "support/Median.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <deque>

#include <sys/resource.h>
#include <unistd.h>

namespace {

// Each timed comparison runs three rounds, and the middle value is printed.
constexpr int kRounds = 3;
constexpr int kFiles = 200;
// The 200 sources are hard links to four generated photos, file i linking photo i % 4, so IMG_0005
// shares the data of photo1.jpg.
constexpr int kDistinctPhotos = 4;

// ru_maxrss is a high-water mark in kibibytes on Linux, so the integer division gives whole
// megabytes, and the value can only rise over the process's life.
long peakResidentMegabytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024;
}

// Each call makes a new UUID, so two calls give templates with equal settings but different ids;
// the one-hour time shift matches the reference's "+=0 1:0:0" edits below.
Template benchTemplate()
{
    Template value{QUuid::createUuid(),
                   QStringLiteral("Bench"),
                   QStringLiteral("{YYYY}{MM}{DD}_{counter}"),
                   QStringLiteral("{YYYY}/{MM}/"),
                   ResizeSettings{true, 2048, 2048, 0.85, ImageFormat::jpeg, true},
                   std::nullopt};
    MetadataAdjustmentSettings metadata;
    metadata.enabled = true;
    metadata.fieldEdits = {{QStringLiteral("IPTC:Keywords"), QStringLiteral("bench, trip")},
                           {QStringLiteral("XMP:Title"), QStringLiteral("Benchmark")}};
    metadata.adjustTime = true;
    metadata.timeAdjustmentHours = 1;
    value.metadataAdjustmentSettings = metadata;
    return value;
}

// Both durations are in seconds.
struct RunTimes
{
    double preview = 0;
    double apply = 0;
};

// Times the preview and the apply separately. result() blocks until every preview row is ready,
// and the timer is restarted before the run, so apply excludes preview work.
RunTimes runOurs(const QList<FileItem> &files, const QString &output, ExifToolService &exifTool)
{
    const Template value = benchTemplate();
    MetadataService metadata; // fresh: no cached facts
    QElapsedTimer timer;
    timer.start();
    auto previewFuture = OrganizationPreviewLoader::load(metadata, value, files, output);
    const auto previews = previewFuture.result();
    RunTimes times;
    times.preview = timer.nsecsElapsed() / 1e9;
    timer.restart();
    TemplateApplyRun run(previews, value, exifTool);
    QSignalSpy finished(&run, &TemplateApplyRun::finished);
    run.start();
    // The run gets up to 600,000 ms (ten minutes); the wait's result is not checked, so the
    // elapsed time is recorded either way.
    finished.wait(600000);
    times.apply = timer.nsecsElapsed() / 1e9;
    // Only the message of the first entry in statuses() is printed, beside the count of failures.
    if (run.failedCount() > 0)
        std::printf("  (warning: %d files failed, first: %s)\n", run.failedCount(),
                    qPrintable(run.statuses().begin()->message));
    return times;
}

// vipsthumbnail to the same destinations (one single-threaded process per
// file, as many at once as there are cores), then exiftool over each core's
// share of the copies with the same edits and shift.
double runReference(const QList<FileItem> &files, const QList<QString> &destinations)
{
    // At least one slot even if idealThreadCount reports fewer.
    const int cores = std::max(1, QThread::idealThreadCount());
    QElapsedTimer timer;
    timer.start();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Keeps each vips process on one thread, so the parallelism comes only from the number of
    // processes.
    environment.insert(QStringLiteral("VIPS_CONCURRENCY"), QStringLiteral("1"));
    std::deque<std::unique_ptr<QProcess>> running;
    for (int i = 0; i < files.size(); ++i) {
        // The deque is a queue of running conversions: when all slots are taken, the oldest one is
        // waited on, even if a later one finished first. With 8 cores, the ninth file starts only
        // after the first ends.
        while (int(running.size()) >= cores) {
            running.front()->waitForFinished(-1);
            running.pop_front();
        }
        // The destinations sit in year/month folders from the template, which must exist before
        // vipsthumbnail writes there.
        QDir().mkpath(QFileInfo(destinations.at(i)).path());
        auto process = std::make_unique<QProcess>();
        process->setProcessEnvironment(environment);
        // "[Q=85]" is the vips save option for JPEG quality 85, matching the template's 0.85.
        process->start(QStringLiteral("vipsthumbnail"),
                       {files.at(i).path, QStringLiteral("--size"), QStringLiteral("2048x2048"), QStringLiteral("-o"),
                        destinations.at(i) + QStringLiteral("[Q=85]")});
        running.push_back(std::move(process));
    }
    for (auto &process : running)
        process->waitForFinished(-1);
    // The queue is emptied so it can hold the exiftool processes of the second phase.
    running.clear();

    // Destinations are dealt round robin: core c gets c, c+cores, and so on, so 200 files on 8
    // cores give 25 each. When there are more cores than files, the empty shares are skipped.
    for (int core = 0; core < cores; ++core) {
        // "-sep" splits the keyword value into two keywords. The "+=" arguments add one hour to
        // all date tags and to the file's modification time. "-overwrite_original" writes in place
        // without backup copies.
        QStringList arguments{QStringLiteral("-overwrite_original"),
                              QStringLiteral("-sep"),
                              QStringLiteral(", "),
                              QStringLiteral("-IPTC:Keywords=bench, trip"),
                              QStringLiteral("-XMP:Title=Benchmark"),
                              QStringLiteral("-AllDates+=0 1:0:0"),
                              QStringLiteral("-FileModifyDate+=0 1:0:0")};
        bool any = false;
        for (int i = core; i < destinations.size(); i += cores) {
            arguments.append(destinations.at(i));
            any = true;
        }
        if (!any)
            continue;
        auto process = std::make_unique<QProcess>();
        process->start(QStringLiteral("/usr/bin/exiftool"), arguments);
        running.push_back(std::move(process));
    }
    for (auto &process : running)
        process->waitForFinished(-1);
    // The figure covers both phases, including process start-up.
    return timer.nsecsElapsed() / 1e9;
}

} // namespace

int main(int argc, char **argv)
{
    // Memory is measured as the application runs, with its allocation policy.
    LargeBufferPolicy::apply();
    QCoreApplication app(argc, argv);
    QTemporaryDir root;
    const QString sources = root.filePath(QStringLiteral("src"));
    QDir().mkpath(sources);

    // Four 6000x4000 JPEGs at quality 90 with seeds 1 to 4. Their dates come from the index: i = 0
    // gives 2024:01:11 10:00:00 and i = 1 gives 2024:02:12. Odd-indexed photos also get the
    // numeric orientation value 6.
    std::printf("Making %d 24-megapixel photos (hard links of %d)...\n", kFiles, kDistinctPhotos);
    QStringList distinct;
    for (int i = 0; i < kDistinctPhotos; ++i) {
        const QString path = root.filePath(QStringLiteral("photo%1.jpg").arg(i));
        ImageFixtures::writeJpeg(path, ImageFixtures::photoLike(6000, 4000, quint32(i + 1)), 90);
        QStringList tags{QStringLiteral("-EXIF:DateTimeOriginal=2024:0%1:1%1 10:00:00").arg(i + 1),
                         QStringLiteral("-EXIF:Model=Bench Cam %1").arg(i)};
        if (i % 2 == 1)
            tags.append(QStringLiteral("-Orientation#=6"));
        ImageFixtures::runExifTool(path, tags);
        distinct.append(path);
    }
    QList<FileItem> files;
    for (int i = 0; i < kFiles; ++i) {
        // Names run IMG_0000 to IMG_0199. Hard links share one photo's data, so the 200 sources
        // take the disk space of four.
        const QString link = sources + QStringLiteral("/IMG_%1.jpg").arg(i, 4, 10, QLatin1Char('0'));
        ::link(QFile::encodeName(distinct.at(i % kDistinctPhotos)).constData(), QFile::encodeName(link).constData());
        files.append(FileItem(link));
    }

    // The same ExifToolService is passed to every run of ours.
    ExifToolService exifTool;
    // Memory at 50 files first (peak resident size only grows), then 200.
    runOurs(files.mid(0, 50), root.filePath(QStringLiteral("memory50")), exifTool);
    // Taken after the 50-file run only, before the larger runs can raise the mark.
    const long peak50 = peakResidentMegabytes();

    QList<double> ours, previews, reference;
    // Each round writes ours to oursN and the reference to refN, with the same relative
    // destinations. Both folders are removed at the end of the round, so no round finds earlier
    // output.
    for (int round = 0; round < kRounds; ++round) {
        const QString output = root.filePath(QStringLiteral("ours%1").arg(round));
        const RunTimes times = runOurs(files, output, exifTool);
        ours.append(times.apply);
        previews.append(times.preview);
        // The reference destinations come from the same preview and destination rules as ours,
        // only rooted at refN.
        const auto rows = TemplateService::generateOrganizationPreview(
            benchTemplate(), files, root.filePath(QStringLiteral("ref%1").arg(round)), {});
        QList<QString> destinations;
        for (const auto &row : rows)
            destinations.append(TemplateApplyRun::destinationFor(row, benchTemplate()));
        reference.append(runReference(files, destinations));
        QDir(output).removeRecursively();
        QDir(root.filePath(QStringLiteral("ref%1").arg(round))).removeRecursively();
        std::printf("  round %d: apply %.2f s, preview %.2f s, reference %.2f s\n", round + 1, times.apply,
                    times.preview, reference.last());
    }
    // getrusage with RUSAGE_SELF excludes the vipsthumbnail and exiftool children, so this is the
    // peak of this process over the 200-file runs.
    const long peak200 = peakResidentMegabytes();

    std::printf("apply (median of %d, %d files): %.2f s\n", kRounds, kFiles, median(ours));
    std::printf("preview (median): %.2f s\n", median(previews));
    std::printf("reference vipsthumbnail + exiftool (median): %.2f s\n", median(reference));
    // Above 1 means ours took longer than the reference.
    std::printf("ratio: %.2f\n", median(ours) / median(reference));
    std::printf("peak resident memory: %ld MB at 50 files, %ld MB at 200 files\n", peak50, peak200);
    return 0;
}
