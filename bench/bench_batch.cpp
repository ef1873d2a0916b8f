// The batch sheets at scale, offscreen: live rename previews over 10,000
// files and applying them; the UI thread's time per file while the resize
// and metadata sheets follow their runs, from 100 to 1,000 small files (flat
// when following a run costs the same per file at any size); the resize
// sheet in the assembled window over a few hundred camera-size photos, with
// the UI thread's processor time per file and its longest time without
// taking events; the metadata sheet's run over 200 camera-style JPEGs
// against one exiftool command over all of them; the resize run over 200
// 24-megapixel JPEGs against vipsthumbnail, one process per core.
// Prints medians and ratios; asserts nothing.

#include "batch/MetadataAdjustmentModel.h"
#include "batch/MetadataRun.h"
#include "batch/RenameSheetModel.h"
#include "batch/ResizeRun.h"
#include "batch/ResizeSheetModel.h"
#include "explorer/ExplorerPaneState.h"
#include "services/ExifToolService.h"
#include "services/UndoService.h"
#include "state/AppState.h"
#include "state/SelectionState.h"
#include "support/CpuTime.h"
#include "support/ImageFixtures.h"
#include "support/Median.h"
#include "support/TestFiles.h"
#include "support/VipsBaseline.h"
#include "views/AssembledWindow.h"
#include "views/FileExplorerView.h"
#include "views/MainToolbar.h"
#include "views/MainView.h"
#include "views/MainWindow.h"
#include "views/batch/MetadataAdjustmentView.h"
#include "views/batch/RenameView.h"
#include "views/batch/ResizeView.h"
#include "views/layers/MainLayerHost.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <unistd.h>

namespace {

// Each copy is a full file of its own, named stem, an underscore and the index padded to four
// digits: stem "m" and i = 7 give m_0007.jpg. Every target path is appended to `paths`, so the
// caller gets the list in index order.
void copyFiles(const QString &source, const QString &folder, int count, QStringList *paths, const QString &stem)
{
    QDir().mkpath(folder);
    for (int i = 0; i < count; ++i) {
        const QString target = folder + QStringLiteral("/%1_%2.jpg").arg(stem).arg(i, 4, 10, QChar(u'0'));
        QFile::copy(source, target);
        paths->append(target);
    }
}

// Measures the rename sheet twice over 10,000 empty files. First, the live preview: the pattern is
// typed one key at a time, and each key is timed together with a forced repaint of the preview
// list. Second, applying all the renames, timed until the model reports it has finished.
void benchRename(const QString &root)
{
    const QString folder = root + QStringLiteral("/rename");
    QDir().mkpath(folder);
    QSet<FileItem> selection;
    QHash<QString, FileMetadata> facts;
    for (int i = 0; i < 10000; ++i) {
        const QString path = TestFiles::createFile(folder + QStringLiteral("/IMG_%1.JPG").arg(i, 5, 10, QChar(u'0')));
        selection.insert(FileItem(path));
        FileMetadata metadata;
        // The dates are one second apart, so no two files share a timestamp: file 0 is at 07:08:09
        // and file 9999 is 9,999 s later, at 09:54:48.
        metadata.dateTaken = QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9)).addSecs(i);
        metadata.cameraModel = QStringLiteral("Canon EOS R5");
        metadata.iso = 400;
        facts.insert(path, metadata);
    }
    AppState state;
    // Starting with no templates leaves the custom pattern typed below as the only input to the
    // preview.
    state.templateService().setTemplates({});
    state.selectionState().setLeftPaneSelection(selection);
    RenameView view(state);
    view.resize(750, 550);
    view.show();
    QCoreApplication::processEvents();
    RenameSheetModel &model = view.model();
    model.setMetadata(facts);
    model.setUseCustomPattern(true);
    // Both the field and the model start empty, so the first keystroke builds the preview from
    // nothing and each later key changes it by one character.
    view.patternField()->clear();
    model.setCustomPattern(QString());
    QCoreApplication::processEvents();

    const QString typed = QStringLiteral("{original}_{counter}");
    std::vector<double> keystrokes;
    std::vector<double> processor; // the UI thread's own time: what other work on the machine does not inflate
    for (const QChar c : typed) {
        const double cpuBefore = threadCpuMs();
        QElapsedTimer timer;
        timer.start();
        // The pattern is plain ASCII, so toLatin1 gives the right key. The synchronous repaint
        // that follows puts the painting of the visible previews into each keystroke's time.
        QTest::keyClick(view.patternField(), c.toLatin1());
        view.previewList()->viewport()->repaint();
        keystrokes.push_back(timer.nsecsElapsed() / 1e6);
        processor.push_back(threadCpuMs() - cpuBefore);
    }
    std::printf("rename preview: 10,000 files, \"%s\" typed a character at a time: median %.1f ms, worst %.1f ms "
                "(goal: median < 50 ms); UI thread processor time per keystroke: median %.1f ms\n",
                qPrintable(typed), median(keystrokes), *std::max_element(keystrokes.begin(), keystrokes.end()),
                median(processor));
    QElapsedTimer apply;
    apply.start();
    model.applyRenames();
    // applyRenames returns before the moves are done, so the timer only stops once isApplying
    // turns false.
    while (model.isApplying()) // the moves end on a worker thread
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    // The number of records is taken from the previews, one per file. The stack size is printed
    // beside it because the stack may hold fewer entries than that.
    std::printf("rename apply: 10,000 renames with %lld undo records (the stack keeps %d): %.0f ms\n",
                qlonglong(model.previews().size()), int(state.undoService().undoStack().size()),
                apply.nsecsElapsed() / 1e6);
}

