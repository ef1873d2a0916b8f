// The search palette on two pane folders of 100,000 entries between them
// (camera-style names, 1,000 of them sub-folders, listed but not entered):
//  - index build: refreshSearchIndex from the call until the new index is in
//    place, beside the floor of reading the same two folders with one stat
//    per entry, and their ratio (goal: at most 1.5);
//  - keystrokes: typing "i", "im", "img", "img_", "img_1", "img_12", then
//    deleting back to an empty field, each from the key press until the
//    palette's list has been repainted, on the offscreen platform (goal:
//    median at most 4 ms, slowest at most 16 ms).
// Prints medians; asserts nothing.
//
//   cmake --build build --target bench_search && QT_QPA_PLATFORM=offscreen ./build/bench/bench_search [runs]

#include "state/AppState.h"
#include "state/SearchPaletteState.h"
#include "support/BenchFiles.h"
#include "support/CpuTime.h"
#include "support/Median.h"
#include "views/search/SearchResultListView.h"
#include "views/search/SearchView.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {
constexpr int entriesPerFolder = 50000;
constexpr int foldersPerFolder = 500;

// Files in RAW+JPEG pairs numbered as cameras do, then the sub-folders.
bool makeFolder(const QString &folder, const char *prefix, const char *raw)
{
    const QByteArray base = QFile::encodeName(folder) + '/';
    const int pairs = (entriesPerFolder - foldersPerFolder) / 2;
    for (int i = 0; i < pairs; ++i) {
        for (const char *extension : {raw, "JPG"}) {
            const QByteArray name = base + prefix + QByteArray::number(i + 1).rightJustified(5, '0') + '.' + extension;
            if (!BenchFiles::createEmpty(name))
                return false;
        }
    }
    for (int i = 0; i < foldersPerFolder; ++i)
        if (::mkdir((base + "Shoot " + QByteArray::number(i + 1).rightJustified(3, '0')).constData(), 0755) != 0)
            return false;
    return true;
}

double msSince(const QElapsedTimer &timer)
{
    return double(timer.nsecsElapsed()) / 1e6;
}

// Counts the paints of the list, so a keystroke is timed up to its repaint.
class PaintCounter : public QObject
{
public:
    int paints = 0;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return QObject::eventFilter(watched, event);
    }
};
} // namespace

