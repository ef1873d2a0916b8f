/*
 * Tests the batch resize feature end to end: parsing of the size text and its presets, the
 * longest-edge size rule, destination naming, and real runs over fixture images in a fresh
 * temporary folder. Each run is built with a file list, settings, a target folder and an overwrite
 * flag, started, and waited on through its finished signal before its per-file statuses and counts
 * are read. Fault helpers make a folder unwritable or give it a tiny file system to show that a
 * failed replace leaves the original untouched. Hooks called before each file let the tests stop
 * or delete a run at a chosen file.
 */
#include "batch/ResizeOptions.h"
#include "batch/ResizeRun.h"
#include "platform/imaging/FileImageEncoder.h"
#include "platform/imaging/ResizeSizeRule.h"
#include "services/FileFaults.h"
#include "support/ImageFixtures.h"
#include "support/TestFiles.h"

#include <QFile>
#include <QImageReader>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <limits>
#include <unistd.h>

using State = FileProcessingStatus::State;

class ResizeTest : public QObject
{
    Q_OBJECT

private:
    // Every fixture and output lives under the per-test temporary folder, so tests never touch
    // each other's files.
    QString path(const QString &name) const { return m_root->filePath(name); }
    // Creates the parent folder first because fixtures can sit in subfolders such as "in/" or
    // "same/". qFatal is used instead of QVERIFY because QVERIFY only works in a function
    // returning void.
    FileItem jpeg(const QString &name, int width = 200, int height = 100)
    {
        TestFiles::createFolder(QFileInfo(path(name)).absolutePath());
        if (!ImageFixtures::makeJpeg(path(name), width, height))
            qFatal("fixture");
        return FileItem(path(name));
    }
    // Runs to the end and returns the run for inspection.
    std::unique_ptr<ResizeRun> runOver(const QList<FileItem> &files, ResizeRun::Settings settings,
                                       const QString &target, bool overwrite)
    {
        // Settings is brace-initialised by callers as {size limit, quality, format, flag};
        // overwrite true means the target may replace an existing file of the same name.
        auto run = std::make_unique<ResizeRun>(files, settings, target, overwrite);
        // The spy is attached before start() so a finished signal sent quickly is not missed.
        QSignalSpy finished(run.get(), &ResizeRun::finished);
        run->start();
        if (!finished.wait(30000))
            qFatal("run did not finish");
        return run;
    }
    // Reads only the stored dimensions; the checks compare these with the sizes the longest-edge
    // rule gives.
    static QSize imageSize(const QString &file) { return QImageReader(file).size(); }

    // Replaced by init() before each test, so the previous folder and everything in it is removed
    // along with it.
    std::unique_ptr<QTemporaryDir> m_root;

private Q_SLOTS:
    void init()
    {
        m_root = std::make_unique<QTemporaryDir>();
        QVERIFY(m_root->isValid());
        TestFiles::createFolder(path("out"));
    }