// Figures for one followed run, filled in by followRun.
struct Following
{
    double uiMsPerFile = 0;    // the UI thread's processor time over the run, per file
    double longestStallMs = 0; // the longest the UI thread went without taking events
    double longestBusyMs = 0;  // the most processor time the UI thread spent between two events
};

// Starts a sheet's run with `action` and takes the UI thread's events until
// `complete`, as the window would, repainting the sheet as it asks.
Following followRun(QWidget &sheet, QPushButton *action, const std::function<bool()> &complete, int count)
{
    // Earlier painting and queued events are flushed first, so they do not count toward the run's
    // figures.
    sheet.repaint();
    QCoreApplication::processEvents();
    Following result;
    QElapsedTimer sinceTick;
    double cpuAtTick = threadCpuMs();
    QTimer tick;
    tick.setInterval(10);
    // The tick is expected every 10 ms; any wait beyond that counts as a stall. A tick that
    // arrives 45 ms after the last one records 35 ms of stall. It also records the thread time
    // used since the previous tick as busy time, then resets both baselines. The lambda is bound
    // to `sheet` as its context object.
    QObject::connect(&tick, &QTimer::timeout, &sheet, [&] {
        result.longestStallMs = std::max(result.longestStallMs, sinceTick.nsecsElapsed() / 1e6 - 10);
        result.longestBusyMs = std::max(result.longestBusyMs, threadCpuMs() - cpuAtTick);
        cpuAtTick = threadCpuMs();
        sinceTick.restart();
    });
    // The baseline is taken before the click, so the work done in the click handler counts toward
    // the per-file figure.
    const double cpuBefore = threadCpuMs();
    sinceTick.start();
    tick.start();
    action->click();
    // This loop stands in for the window's event loop. It blocks until an event arrives and checks
    // `complete` after each batch of events.
    while (!complete())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    tick.stop();
    // The thread time for the whole run is spread over the files: 300 ms over 1,000 files gives
    // 0.3 ms per file.
    result.uiMsPerFile = (threadCpuMs() - cpuBefore) / count;
    return result;
}

