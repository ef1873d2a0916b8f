// Speed and memory of the image preview, against what the machine can do at
// best. Prints medians, percentiles and ratios; asserts nothing. Run with
// QT_QPA_PLATFORM=offscreen (see bench/README.md).
//
//  1. Selection to picture: ten different 24-megapixel JPEGs; the time from
//     setting the preview path to the first painted frame of the panel
//     showing the full picture, beside a bare full-size QImageReader decode
//     of each file and `vips avg FILE` (a full decode by libvips).
//  2. Quick Look opened on the photo the panel shows: time to its first
//     painted frame.
//  3. A 50-megapixel photo zoomed from 100 % to 1000 % by wheel notches at
//     the cursor, then panned by drags: time per frame (event plus paint),
//     beside a frame painted by smooth-scaling the whole picture.
//  4. Memory, in a process of its own: peak resident size after stepping
//     through 10 and then 50 different 24-megapixel photos, then the
//     50-megapixel one.
//  5. A 16000x16000 picture (a PNG and a JPEG), each shown in the panel by a
//     process of its own: its peak resident size and the ratio to 1 GB
//     (1024 MB). `--huge` runs this part alone.

#include "platform/ImageLoader.h"
#include "platform/LargeBufferPolicy.h"
#include "platform/LogSink.h"
#include "preview/ImagePreviewLoader.h"
#include "state/AppState.h"
#include "support/ImageFixtures.h"
#include "views/FileExplorerView.h"
#include "views/MainView.h"
#include "views/MainWindow.h"
#include "views/preview/ImagePreviewPanel.h"
#include "views/preview/QuickLookPreviewView.h"
#include "views/preview/ZoomableImageView.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImageReader>
#include <QMouseEvent>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>
#include <QWheelEvent>
#include <QWindow>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>

namespace {
constexpr int kPhotoCount = 10;
constexpr int kMemoryPhotoCount = 50;
constexpr QSize kPhotoSize(6000, 4000);
constexpr QSize kLargePhotoSize(8660, 5774);

double percentile(QList<double> values, double fraction)
{
    std::sort(values.begin(), values.end());
    const qsizetype index = std::min(values.size() - 1, qsizetype(fraction * double(values.size())));
    return values.at(index);
}

double median(const QList<double> &values)
{
    return percentile(values, 0.5);
}

double milliseconds(const QElapsedTimer &timer)
{
    return double(timer.nsecsElapsed()) / 1e6;
}

// Notes the end of the first paint of a preview widget that shows a picture
// of a given size: the filter runs the paint itself, then takes the time.
class PaintWatcher : public QObject
{
public:
    PaintWatcher(ZoomableImageView *view, const QElapsedTimer &timer) : m_view(view), m_timer(timer)
    {
        view->installEventFilter(this);
    }
    QSize wanted;
    bool painted = false;
    double paintedAt = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() != QEvent::Paint || painted || !m_view->image() || m_view->image()->size() != wanted)
            return false;
        m_view->removeEventFilter(this);
        QCoreApplication::sendEvent(m_view, event);
        paintedAt = milliseconds(m_timer);
        painted = true;
        return true;
    }

private:
    ZoomableImageView *m_view;
    const QElapsedTimer &m_timer;
};

void waitFor(const std::function<bool()> &done)
{
    while (!done())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
}

qint64 peakResidentKiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    status.open(QIODevice::ReadOnly);
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong();
    }
    return -1;
}

QString makePhoto(const QString &path, QSize size, quint32 seed)
{
    if (!QFile::exists(path))
        ImageFixtures::writeJpeg(path, ImageFixtures::photoLike(size.width(), size.height(), seed), 90);
    return path;
}

struct Fixtures
{
    QStringList photos;
    QString large;
};

Fixtures makeFixtures(const QString &folder)
{
    QDir().mkpath(folder);
    Fixtures fixtures;
    for (int i = 0; i < kPhotoCount; ++i)
        fixtures.photos << makePhoto(QStringLiteral("%1/photo_%2.jpg").arg(folder).arg(i), kPhotoSize, quint32(i + 1));
    fixtures.large = makePhoto(folder + QStringLiteral("/large.jpg"), kLargePhotoSize, 99);
    return fixtures;
}

