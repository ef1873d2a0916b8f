// How long a pane takes to list, type, pair and order a large camera folder,
// against the floor set by the file system: reading the same folder with one
// stat per entry. Prints medians and their ratio; asserts nothing.
//
//   cmake --build build --target bench_listing && ./build/bench/bench_listing [runs]

#include "explorer/ListingOrder.h"
#include "services/FileSystemService.h"
#include "services/PairingService.h"
#include "support/BenchFiles.h"
#include "support/CpuTime.h"
#include "support/Median.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <fcntl.h>

#include <cstdio>
#include <functional>
#include <vector>

namespace {
// Camera-style names: four digits per prefix, as cameras number their files.
const char *const prefixes[] = {"IMG", "DSC", "_MG", "P100", "DSCF", "_DSC"};

// Each shot as a RAW and a JPEG; with sidecars, also the editor's .XMP beside
// every RAW and a .MOV clip for every tenth shot (types the MIME database
// answers, not the fixed extension sets).
bool makeFolder(const QString &folder, int pairs, bool sidecars)
{
    for (int i = 0; i < pairs; ++i) {
        const char *prefix = prefixes[(i / 9999) % std::size(prefixes)];
        QList<const char *> extensions{"CR2", "JPG"};
        if (sidecars) {
            extensions.append("XMP");
            if (i % 10 == 0)
                extensions.append("MOV");
        }
        for (const char *extension : extensions) {
            const QByteArray name = QFile::encodeName(folder) + '/' + prefix + '_' +
                                    QByteArray::number(i % 9999 + 1).rightJustified(4, '0') + '.' + extension;
            if (!BenchFiles::createEmpty(name))
                return false;
        }
    }
    return true;
}

double timeMs(const std::function<void()> &work, double *cpuMs = nullptr)
{
    QElapsedTimer timer;
    const double cpuBefore = processCpuMs();
    timer.start();
    work();
    const double elapsed = double(timer.nsecsElapsed()) / 1e6;
    if (cpuMs)
        *cpuMs = processCpuMs() - cpuBefore;
    return elapsed;
}

void measure(const QString &folder, int files, int runs)
{
    FileSystemService files_;
    PairingService pairing;
    const QByteArray encoded = QFile::encodeName(folder);
    std::vector<double> bare, listing, pairingTimes, total, bareCpu, totalCpu;
    qsizetype shown = 0;
    // One warm-up of each so every run reads from the page cache.
    BenchFiles::readAndStat(encoded, AT_SYMLINK_NOFOLLOW);
    files_.listDirectory(folder, FileTypeFilter::all);
    for (int run = 0; run < runs; ++run) {
        double cpu = 0, listedCpu = 0, pairedCpu = 0;
        bare.push_back(timeMs([&] { BenchFiles::readAndStat(encoded, AT_SYMLINK_NOFOLLOW); }, &cpu));
        bareCpu.push_back(cpu);
        QList<FileItem> items;
        // What a pane does with a new listing: list, order by its sort order
        // (name), then filter and pair for the combined filter.
        const double listed = timeMs(
            [&] {
                items = files_.listDirectory(folder, FileTypeFilter::all).value;
                items = orderedListing(std::move(items), SortOrder::name, SortOrder::name);
            },
            &listedCpu);
        const double paired =
            timeMs([&] { shown = pairing.createDisplayItems(items, FileTypeFilter::combined).size(); }, &pairedCpu);
        totalCpu.push_back(listedCpu + pairedCpu);
        listing.push_back(listed);
        pairingTimes.push_back(paired);
        total.push_back(listed + paired);
    }
    const double floor = median(bare);
    std::printf("%6d entries (%lld display items), median of %d runs:\n", files, qlonglong(shown), runs);
    std::printf("  bare read + stat            %8.2f ms\n", floor);
    std::printf("  list + type + order         %8.2f ms\n", median(listing));
    std::printf("  pair + display order        %8.2f ms\n", median(pairingTimes));
    std::printf("  total                       %8.2f ms   ratio to bare read %.2f (goal <= 1.5)\n", median(total),
                median(total) / floor);
    // A large folder is read by several threads at once: the time the
    // processor spends, on all threads, is shown beside the waiting time.
    std::printf("  processor time, all threads %8.2f ms   ratio to bare read %.2f\n", median(totalCpu),
                median(totalCpu) / median(bareCpu));
}
} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    const int runs = argc > 1 ? qMax(1, atoi(argv[1])) : 7;
    QTemporaryDir root;
    if (!root.isValid()) {
        std::fprintf(stderr, "cannot create a temporary folder\n");
        return 1;
    }
    std::printf("folders under %s\n", qPrintable(root.path()));
    struct Case
    {
        int pairs;
        bool sidecars;
    };
    for (const Case shoot : {Case{5000, false}, Case{25000, false}, Case{50000, false}, Case{5000, true}}) {
        const QString folder =
            root.filePath(QStringLiteral("shoot-%1%2").arg(shoot.pairs).arg(shoot.sidecars ? "-sidecars" : ""));
        if (!QDir().mkpath(folder) || !makeFolder(folder, shoot.pairs, shoot.sidecars)) {
            std::fprintf(stderr, "cannot create the test folder %s\n", qPrintable(folder));
            return 1;
        }
        const int entries = shoot.pairs * 2 + (shoot.sidecars ? shoot.pairs + shoot.pairs / 10 : 0);
        if (shoot.sidecars)
            std::printf("with an .XMP beside every RAW and a .MOV for every tenth shot:\n");
        measure(folder, entries, runs);
    }
    return 0;
}
