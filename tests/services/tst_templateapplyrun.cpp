/*
 * Runs TemplateApplyRun end to end on image files made by ImageFixtures and inspects the copies
 * with the exiftool binary. init() gives each test a new caseN/src and caseN/out pair. photo()
 * writes a fixture in the format its suffix names into src. apply() gives every file the same date
 * and camera facts, builds the previews with TemplateService::generateOrganizationPreview into
 * m_output, constructs the run, starts it and blocks until finished. The outcome is then read
 * through status(), the counters, tags() and formatOf().
 */
#include "platform/ImageLoader.h"
#include "platform/imaging/FileImageEncoder.h"
#include "services/ExifToolService.h"
#include "services/TemplateApplyRun.h"
#include "support/ImageFixtures.h"
#include "support/TestFiles.h"

#include <QBuffer>
#include <QImageReader>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using State = FileProcessingStatus::State;

// Applying a template to real files with the real exiftool: what is written
// where, what is skipped, what fails and how, Stop, and that sources never
// change.
class TemplateApplyRunTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // Counts test cases so each one gets its own folders inside the shared m_dir.
    int m_case = 0;
    QString m_source;
    QString m_output;
    // Used by every run unless apply() is given another service.
    ExifToolService m_exifTool{ExifToolSearch{{QStringLiteral("/usr/bin/exiftool")}, {}}};

    static Template templateWith(std::optional<QString> renaming, std::optional<QString> folder)
    {
        // A new id and name "T" with the two optional patterns; the last two fields start empty,
        // and tests set resizeSettings or metadataAdjustmentSettings afterwards when they need
        // them.
        return Template{QUuid::createUuid(), "T", std::move(renaming), std::move(folder), std::nullopt, std::nullopt};
    }

    QString photo(const QString &name, int width = 64, int height = 48) const
    {
        const QString path = m_source + u'/' + name;
        // The fixture format follows the lower-cased suffix, and any suffix other than png or dng
        // gives a JPEG.
        const QString suffix = QFileInfo(path).suffix().toLower();
        bool made = false;
        if (suffix == "png")
            made = ImageFixtures::makePng(path, width, height);
        else if (suffix == "dng")
            made = ImageFixtures::makeDng(path, width, height);
        else
            made = ImageFixtures::makeJpeg(path, width, height);
        if (!made)
            qFatal("fixture %s not made", qPrintable(path));
        return path;
    }

    // Statuses are looked up by each item's id, so states() must be given the same list that went
    // into apply().
    static QList<FileItem> items(const QStringList &paths)
    {
        QList<FileItem> result;
        for (const QString &path : paths)
            result.append(FileItem(path));
        return result;
    }

    // Runs the template over the files to its end and returns the run.
    std::unique_ptr<TemplateApplyRun> apply(const Template &value, const QList<FileItem> &files,
                                            ExifToolService *exifTool = nullptr,
                                            std::function<void(TemplateApplyRun &)> beforeStart = {})
    {
        QHash<QString, FileMetadata> facts;
        FileMetadata metadata;
        // Every file gets the same date and camera, which drive {date}, {YYYY}, {MM} and {camera}
        // in the patterns.
        metadata.dateTaken = QDateTime(QDate(2024, 12, 28), QTime(10, 0));
        metadata.cameraModel = "Cam X";
        for (const FileItem &file : files)
            facts.insert(file.path, metadata);
        // Destinations are fixed here, before the run starts, so later changes to the output
        // folder are met by the run itself.
        auto previews = TemplateService::generateOrganizationPreview(value, files, m_output, facts);
        auto run = std::make_unique<TemplateApplyRun>(previews, value, exifTool ? *exifTool : m_exifTool);
        // Runs after construction and before start(), so hooks and queued calls are in place
        // before the first row.
        if (beforeStart)
            beforeStart(*run);
        // The spy is connected before start() so that a finished signal is not missed however
        // quickly it comes.
        QSignalSpy finished(run.get(), &TemplateApplyRun::finished);
        run->start();
        if (!finished.wait(60000))
            qFatal("run did not finish");
        return run;
    }

    static QList<State> states(const TemplateApplyRun &run, const QList<FileItem> &files)
    {
        QList<State> result;
        for (const FileItem &file : files)
            result.append(run.status(file.id).state);
        return result;
    }

    static QJsonObject tags(const QString &file)
    {
        QProcess process;
        // -json gives an array with one object per file, -G prefixes each key with its group such
        // as "EXIF:Model", and -n gives raw numbers instead of printed values.
        process.start(ImageFixtures::exifToolPath, {"-json", "-n", "-G", file});
        process.waitForFinished(30000);
        return QJsonDocument::fromJson(process.readAllStandardOutput()).array().at(0).toObject();
    }

    static QByteArray formatOf(const QString &file)
    {
        QByteArray bytes = TestFiles::readAll(file);
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        // Identifies the format from the bytes, so the file's suffix cannot affect the answer.
        return QImageReader::imageFormat(&buffer);
    }

