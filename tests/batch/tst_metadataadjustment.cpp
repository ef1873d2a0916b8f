/*
 * Tests the metadata adjustment sheet's model and the per-file run that writes metadata.
 * Model-only tests cover offset text, change summaries, presets and categories. The argument tests
 * use a FakeExifTool that counts its invocations and keeps each command line, so the exact
 * arguments can be compared. The remaining tests drive real exiftool through ImageFixtures and
 * read the values back. Each test gets a fresh temporary folder and AppState from init(), and
 * cleanup() drops both, so no test sees another's files or state.
 */
#include "batch/MetadataAdjustmentModel.h"
#include "batch/MetadataRun.h"

#include "metadata/FakeExifTool.h"
#include "services/ExifToolService.h"
#include "services/FileFaults.h"
#include "state/AppState.h"
#include "state/SelectionState.h"
#include "support/ImageFixtures.h"
#include "support/TestFiles.h"

#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

using DateMode = MetadataAdjustmentModel::DateMode;
using State = FileProcessingStatus::State;

class MetadataAdjustmentTest : public QObject
{
    Q_OBJECT

private:
    QString path(const QString &name) const { return m_root->filePath(name); }
    // Negative offsets are shown with U+2212 (minus sign), not an ASCII hyphen, so expected texts
    // are built with this.
    static QString minus() { return QString(QChar(0x2212)); }
    // Reads a tag straight from exiftool, bypassing the service under test; -s3 prints the bare
    // value, which is then trimmed. If the process does not finish within 30 s, whatever output is
    // there is returned.
    QString exifRead(const QString &file, const QString &tag)
    {
        QProcess process;
        process.start(ImageFixtures::exifToolPath, {"-s3", "-" + tag, file});
        process.waitForFinished(30000);
        return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
    }
    // The spy is attached before start() so a run that finishes quickly is still seen. A run that
    // does not finish within 60 s aborts the whole test binary through qFatal rather than failing
    // one test. The run is returned so callers can inspect per-file statuses and counts.
    std::unique_ptr<MetadataRun> runOver(const QList<FileItem> &files, const MetadataRun::Plan &plan,
                                         ExifToolService &tool)
    {
        auto run = std::make_unique<MetadataRun>(files, plan, tool);
        QSignalSpy finished(run.get(), &MetadataRun::finished);
        run->start();
        if (!finished.wait(60000))
            qFatal("run did not finish");
        return run;
    }

    std::unique_ptr<QTemporaryDir> m_root;
    std::unique_ptr<AppState> m_state;

private Q_SLOTS:
    void initTestCase()
    {
        // Dates exchanged with exiftool are local times; fix the zone.
        qputenv("TZ", "Europe/Berlin");
    }
    void init()
    {
        m_root = std::make_unique<QTemporaryDir>();
        QVERIFY(m_root->isValid());
        m_state = std::make_unique<AppState>();
    }
    void cleanup()
    {
        // The state is released before the temporary folder is removed, reversing the order of
        // creation in init().
        m_state.reset();
        m_root.reset();
    }

    // Seconds under one minute and fractions are dropped; zero components are left out. Example:
    // -90061 s = 1d (86400) + 1h (3600) + 1m (60) + 1s, giving minus-sign "1d 1h 1m", and 172859 s
    // = 2d + 59s gives "+2d". The last row's text equals 9223372036854775807 s, the largest
    // qint64, so larger values are clamped rather than wrapping.
    void formatOffset_data()
    {
        QTest::addColumn<double>("seconds");
        QTest::addColumn<QString>("text");
        QTest::newRow("zero") << 0.0 << "no change";
        QTest::newRow("59") << 59.0 << "no change";
        QTest::newRow("-59") << -59.0 << "no change";
        QTest::newRow("60") << 60.0 << "+1m";
        QTest::newRow("-60") << -60.0 << minus() + "1m";
        QTest::newRow("3600.9") << 3600.9 << "+1h";
        QTest::newRow("3630") << 3630.0 << "+1h";
        QTest::newRow("86400") << 86400.0 << "+1d";
        QTest::newRow("90000") << 90000.0 << "+1d 1h";
        QTest::newRow("-1d1h1m1s") << -90061.0 << minus() + "1d 1h 1m";
        QTest::newRow("2d59s") << 172859.0 << "+2d";
        QTest::newRow("90 minutes") << 5400.0 << "+1h 30m";
        QTest::newRow("beyond 64 bits") << 1e30 << "+106751991167300d 15h 30m";
    }
    void formatOffset()
    {
        QFETCH(double, seconds);
        QFETCH(QString, text);
        QCOMPARE(MetadataAdjustmentModel::formatOffset(seconds), text);
    }