    void sizeTextParsing_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<qint64>("value");
        QTest::addColumn<bool>("parses");
        // Rows show that parsing accepts an optional sign, leading zeros and the whole qint64
        // range, and rejects overflow, blanks, group separators, non-ASCII digits, an empty text
        // and a sign on its own.
        QTest::newRow("plain") << "1920" << qint64(1920) << true;
        QTest::newRow("plus") << "+1280" << qint64(1280) << true;
        QTest::newRow("leading zeros") << "007" << qint64(7) << true;
        QTest::newRow("zero") << "0" << qint64(0) << true;
        QTest::newRow("negative") << "-5" << qint64(-5) << true;
        QTest::newRow("64-bit maximum") << "9223372036854775807" << std::numeric_limits<qint64>::max() << true;
        QTest::newRow("64-bit minimum") << "-9223372036854775808" << std::numeric_limits<qint64>::min() << true;
        QTest::newRow("beyond 64 bits") << "9223372036854775808" << qint64(0) << false;
        QTest::newRow("far beyond") << "99999999999999999999999" << qint64(0) << false;
        QTest::newRow("letter") << "12a" << qint64(0) << false;
        QTest::newRow("leading blank") << " 1280" << qint64(0) << false;
        QTest::newRow("group separator") << "1,280" << qint64(0) << false;
        QTest::newRow("empty") << "" << qint64(0) << false;
        QTest::newRow("lone sign") << "-" << qint64(0) << false;
        QTest::newRow("Arabic-Indic digits") << QString::fromUtf8("١٢") << qint64(0) << false;
    }
    void sizeTextParsing()
    {
        QFETCH(QString, text);
        QFETCH(qint64, value);
        QFETCH(bool, parses);
        const std::optional<qint64> parsed = ResizeOptions::parseMaxSize(text);
        QCOMPARE(parsed.has_value(), parses);
        if (parses)
            QCOMPARE(*parsed, value);
    }

    void presetFollowsTheSizeText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("preset");
        // The preset is looked up from the parsed value, so "+1280" and "01280" both find the 1280
        // preset, while 1281 or text that does not parse finds none.
        QTest::newRow("1920") << "1920"
                              << "Full HD (1920px)";
        QTest::newRow("1280") << "1280"
                              << "HD (1280px)";
        QTest::newRow("+1280") << "+1280"
                               << "HD (1280px)";
        QTest::newRow("01280") << "01280"
                               << "HD (1280px)";
        QTest::newRow("800") << "800"
                             << "Web (800px)";
        QTest::newRow("1281") << "1281"
                              << "";
        QTest::newRow("12a") << "12a"
                             << "";
        QTest::newRow("blank 1280") << " 1280"
                                    << "";
        QTest::newRow("empty") << ""
                               << "";
    }
    void presetFollowsTheSizeText()
    {
        QFETCH(QString, text);
        QFETCH(QString, preset);
        const std::optional<ResizePreset> found = ResizeOptions::presetForSize(text);
        QCOMPARE(found ? found->name : QString(), preset);
    }

    void presetsAndQualityTexts()
    {
        QStringList names;
        for (const ResizePreset &preset : ResizeOptions::offeredPresets())
            names.append(preset.name);
        // The order of the offered presets is part of the expected result, largest first.
        QCOMPARE(names, (QStringList{"4K (3840px)", "2K (2560px)", "Full HD (1920px)", "HD (1280px)", "Web (800px)",
                                     "Thumbnail (400px)"}));
        QCOMPARE(ResizeOptions::qualityText(0.85), QStringLiteral("85%"));
        QCOMPARE(ResizeOptions::qualityText(0.1), QStringLiteral("10%"));
        QCOMPARE(ResizeOptions::qualityText(1.0), QStringLiteral("100%"));
        // 0.29 * 100 is a little under 29 in floating point, so "29%" shows the value is rounded,
        // not truncated.
        QCOMPARE(ResizeOptions::qualityText(0.29), QStringLiteral("29%"));
        QCOMPARE(ResizeOptions::imageCountText(1), QStringLiteral("1 image selected"));
        QCOMPARE(ResizeOptions::imageCountText(12), QStringLiteral("12 images selected"));
    }

    void longestEdgeRule_data()
    {
        QTest::addColumn<QSize>("source");
        QTest::addColumn<qint64>("limit");
        QTest::addColumn<QSize>("expected");
        // 3000x4000 with limit 1920: the longest edge 4000 scales by 0.48, giving 1440x1920. A
        // source already within the limit keeps its size.
        QTest::newRow("upright portrait") << QSize(3000, 4000) << qint64(1920) << QSize(1440, 1920);
        QTest::newRow("never enlarged") << QSize(1200, 800) << qint64(1920) << QSize(1200, 800);
        // 1000x3 to 500 scales by 0.5; the height 1.5 rounds to 2. Scaling 6000x1000 to 1 leaves a
        // height under one pixel, so an empty QSize is returned; a zero or negative limit is
        // refused the same way.
        QTest::newRow("half rounds away") << QSize(1000, 3) << qint64(500) << QSize(500, 2);
        QTest::newRow("sliver refused") << QSize(6000, 1000) << qint64(1) << QSize();
        QTest::newRow("zero refused") << QSize(100, 100) << qint64(0) << QSize();
        QTest::newRow("negative refused") << QSize(100, 100) << qint64(-5) << QSize();
        QTest::newRow("huge limit keeps size")
            << QSize(12000, 9000) << std::numeric_limits<qint64>::max() << QSize(12000, 9000);
    }
    void longestEdgeRule()
    {
        QFETCH(QSize, source);
        QFETCH(qint64, limit);
        QFETCH(QSize, expected);
        QCOMPARE(resizeTargetSize(source, limit), expected);
    }

    void destinationNames()
    {
        FileItem item;
        item.path = QStringLiteral("/p/photo.jpeg");
        item.name = QStringLiteral("photo.jpeg");
        // The extension follows the chosen format: ".jpeg" becomes ".jpg" for JPEG, while
        // "original" keeps the source's own extension.
        QCOMPARE(ResizeRun::destinationFor(item, "/out", ImageFormat::jpeg), QStringLiteral("/out/photo.jpg"));
        QCOMPARE(ResizeRun::destinationFor(item, "/out", ImageFormat::original), QStringLiteral("/out/photo.jpeg"));
        QCOMPARE(ResizeRun::destinationFor(item, "/out", ImageFormat::png), QStringLiteral("/out/photo.png"));
        item.path = QStringLiteral("/p/IMG_1.CR2");
        item.name = QStringLiteral("IMG_1.CR2");
        // RAW cannot be written as RAW: "Original" becomes JPEG named so.
        QCOMPARE(ResizeRun::destinationFor(item, "/out", ImageFormat::original), QStringLiteral("/out/IMG_1.jpg"));
        // Index 0 returns the name unchanged; index n inserts "_resized" plus n before the
        // extension.
        QCOMPARE(ResizeRun::collisionName("/out/a.jpg", 0), QStringLiteral("/out/a.jpg"));
        QCOMPARE(ResizeRun::collisionName("/out/a.jpg", 2), QStringLiteral("/out/a_resized2.jpg"));
    }

    void takenNamesMoveOnToTheNextResizedName()
    {
        const FileItem source = jpeg("in/a.jpg", 400, 200);
        TestFiles::createFile(path("out/a.jpg"), "old");
        TestFiles::createFile(path("out/a_resized1.jpg"), "older");
        // With overwrite false and both a.jpg and a_resized1.jpg taken, the run moves on to index
        // 2. 400x200 under a limit of 100 gives 100x50, and both existing files keep their bytes.
        auto run = runOver({source}, {100, 0.85, ImageFormat::original, true}, path("out"), false);
        QCOMPARE(run->status(source.id).state, State::completed);
        QCOMPARE(imageSize(path("out/a_resized2.jpg")), QSize(100, 50));
        QCOMPARE(TestFiles::readAll(path("out/a.jpg")), QByteArray("old"));
        QCOMPARE(TestFiles::readAll(path("out/a_resized1.jpg")), QByteArray("older"));
    }

    void twoSourcesConvertedToOneNameGetTwoFiles()
    {
        TestFiles::createFolder(path("in"));
        QVERIFY(ImageFixtures::makePng(path("in/a.png"), 60, 40));
        QVERIFY(ImageFixtures::makeTiff(path("in/a.tif"), 60, 40));
        const QList<FileItem> files{FileItem(path("in/a.png")), FileItem(path("in/a.tif"))};
        // Both sources convert to "a.jpg" in their own folder with overwrite false, so the first
        // takes a.jpg and the second a_resized1.jpg. 60x40 is under 1920, so neither is enlarged.
        auto run = runOver(files, {1920, 0.85, ImageFormat::jpeg, true}, path("in"), false);
        QCOMPARE(run->processedCount(), 2);
        QCOMPARE(QImageReader(path("in/a.jpg")).format(), QByteArray("jpeg"));
        QCOMPARE(QImageReader(path("in/a_resized1.jpg")).format(), QByteArray("jpeg"));
    }

    void sameFolderReplacesTheOriginalThroughACompleteCopy()
    {
        const FileItem source = jpeg("same/x.jpg", 400, 300);
        // Target is the source's own folder with overwrite true: 400x300 limited to 200 becomes
        // 200x150 in place.
        auto run = runOver({source}, {200, 0.85, ImageFormat::original, true}, path("same"), true);
        QCOMPARE(run->status(source.id).state, State::completed);
        QCOMPARE(imageSize(source.path), QSize(200, 150));
        // The folder must list only the final file, with no temporary copy left from the replace.
        QCOMPARE(TestFiles::entryNames(path("same")), QStringList{"x.jpg"}); // no _resized, no leftovers

        // Converting keeps the source and replaces only the other name.
        TestFiles::createFile(path("same/x.png"), "stale");
        const QByteArray jpegBytes = TestFiles::readAll(source.path);
        // PNG output goes to x.png, replacing the stale file there, while the JPEG source is kept
        // byte for byte.
        runOver({FileItem(source.path)}, {100, 0.85, ImageFormat::png, true}, path("same"), true);
        QCOMPARE(TestFiles::readAll(source.path), jpegBytes);
        QCOMPARE(QImageReader(path("same/x.png")).format(), QByteArray("png"));
    }

    // A replace that cannot complete leaves the original byte for byte.
    void aFailedSameFolderReplaceKeepsTheOriginal()
    {
        // The expected bytes are read before the fault is applied.
        const FileItem source = jpeg("locked/x.jpg", 400, 300);
        const QByteArray before = TestFiles::readAll(source.path);
        std::unique_ptr<ResizeRun> run;
        {
            // The fault lasts only for this block; run is declared outside so it can be checked
            // after the folder is restored.
            FileFaults::UnwritableFolder locked(path("locked"));
            // The test is skipped when the fault helper cannot make the folder unwritable here,
            // with the helper's reason.
            if (!locked.isActive())
                QSKIP(qPrintable(locked.reason()));
            run = runOver({source}, {200, 0.85, ImageFormat::original, true}, path("locked"), true);
        }
        // The failure must carry a message, and the folder may hold nothing but the untouched
        // original.
        QCOMPARE(run->status(source.id).state, State::failed);
        QVERIFY(!run->status(source.id).message.isEmpty());
        QCOMPARE(TestFiles::readAll(source.path), before);
        QCOMPARE(TestFiles::entryNames(path("locked")), QStringList{"x.jpg"});
    }

    // Same-folder mode on a full disk: the copy cannot be completed, so the
    // original stays as it was and nothing is left behind.
    void aFullDiskInSameFolderModeKeepsTheOriginal()
    {
        // Skipped when the scratch file system cannot be mounted here.
        FileFaults::ScratchFileSystem scratch(path("small"));
        if (!scratch.isMounted())
            QSKIP(qPrintable(scratch.reason()));
        // A photo-like 1200x800 image saved at quality 95 makes the source large enough that the
        // PNG output will not fit.
        QVERIFY(ImageFixtures::writeJpeg(path("small/x.jpg"), ImageFixtures::photoLike(1200, 800, 3), 95));
        const QByteArray before = TestFiles::readAll(path("small/x.jpg"));
        {
            // Fill what is left of the 32 MB.
            QFile filler(path("small/filler"));
            QVERIFY(filler.open(QIODevice::WriteOnly));
            const QByteArray block(1 << 20, 'f');
            // Writes 1 MiB blocks until a write comes up short, then the loop below fills the rest
            // 4096 bytes at a time, so almost no free space is left.
            while (filler.write(block) == block.size()) {
            }
            filler.close();
            QFile tail(path("small/filler2"));
            if (tail.open(QIODevice::WriteOnly)) {
                const QByteArray byte(4096, 'f');
                while (tail.write(byte) == byte.size()) {
                }
            }
        }
        const FileItem source(path("small/x.jpg"));
        // Limit 1000 and quality 1.0 to PNG produce an output larger than the space that remains.
        auto run = runOver({source}, {1000, 1.0, ImageFormat::png, true}, path("small"), true);
        QCOMPARE(run->status(source.id).state, State::failed);
        QCOMPARE(TestFiles::readAll(path("small/x.jpg")), before);
        // Neither a temporary file nor a partial x.png may be left behind after the failed write.
        QVERIFY(FileFaults::temporaryLeftovers(path("small")).isEmpty());
        QVERIFY(!QFile::exists(path("small/x.png")));
    }

    void badSourcesAndSizesFailWithTheEnginesTexts()
    {
        // A text file and an empty file, both named .jpg, fail to load with the same message while
        // the good file in the same run completes.
        const FileItem text(TestFiles::createFile(path("in/notes.jpg"), "just text"));
        const FileItem empty(TestFiles::createFile(path("in/empty.jpg"), ""));
        const FileItem good = jpeg("in/good.jpg");
        auto run = runOver({text, empty, good}, {800, 0.85, ImageFormat::original, true}, path("in"), false);
        QCOMPARE(run->status(text.id).message, QStringLiteral("Failed to load image"));
        QCOMPARE(run->status(empty.id).message, QStringLiteral("Failed to load image"));
        QCOMPARE(run->status(good.id).state, State::completed);
        QCOMPARE(run->failedCount(), 2);
        // A zero or negative size limit fails each file at drawing with this message, rather than
        // being rejected before the run.
        for (qint64 size : {qint64(0), qint64(-5)}) {
            auto zero = runOver({good}, {size, 0.85, ImageFormat::original, true}, path("in"), false);
            QCOMPARE(zero->status(good.id).message, QStringLiteral("Failed to create graphics context"));
        }
        // A target folder that does not exist fails the file.
        auto gone = runOver({good}, {100, 0.85, ImageFormat::original, true}, path("missing"), false);
        QCOMPARE(gone->status(good.id).state, State::failed);
    }

    void excludedRawFilesAreSkippedAndCounted()
    {
        const FileItem photo = jpeg("in/p.jpg");
        const FileItem raw(TestFiles::createFile(path("in/p.CR2"), "raw"));
        // The run is built on the stack and checked right after start(), before any wait, so the
        // skip of the RAW file is decided when the run starts.
        ResizeRun run({photo, raw}, {100, 0.85, ImageFormat::original, true}, path("in"), false);
        run.start();
        QCOMPARE(run.status(raw.id).state, State::skipped);
        QSignalSpy finished(&run, &ResizeRun::finished);
        QVERIFY(finished.wait(30000));
        // Skipped files count as processed but not as failed: 2 processed, 0 failed.
        QCOMPARE(run.processedCount(), 2);
        QCOMPARE(run.failedCount(), 0);
    }

    void uprightOutputOfATurnedSource()
    {
        const FileItem source = jpeg("in/turned.jpg", 400, 300);
        // Orientation 6 marks the source as turned, so the output is upright with width and height
        // swapped: 300x400 scaled to a longest edge of 192 gives 144x192.
        QVERIFY(ImageFixtures::setOrientation(source.path, 6));
        runOver({FileItem(source.path)}, {192, 0.85, ImageFormat::jpeg, true}, path("out"), false);
        QCOMPARE(imageSize(path("out/turned.jpg")), QSize(144, 192));
    }

    void realHeic()
    {
        // Skipped when the platform offers no HEIC encoder.
        if (!FileImageEncoder::canEncodeHeic())
            QSKIP("no HEIC encoder here");
        const FileItem source = jpeg("in/h.jpg", 300, 200);
        auto run = runOver({source}, {100, 0.8, ImageFormat::heic, true}, path("out"), false);
        QCOMPARE(run->status(source.id).state, State::completed);
        const QByteArray bytes = TestFiles::readAll(path("out/h.heic"));
        // Bytes 4 to 11 of an ISO media file hold the "ftyp" box type and the major brand, here
        // "heic".
        QCOMPARE(bytes.mid(4, 8), QByteArray("ftypheic"));
    }

    // Stop during the third of ten: the third finishes, the rest stay pending.
    void stopDuringTheThirdOfTen()
    {
        QList<FileItem> files;
        for (int i = 0; i < 10; ++i)
            files.append(jpeg(QStringLiteral("in/s%1.jpg").arg(i), 120, 80));
        ResizeRun run(files, {60, 0.85, ImageFormat::original, true}, path("out"), false);
        // The hook gets the index of the file about to be processed. A blocking queued call runs
        // stop() on the run's own thread and waits for it, so the stop lands before file 2 is
        // processed, and the main thread serves that call while it waits on the spy.
        run.setBeforeFileHook([&run](qsizetype index) {
            if (index == 2)
                QMetaObject::invokeMethod(&run, &ResizeRun::stop, Qt::BlockingQueuedConnection);
        });
        QSignalSpy finished(&run, &ResizeRun::finished);
        run.start();
        QVERIFY(finished.wait(30000));
        // The file in hand when stop came is finished; files 3 to 9 stay pending and exactly three
        // outputs exist.
        QCOMPARE(run.status(files.at(2).id).state, State::completed);
        for (int i = 3; i < 10; ++i)
            QCOMPARE(run.status(files.at(i).id).state, State::pending);
        QCOMPARE(run.processedCount(), 3);
        QCOMPARE(TestFiles::entryNames(path("out")).size(), 3);
        QVERIFY(run.isFinished());
    }

    // A run deleted while its second image is in hand (a sheet's run dropped
    // on quit) finishes that image, and what it leaves is whole images in
    // list order: nothing encoded ahead is written once the run is gone.
    void deletedDuringTheSecondImageFinishesIt()
    {
        QList<FileItem> files;
        QStringList names;
        for (int i = 0; i < 6; ++i) {
            files.append(jpeg(QStringLiteral("in/d%1.jpg").arg(i), 120, 80));
            names.append(files.last().name);
        }
        TestFiles::createFolder(path("out"));
        auto run = std::make_unique<ResizeRun>(files, ResizeRun::Settings{60, 0.85, ImageFormat::original, true},
                                               path("out"), false);
        // Two semaphores make a handshake: the worker signals it has reached file 1, then blocks
        // until the main thread lets it go.
        QSemaphore reached;
        QSemaphore proceed;
        run->setBeforeFileHook([&](qsizetype index) {
            if (index == 1) {
                reached.release();
                proceed.acquire();
            }
        });
        // The main thread waits until the worker sits at file 1, releases it, and then deletes the
        // run at once, so deletion happens while that image is in progress.
        run->start();
        reached.acquire();
        proceed.release();
        run.reset();
        // The worker may have reached a file or two more before the deletion
        // asked it to stop; those are finished too.
        const QStringList written = TestFiles::entryNames(path("out"));
        QVERIFY(written.size() >= 2);
        // Outputs must be a prefix of the source names in list order, each a whole 60x40 image
        // from the 120x80 source, with no later file written out of order.
        QCOMPARE(written, names.mid(0, written.size()));
        for (const QString &name : written)
            QCOMPARE(imageSize(path("out/" + name)), QSize(60, 40));
    }
};

// Runs without a GUI application object.
QTEST_GUILESS_MAIN(ResizeTest)
#include "tst_resize.moc"