// For each sheet, runs sizes of 100, 300 and 1,000 files, each in a new folder with a new AppState
// and a new view. It compares the per-file UI time at 1,000 files with the time at 100.
void benchSheetsFollowingRuns(const QString &root)
{
    const QString master = root + QStringLiteral("/small.jpg");
    // A 64 by 48 picture keeps each file's own work small, so the per-file time mostly reflects
    // how the sheet follows the run.
    ImageFixtures::writeJpeg(master, ImageFixtures::photoLike(64, 48, 3), 85);
    const QList<int> sizes{100, 300, 1000};
    for (const QString &kind : {QStringLiteral("resize"), QStringLiteral("metadata")}) {
        QStringList lines;
        double first = 0;
        double last = 0;
        for (const int count : sizes) {
            const QString folder = root + QStringLiteral("/follow-%1-%2").arg(kind).arg(count);
            QStringList paths;
            copyFiles(master, folder, count, &paths, QStringLiteral("s"));
            QSet<FileItem> selection;
            for (const QString &path : paths)
                selection.insert(FileItem(path));
            AppState state;
            state.selectionState().setLeftPaneSelection(selection);
            Following following;
            if (kind == QStringLiteral("resize")) {
                ResizeView view(state);
                view.resize(700, 600);
                view.show();
                QDir().mkpath(folder + QStringLiteral("/out"));
                // Outputs go to a subfolder. With a maximum of 32 px, each 64x48 source becomes at
                // most 32 px on its long side.
                view.model().setOutputFolder(folder + QStringLiteral("/out"));
                view.model().setMaxSize(QStringLiteral("32"));
                following = followRun(
                    view, view.resizeButton(), [&view] { return view.model().isComplete(); }, count);
            } else {
                MetadataAdjustmentView view(state);
                view.resize(850, 700);
                view.show();
                view.model().setModeOn(MetadataAdjustmentModel::DateMode::shiftByOffset, true);
                view.model().applyPreset(MetadataAdjustmentModel::quickPresets().at(1));
                // The apply button is polled until it is enabled, so any preparation the sheet
                // does after the preset is applied stays out of the timed run.
                while (!view.applyButton()->isEnabled())
                    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 100);
                following = followRun(
                    view, view.applyButton(), [&view] { return view.model().isComplete(); }, count);
            }
            lines.append(QStringLiteral("%1 files %2 ms/file (longest stall %3 ms)")
                             .arg(count)
                             .arg(following.uiMsPerFile, 0, 'f', 3)
                             .arg(following.longestStallMs, 0, 'f', 0));
            (count == sizes.first() ? first : last) = following.uiMsPerFile;
        }
        std::printf("sheet following a %s run, UI thread processor time per file: %s; ratio 1,000 to 100: %.2f "
                    "(goal: flat, about 1)\n",
                    qPrintable(kind), qPrintable(lines.join(QStringLiteral(", "))), last / first);
    }
}