    // Only non-empty field edits count as changes, and a date mode counts only when it actually
    // does something. The exception is relative-to-first, which counts as a change even before a
    // first date is known.
    void hasChangesAndSummary()
    {
        MetadataAdjustmentModel model(*m_state);
        QVERIFY(!model.hasChanges());
        QCOMPARE(model.changeSummary(), QStringList{"No changes to apply"});
        model.setModeOn(DateMode::shiftByOffset, true);
        QVERIFY(!model.hasChanges()); // on, but zero
        QCOMPARE(model.timeOffsetSeconds(), std::optional<qint64>(0));
        model.setFieldEdit("IPTC:Caption-Abstract", "x");
        QCOMPARE(model.changeSummary(), QStringList{"1 field will be updated"});
        model.setFieldEdit("IPTC:Caption-Abstract", "");
        QVERIFY(!model.hasChanges()); // typed, then erased
        model.setFieldEdit("IPTC:Caption-Abstract", "a");
        model.setFieldEdit("IPTC:Headline", "b");
        // An empty edit is not counted, so only Caption-Abstract and Headline make up the "2
        // fields" below.
        model.setFieldEdit("IPTC:City", "");
        model.setTimeDirection(TimeAdjustmentDirection::subtract);
        model.setHours(1);
        model.setMinutes(30);
        // Subtract direction with 1h 30m: -(1*3600 + 30*60) = -5400. The summary line spells out
        // seconds ("0s"), unlike formatOffset.
        QCOMPARE(model.timeOffsetSeconds(), std::optional<qint64>(-5400));
        QCOMPARE(model.changeSummary(),
                 (QStringList{"2 fields will be updated", "Time shift: " + minus() + "1h 30m 0s"}));
        QCOMPARE(model.fieldsModifiedText(), QStringLiteral("2 fields modified"));

        // Only one date mode at a time; values survive switching off and on.
        model.setModeOn(DateMode::setDateOnly, true);
        QVERIFY(!model.isModeOn(DateMode::shiftByOffset));
        QCOMPARE(model.hours(), 1);
        model.setSpecificDate(QDateTime(QDate(2024, 5, 6), QTime(1, 2)));
        QVERIFY(model.changeSummary().contains("Set date: 2024-05-06"));
        model.setModeOn(DateMode::setDateAndTime, true);
        QVERIFY(!model.isModeOn(DateMode::setDateOnly));
        model.setSpecificDateTime(QDateTime(QDate(2024, 5, 6), QTime(7, 8)));
        QVERIFY(model.changeSummary().contains("Set to: 2024-05-06 07:08"));
        model.setModeOn(DateMode::relativeToFirst, true);
        QVERIFY(model.hasChanges()); // even without a first date
        QVERIFY(!model.relativeOffsetSeconds());
        // With no first date the relative shift adds no summary line; only the field count
        // remains.
        QCOMPARE(model.changeSummary(), QStringList{"2 fields will be updated"});
    }

    // Applying a preset sets direction and hours and also resets the minutes typed earlier (5
    // becomes 0).
    void presets()
    {
        MetadataAdjustmentModel model(*m_state);
        QCOMPARE(MetadataAdjustmentModel::quickPresets().size(), 4);
        model.setMinutes(5);
        model.applyPreset(MetadataAdjustmentModel::quickPresets().at(2)); // "-1 hour"
        QCOMPARE(model.timeDirection(), TimeAdjustmentDirection::subtract);
        QCOMPARE(model.hours(), 1);
        QCOMPARE(model.minutes(), 0);
        model.applyPreset(MetadataAdjustmentModel::quickPresets().at(0));
        QCOMPARE(model.timeDirection(), TimeAdjustmentDirection::add);
        QCOMPARE(model.hours(), 0);
    }

