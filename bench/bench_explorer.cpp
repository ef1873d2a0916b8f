// Speed of one explorer pane over a folder of 10,000 photos (empty files, so
// no thumbnail work): the time from setting the pane's folder to its first
// painted grid, and the time from a one-item selection change to the repaint.
// Prints medians; asserts nothing. Run with QT_QPA_PLATFORM=offscreen.

#include "explorer/DisplayItemModel.h"
#include "explorer/ExplorerPaneState.h"
#include "explorer/PaneSelectionController.h"
#include "views/FileExplorerView.h"
#include "views/explorer/ExplorerGridView.h"

#include "services/ThumbnailService.h"
#include "state/AppState.h"

#include "platform/LogSink.h"
#include "support/Median.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QScrollBar>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

namespace {
constexpr int photoCount = 10000;
constexpr int loadRuns = 9;
constexpr int selectionRuns = 101;

// Notes every paint of the watched viewport while the pane shows rows.
class PaintWatcher : public QObject
{
public:
    explicit PaintWatcher(DisplayItemModel &model) : m_model(model) {}
    bool painted = false;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && m_model.rowCount() > 0)
            painted = true;
        return false;
    }

private:
    DisplayItemModel &m_model;
};

QString makeFolder(const QTemporaryDir &root, const QString &name)
{
    const QString folder = root.filePath(name);
    QDir().mkpath(folder);
    for (int i = 0; i < photoCount; ++i) {
        QFile file(QStringLiteral("%1/IMG_%2.jpg").arg(folder).arg(i, 5, 10, QChar(u'0')));
        file.open(QIODevice::WriteOnly);
    }
    return folder;
}

constexpr int realPhotoCount = 2000;

// Photos with pixels to decode (1024x768 JPEGs), so thumbnails take real work.
QString makePhotoFolder(const QTemporaryDir &root, const QString &name)
{
    const QString folder = root.filePath(name);
    QDir().mkpath(folder);
    QImage image(1024, 768, QImage::Format_RGB32);
    for (int i = 0; i < realPhotoCount; ++i) {
        image.fill(QColor::fromHsv(i % 360, 160, 200));
        image.save(QStringLiteral("%1/P_%2.jpg").arg(folder).arg(i, 5, 10, QChar(u'0')), "JPEG", 80);
    }
    return folder;
}

void waitForPaint(PaintWatcher &watcher)
{
    while (!watcher.painted)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}
} // namespace

int main(int argc, char *argv[])
{
    // The offscreen platform's warnings would drown the figures.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
    // Settings go to a throw-away folder, never into the user's own.
    QTemporaryDir root;
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(root.filePath(QStringLiteral("config"))));
    LogSink::setSink([](const LogRecord &) {});
    QApplication application(argc, argv);
    const QString folders[2] = {makeFolder(root, QStringLiteral("a")), makeFolder(root, QStringLiteral("b"))};

    AppState appState;
    appState.preferencesState().setFileTypeFilter(FileTypeFilter::all);
    appState.navigationState().setLeftPanePath(QString());
    FileExplorerView pane(appState, PaneIdentifier::left);
    pane.resize(1200, 800);
    pane.show();
    PaintWatcher watcher(pane.model());
    pane.gridView().viewport()->installEventFilter(&watcher);
    QCoreApplication::processEvents();

    QList<double> loads;
    QElapsedTimer timer;
    for (int run = 0; run < loadRuns; ++run) {
        watcher.painted = false;
        timer.start();
        appState.navigationState().setLeftPanePath(folders[run % 2]);
        while (pane.state().isLoading() || !watcher.painted)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        loads.append(timer.nsecsElapsed() / 1e6);
    }

    QList<double> selections;
    const QList<DisplayItem> items = pane.state().displayItems();
    for (int run = 0; run < selectionRuns; ++run) {
        QCoreApplication::processEvents();
        watcher.painted = false;
        timer.start();
        pane.selection().handleItemClick(items[run % 24], Qt::NoModifier);
        waitForPaint(watcher);
        selections.append(timer.nsecsElapsed() / 1e6);
    }

    // Ctrl-click one item in and out of a selection of every photo: the cost
    // must not grow with the selection's size.
    QList<double> toggles;
    pane.selection().selectAllFiles();
    QCoreApplication::processEvents();
    for (int run = 0; run < selectionRuns; ++run) {
        QCoreApplication::processEvents();
        timer.start();
        pane.selection().handleItemClick(items[run % 24], Qt::ControlModifier);
        toggles.append(timer.nsecsElapsed() / 1e6);
    }
    const qsizetype selectedAtEnd = pane.state().selection().size();

    // Visible thumbnails first: a folder of real photos, scrolled to its
    // middle at once after opening (while the preload is queued), against
    // the same scroll to another part once the preload has drained.
    const auto visibleShown = [&pane] {
        const std::optional<std::pair<int, int>> rows = pane.gridView().visibleRows();
        if (!rows)
            return false;
        for (int row = rows->first; row <= rows->second; ++row)
            if (!pane.model().hasThumbnail(pane.model().itemAt(row).id()))
                return false;
        return true;
    };
    const auto scrollAndWait = [&](double fraction) {
        QScrollBar *bar = pane.gridView().verticalScrollBar();
        QElapsedTimer clock;
        clock.start();
        bar->setValue(int(bar->maximum() * fraction));
        while (!visibleShown())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        return clock.nsecsElapsed() / 1e6;
    };
    QList<double> firstScrolls;
    QList<double> drainedScrolls;
    for (int run = 0; run < 2; ++run) {
        const QString photos = makePhotoFolder(root, QStringLiteral("photos%1").arg(run));
        appState.navigationState().setLeftPanePath(photos);
        while (pane.state().isLoading() || pane.model().rowCount() == 0)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        firstScrolls.append(scrollAndWait(0.5));
        while (appState.thumbnailService().inProgressCount().result() > 0)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
        drainedScrolls.append(scrollAndWait(0.8));
    }

    std::printf("explorer: %d photos, grid 1200x800\n", photoCount);
    std::printf("  folder set to first painted grid: median %.1f ms (goal < 150 ms, %d runs)\n", median(loads),
                loadRuns);
    std::printf("  one-item selection change to repaint: median %.2f ms (goal < 5 ms, %d runs)\n", median(selections),
                selectionRuns);
    std::printf("  Ctrl-click with %lld of %d selected: median %.3f ms (goal < 1 ms, %d runs)\n",
                qlonglong(selectedAtEnd), photoCount, median(toggles), selectionRuns);
    std::printf("  %d real photos, scrolled to the middle right after opening: median %.0f ms; once the preload "
                "has drained: %.0f ms; ratio %.2f (goal <= 1.2)\n",
                realPhotoCount, median(firstScrolls), median(drainedScrolls),
                median(firstScrolls) / median(drainedScrolls));
    return 0;
}