// The window of the measurements: 1440 by 900, one pane with the preview on its right.
struct PreviewWindow
{
    AppState appState;
    std::unique_ptr<MainWindow> window;
    ImagePreviewPanel *panel = nullptr;

    explicit PreviewWindow(const QString &folder)
    {
        // The pane shows a folder of its own, empty, so its thumbnails do not
        // compete with the preview for the processor.
        const QString paneFolder = folder + QStringLiteral("/pane");
        QDir().mkpath(paneFolder);
        appState.preferencesState().setLayoutMode(LayoutMode::explorerPreviewRight);
        appState.navigationState().setLeftPanePath(paneFolder);
        auto paneFactory = [this](PaneIdentifier pane) -> QWidget * { return new FileExplorerView(appState, pane); };
        auto previewFactory = [this]() -> QWidget * { return new ImagePreviewPanel(appState); };
        window = std::make_unique<MainWindow>(appState, paneFactory, previewFactory);
        window->resize(1440, 900);
        window->show();
        panel = qobject_cast<ImagePreviewPanel *>(window->mainView()->preview());
    }

    // Milliseconds from setting the preview path to the first painted frame with the full picture.
    double show(const QString &path, QSize size)
    {
        QElapsedTimer timer;
        PaintWatcher watcher(panel->imageView(), timer);
        watcher.wanted = size;
        timer.start();
        appState.selectionState().setPreviewImageURL(path);
        appState.selectionState().setPreviewImageName(QFileInfo(path).fileName());
        waitFor([&] { return watcher.painted; });
        return watcher.paintedAt;
    }
};

void benchSelectionAndQuickLook(const Fixtures &fixtures, const QString &folder)
{
    PreviewWindow preview(folder);
    waitFor([&] { return preview.panel->isVisible(); });

    // Photo by photo, the three ways one after another, so a busy machine
    // weighs on all three alike.
    QList<double> bare;
    QList<double> vips;
    QList<double> shown;
    for (const QString &photo : fixtures.photos) {
        QElapsedTimer timer;
        timer.start();
        QImageReader reader(photo);
        reader.setAllocationLimit(ImageLoader::kAllocationLimitMegabytes);
        const QImage image = reader.read();
        bare << milliseconds(timer);
        Q_UNUSED(image);

        timer.restart();
        QProcess process;
        process.start(QStringLiteral("vips"), {QStringLiteral("avg"), photo});
        process.waitForFinished(-1);
        vips << milliseconds(timer);

        shown << preview.show(photo, kPhotoSize);
    }

    // Quick Look over the detail column on the photo the panel shows.
    QList<double> quickLook;
    // Opened the way the main window's layer host opens it: a new view over the detail column.
    for (int run = 0; run < 15; ++run) {
        preview.appState.modalState().setShowQuickLookPreview(true);
        QElapsedTimer timer;
        timer.start();
        auto *view = new QuickLookPreviewView(preview.appState, preview.window->mainView()->detailColumn());
        view->setGeometry(preview.window->mainView()->detailColumn()->rect());
        PaintWatcher watcher(view->imageView(), timer);
        watcher.wanted = kPhotoSize;
        view->show();
        view->raise();
        waitFor([&] { return watcher.painted; });
        quickLook << watcher.paintedAt;
        preview.appState.modalState().setShowQuickLookPreview(false);
        delete view;
    }

    const double shownMedian = median(shown);
    std::printf("Selection to picture, ten 24 MP JPEGs (6000x4000, quality 90), 1440x900 window:\n");
    std::printf("  preview panel, first painted frame   median %7.1f ms\n", shownMedian);
    std::printf("  bare QImageReader full decode         median %7.1f ms   ratio %.2f (goal: at most 1.2)\n",
                median(bare), shownMedian / median(bare));
    std::printf("  vips avg (full decode by libvips)     median %7.1f ms   ratio %.2f (goal: below 1)\n", median(vips),
                shownMedian / median(vips));
    std::printf("Quick Look on the photo the panel shows: first painted frame median %.1f ms (goal: under 30 ms)\n",
                median(quickLook));
}