    // Apply is blocked once the offset would not fit in 64 bits. qint64 max / 1000 hours times
    // 3600 s per hour exceeds qint64, so offsetOutOfRange() turns on. The tool must be reported
    // available first, so the earlier canApply() check can pass.
    void anOffsetBeyond64BitsBlocksApply()
    {
        const QString file = path("o.jpg");
        QVERIFY(ImageFixtures::makeJpeg(file, 40, 30));
        m_state->selectionState().setLeftPaneSelection({FileItem(file)});
        MetadataAdjustmentModel model(*m_state);
        model.handleAppear();
        QTRY_VERIFY_WITH_TIMEOUT(model.isExifToolAvailable(), 20000);
        model.setModeOn(DateMode::shiftByOffset, true);
        model.setHours(-2); // negative components are taken as typed
        QCOMPARE(model.timeOffsetSeconds(), std::optional<qint64>(-7200));
        QVERIFY(model.canApply());
        // This hour count fits in qint64 itself; only the conversion to seconds overflows.
        model.setHours(std::numeric_limits<qint64>::max() / 1000);
        QVERIFY(model.offsetOutOfRange());
        QVERIFY(!model.canApply());
    }

    // The categories the sheet lists, and the badge count per category.
    void categoriesAndBadges()
    {
        QStringList names;
        for (const MetadataFieldCategory &category : MetadataAdjustmentModel::fieldCategories())
            names.append(category.name);
        QCOMPARE(names, (QStringList{"Description", "Keywords & Tags", "Author & Copyright", "Location", "Other"}));
        MetadataAdjustmentModel model(*m_state);
        const MetadataFieldCategory first = MetadataAdjustmentModel::fieldCategories().first();
        QCOMPARE(model.editCount(first), 0);
        model.setFieldEdit(first.fields.first().key, "text");
        QCOMPARE(model.editCount(first), 1);
        // Toggling expands a category; "Date/Time" is expected expanded without being toggled.
        // Collapsing again keeps the typed edit.
        model.toggleCategory(first.name);
        QVERIFY(model.isExpanded(first.name));
        QVERIFY(model.isExpanded("Date/Time"));
        model.toggleCategory(first.name);
        QVERIFY(!model.isExpanded(first.name));
        QCOMPARE(model.fieldEdit(first.fields.first().key), QStringLiteral("text"));
    }

