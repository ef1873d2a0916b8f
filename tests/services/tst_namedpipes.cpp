// A named pipe where a photo or "index.md" is expected: opening it to read
// waits for a writer that never comes. Every entry point that reads a photo
// or a side file must refuse it at once instead.
//
// A regression would block a thread for good, so each call runs under a
// watchdog: past a generous bound, the pipe is opened for writing and closed
// until the call returns, which ends any read stuck on it. The test then
// fails instead of hanging the suite.

#include "metadata/IndexFileEditor.h"
#include "platform/ImageLoader.h"
#include "platform/RegularFile.h"
#include "platform/imaging/FileImageEncoder.h"
#include "preview/PreviewImage.h"
#include "services/AIAnalysisService.h"
#include "services/ExifToolService.h"
#include "services/ImageEncoder.h"
#include "services/MarkdownService.h"
#include "services/MetadataService.h"
#include "services/TemplateApplyFiles.h"
#include "support/FutureWait.h"
#include "support/ImageFixtures.h"
#include "support/TestFiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>

namespace {

// The watchdog bound, 30 seconds. A call that refuses the pipe returns well within it, so reaching
// it counts as a hang, not as slowness.
constexpr int kWatchdogMs = 30'000;

// Ends a read that waits on the pipe: a writer that opens and closes at once
// gives the reader end of file.
void releaseReaders(const QString &fifo)
{
    // O_NONBLOCK makes this open return at once. When no reader has the pipe open, a nonblocking
    // write-only open of a FIFO fails, which is why fd is checked. When a reader waits, the open
    // succeeds and the immediate close hands that reader end of file.
    const int fd = ::open(QFile::encodeName(fifo).constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd >= 0)
        ::close(fd);
}

// Releases the pipe's readers until `finished` holds.
void releaseUntil(const QString &fifo, const std::function<bool()> &finished)
{
    // A reader can open the pipe just after one release, so releases repeat every few
    // milliseconds. finished() is checked first, so nothing is opened once the call has ended.
    // processEvents runs queued main-thread work, so conditions that change through the event loop
    // can become true.
    while (!finished()) {
        releaseReaders(fifo);
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(10);
    }
}

// Runs `call` on a thread of its own; true when it came back by itself
// within the watchdog's bound.
bool returnsByItself(const QString &fifo, const std::function<void()> &call)
{
    // The pool is static, shared by every watched call in the run and separate from
    // QThreadPool::globalInstance(). A stuck call therefore holds one of these four threads, not a
    // global one.
    static QThreadPool pool;
    pool.setMaxThreadCount(4);
    QFuture<void> running = QtConcurrent::run(&pool, call);
    // The verdict is taken before any release, so a call that only returned because releaseReaders
    // freed it still reports false. The release loop then runs until the future has finished. It
    // must: `call` captures the test body's locals by reference, and returning while it still ran
    // would leave it using them after they are gone.
    const bool byItself = waitFor(running, kWatchdogMs);
    releaseUntil(fifo, [&] { return running.isFinished(); });
    return byItself;
}

// Mode 0644. mkfifo fails when the path already exists, so each pipe needs a name that is free in
// the current directory.
bool makeFifo(const QString &path)
{
    return ::mkfifo(QFile::encodeName(path).constData(), 0644) == 0;
}

} // namespace

// init gives each test function, and each data row, a fresh temporary directory. Pipes and files
// from one row never meet the next.
class NamedPipesTest : public QObject
{
    Q_OBJECT

private:
    // Replacing it in init destroys the previous QTemporaryDir, which removes that directory and
    // everything left in it.
    std::unique_ptr<QTemporaryDir> m_root;

    QString path(const QString &name) const { return m_root->filePath(name); }

private Q_SLOTS:
    void init()
    {
        m_root = std::make_unique<QTemporaryDir>();
        QVERIFY(m_root->isValid());
    }

    // Covers the three outcomes of kindOf. A pipe and a directory are both notRegular rather than
    // missing, and only a path with nothing at it is missing.
    void aPipeIsNoRegularFile()
    {
        QVERIFY(makeFifo(path("pipe.jpg")));
        TestFiles::createFile(path("plain.jpg"), "x");
        QCOMPARE(RegularFile::kindOf(path("pipe.jpg")), RegularFile::Kind::notRegular);
        QCOMPARE(RegularFile::kindOf(path("plain.jpg")), RegularFile::Kind::regular);
        QCOMPARE(RegularFile::kindOf(path("absent.jpg")), RegularFile::Kind::missing);
        QCOMPARE(RegularFile::kindOf(m_root->path()), RegularFile::Kind::notRegular);
        // A link is judged by what it points at.
        QVERIFY(QFile::link(path("pipe.jpg"), path("link.jpg")));
        QCOMPARE(RegularFile::kindOf(path("link.jpg")), RegularFile::Kind::notRegular);
    }