void benchZoomAndPan(const Fixtures &fixtures, const QString &folder)
{
    PreviewWindow preview(folder);
    waitFor([&] { return preview.panel->isVisible(); });
    preview.show(fixtures.large, kLargePhotoSize);
    ZoomableImageView *view = preview.panel->imageView();
    const QRectF frame = view->imageFrame();
    const QPointF cursor = frame.topLeft() + QPointF(frame.width() * 0.62, frame.height() * 0.41);

    QList<double> frames;
    while (view->zoom().zoom() < PreviewZoom::kMaxZoom) {
        QElapsedTimer timer;
        timer.start();
        QWheelEvent wheel(cursor, view->mapToGlobal(cursor), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(view, &wheel);
        view->repaint();
        frames << milliseconds(timer);
    }
    const qsizetype zoomSteps = frames.size();
    const auto sendMouse = [view](QEvent::Type type, QPointF at, Qt::MouseButton button, Qt::MouseButtons buttons) {
        QMouseEvent event(type, at, view->mapToGlobal(at), button, buttons, Qt::NoModifier);
        QApplication::sendEvent(view, &event);
    };
    const QPointF centre = QRectF(view->rect()).center();
    for (int drag = 0; drag < 4; ++drag) {
        const QPointF direction = QPointF(drag % 2 ? -6 : 6, drag < 2 ? 4 : -4);
        sendMouse(QEvent::MouseButtonPress, centre, Qt::LeftButton, Qt::LeftButton);
        for (int step = 1; step <= 40; ++step) {
            QElapsedTimer timer;
            timer.start();
            sendMouse(QEvent::MouseMove, centre + direction * step, Qt::NoButton, Qt::LeftButton);
            view->repaint();
            frames << milliseconds(timer);
        }
        sendMouse(QEvent::MouseButtonRelease, centre + direction * 40, Qt::LeftButton, Qt::NoButton);
    }

    // The naive way: smooth-scale the whole picture into the frame for every paint.
    QList<double> naive;
    const QImage &full = view->image()->full();
    QImage target(view->size() * view->devicePixelRatio(), QImage::Format_ARGB32_Premultiplied);
    for (int run = 0; run < 5; ++run) {
        QElapsedTimer timer;
        timer.start();
        const QImage scaled = full.scaled(frame.size().toSize(), Qt::KeepAspectRatio, Qt::SmoothTransformation);
        QPainter painter(&target);
        painter.drawImage(frame.topLeft(), scaled);
        painter.end();
        naive << milliseconds(timer);
    }

    std::printf("50 MP photo (8660x5774): %lld wheel notches from 100 %% to 1000 %% at the cursor, then %lld drag "
                "moves:\n",
                static_cast<long long>(zoomSteps), static_cast<long long>(frames.size() - zoomSteps));
    std::printf("  per frame (event plus paint)   median %6.2f ms, 95th percentile %6.2f ms (goal: 8 and 16 ms)\n",
                median(frames), percentile(frames, 0.95));
    std::printf("  smooth-scaling the whole picture for one frame: median %.1f ms (ratio %.0f to ours)\n",
                median(naive), median(naive) / median(frames));
}

int runMemoryChild(const QString &folder)
{
    const Fixtures fixtures = makeFixtures(folder);
    // Fifty different files: hard links to the ten fixtures under other
    // names, so each is a new picture to the cache.
    QStringList steps;
    for (int i = 0; i < kMemoryPhotoCount; ++i) {
        const QString link = QStringLiteral("%1/step_%2.jpg").arg(folder).arg(i);
        if (!QFile::exists(link))
            QFile::link(fixtures.photos.at(i % kPhotoCount), link); // a symbolic link still names a new file
        steps << link;
    }
    PreviewWindow preview(folder);
    waitFor([&] { return preview.panel->isVisible(); });
    qint64 afterTen = 0;
    for (int i = 0; i < steps.size(); ++i) {
        preview.show(steps.at(i), kPhotoSize);
        if (i == 9)
            afterTen = peakResidentKiB();
    }
    const qint64 afterFifty = peakResidentKiB();
    preview.show(fixtures.large, kLargePhotoSize);
    const qint64 afterLarge = peakResidentKiB();
    std::printf("Memory (own process): peak resident after 10 photos %.0f MB, after 50 %.0f MB, then the 50 MP "
                "photo %.0f MB (goal: under 600 MB, no higher after 50 than after 10)\n",
                afterTen / 1024.0, afterFifty / 1024.0, afterLarge / 1024.0);
    return 0;
}
constexpr QSize kHugeSize(16000, 16000);

// In a process of its own: shows one huge picture in the panel, once painted
// prints the peak resident size in KiB.
int runHugeChild(const QString &folder, const QString &path)
{
    PreviewWindow preview(folder);
    waitFor([&] { return preview.panel->isVisible(); });
    preview.show(path, kHugeSize);
    std::printf("%lld\n", peakResidentKiB());
    return 0;
}

void benchHugePictures(const QString &folder)
{
    std::printf("Making the 16000x16000 pictures...\n");
    std::fflush(stdout);
    QDir().mkpath(folder);
    QStringList files;
    {
        // Flat colours with a band of texture: quick to make and to encode,
        // and as large as any picture once decoded.
        QImage picture(kHugeSize, QImage::Format_RGB888);
        picture.fill(QColor(40, 120, 140));
        const QImage texture =
            ImageFixtures::photoLike(kHugeSize.width(), 256, 5).convertToFormat(QImage::Format_RGB888);
        for (int y = 0; y < texture.height(); ++y)
            std::memcpy(picture.scanLine(8000 + y), texture.constScanLine(y), size_t(texture.bytesPerLine()));
        for (const char *format : {"png", "jpg"}) {
            const QString file = QStringLiteral("%1/huge.%2").arg(folder, QLatin1String(format));
            if (!QFile::exists(file))
                picture.save(file, format, format == QByteArrayView("png") ? 10 : 90);
            files << file;
        }
    }
    for (const QString &file : files) {
        QProcess child;
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--huge-child"), folder, file});
        child.waitForFinished(-1);
        const double megabytes = child.readAllStandardOutput().trimmed().toLongLong() / 1024.0;
        std::printf("16000x16000 %s shown in the panel: peak resident %.0f MB, ratio %.2f to 1 GB (goal: at most 1)\n",
                    qPrintable(QFileInfo(file).suffix().toUpper()), megabytes, megabytes / 1024.0);
        std::fflush(stdout);
    }
}
} // namespace