int main(int argc, char *argv[])
{
    // Settings and the like go to a throw-away home.
    QTemporaryDir home;
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.filePath("config")));
    QApplication application(argc, argv);
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 7;

    QTemporaryDir dir;
    const QString left = dir.filePath("left");
    const QString right = dir.filePath("right");
    QDir().mkpath(left);
    QDir().mkpath(right);
    std::printf("Making two folders of %d entries each...\n", entriesPerFolder);
    if (!makeFolder(left, "IMG_", "CR3") || !makeFolder(right, "DSC_", "NEF")) {
        std::printf("could not make the folders\n");
        return 1;
    }

    AppState appState;
    appState.navigationState().setLeftPanePath(left);
    appState.navigationState().setRightPanePath(right);
    SearchService &search = appState.searchService();

    std::vector<double> builds;
    std::vector<double> floors;
    for (int run = 0; run < runs; ++run) {
        QElapsedTimer timer;
        timer.start();
        qint64 sink = BenchFiles::readAndStat(QFile::encodeName(left), 0);
        sink += BenchFiles::readAndStat(QFile::encodeName(right), 0);
        floors.push_back(msSince(timer));
        Q_UNUSED(sink);

        QSignalSpy replaced(&search, &SearchService::indexedFilesChanged);
        timer.restart();
        appState.refreshSearchIndex();
        if (!replaced.wait(60000)) {
            std::printf("the index was not replaced\n");
            return 1;
        }
        builds.push_back(msSince(timer));
    }
    const double build = median(builds);
    const double floor = median(floors);
    std::printf("Index build of %lld entries, median of %d runs:\n", qlonglong(search.indexedFiles().size()), runs);
    std::printf("  refreshSearchIndex until the index is in place  %8.1f ms\n", build);
    std::printf("  readdir + stat of the same folders              %8.1f ms\n", floor);
    std::printf("  ratio                                           %8.2f  (goal <= 1.5)\n", build / floor);

    // The facts of the empty files are read once, not during the keystrokes.
    search.cancelMetadataFill();
    QWidget column;
    column.resize(1000, 800);
    auto *view = new SearchView(appState, &column);
    view->setGeometry(column.rect());
    column.show();
    if (!QTest::qWaitForWindowExposed(&column))
        std::fprintf(stderr, "the search window was never shown; keystroke times include its first paint\n");
    PaintCounter counter;
    view->resultList()->viewport()->installEventFilter(&counter);
    QLineEdit *field = view->searchField();

    const QList<QPair<QString, int>> steps{{"i", Qt::Key_I},
                                           {"im", Qt::Key_M},
                                           {"img", Qt::Key_G},
                                           {"img_", Qt::Key_Underscore},
                                           {"img_1", Qt::Key_1},
                                           {"img_12", Qt::Key_2},
                                           {"img_1", Qt::Key_Backspace},
                                           {"img_", Qt::Key_Backspace},
                                           {"img", Qt::Key_Backspace},
                                           {"im", Qt::Key_Backspace},
                                           {"i", Qt::Key_Backspace},
                                           {"", Qt::Key_Backspace}};
    std::vector<double> all;
    std::vector<double> allCpu;
    std::vector<std::vector<double>> perStep(size_t(steps.size()));
    int unpainted = 0;
    for (int run = 0; run < runs; ++run) {
        for (qsizetype s = 0; s < steps.size(); ++s) {
            const int paintsBefore = counter.paints;
            const QString text = steps[s].first;
            const int key = steps[s].second;
            QElapsedTimer timer;
            timer.start();
            const double cpuStart = threadCpuMs();
            const QChar character = key == Qt::Key_Backspace ? QChar() : text.back();
            QTest::keyClick(field, Qt::Key(key), Qt::NoModifier);
            if (!character.isNull() && field->text() != text)
                field->setText(text); // keyClick types letters in lower case only; keep the step's text
            // Delivers the layout and the update the keystroke scheduled, until
            // the list has painted (an empty field hides the list instead).
            QCoreApplication::processEvents();
            while (view->resultList()->isVisible() && counter.paints == paintsBefore && msSince(timer) < 1000)
                QCoreApplication::processEvents();
            const double ms = msSince(timer);
            allCpu.push_back(threadCpuMs() - cpuStart);
            if (view->resultList()->isVisible() && counter.paints == paintsBefore)
                ++unpainted;
            all.push_back(ms);
            perStep[size_t(s)].push_back(ms);
        }
    }
    std::printf("Keystrokes over %lld entries (%d rounds), key press to repainted list:\n",
                qlonglong(search.indexedFiles().size()), runs);
    for (qsizetype s = 0; s < steps.size(); ++s)
        std::printf("  %-10s %s  median %6.2f ms\n", qPrintable(QStringLiteral("\"%1\"").arg(steps[s].first)),
                    steps[s].second == Qt::Key_Backspace ? "(deleting)" : "(typing)  ", median(perStep[size_t(s)]));
    std::printf("  all keystrokes: median %.2f ms (goal <= 4), slowest %.2f ms (goal <= 16)\n", median(all),
                *std::max_element(all.begin(), all.end()));
    std::printf("  UI thread processor time per keystroke: median %.2f ms, most %.2f ms\n", median(allCpu),
                *std::max_element(allCpu.begin(), allCpu.end()));
    if (unpainted > 0)
        std::printf("  (%d keystrokes did not repaint the list within a second)\n", unpainted);
    return 0;
}