    // Each row names one branch of the lambda in photoEntryPointsRefuseAPipe. A name that matched
    // no branch would call nothing, leave gaveSomething false and pass, so the strings must match
    // exactly.
    void photoEntryPointsRefuseAPipe_data()
    {
        QTest::addColumn<QString>("entry");
        for (const char *entry :
             {"thumbnail", "image", "full picture", "properties", "decoder choice", "image facts", "preview",
              "request encoder", "template encoder", "exiftool read", "exiftool fields", "exiftool write"})
            QTest::newRow(entry) << QString::fromLatin1(entry);
    }

    void photoEntryPointsRefuseAPipe()
    {
        QFETCH(QString, entry);
        // ".heic" goes through the HEIF reader, ".jpg" through the raster one.
        for (const QString &name : {QStringLiteral("photo.jpg"), QStringLiteral("photo.heic")}) {
            const QString fifo = path(name);
            QVERIFY(makeFifo(fifo));
            // gaveSomething records whether the entry point produced any result. failure holds the
            // error text of those entry points that report one. The "decoder choice" branch
            // inspects no result; it only has to return.
            bool gaveSomething = false;
            QString failure;
            const auto call = [&] {
                if (entry == QLatin1String("thumbnail"))
                    gaveSomething = !ImageLoader::loadThumbnail(fifo, 64).isNull();
                else if (entry == QLatin1String("image"))
                    gaveSomething = !ImageLoader::loadImage(fifo, 0).isNull();
                else if (entry == QLatin1String("full picture"))
                    gaveSomething = !ImageLoader::loadFullPicture(fifo, 64).isNull();
                else if (entry == QLatin1String("properties"))
                    gaveSomething = ImageLoader::readProperties(fifo).has_value();
                else if (entry == QLatin1String("decoder choice"))
                    ImageLoader::decoderFor(fifo);
                else if (entry == QLatin1String("image facts"))
                    gaveSomething = MetadataService::readImageProperties(fifo).has_value();
                else if (entry == QLatin1String("preview"))
                    gaveSomething = PreviewImage::load(fifo) != nullptr;
                else if (entry == QLatin1String("request encoder")) {
                    // encodeImage reports refusal by throwing. A return without a throw counts as
                    // having produced something.
                    try {
                        ImageEncoder::encodeImage(fifo, 256);
                        gaveSomething = true;
                    } catch (const std::exception &error) {
                        failure = QString::fromUtf8(error.what());
                    }
                } else if (entry == QLatin1String("template encoder")) {
                    FileImageEncoder::Request request;
                    request.sourcePath = fifo;
                    // encode returns a variant; holding FileImageEncoderError is the refusal case.
                    const auto result = FileImageEncoder::encode(request);
                    if (const auto *error = std::get_if<FileImageEncoderError>(&result))
                        failure = error->message;
                    else
                        gaveSomething = true;
                } else if (entry == QLatin1String("exiftool read")) {
                    ExifToolService exifTool;
                    const auto read = exifTool.readMetadata(fifo);
                    // An empty failureText means the read succeeded, which with a pipe it must
                    // not.
                    failure = failureText(read);
                    gaveSomething = failure.isEmpty();
                } else if (entry == QLatin1String("exiftool fields")) {
                    ExifToolService exifTool;
                    // result() waits for the future on the pool thread, so the watchdog also
                    // covers that wait.
                    gaveSomething = !exifTool.readMetadataFields(fifo).result().isEmpty();
                } else if (entry == QLatin1String("exiftool write")) {
                    ExifToolService exifTool;
                    const auto write = exifTool.writeField(fifo, QStringLiteral("XMP:Title"), QStringLiteral("t"));
                    failure = failureText(write);
                    gaveSomething = failure.isEmpty();
                }
            };
            // The file name goes into the message, so a hang shows which of the two readers
            // stalled.
            QVERIFY2(returnsByItself(fifo, call), qPrintable(entry + u' ' + name));
            QVERIFY(!gaveSomething);
            // Only when an entry point gave an error text must that text name the pipe. Entry
            // points that just return null or empty leave failure empty.
            if (!failure.isEmpty())
                QVERIFY2(failure.contains(RegularFile::notRegularText(fifo)), qPrintable(failure));
            // Still a pipe: nothing replaced it.
            QCOMPARE(RegularFile::kindOf(fifo), RegularFile::Kind::notRegular);
            // Removed so that only one pipe exists in the folder at a time.
            QVERIFY(QFile::remove(fifo));
        }
    }

    // The folder holds one real JPEG and one pipe with a JPEG name. The listing must return only
    // a.jpg, and must return at all; the watchdog releases x.jpg if it stalls.
    void theTemplateFileListLeavesPipesOut()
    {
        QVERIFY(ImageFixtures::makeJpeg(path("a.jpg"), 16, 16));
        QVERIFY(makeFifo(path("x.jpg")));
        QList<FileItem> photos;
        QVERIFY(returnsByItself(path("x.jpg"), [&] { photos = TemplateApplyFiles::photosInFolder(m_root->path()); }));
        QCOMPARE(photos.size(), 1);
        QCOMPARE(photos.first().name, QStringLiteral("a.jpg"));
    }