int main(int argc, char *argv[])
{
    // Memory is measured as the application runs, with its allocation policy.
    LargeBufferPolicy::apply();
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
    LogSink::setSink([](const LogRecord &) {});
    const bool memoryChild = argc > 2 && qstrcmp(argv[1], "--memory") == 0;
    const bool hugeChild = argc > 3 && qstrcmp(argv[1], "--huge-child") == 0;
    const bool hugeOnly = argc > 1 && qstrcmp(argv[1], "--huge") == 0;
    QTemporaryDir root;
    if (!memoryChild && !hugeChild) {
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(root.filePath(QStringLiteral("config"))));
        qputenv("XDG_CACHE_HOME", QFile::encodeName(root.filePath(QStringLiteral("cache"))));
    }
    QApplication application(argc, argv);
    if (memoryChild)
        return runMemoryChild(QString::fromLocal8Bit(argv[2]));
    if (hugeChild)
        return runHugeChild(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
    const QString hugeFolder = root.filePath(QStringLiteral("huge"));
    if (hugeOnly) {
        benchHugePictures(hugeFolder);
        return 0;
    }

    const QString folder = root.filePath(QStringLiteral("photos"));
    std::printf("Making the photos...\n");
    std::fflush(stdout);
    const Fixtures fixtures = makeFixtures(folder);
    benchSelectionAndQuickLook(fixtures, folder);
    std::fflush(stdout);
    benchZoomAndPan(fixtures, folder);
    std::fflush(stdout);

    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--memory"), folder});
    child.waitForFinished(-1);
    benchHugePictures(hugeFolder);
    return 0;
}