// Photos as a camera writes them: 3008 by 2002 at quality 90, with the EXIF
// facts a camera sets and a 160-pixel EXIF thumbnail. `distinct` different
// pictures are made once and hard-linked to `count` names in `folder`.
QStringList cameraPhotos(const QString &root, const QString &folder, int count, int distinct)
{
    // Masters go into a shared folder under `root`. Each master has its own seed (100 + i), so the
    // `distinct` pictures differ from one another.
    const QString masters = root + QStringLiteral("/camera-masters");
    QDir().mkpath(masters);
    QDir().mkpath(folder);
    QStringList made;
    for (int i = 0; i < distinct; ++i) {
        const QString path = masters + QStringLiteral("/DSC_%1.JPG").arg(i);
        const QImage picture = ImageFixtures::photoLike(3008, 2002, quint32(100 + i));
        ImageFixtures::writeJpeg(path, picture, 90);
        // The original date's seconds field is i % 60, so the masters carry different capture
        // times. In exiftool syntax, "Orientation#" writes the number 1 as is, without converting
        // it from text.
        ImageFixtures::runExifTool(
            path, {QStringLiteral("-Make=NIKON CORPORATION"), QStringLiteral("-Model=NIKON D700"),
                   QStringLiteral("-DateTimeOriginal=2024:05:06 07:08:%1").arg(i % 60, 2, 10, QChar(u'0')),
                   QStringLiteral("-CreateDate=2024:05:06 07:08:09"), QStringLiteral("-ISO=400"),
                   QStringLiteral("-FNumber=5.6"), QStringLiteral("-ExposureTime=1/250"),
                   QStringLiteral("-FocalLength=50"), QStringLiteral("-Orientation#=1")});
        // 160 by 107 keeps the 3008:2002 aspect: 160 × 2002 / 3008 ≈ 106.5.
        ImageFixtures::embedExifThumbnail(path,
                                          picture.scaled(160, 107, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
        made.append(path);
    }
    QStringList paths;
    for (int i = 0; i < count; ++i) {
        const QString path = folder + QStringLiteral("/DSC_%1.JPG").arg(i, 4, 10, QChar(u'0'));
        ::link(QFile::encodeName(made.at(i % distinct)).constData(), QFile::encodeName(path).constData());
        paths.append(path);
    }
    return paths;
}

// Takes events until the UI thread has spent a quarter of a second with
// almost nothing to do (the listings read, the thumbnails on screen painted),
// at most a minute.
void settle()
{
    QElapsedTimer total;
    total.start();
    // Each 250 ms wait that uses under 5 ms of the thread's processor time ends the wait. A busy
    // UI gives up after 60 s of waiting.
    while (total.elapsed() < 60'000) {
        const double before = threadCpuMs();
        QTest::qWait(250);
        if (threadCpuMs() - before < 5)
            return;
    }
}

// The following figures from one window run, plus the run's wall time in seconds and how many
// files ended up in the output folder.
struct WindowRun
{
    Following following;
    double seconds = 0;
    int written = 0;
};

// One resize as a user makes it: the window with the photos in the left pane
// and the empty output folder in the right one, every photo selected, the
// toolbar's Resize, 800 px typed, the folder chosen, the sheet's Resize
// clicked, and the UI thread followed until the sheet shows the end.
WindowRun resizeInWindow(const QString &sources, const QString &out, int count)
{
    WindowRun result;
    // The panes, filter and layout are set before the window is built, so it opens on the source
    // folder and the output folder.
    AppState state;
    state.preferencesState().setFileTypeFilter(FileTypeFilter::all);
    state.preferencesState().setLayoutMode(LayoutMode::dualExplorer);
    state.navigationState().setLeftPanePath(sources);
    state.navigationState().setRightPanePath(out);
    state.selectionState().setActivePane(PaneIdentifier::left);
    {
        AssembledWindow assembled(state);
        MainWindow &window = assembled.window();
        window.resize(1440, 900);
        window.show();
        if (!QTest::qWaitForWindowExposed(&window))
            qFatal("the window is not shown");
        auto *left = qobject_cast<FileExplorerView *>(window.mainView()->pane(PaneIdentifier::left));
        // Selection is made only after the left pane has listed all `count` photos; otherwise some
        // would be left out.
        while (left->state().files().size() < count)
            QTest::qWait(20);
        settle();
        QSet<FileItem> all;
        for (const FileItem &file : left->state().files())
            all.insert(file);
        state.selectionState().setLeftPaneSelection(all);
        window.toolbar()->button(QStringLiteral("Resize"))->click();
        auto *sheet = qobject_cast<ResizeView *>(window.layerHost()->modalContent());
        // Choosing a folder returns `out` directly, so clicking "Choose..." never opens a dialog.
        sheet->chooseFolder = [out](const QString &) { return std::optional<QString>(out); };
        for (QPushButton *button : sheet->findChildren<QPushButton *>()) {
            if (button->text() == QStringLiteral("Choose..."))
                button->click();
        }
        // Selecting the current text first means the typed "800" replaces the value instead of
        // being added to it.
        sheet->sizeField()->selectAll();
        QTest::keyClicks(sheet->sizeField(), QStringLiteral("800"));
        // Settling again keeps the work triggered by typing the size out of the followed run.
        settle();
        QElapsedTimer elapsed;
        elapsed.start();
        result.following = followRun(
            *sheet, sheet->resizeButton(), [sheet] { return sheet->model().isComplete(); }, count);
        result.seconds = elapsed.nsecsElapsed() / 1e9;
        window.hide();
    }
    state.fileOperationQueue().waitForIdle();
    state.fileSystemService().waitForListings();
    QCoreApplication::processEvents();
    // The output folder starts empty, so the file count here is the number of resized photos.
    result.written = int(QDir(out).entryList(QDir::Files).size());
    return result;
}

// Repeats the window resize `rounds` times, each into a new output folder. Each figure is reported
// as the median over the rounds.
void benchResizeSheetInWindow(const QString &root, int count, int rounds)
{
    const QString sources = root + QStringLiteral("/window-in");
    cameraPhotos(root, sources, count, 8);
    std::vector<double> perFile;
    std::vector<double> gaps;
    std::vector<double> busy;
    std::vector<double> seconds;
    int written = 0;
    for (int round = 0; round < rounds; ++round) {
        const QString out = root + QStringLiteral("/window-out-%1").arg(round);
        QDir().mkpath(out);
        const WindowRun run = resizeInWindow(sources, out, count);
        perFile.push_back(run.following.uiMsPerFile);
        gaps.push_back(run.following.longestStallMs);
        busy.push_back(run.following.longestBusyMs);
        seconds.push_back(run.seconds);
        // The first round's count seeds `written`, and later rounds can only lower it, so the
        // printed figure is the smallest count seen in any round.
        written = std::min(written == 0 ? run.written : written, run.written);
        QDir(out).removeRecursively();
    }
    const double ms = median(perFile);
    const double gap = median(gaps);
    // Each ratio divides the median by its goal: 3 ms per file against the 2 ms goal gives 1.50.
    std::printf("resize sheet in the window: %d photos of 3008x2002 to 800 px (%d written), medians of %d rounds: "
                "UI thread %.2f ms per file (goal <= 2, ratio %.2f), longest gap between events %.0f ms (goal <= "
                "100, ratio %.2f; the most UI thread processor time between two events %.1f ms), run %.1f s\n",
                count, written, rounds, ms, ms / 2.0, gap, gap / 100.0, median(busy), median(seconds));
}

void benchMetadata(const QString &root, int count)
{
    // A single master with camera-style EXIF is copied twice. The sheet's run and the reference
    // exiftool command each edit their own, untouched set of files.
    const QString master = root + QStringLiteral("/camera.jpg");
    ImageFixtures::writeJpeg(master, ImageFixtures::photoLike(3000, 2000, 7), 90);
    ImageFixtures::runExifTool(master, {QStringLiteral("-Make=Canon"), QStringLiteral("-Model=Canon EOS R5"),
                                        QStringLiteral("-DateTimeOriginal=2024:05:06 07:08:09"),
                                        QStringLiteral("-CreateDate=2024:05:06 07:08:09"), QStringLiteral("-ISO=400"),
                                        QStringLiteral("-FNumber=2.8"), QStringLiteral("-FocalLength=35")});
    QStringList ours;
    copyFiles(master, root + QStringLiteral("/meta-ours"), count, &ours, QStringLiteral("m"));
    QStringList reference;
    copyFiles(master, root + QStringLiteral("/meta-ref"), count, &reference, QStringLiteral("m"));

    QList<FileItem> files;
    for (const QString &path : ours)
        files.append(FileItem(path));
    // The plan's 3600 s offset is the same one hour the reference shifts with "+=0 1:0:0".
    MetadataRun::Plan plan;
    plan.edits = {{QStringLiteral("IPTC:Caption-Abstract"), QStringLiteral("Harbour at dawn")},
                  {QStringLiteral("IPTC:By-line"), QStringLiteral("A. Photographer")}};
    plan.adjustTimeEnabled = true;
    plan.timeOffset = 3600;
    ExifToolService tool;
    MetadataRun run(files, plan, tool);
    QSignalSpy finished(&run, &MetadataRun::finished);
    QElapsedTimer timer;
    timer.start();
    run.start();
    // The wait ends when the run's finished signal arrives, or after one hour.
    finished.wait(3'600'000);
    const double oursSeconds = timer.nsecsElapsed() / 1e9;

    QProcess process;
    QStringList arguments{QStringLiteral("-overwrite_original"),
                          QStringLiteral("-charset"),
                          QStringLiteral("iptc=UTF8"),
                          QStringLiteral("-IPTC:Caption-Abstract=Harbour at dawn"),
                          QStringLiteral("-IPTC:By-line=A. Photographer"),
                          QStringLiteral("-AllDates+=0 1:0:0"),
                          QStringLiteral("-FileModifyDate+=0 1:0:0")};
    timer.restart();
    // A single exiftool process takes every reference file, so its startup cost is paid once for
    // all of them.
    process.start(QString::fromLatin1(ImageFixtures::exifToolPath), arguments + reference);
    process.waitForFinished(-1);
    const double referenceSeconds = timer.nsecsElapsed() / 1e9;
    // The throughput is files over seconds: 200 files in 2.5 s is 80 files/s.
    std::printf("metadata batch: %.1f files/s (goal >= 50) through the sheet's run (%d files, %d failed, "
                "two field edits and +1 h, %.1f s); one exiftool command over all files: %.1f files/s (%.1f s)\n",
                count / oursSeconds, count, run.failedCount(), oursSeconds, count / referenceSeconds, referenceSeconds);
}

void benchResize(const QString &root, int count)
{
    // 6000 by 4000 is the 24 megapixels named in the output.
    const QString master = root + QStringLiteral("/big.jpg");
    ImageFixtures::writeJpeg(master, ImageFixtures::photoLike(6000, 4000, 11), 90);
    QStringList sources;
    copyFiles(master, root + QStringLiteral("/resize-in"), count, &sources, QStringLiteral("r"));
    QList<FileItem> files;
    for (const QString &path : sources)
        files.append(FileItem(path));

    std::vector<double> oursRuns;
    std::vector<double> vipsRuns;
    // The vips baseline runs one process per core, and never fewer than one.
    const int cores = std::max(1, QThread::idealThreadCount());
    for (int round = 0; round < 3; ++round) {
        const QString out = root + QStringLiteral("/resize-out");
        // Clearing the output folder each round makes every round write all of its files from
        // scratch.
        QDir(out).removeRecursively();
        QDir().mkpath(out);
        ResizeRun run(files, {1920, 0.85, ImageFormat::jpeg, true}, out, false);
        QSignalSpy finished(&run, &ResizeRun::finished);
        QElapsedTimer timer;
        timer.start();
        run.start();
        finished.wait(3'600'000);
        oursRuns.push_back(timer.nsecsElapsed() / 1e9);

        // The 85 quality setting matches the 0.85 passed to ResizeRun, so both sides write
        // comparable JPEGs.
        vipsRuns.push_back(timeVipsThumbnail(sources, cores, {QStringLiteral("--size"), QStringLiteral("1920")},
                                             root + QStringLiteral("/vips-out"), QStringLiteral("%s.jpg[Q=85]")));
    }
    const double ours = median(oursRuns);
    const double vips = median(vipsRuns);
    std::printf("resize: %d 24-megapixel JPEGs to 1920 px JPEG: ours %.2f s, vipsthumbnail --size 1920 (%d "
                "single-threaded processes) %.2f s, ratio: %.2f (goal <= 1.0)\n",
                count, ours, cores, vips, ours / vips);
}

} // namespace

int main(int argc, char **argv)
{
    // The platform and the home folders are set before QApplication is created. Settings the
    // application writes then go into the temporary folder, and no display is needed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    const QTemporaryDir root;
    const QString home = root.path() + QStringLiteral("/home");
    QDir().mkpath(home);
    qputenv("HOME", home.toUtf8());
    qputenv("XDG_CONFIG_HOME", (home + QStringLiteral("/.config")).toUtf8());
    qputenv("XDG_DATA_HOME", (home + QStringLiteral("/.local/share")).toUtf8());
    std::setvbuf(stdout, nullptr, _IOLBF, 0); // lines as they come, also into a file
    QApplication app(argc, argv);
    // The count is at least 1 and defaults to 200. The window part uses twice that many photos.
    const int count = argc > 1 ? std::max(1, QByteArray(argv[1]).toInt()) : 200;
    // A second argument runs one part alone: rename, follow, window, metadata or resize.
    const QByteArray only = argc > 2 ? QByteArray(argv[2]) : QByteArray();
    const auto runs = [&only](const char *part) { return only.isEmpty() || only == part; };
    if (runs("rename"))
        benchRename(root.path());
    if (runs("follow"))
        benchSheetsFollowingRuns(root.path());
    if (runs("window"))
        benchResizeSheetInWindow(root.path(), 2 * count, 3);
    if (runs("metadata"))
        benchMetadata(root.path(), count);
    if (runs("resize"))
        benchResize(root.path(), count);
    return 0;
}