private Q_SLOTS:
    void init()
    {
        ++m_case;
        m_source = TestFiles::createFolder(m_dir.filePath(QString("case%1/src").arg(m_case)));
        m_output = m_dir.filePath(QString("case%1/out").arg(m_case));
    }

    void organisesRenamesAndAdjustsCopies()
    {
        const QString a = photo("IMG_1.jpg");
        const QString b = photo("IMG_2.JPG");
        // From the fixed facts: the folders become 2024/12/Cam_X, with the space in "Cam X" made
        // an underscore, and the names take the date and a counter in list order.
        Template value = templateWith("{date}_{counter}", "{YYYY}/{MM}/{camera}/");
        MetadataAdjustmentSettings metadata;
        metadata.enabled = true;
        metadata.fieldEdits = {{"IPTC:Keywords", "sea, sky"}, {"XMP:Title", "Trip"}};
        metadata.adjustTime = true;
        metadata.timeAdjustmentHours = 1;
        value.metadataAdjustmentSettings = metadata;
        // Only a gets a DateTimeOriginal tag, and only a's copy is checked for the one-hour shift
        // from 10:00 to 11:00.
        QVERIFY(ImageFixtures::runExifTool(a, {"-EXIF:DateTimeOriginal=2024:12:28 10:00:00"}));
        // Read after the tag is written, so the last check shows the run left the source bytes
        // unchanged.
        const QByteArray before = TestFiles::readAll(a);

        const QList<FileItem> files = items({a, b});
        const auto run = apply(value, files);
        QCOMPARE(states(*run, files), (QList<State>{State::completed, State::completed}));
        QCOMPARE(run->processedCount(), 2);
        QCOMPARE(run->failedCount(), 0);
        QVERIFY(!run->isRunning() && run->isFinished() && run->currentFile().isEmpty());

        const QString copy = m_output + "/2024/12/Cam_X/2024-12-28_001.jpg";
        QVERIFY(QFileInfo::exists(copy));
        QVERIFY(QFileInfo::exists(m_output + "/2024/12/Cam_X/2024-12-28_002.jpg"));
        const QJsonObject written = tags(copy);
        // The comma-separated keyword text is written as two keywords.
        QCOMPARE(written.value("IPTC:Keywords").toArray(), (QJsonArray{"sea", "sky"}));
        QCOMPARE(written.value("XMP:Title").toString(), QStringLiteral("Trip"));
        QCOMPARE(written.value("EXIF:DateTimeOriginal").toString(), QStringLiteral("2024:12:28 11:00:00"));
        QCOMPARE(TestFiles::readAll(a), before);
    }

    void existingAndDuplicateDestinationsAreSkipped()
    {
        const QString a = photo("a.jpg");
        const QString b = photo("b.jpg");
        const QString c = photo("c.jpg");
        // The source gets an old modification time so the copy can be shown to keep it.
        const QDateTime old(QDate(2020, 5, 6), QTime(7, 8, 9));
        QVERIFY(QFile(a).open(QIODevice::ReadWrite));
        {
            QFile file(a);
            file.open(QIODevice::ReadWrite);
            file.setFileTime(old, QFileDevice::FileModificationTime);
        }
        // This file already sits where c.jpg's copy will go.
        TestFiles::createFile(m_output + "/c.jpg", "already here");
        // Same name for a and b: a pattern without a counter.
        Template value = templateWith("same", std::nullopt);
        value.folderPattern.reset();
        const QList<FileItem> files = items({a, b});
        auto run = apply(value, files);
        // Both files map to same.jpg: the first is copied and the second skipped. processedCount
        // counts the skipped row as well.
        QCOMPARE(states(*run, files), (QList<State>{State::completed, State::skipped}));
        QCOMPARE(run->processedCount(), 2);
        QCOMPARE(TestFiles::readAll(m_output + "/same.jpg"), TestFiles::readAll(a));
        // A byte copy keeps the modification time.
        QCOMPARE(QFileInfo(m_output + "/same.jpg").lastModified(), old);

        // Output folder = source folder, nothing renamed: every file is itself, skipped.
        auto previews = TemplateService::generateOrganizationPreview(templateWith(std::nullopt, std::nullopt),
                                                                     items({c}), m_output, {});
        // Built directly rather than through apply() because these previews use no facts.
        TemplateApplyRun same(previews, templateWith(std::nullopt, std::nullopt), m_exifTool);
        QSignalSpy finished(&same, &TemplateApplyRun::finished);
        same.start();
        QVERIFY(finished.wait(30000));
        QCOMPARE(same.status(previews.at(0).sourceItem.id).state, State::skipped);
        QCOMPARE(TestFiles::readAll(m_output + "/c.jpg"), QByteArray("already here"));
    }

    void conversionsAndExcludedRaw()
    {
        const QString jpeg = photo("2024-12-28_IMG_1.jpg", 120, 80);
        const QString raw = photo("RAW_1.dng", 64, 48);
        const QByteArray rawBytes = TestFiles::readAll(raw);
        Template value = templateWith(std::nullopt, std::nullopt);
        value.resizeSettings = ResizeSettings{true, 60, std::nullopt, 0.8, ImageFormat::png, true};
        const QList<FileItem> files = items({jpeg, raw});
        auto run = apply(value, files);
        QCOMPARE(states(*run, files), (QList<State>{State::completed, State::completed}));
        QCOMPARE(formatOf(m_output + "/2024-12-28_IMG_1.png"), QByteArray("png"));
        // 120 by 80 scaled to a width of 60 keeps the ratio: 60 by 40, written as PNG under .png.
        QCOMPARE(QImageReader(m_output + "/2024-12-28_IMG_1.png").size(), QSize(60, 40));
        // The excluded RAW file is copied byte for byte under its own extension.
        QCOMPARE(TestFiles::readAll(m_output + "/RAW_1.dng"), rawBytes);
        // The output holds exactly these two files.
        QCOMPARE(TestFiles::entryNames(m_output), (QStringList{"2024-12-28_IMG_1.png", "RAW_1.dng"}));
    }

    void heicCopiesKeepTheirMetadata()
    {
        // HEIC encoding depends on the machine, so the test skips without an encoder.
        if (!FileImageEncoder::canEncodeHeic())
            QSKIP("no HEVC encoder on this machine");
        const QString source = photo("rot.jpg", 200, 100);
        QVERIFY(ImageFixtures::runExifTool(
            source, {"-Orientation#=6", "-EXIF:Model=Cam H", "-EXIF:DateTimeOriginal=2023:01:02 03:04:05"}));
        Template value = templateWith(std::nullopt, std::nullopt);
        value.resizeSettings = ResizeSettings{true, 50, 50, 0.7, ImageFormat::heic, true};
        auto run = apply(value, items({source}));
        QCOMPARE(run->processedCount(), 1);
        const QString copy = m_output + "/rot.heic";
        // Bytes 4 to 7 of a HEIF file hold the "ftyp" box type.
        QCOMPARE(TestFiles::readAll(copy).mid(4, 4), QByteArray("ftyp"));
        // Orientation 6 makes the stored 200 by 100 pixels upright at 100 by 200, and fitting that
        // into 50 by 50 gives 25 by 50.
        QCOMPARE(ImageLoader::loadImage(copy).size(), QSize(25, 50));
        const QJsonObject written = tags(copy);
        QCOMPARE(written.value("EXIF:Model").toString(), QStringLiteral("Cam H"));
        QCOMPARE(written.value("EXIF:DateTimeOriginal").toString(), QStringLiteral("2023:01:02 03:04:05"));
        // The pixels are turned upright, so the copy's orientation tag must not rotate them again.
        QVERIFY(written.value("EXIF:Orientation").toInt() <= 1);
    }

    void resizedJpegKeepsDateModelKeywordsUpright()
    {
        const QString source = photo("big.jpg", 300, 200);
        QVERIFY(
            ImageFixtures::runExifTool(source, {"-Orientation#=6", "-EXIF:Model=Cam J",
                                                "-EXIF:DateTimeOriginal=2022:02:03 04:05:06", "-IPTC:Keywords=kept"}));
        Template value = templateWith(std::nullopt, std::nullopt);
        value.resizeSettings = ResizeSettings{true, 100, std::nullopt, 0.85, ImageFormat::original, true};
        auto run = apply(value, items({source}));
        QCOMPARE(run->processedCount(), 1);
        const QJsonObject written = tags(m_output + "/big.jpg");
        QCOMPARE(written.value("EXIF:Orientation").toInt(), 1);
        QCOMPARE(written.value("EXIF:Model").toString(), QStringLiteral("Cam J"));
        QCOMPARE(written.value("EXIF:DateTimeOriginal").toString(), QStringLiteral("2022:02:03 04:05:06"));
        QCOMPARE(written.value("IPTC:Keywords").toString(), QStringLiteral("kept"));
        // The copy is written upright with orientation 1; its sides are 100 and 200 × 100 / 300 =
        // 66.7, rounded to 67.
        QCOMPARE(QImageReader(m_output + "/big.jpg").size(), QSize(67, 100));
    }

    void stopOnTheThirdOfTen()
    {
        QStringList paths;
        for (int i = 0; i < 10; ++i)
            paths.append(photo(QString("p%1.jpg").arg(i)));
        const QList<FileItem> files = items(paths);
        QSemaphore reached, proceed;
        TemplateApplyRun *handle = nullptr;
        auto run = apply(templateWith("{original}_x", std::nullopt), files, nullptr, [&](TemplateApplyRun &run) {
            handle = &run;
            // The hook runs before each row with its index and holds the worker at row 2 until the
            // test thread has called stop().
            run.setBeforeFileHook([&](qsizetype row) {
                if (row == 2) {
                    reached.release();
                    proceed.acquire();
                }
            });
            // Queued, so it runs in the event loop that apply() spins while waiting for finished;
            // it waits for row 2, stops, and only then lets row 2 go on.
            QMetaObject::invokeMethod(
                &run,
                [&] {
                    reached.acquire();
                    handle->stop();
                    QVERIFY(!handle->isRunning());
                    proceed.release();
                },
                Qt::QueuedConnection);
        });
        // The row that was held when stop() came still completes; the other seven stay pending and
        // nothing more is written.
        QList<State> expected{State::completed, State::completed, State::completed};
        for (int i = 3; i < 10; ++i)
            expected.append(State::pending);
        QCOMPARE(states(*run, files), expected);
        QCOMPARE(run->processedCount(), 3);
        QCOMPARE(TestFiles::entryNames(m_output).size(), 3);
    }

    void rowsFailWithTheirTextAndTheRunGoesOn()
    {
        const QString good = photo("good.jpg");
        const QString text = TestFiles::createFile(m_source + "/text.jpg", "not an image");
        const QString empty = TestFiles::createFile(m_source + "/empty.jpg", "");
        const QString gone = photo("gone.jpg");
        const QList<FileItem> files = items({text, empty, gone, good});
        // Removed after its FileItem was made, so its row fails when the run reaches it.
        QVERIFY(QFile::remove(gone));
        Template value = templateWith(std::nullopt, std::nullopt);
        value.resizeSettings = ResizeSettings{true, 32, std::nullopt, 0.8, ImageFormat::jpeg, true};
        auto run = apply(value, files);
        // Each failing row is recorded and the run goes on, so the good file last in the list
        // still completes.
        QCOMPARE(states(*run, files), (QList<State>{State::failed, State::failed, State::failed, State::completed}));
        QCOMPARE(run->status(files.at(0).id).message, QStringLiteral("Failed to load image"));
        QCOMPARE(run->failedCount(), 3);
        QCOMPARE(TestFiles::entryNames(m_output), QStringList{"good.jpg"});
        QCOMPARE(TestFiles::readAll(text), QByteArray("not an image"));

        // Sizes below 1 from old data: the row fails, nothing is written.
        value.resizeSettings->maxWidth = -5;
        // A new output folder so the check below sees only this run's output.
        m_output += "-second";
        run = apply(value, items({good}));
        // The item list is not kept here, so the single status is taken from statuses().
        QCOMPARE(run->status(run->statuses().keys().first()).message,
                 QStringLiteral("Failed to create graphics context"));
        QVERIFY(TestFiles::entryNames(m_output).isEmpty());
    }

    void noExifToolFailsAfterTheCopy()
    {
        const QString a = photo("a.jpg");
        // No paths to search and a lookup that returns an empty string, so the service has no tool
        // to run.
        ExifToolService missing(ExifToolSearch{{}, [] { return QString(); }});
        Template value = templateWith(std::nullopt, std::nullopt);
        value.metadataAdjustmentSettings = MetadataAdjustmentSettings{};
        value.metadataAdjustmentSettings->enabled = true;
        value.metadataAdjustmentSettings->fieldEdits.insert("XMP:Title", "x");
        const QList<FileItem> files = items({a});
        auto run = apply(value, files, &missing);
        QCOMPARE(run->status(files.at(0).id).state, State::failed);
        QCOMPARE(run->status(files.at(0).id).message,
                 QStringLiteral("ExifTool not found. Please install it or ensure it's bundled with the app."));
        // The copy is written before the metadata step fails, and it stays.
        QVERIFY(QFileInfo::exists(m_output + "/a.jpg"));
        QCOMPARE(run->failedCount(), 1);
    }

    void hostileInputStaysInsideTheOutputFolder()
    {
        const QString a = photo("a.jpg");
        const QString b = photo("b.jpg");
        // A file-moving pseudo-tag from stored data fails the row and moves nothing.
        Template value = templateWith(std::nullopt, std::nullopt);
        value.metadataAdjustmentSettings = MetadataAdjustmentSettings{};
        value.metadataAdjustmentSettings->enabled = true;
        // In exiftool, writing FileName renames the file; this row must fail and leave its copy
        // where it is.
        value.metadataAdjustmentSettings->fieldEdits.insert("System:FileName", "../../escaped.jpg");
        auto run = apply(value, items({a}));
        QCOMPARE(run->failedCount(), 1);
        QVERIFY(QFileInfo::exists(m_output + "/a.jpg"));
        // m_output is m_dir/caseN/out, so "../.." from there reaches m_dir, where nothing may
        // appear.
        QVERIFY(!QFileInfo::exists(m_dir.filePath("escaped.jpg")));

        const QList<FileItem> files = items({b});
        run = apply(templateWith("../../{original}", std::nullopt), files);
        // The renaming pattern climbs out of the output folder and the row is refused with the
        // invalid-destination text.
        QCOMPARE(run->status(files.at(0).id).message, TemplateApplyRun::invalidDestinationMessage());
        QVERIFY(!QFileInfo::exists(m_dir.filePath("b.jpg")));
    }
};

// Builds main without a GUI application; the moc include serves the Q_OBJECT class defined in this
// file.
QTEST_GUILESS_MAIN(TemplateApplyRunTest)
#include "tst_templateapplyrun.moc"