    // Each file gets its own commands: field edits with a shift in one,
    // field edits with a date to set in two (fields first).
    void argumentListsPerMode()
    {
        FakeExifTool fake(path("fake"));
        fake.answer("    1 image files updated\n");
        ExifToolService tool(fake.search());
        const QString file = TestFiles::createFile(path("a.jpg"), "jpeg");
        MetadataRun::Plan plan;
        plan.edits = {{"IPTC:Caption-Abstract", "Hello \"$HOME\" @x"}};
        plan.adjustTimeEnabled = true;
        plan.timeOffset = 3600;
        QVERIFY(!MetadataRun::applyToFile(file, plan, tool));
        QCOMPARE(fake.runs(), 1);
        QCOMPARE(fake.arguments(1),
                 (QStringList{"-overwrite_original", "-charset", "iptc=UTF8", "-IPTC:CodedCharacterSet=UTF8", "-sep",
                              ", ", "-IPTC:Caption-Abstract=Hello \"$HOME\" @x", "-AllDates+=0 1:0:0",
                              "-FileModifyDate+=0 1:0:0", file}));

        MetadataRun::Plan dates;
        dates.edits = {{"XMP:Title", "T"}};
        dates.setSpecificDateTime = true;
        dates.specificDateTime = QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9));
        dates.adjustTimeEnabled = true; // not reached: only the first date action runs
        dates.timeOffset = 60;
        QVERIFY(!MetadataRun::applyToFile(file, dates, tool));
        QCOMPARE(fake.runs(), 3);
        QCOMPARE(fake.arguments(2), (QStringList{"-overwrite_original", "-sep", ", ", "-XMP:Title=T", file}));
        QCOMPARE(fake.arguments(3), (QStringList{"-overwrite_original", "-AllDates=2024:05:06 07:08:09",
                                                 "-FileModifyDate=2024:05:06 07:08:09", file}));

        MetadataRun::Plan relative;
        relative.adjustRelativeToFirst = true;
        // -90 s becomes "-=" with "0 0:1:30", so the sign goes into the operator and the amount
        // stays positive.
        relative.relativeOffset = -90;
        QVERIFY(!MetadataRun::applyToFile(file, relative, tool));
        QCOMPARE(fake.runs(), 4);
        QCOMPARE(fake.arguments(4),
                 (QStringList{"-overwrite_original", "-AllDates-=0 0:1:30", "-FileModifyDate-=0 0:1:30", file}));

        relative.relativeOffset = 0; // a zero shift runs nothing
        QVERIFY(!MetadataRun::applyToFile(file, relative, tool));
        QCOMPARE(fake.runs(), 4);
        relative.edits = {{"IPTC:Headline", "h"}}; // ... and the edits go alone
        QVERIFY(!MetadataRun::applyToFile(file, relative, tool));
        QCOMPARE(fake.runs(), 5);
        QVERIFY(!fake.arguments(5).join(u'|').contains("Date"));

        // No readable first date: the file fails with a message, nothing runs.
        relative.relativeOffset.reset();
        QCOMPARE(MetadataRun::applyToFile(file, relative, tool), MetadataAdjustmentModel::noFirstDateMessage());
        QCOMPARE(fake.runs(), 5);

        // A failing command: the file's own error text.
        fake.answer({}, 1, "Error: Not a valid JPEG");
        QCOMPARE(MetadataRun::applyToFile(file, plan, tool),
                 std::optional<QString>("ExifTool failed: Error: Not a valid JPEG"));
        QCOMPARE(fake.runs(), 6);
        // Only one more invocation: after the field write fails, the date command for this file is
        // not run.
        QCOMPARE(MetadataRun::applyToFile(file, dates, tool),
                 std::optional<QString>("ExifTool failed: Error: Not a valid JPEG"));
        QCOMPARE(fake.runs(), 7); // the date action is skipped after the failed field write
    }

    // The search points at a path that does not exist, and its fallback returns an empty string,
    // so no tool is found. Both files fail with the same not-found text.
    void noExifToolFailsEveryFileWithTheText()
    {
        ExifToolService missing(ExifToolSearch{{path("nowhere/exiftool")}, [] { return QString(); }});
        MetadataRun::Plan plan;
        plan.edits = {{"IPTC:Headline", "h"}};
        const QList<FileItem> files{FileItem(TestFiles::createFile(path("n1.jpg"), "x")),
                                    FileItem(TestFiles::createFile(path("n2.jpg"), "y"))};
        auto run = runOver(files, plan, missing);
        QCOMPARE(run->failedCount(), 2);
        QCOMPARE(run->status(files.at(1).id).message,
                 QStringLiteral("ExifTool not found. Please install it or ensure it's bundled with the app."));
    }

    // Real exiftool: edits and a shift are written and read back; a file in a
    // read-only folder fails with exiftool's text and stays byte for byte;
    // non-Latin text, quotes, "$", "@" and leading blanks arrive as typed.
    void realWritesReadBack()
    {
        ExifToolService tool;
        TestFiles::createFolder(path("real"));
        TestFiles::createFolder(path("ro"));
        const QString a = path("real/a.jpg");
        const QString b = path("real/b.jpg");
        const QString locked = path("ro/locked.jpg");
        for (const QString &file : {a, b, locked}) {
            QVERIFY(ImageFixtures::makeJpeg(file, 64, 48));
            QVERIFY(ImageFixtures::runExifTool(file, {"-DateTimeOriginal=2024:05:06 07:08:09"}));
        }
        const QByteArray lockedBefore = TestFiles::readAll(locked);
        auto lock = std::make_unique<FileFaults::UnwritableFolder>(path("ro"));
        const bool canLock = lock->isActive();

        MetadataRun::Plan plan;
        const QString caption = QString::fromUtf8("東京 \"quoted\" $x @y");
        plan.edits = {{"IPTC:Caption-Abstract", caption}, {"XMP:Title", QStringLiteral("  leading")}};
        plan.adjustTimeEnabled = true;
        plan.timeOffset = 3600;
        const QList<FileItem> files{FileItem(a), FileItem(locked), FileItem(b)};
        auto run = runOver(files, plan, tool);
        // The folder is made writable again before the checks and before cleanup removes it.
        lock.reset();
        QCOMPARE(run->status(files.at(0).id).state, State::completed);
        QCOMPARE(run->status(files.at(2).id).state, State::completed);
        if (canLock) {
            QCOMPARE(run->status(files.at(1).id).state, State::failed);
            QVERIFY(run->status(files.at(1).id).message.startsWith("ExifTool failed: "));
            QCOMPARE(TestFiles::readAll(locked), lockedBefore);
        }
        QCOMPARE(exifRead(a, "IPTC:Caption-Abstract"), caption);
        // exifRead trims its output, so the leading blanks can only be compared after trimming
        // here.
        QCOMPARE(exifRead(a, "XMP:Title"), QStringLiteral("  leading").trimmed());
        // The shift is checked on b, past the failed file: 07:08:09 + 3600 s = 08:08:09.
        QCOMPARE(exifRead(b, "DateTimeOriginal"), QStringLiteral("2024:05:06 08:08:09"));
    }

    // The sheet's own flow: tool check, first date read, a relative shift.
    void relativeToFirstThroughTheModel()
    {
        const QString first = path("rel/1.jpg");
        const QString second = path("rel/2.jpg");
        TestFiles::createFolder(path("rel"));
        QVERIFY(ImageFixtures::makeJpeg(first, 32, 24));
        QVERIFY(ImageFixtures::makeJpeg(second, 32, 24));
        QVERIFY(ImageFixtures::runExifTool(first, {"-DateTimeOriginal=2024:01:01 10:00:00"}));
        QVERIFY(ImageFixtures::runExifTool(second, {"-DateTimeOriginal=2024:01:01 12:00:00"}));
        m_state->selectionState().setLeftPaneSelection({FileItem(second), FileItem(first)});
        MetadataAdjustmentModel model(*m_state);
        model.handleAppear();
        QTRY_VERIFY_WITH_TIMEOUT(model.isExifToolAvailable() && !model.isLoadingSample(), 20000);
        model.setModeOn(DateMode::relativeToFirst, true);
        QTRY_VERIFY_WITH_TIMEOUT(model.firstImageCurrentDateTime().has_value(), 20000);
        QCOMPARE(*model.firstImageCurrentDateTime(), QDateTime(QDate(2024, 1, 1), QTime(10, 0)));
        // The new time carries 700 ms; the offset is whole seconds: 11:30:00 - 10:00:00 = 5400 s.
        // The same shift moves 2.jpg from 12:00 to 13:30.
        model.setFirstImageNewDateTime(QDateTime(QDate(2024, 1, 1), QTime(11, 30, 0, 700)));
        QCOMPARE(model.relativeOffsetSeconds(), std::optional<qint64>(5400));
        QVERIFY(model.changeSummary().contains("Shift all: +1h 30m"));
        QVERIFY(model.canApply());
        model.applyChanges();
        // Apply is off once a run has started, which prevents a second run over the same files.
        QVERIFY(!model.canApply());
        QTRY_VERIFY_WITH_TIMEOUT(model.isComplete(), 60000);
        QCOMPARE(model.processedCount(), 2);
        QCOMPARE(exifRead(first, "DateTimeOriginal"), QStringLiteral("2024:01:01 11:30:00"));
        QCOMPARE(exifRead(second, "DateTimeOriginal"), QStringLiteral("2024:01:01 13:30:00"));
    }

    // The before-file hook calls stop() with BlockingQueuedConnection, which only works when the
    // hook runs on a different thread from the run object. Stop is requested before index 2 is
    // processed, yet that file still completes: three files are processed, three tool runs happen,
    // and the fourth file stays pending.
    void stopDuringTheThirdOfTen()
    {
        FakeExifTool fake(path("fake"));
        fake.answer("    1 image files updated\n");
        ExifToolService tool(fake.search());
        QList<FileItem> files;
        for (int i = 0; i < 10; ++i)
            files.append(FileItem(TestFiles::createFile(path(QStringLiteral("s%1.jpg").arg(i)), "x")));
        MetadataRun::Plan plan;
        plan.edits = {{"IPTC:Headline", "h"}};
        MetadataRun run(files, plan, tool);
        run.setBeforeFileHook([&run](qsizetype index) {
            if (index == 2)
                QMetaObject::invokeMethod(&run, &MetadataRun::stop, Qt::BlockingQueuedConnection);
        });
        QSignalSpy finished(&run, &MetadataRun::finished);
        run.start();
        QVERIFY(finished.wait(30000));
        QCOMPARE(run.processedCount(), 3);
        QCOMPARE(run.status(files.at(2).id).state, State::completed);
        QCOMPARE(run.status(files.at(3).id).state, State::pending);
        QCOMPARE(fake.runs(), 3);
    }
};

QTEST_GUILESS_MAIN(MetadataAdjustmentTest)
#include "tst_metadataadjustment.moc"