    void sideFileEntryPointsRefuseAPipe_data()
    {
        QTest::addColumn<QString>("entry");
        for (const char *entry : {"load", "save", "has analysis", "get analysis", "analyze check"})
            QTest::newRow(entry) << QString::fromLatin1(entry);
    }

    void sideFileEntryPointsRefuseAPipe()
    {
        QFETCH(QString, entry);
        // The pipe takes the side file's name next to a real, readable photo. Only the side file
        // is unreadable.
        const QString fifo = path("index.md");
        QVERIFY(makeFifo(fifo));
        const QString photo = path("a.jpg");
        QVERIFY(ImageFixtures::makeJpeg(photo, 16, 16));
        MarkdownService markdown;
        // error stays nullopt for entries that report no error. claimed is set by any answer that
        // counts as success or as an existing analysis.
        std::optional<QString> error;
        bool claimed = false;
        const auto call = [&] {
            if (entry == QLatin1String("load")) {
                error = markdown.loadFolderMetadata(m_root->path()).result().error;
            } else if (entry == QLatin1String("save")) {
                const auto saved =
                    markdown
                        .saveAnalysis(photo, AnalysisResult{QStringLiteral("d"), {}, QStringLiteral("m"), {}},
                                      std::nullopt, FileItem(photo))
                        .result();
                error = saved.error;
                claimed = saved.ok();
            } else if (entry == QLatin1String("has analysis")) {
                claimed = markdown.hasAnalysis(photo).result();
            } else if (entry == QLatin1String("get analysis")) {
                const auto got = markdown.getAnalysis(photo).result();
                error = got.error;
                claimed = got.value.has_value();
            } else if (entry == QLatin1String("analyze check")) {
                const AIAnalysisService::AnalysisUnit unit{FileItem(photo), {FileItem(photo)}, QStringLiteral("a.jpg")};
                // An empty result would mean the unit was judged already analyzed, which a pipe in
                // place of the side file must not cause.
                claimed = AIAnalysisService::filterAlreadyAnalyzed({unit}).isEmpty();
            }
        };
        QVERIFY(returnsByItself(fifo, call));
        QVERIFY(!claimed);
        // Only these three entries return an error value; "has analysis" and "analyze check" are
        // judged by claimed alone.
        if (entry == QLatin1String("load") || entry == QLatin1String("save") ||
            entry == QLatin1String("get analysis")) {
            QVERIFY(error);
            QVERIFY2(error->contains(RegularFile::notRegularText(fifo)), qPrintable(*error));
        }
        // The pipe is neither read nor replaced.
        QCOMPARE(RegularFile::kindOf(fifo), RegularFile::Kind::notRegular);
    }

    void theIndexEditorRefusesAPipe()
    {
        const QString fifo = path("index.md");
        QVERIFY(makeFifo(fifo));
        // loadFile returns while loading goes on. The loop pumps events so the editor's state can
        // change, and gives up at the watchdog bound.
        IndexFileEditor editor(fifo);
        editor.loadFile();
        QDeadlineTimer deadline(kWatchdogMs);
        while (editor.isLoading() && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        // As in returnsByItself, the verdict is taken before any release, and releasing continues
        // until loading has really ended.
        const bool byItself = !editor.isLoading();
        releaseUntil(fifo, [&] { return !editor.isLoading(); });
        QVERIFY(byItself);
        QVERIFY(editor.errorMessage());
        QVERIFY2(editor.errorMessage()->contains(RegularFile::notRegularText(fifo)),
                 qPrintable(*editor.errorMessage()));
    }

    void theIndexEditorDoesNotSaveOverAPipe()
    {
        const QString file = path("index.md");
        // The file is first loaded as a regular file without error. It is then swapped for a pipe
        // of the same name before saving.
        TestFiles::createFile(file, "# Notes\n");
        IndexFileEditor editor(file);
        editor.loadFile();
        QTRY_VERIFY(!editor.isLoading());
        QVERIFY(!editor.errorMessage());
        // Replaced by a pipe while the editor is open.
        QVERIFY(QFile::remove(file));
        QVERIFY(makeFifo(file));
        editor.setContent(QStringLiteral("# Changed\n"));
        editor.saveFile();
        // Saving is watched the same way as loading: events pumped, bounded wait, verdict taken
        // before release.
        QDeadlineTimer deadline(kWatchdogMs);
        while (editor.isSaving() && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        const bool byItself = !editor.isSaving();
        releaseUntil(file, [&] { return !editor.isSaving(); });
        QVERIFY(byItself);
        QVERIFY(editor.errorMessage());
        QVERIFY2(editor.errorMessage()->contains(RegularFile::notRegularText(file)),
                 qPrintable(*editor.errorMessage()));
        // The path is still a pipe, so the save neither wrote through it nor put a regular file in
        // its place.
        QCOMPARE(RegularFile::kindOf(file), RegularFile::Kind::notRegular);
    }
};

// A QCoreApplication without GUI; the event loop the watchdog loops pump comes from it.
QTEST_GUILESS_MAIN(NamedPipesTest)
#include "tst_namedpipes.moc"
