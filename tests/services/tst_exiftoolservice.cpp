/*
 * Tests ExifToolService twice, through the custom main below: once with ProcessMode::persistent,
 * where commands may go to one kept exiftool started with "-stay_open", and once with perCommand.
 * The first half drives a fake script in m_fakeDir, which init rebuilds for every test. The test
 * steers the fake through files there (stdout, status, stderr, writeout, hang, crash) and reads
 * back what it recorded for each run (count, argv-N, how-N). The second half runs the real
 * /usr/bin/exiftool and checks round trips, refused writes and the kept process's lifecycle
 * through /proc.
 */
#include "platform/LogSink.h"
#include "services/ExifToolArgFile.h"
#include "services/ExifToolService.h"
#include "support/FakeExifToolScript.h"
#include "support/ImageFixtures.h"
#include "support/TestFiles.h"

#include <QtTest>

#include <limits>

#include <signal.h>
#include <time.h>

namespace {

// QFuture::result() rethrows an exception stored in the future, so await is used only where the
// operation is expected to succeed. A failure then aborts the test function.
template <typename T> T await(QFuture<T> future)
{
    future.waitForFinished();
    return future.result();
}

// The error an operation ended with, or absent when it succeeded.
template <typename T> std::optional<ExifToolError> failureOf(QFuture<T> future)
{
    // waitForFinished rethrows the stored exception. Only ExifToolError is caught here; any other
    // exception type propagates and fails the test.
    try {
        future.waitForFinished();
    } catch (const ExifToolError &error) {
        return error;
    }
    return std::nullopt;
}

} // namespace

// The exiftool bridge against a recording fake (exact argument lists, search
// order, failure rules) and against the real /usr/bin/exiftool, once with the
// kept exiftool process and once with a process for every command.
class TestExifToolService : public QObject
{
    Q_OBJECT

public:
    // The mode is fixed for the life of the instance; main builds one instance for each mode.
    explicit TestExifToolService(ExifToolService::ProcessMode mode) : m_mode(mode) {}

private:
    const ExifToolService::ProcessMode m_mode;
    // Created once per instance, and initTestCase sets it up, not init. Photos from earlier tests
    // stay in it, so data-driven tests build file names from the data tag.
    QTemporaryDir m_dir;
    QString m_fakeDir;
    QString m_fake;

    QString path(const QString &name) const { return m_dir.filePath(name); }

    // Removing the whole fake folder drops the previous test's counters, argument records and
    // control files (hang, crash, stopped). The script is then rewritten with the owner execute
    // bit so it can be started, and an empty "updates" file is created beside it.
    void resetFake()
    {
        QDir(m_fakeDir).removeRecursively();
        QDir().mkpath(m_fakeDir);
        m_fake = TestFiles::createFile(m_fakeDir + "/exiftool", fakeExifToolScript);
        TestFiles::createFile(m_fakeDir + "/updates", "");
        QFile::setPermissions(m_fake, QFile::permissions(m_fake) | QFile::ExeOwner);
    }
    // A null stderrText leaves stderr untouched. An empty but non-null one, such as
    // QByteArray(""), writes an empty stderr file, which the "empty stderr still wins" row depends
    // on.
    void setFakeAnswer(const QByteArray &stdoutText, int status = 0, const QByteArray &stderrText = {})
    {
        TestFiles::createFile(m_fakeDir + "/stdout", stdoutText);
        TestFiles::createFile(m_fakeDir + "/status", QByteArray::number(status));
        if (!stderrText.isNull())
            TestFiles::createFile(m_fakeDir + "/stderr", stderrText);
    }
    // Before any run there is no count file, and this reads as 0, which the "runs nothing" checks
    // rely on.
    int fakeRuns() const { return TestFiles::readAll(m_fakeDir + "/count").trimmed().toInt(); }
    // Each recorded argument ends with a NUL, so the last one is chopped before splitting. For
    // example "a\0b\0" becomes "a\0b", giving ["a", "b"] with no empty entry at the end.
    QStringList fakeArguments(int run) const
    {
        QByteArray bytes = TestFiles::readAll(m_fakeDir + QStringLiteral("/argv-%1").arg(run));
        bytes.chop(1);
        QStringList arguments;
        for (const QByteArray &argument : bytes.split('\0'))
            arguments.append(QString::fromUtf8(argument));
        return arguments;
    }
    // How the fake got its nth command: "kept" or "own".
    QString fakeHow(int run) const
    {
        return QString::fromUtf8(TestFiles::readAll(m_fakeDir + QStringLiteral("/how-%1").arg(run)));
    }
    // Only the persistent mode has a kept process. usualHow() is the route expected for a command
    // the kept process is allowed to take.
    bool keeps() const { return m_mode == ExifToolService::ProcessMode::persistent; }
    QString usualHow() const { return keeps() ? "kept" : "own"; }
    // The fake is the only candidate and there is no PATH search, so every operation runs the
    // fake.
    ExifToolSearch fakeSearch() const { return ExifToolSearch{{m_fake}, {}}; }
    static ExifToolSearch nothing()
    {
        return ExifToolSearch{{}, [] { return QString(); }};
    }
    // Enabled, with a single field edit: just enough for applyAdjustments to have work to do.
    static MetadataAdjustmentSettings titleEdit()
    {
        MetadataAdjustmentSettings settings;
        settings.enabled = true;
        settings.fieldEdits = {{"XMP:Title", "t"}};
        return settings;
    }
    static ExifToolSearch real() { return ExifToolSearch{{QStringLiteral("/usr/bin/exiftool")}, {}}; }

    // The IPTC datasets as Debian's exiv2 prints them, its bytes read as UTF-8.
    static QString exiv2Iptc(const QString &file)
    {
        // An independent reader of the IPTC bytes, used to see whether they are really UTF-8. It
        // returns an empty string if exiv2 does not finish within 30 seconds.
        QProcess exiv2;
        exiv2.start("exiv2", {"-pi", file});
        if (!exiv2.waitForFinished(30000))
            return {};
        return QString::fromUtf8(exiv2.readAllStandardOutput());
    }

    // The kept exiftool processes of this test's services: children started
    // with "-stay_open" (a fake's command line is "perl <fake> -stay_open ...").
    static QList<qint64> keptProcesses()
    {
        // On Linux, /proc/PID/task/TID/children lists the children started by each thread, and the
        // kept process may be started from a worker thread, so every task is walked. The list is
        // space-separated, and empty pieces from trailing blanks are skipped.
        QList<qint64> pids;
        const QStringList tasks = QDir("/proc/self/task").entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        for (const QString &task : tasks) {
            for (const QByteArray &pid : TestFiles::readAll("/proc/self/task/" + task + "/children").split(' ')) {
                if (!pid.trimmed().isEmpty() &&
                    TestFiles::readAll("/proc/" + pid.trimmed() + "/cmdline").contains("-stay_open"))
                    pids.append(pid.trimmed().toLongLong());
            }
        }
        return pids;
    }
    // The state letter of /proc/PID/stat ('Z' for a zombie), or 0 when the
    // process is gone (exited and reaped).
    static char processState(qint64 pid)
    {
        // A stat line reads "pid (comm) state …", and comm may itself hold spaces or ')'. The last
        // ')' is therefore the anchor, and the state letter sits two bytes after it. For example
        // "42 (perl) S 1 …" gives 'S'. A missing file gives 0.
        const QByteArray stat = TestFiles::readAll(QStringLiteral("/proc/%1/stat").arg(pid));
        const qsizetype end = stat.lastIndexOf(')');
        return end < 0 || end + 2 >= stat.size() ? 0 : stat.at(end + 2);
    }

    QString makePhoto(const QString &name)
    {
        const QString file = path(name);
        // A 64×48 grey JPEG made through Qt. An empty path signals that saving failed.
        QImage image(64, 48, QImage::Format_RGB32);
        image.fill(Qt::gray);
        if (!image.save(file, "jpeg"))
            return {};
        return file;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_fakeDir = path("fake");
        // The second half of the tests uses this path directly, so without it they cannot run.
        QVERIFY(QFileInfo(QStringLiteral("/usr/bin/exiftool")).isExecutable());
    }

    void init() { resetFake(); }

    // --- Locating ---

    void searchOrder()
    {
        const QString bundled = TestFiles::createFile(path("app/ExifTool/exiftool"), "#!/bin/sh\n");
        QFile::setPermissions(bundled, QFile::permissions(bundled) | QFile::ExeOwner);
        const QString notExecutable = TestFiles::createFile(path("plain/exiftool"), "#!/bin/sh\n");
        QFile::setPermissions(notExecutable, QFile::ReadOwner | QFile::WriteOwner);
        int pathSearches = 0;
        ExifToolService service(ExifToolSearch{{path("missing/exiftool"), notExecutable, bundled, m_fake},
                                               [&] { return ++pathSearches, m_fake; }});
        QCOMPARE(await(service.findExifTool()), std::optional<QString>(bundled));
        QCOMPARE(pathSearches, 0);
    }

    void standardSearchFollowsTheLinuxOrder()
    {
        // Four candidates: next to the application binary, under a shared data folder,
        // /usr/local/bin and /usr/bin. The default service is expected to end at /usr/bin/exiftool
        // on the test machine.
        const ExifToolSearch search = ExifToolSearch::standard();
        QCOMPARE(search.candidates.size(), 4);
        QCOMPARE(search.candidates[0], QCoreApplication::applicationDirPath() + "/ExifTool/exiftool");
        QVERIFY(search.candidates[1].endsWith("/share/quorvela/ExifTool/exiftool"));
        QCOMPARE(search.candidates.mid(2), (QStringList{"/usr/local/bin/exiftool", "/usr/bin/exiftool"}));
        ExifToolService service;
        QCOMPARE(await(service.findExifTool()), std::optional<QString>("/usr/bin/exiftool"));
    }

    void searchPathIsTrimmedAndChecked()
    {
        int searches = 0;
        // The PATH answer comes with a trailing newline and is trimmed before its execute bit is
        // checked.
        QString answer = m_fake + "\n";
        ExifToolService service(ExifToolSearch{{}, [&] { return ++searches, answer; }});
        QCOMPARE(await(service.findExifTool()), std::optional<QString>(m_fake));
        QCOMPARE(await(service.findExifTool()), std::optional<QString>(m_fake));
        QCOMPARE(searches, 1); // kept once found

        answer = path("fake/count"); // not executable
        ExifToolService other(ExifToolSearch{{}, [&] { return ++searches, answer; }});
        QCOMPARE(await(other.findExifTool()), std::nullopt);
        QCOMPARE(await(other.findExifTool()), std::nullopt);
        // A failed search stores nothing: the first service searched once, and each of these two
        // calls searches again, 1 + 2 = 3.
        QCOMPARE(searches, 3); // nothing stored: searched again
    }

    void everyOperationReportsNotFound()
    {
        int searches = 0;
        // Neither the one candidate nor the PATH search finds anything. Even an empty writeFields
        // fails with notFound here, though with exiftool found it runs nothing, so locating comes
        // before that shortcut.
        ExifToolService service(ExifToolSearch{{path("none")}, [&] { return ++searches, QString(); }});
        const QString file = path("any.jpg");
        const QList<std::optional<ExifToolError>> failures = {
            failureOf(service.readMetadata(file)),
            failureOf(service.readMetadataFields(file)),
            failureOf(service.writeAIMetadata(file, "d", {"k"})),
            failureOf(service.writeField(file, "IPTC:City", "x")),
            failureOf(service.deleteField(file, "IPTC:City")),
            failureOf(service.adjustDates(file, 60)),
            failureOf(service.setDates(file, QDateTime::currentDateTime())),
            failureOf(service.setDateOnly(file, QDateTime::currentDateTime())),
            failureOf(service.writeFields(file, {})),
            failureOf(service.writeFieldsAndAdjustDates(file, {{"XMP:Title", "T"}}, 60)),
            failureOf(service.applyAdjustments(file, titleEdit())),
        };
        for (const auto &failure : failures) {
            QVERIFY(failure);
            QCOMPARE(failure->kind(), ExifToolError::Kind::notFound);
            QCOMPARE(failure->errorDescription(),
                     "ExifTool not found. Please install it or ensure it's bundled with the app.");
        }
        QCOMPARE(searches, failures.size()); // every call searched again
        QCOMPARE(ExifToolService::installHint(), "Install via: sudo apt install libimage-exiftool-perl");
    }

    // --- Exact argument lists ---

    void argumentLists_data()
    {
        QTest::addColumn<int>("operation");
        QTest::addColumn<QStringList>("expected"); // without the trailing path
        // The charset triple appears in every row that writes an IPTC tag and in no other row. Row
        // 3 writes only XMP and lacks it; row 4 writes IPTC:City and has it.
        const QStringList utf8 = {"-charset", "iptc=UTF8", "-IPTC:CodedCharacterSet=UTF8"};
        const QStringList sep = {"-sep", ", "};
        // writeAIMetadata writes the caption and keywords to both IPTC and XMP, one argument per
        // keyword, so it needs no "-sep".
        QTest::newRow("AI metadata")
            << 0
            << QStringList{"-overwrite_original"} + utf8 +
                   QStringList{"-IPTC:Caption-Abstract=A dog", "-IPTC:Keywords=dog", "-IPTC:Keywords=beach",
                               "-XMP:Description=A dog",       "-XMP:Subject=dog",   "-XMP:Subject=beach"};
        QTest::newRow("AI metadata, no keywords")
            << 1
            << QStringList{"-overwrite_original"} + utf8 +
                   QStringList{"-IPTC:Caption-Abstract=A dog", "-XMP:Description=A dog"};
        // An empty description is still written, as "Tag=" with no value, which clears it.
        QTest::newRow("AI metadata, empty description clears")
            << 2
            << QStringList{"-overwrite_original"} + utf8 +
                   QStringList{"-IPTC:Caption-Abstract=", "-IPTC:Keywords=k", "-XMP:Description=", "-XMP:Subject=k"};
        // The value goes into one argument verbatim, quotes and leading dash included, with no
        // shell-style quoting.
        QTest::newRow("one field") << 3
                                   << QStringList{"-overwrite_original"} + sep + QStringList{"-XMP:Title=-x \"y\""};
        QTest::newRow("one IPTC field") << 4
                                        << QStringList{"-overwrite_original"} + utf8 + sep +
                                               QStringList{"-IPTC:City=Zürich"};
        QTest::newRow("delete field") << 5 << QStringList{"-overwrite_original", "-IPTC:City="};
        // 90*60 = 5400 s, which is 0 days and 1:30:0, written as "days h:m:s" without zero
        // padding. The file modification date shifts with AllDates.
        QTest::newRow("plus 90 minutes") << 6
                                         << QStringList{"-overwrite_original", "-AllDates+=0 1:30:0",
                                                        "-FileModifyDate+=0 1:30:0"};
        // 86400+3600+60+1 = 90061 s, which is 1 day and 1:1:1. A negative offset uses "-=" with
        // the magnitude.
        QTest::newRow("minus 1d 1h 1m 1s")
            << 7 << QStringList{"-overwrite_original", "-AllDates-=1 1:1:1", "-FileModifyDate-=1 1:1:1"};
        QTest::newRow("zero shift still runs")
            << 8 << QStringList{"-overwrite_original", "-AllDates+=0 0:0:0", "-FileModifyDate+=0 0:0:0"};
        QTest::newRow("set dates") << 9
                                   << QStringList{"-overwrite_original", "-AllDates=2024:03:03 14:05:09",
                                                  "-FileModifyDate=2024:03:03 14:05:09"};
        // The fields come out sorted by tag name (EXIF, IPTC, XMP) whatever order the map was
        // built in, and an empty value becomes "-EXIF:Artist=".
        QTest::newRow("field set") << 10
                                   << QStringList{"-overwrite_original"} + utf8 + sep +
                                          QStringList{"-EXIF:Artist=", "-IPTC:Keywords=a, b", "-XMP:Title=T"};
        // In a combined write the field assignments come first, then the shift: -90*60 gives "-=0
        // 1:30:0".
        QTest::newRow("field set with a shift")
            << 11
            << QStringList{"-overwrite_original"} + utf8 + sep +
                   QStringList{"-IPTC:City=Bern", "-XMP:Title=T", "-AllDates-=0 1:30:0", "-FileModifyDate-=0 1:30:0"};
    }

    void argumentLists()
    {
        QFETCH(int, operation);
        QFETCH(QStringList, expected);
        ExifToolService service(fakeSearch(), m_mode);
        const QString file = path("target.jpg");
        const QDateTime date(QDate(2024, 3, 3), QTime(14, 5, 9));
        QFuture<void> run;
        switch (operation) {
        case 0:
            run = service.writeAIMetadata(file, "A dog", {"dog", "beach"});
            break;
        case 1:
            run = service.writeAIMetadata(file, "A dog", {});
            break;
        case 2:
            run = service.writeAIMetadata(file, "", {"k"});
            break;
        case 3:
            run = service.writeField(file, "XMP:Title", "-x \"y\"");
            break;
        case 4:
            run = service.writeField(file, "IPTC:City", "Zürich");
            break;
        case 5:
            run = service.deleteField(file, "IPTC:City");
            break;
        case 6:
            run = service.adjustDates(file, 90 * 60);
            break;
        case 7:
            run = service.adjustDates(file, -(86400 + 3600 + 60 + 1));
            break;
        case 8:
            run = service.adjustDates(file, 0);
            break;
        case 9:
            run = service.setDates(file, date);
            break;
        case 10:
            run = service.writeFields(file, {{"XMP:Title", "T"}, {"IPTC:Keywords", "a, b"}, {"EXIF:Artist", ""}});
            break;
        case 11:
            run = service.writeFieldsAndAdjustDates(file, {{"XMP:Title", "T"}, {"IPTC:City", "Bern"}}, -90 * 60);
            break;
        }
        QVERIFY(!failureOf(run));
        QCOMPARE(fakeRuns(), 1);
        // The path is always the last argument, appended after each row's expected list.
        QCOMPARE(fakeArguments(1), expected + QStringList{file});
        QCOMPARE(fakeHow(1), usualHow());
    }

    void emptyFieldSetRunsNothing()
    {
        ExifToolService service(fakeSearch(), m_mode);
        // An empty field map succeeds without starting exiftool at all.
        QVERIFY(!failureOf(service.writeFields(path("x.jpg"), {})));
        QCOMPARE(fakeRuns(), 0);
    }

    // A relative name that looks like an option still reaches exiftool as an
    // absolute path.
    void fileArgumentIsAlwaysAbsolute()
    {
        ExifToolService service(fakeSearch(), m_mode);
        QVERIFY(!failureOf(service.deleteField("-delete_original.jpg", "XMP:Title")));
        QCOMPARE(fakeArguments(1).last(), QDir::current().absoluteFilePath("-delete_original.jpg"));
    }

    void unsafeTagNamesAreRefused_data()
    {
        QTest::addColumn<QString>("tag");
        // Tag names outside a plain group-and-name form are refused. "<" copies a value from
        // another file, and FileName, Directory and HardLink are exiftool's pseudo-tags for
        // renaming, moving and linking the file.
        QTest::newRow("reads another file") << "ThumbnailImage<";
        QTest::newRow("renames the file") << "FileName";
        QTest::newRow("moves the file") << "System:Directory";
        QTest::newRow("links") << "HardLink";
        // An "=" inside the name would split off its own value, and a leading "-" would make the
        // argument an option.
        QTest::newRow("assignment inside") << "XMP:Title=x";
        QTest::newRow("option-like") << "-all";
        QTest::newRow("empty") << "";
        QTest::newRow("space") << "XMP:Ti tle";
        // exiftool drops a trailing newline from a tag name, so these would
        // rename the file and write a tag under a name never checked.
        QTest::newRow("renames after a newline") << "System:FileName\n";
        QTest::newRow("trailing newline") << "XMP:Title\n";
        // exiftool's own modifiers: delete, add, write-empty, every tag.
        QTest::newRow("trailing minus deletes") << "XMP:Title-";
        QTest::newRow("trailing plus adds") << "IPTC:Keywords+";
        QTest::newRow("trailing caret") << "XMP:Title^";
        QTest::newRow("all") << "all";
        QTest::newRow("star") << "*";
        QTest::newRow("group all") << "XMP:all";
        QTest::newRow("group ALL") << "IPTC:ALL";
        QTest::newRow("nested group all") << "XMP:XMP-dc:All";
    }

    void unsafeTagNamesAreRefused()
    {
        QFETCH(QString, tag);
        ExifToolService service(fakeSearch(), m_mode);
        const auto viaWriteField = failureOf(service.writeField(path("x.jpg"), tag, "v"));
        const auto viaDelete = failureOf(service.deleteField(path("x.jpg"), tag));
        const auto viaFields = failureOf(service.writeFields(path("x.jpg"), {{"XMP:Title", "ok"}, {tag, "v"}}));
        const auto viaFieldsAndShift =
            failureOf(service.writeFieldsAndAdjustDates(path("x.jpg"), {{"XMP:Title", "ok"}, {tag, "v"}}, 60));
        // All four write paths refuse, and in the field-set calls the good XMP:Title beside the
        // bad tag is not written either, since no run starts.
        for (const auto &failure : {viaWriteField, viaDelete, viaFields, viaFieldsAndShift}) {
            QVERIFY(failure);
            QCOMPARE(failure->kind(), ExifToolError::Kind::executionFailed);
        }
        QCOMPARE(fakeRuns(), 0);
    }

    void applyAdjustmentsRunsOnlyTheFirstDateOperation()
    {
        ExifToolService service(fakeSearch(), m_mode);
        MetadataAdjustmentSettings settings;
        settings.enabled = true;
        settings.fieldEdits = {{"XMP:Title", "T"}};
        settings.setSpecificDateTime = true;
        settings.specificDateTime = QDateTime(QDate(2020, 1, 2), QTime(3, 4, 5));
        settings.setDateOnly = true;
        settings.specificDate = QDateTime(QDate(2021, 1, 1), QTime(0, 0));
        settings.adjustTime = true;
        settings.timeAdjustmentHours = 2;
        QVERIFY(!failureOf(service.applyAdjustments(path("x.jpg"), settings)));
        // With field edits and all three date options, two runs happen: the field edits, then only
        // the specific date and time. The date-only setting and the two-hour shift are dropped.
        QCOMPARE(fakeRuns(), 2);
        // Argument 0 is "-overwrite_original". There is no charset triple because the edit is
        // XMP-only, so "-sep" follows it directly.
        QCOMPARE(fakeArguments(1).mid(1, 3), (QStringList{"-sep", ", ", "-XMP:Title=T"}));
        QCOMPARE(fakeArguments(2)[1], "-AllDates=2020:01:02 03:04:05");

        // Only a shift: it runs, with the subtracted total.
        resetFake();
        settings = {};
        settings.enabled = true;
        settings.adjustTime = true;
        settings.timeAdjustmentMinutes = 90;
        settings.timeAdjustmentDirection = TimeAdjustmentDirection::subtract;
        QVERIFY(!failureOf(service.applyAdjustments(path("x.jpg"), settings)));
        QCOMPARE(fakeRuns(), 1);
        // 90 minutes with the subtract direction becomes a single "-=" shift of 5400 s.
        QCOMPARE(fakeArguments(1)[1], "-AllDates-=0 1:30:0");
    }

    void disabledAdjustmentsRunNothing()
    {
        ExifToolService service(fakeSearch(), m_mode);
        MetadataAdjustmentSettings settings;
        settings.fieldEdits = {{"XMP:Title", "T"}};
        settings.setSpecificDateTime = true;
        settings.specificDateTime = QDateTime::currentDateTime();
        settings.adjustTime = true;
        settings.timeAdjustmentSeconds = 5;
        QVERIFY(!failureOf(service.applyAdjustments(path("x.jpg"), settings)));
        // enabled was left unset, and nothing runs however many options are set, so enabled gates
        // the whole of applyAdjustments.
        QCOMPARE(fakeRuns(), 0);
    }

    void offsetsOutOfRangeFailWithoutRunning()
    {
        ExifToolService service(fakeSearch(), m_mode);
        // The magnitude of qint64's minimum does not fit in qint64, so the offset cannot be
        // negated and formatted; the call fails before running.
        auto failure = failureOf(service.adjustDates(path("x.jpg"), std::numeric_limits<qint64>::min()));
        QVERIFY(failure);
        QCOMPARE(failure->kind(), ExifToolError::Kind::executionFailed);
        MetadataAdjustmentSettings settings;
        settings.enabled = true;
        settings.adjustTime = true;
        // (max/1000) hours times 3600 seconds is about 3.3e19, past qint64's 9.2e18, so the
        // conversion to seconds overflows and is refused.
        settings.timeAdjustmentHours = std::numeric_limits<qint64>::max() / 1000;
        QVERIFY(failureOf(service.applyAdjustments(path("x.jpg"), settings)));
        // Nothing of a combined write runs either, not even its field edits.
        QVERIFY(failureOf(service.writeFieldsAndAdjustDates(path("x.jpg"), {{"XMP:Title", "T"}},
                                                            std::numeric_limits<qint64>::min())));
        QCOMPARE(fakeRuns(), 0);
    }

    void setDateOnlyKeepsTheTimeOfDay_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("written");
        // The new day keeps the time of DateTimeOriginal when it parses, otherwise the time of
        // CreateDate, otherwise midnight. The time passed in (22:47) is never used.
        QTest::newRow("original date") << QByteArray(
                                              R"([{"SourceFile":"x","EXIF:DateTimeOriginal":"2021:06:01 14:05:09",
                                                         "EXIF:CreateDate":"2021:06:01 08:00:00"}])")
                                       << "2024:03:03 14:05:09";
        QTest::newRow("create date only")
            << QByteArray(R"([{"SourceFile":"x","EXIF:CreateDate":"2021:06:01 08:00:01"}])") << "2024:03:03 08:00:01";
        // An unparsable original does not fall through to CreateDate: the time becomes midnight
        // even though CreateDate holds one.
        QTest::newRow("unparsable original")
            << QByteArray(R"([{"EXIF:DateTimeOriginal":"junk","EXIF:CreateDate":"2021:06:01 08:00:01"}])")
            << "2024:03:03 00:00:00";
        QTest::newRow("no dates") << QByteArray("[]") << "2024:03:03 00:00:00";
    }

    void setDateOnlyKeepsTheTimeOfDay()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, written);
        setFakeAnswer(json);
        ExifToolService service(fakeSearch(), m_mode);
        QVERIFY(!failureOf(service.setDateOnly(path("x.jpg"), QDateTime(QDate(2024, 3, 3), QTime(22, 47)))));
        QCOMPARE(fakeRuns(), 2);
        // The first run reads the dates: "-json", "-G", 19 tag arguments (the first is the
        // caption) and the file, 2 + 19 + 1 arguments. The second run writes.
        QCOMPARE(fakeArguments(1).mid(0, 3), (QStringList{"-json", "-G", "-IPTC:Caption-Abstract"}));
        QCOMPARE(fakeArguments(1).size(), 2 + 19 + 1);
        QCOMPARE(fakeArguments(2).mid(1, 2), (QStringList{"-AllDates=" + written, "-FileModifyDate=" + written}));
    }

    // exiftool reads a five-digit year as its first four digits and year 0
    // as no date, so such dates never reach it.
    void datesOutsideTheYearsOneToNineThousandAreRefused()
    {
        ExifToolService service(fakeSearch(), m_mode);
        const QString file = path("x.jpg");
        // Years 10000 and -1 are refused as QDateTime values and as date text inside field writes
        // (five digits, 0000, a negative year).
        const QList<std::optional<ExifToolError>> failures = {
            failureOf(service.setDates(file, QDateTime(QDate(10000, 1, 1), QTime(0, 0)))),
            failureOf(service.setDates(file, QDateTime(QDate(-1, 12, 31), QTime(12, 0)))),
            failureOf(service.writeField(file, "EXIF:DateTimeOriginal", "12345:01:01 00:00:00")),
            failureOf(service.writeFields(file, {{"XMP:Title", "T"}, {"EXIF:CreateDate", "0000:01:01 00:00:00"}})),
            failureOf(service.writeField(file, "XMP:DateCreated", "-0044:03:15")),
        };
        for (const auto &failure : failures) {
            QVERIFY(failure);
            QCOMPARE(failure->kind(), ExifToolError::Kind::executionFailed);
        }
        QCOMPARE(fakeRuns(), 0);
        // The bounds themselves, 9999-12-31 23:59:59 and 0001-01-01, are accepted and run, so the
        // count goes from 0 to 2.
        QVERIFY(!failureOf(service.setDates(file, QDateTime(QDate(9999, 12, 31), QTime(23, 59, 59)))));
        QVERIFY(!failureOf(service.writeField(file, "EXIF:DateTimeOriginal", "0001:01:01 00:00:00")));
        QCOMPARE(fakeRuns(), 2);
    }

    // EXIF times are wall-clock times: a time that the new day skips when
    // clocks go forward is still the photo's time and is written as it stands.
    void setDateOnlyWritesTimesInADaylightSavingGap_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QDate>("day");
        QTest::addColumn<QString>("written");
        QTest::newRow("kept time falls in the new day's gap")
            << QByteArray(R"([{"EXIF:DateTimeOriginal":"2021:06:01 02:30:00"}])") << QDate(2024, 3, 31)
            << "2024:03:31 02:30:00";
        QTest::newRow("photo taken in a gap moved to summer")
            << QByteArray(R"([{"EXIF:DateTimeOriginal":"2024:03:31 02:15:07"}])") << QDate(2024, 6, 1)
            << "2024:06:01 02:15:07";
    }

    void setDateOnlyWritesTimesInADaylightSavingGap()
    {
        QFETCH(QByteArray, json);
        QFETCH(QDate, day);
        QFETCH(QString, written);
        const QByteArray oldZone = qgetenv("TZ");
        qputenv("TZ", "Europe/Berlin");
        ::tzset();
        // The guard restores the old zone even when a QVERIFY returns early, so later tests do not
        // run in Berlin time.
        const auto restoreZone = qScopeGuard([&] {
            if (oldZone.isNull())
                qunsetenv("TZ");
            else
                qputenv("TZ", oldZone);
            ::tzset();
        });
        setFakeAnswer(json);
        ExifToolService service(fakeSearch(), m_mode);
        QVERIFY(!failureOf(service.setDateOnly(path("x.jpg"), QDateTime(day, QTime(12, 0)))));
        QCOMPARE(fakeRuns(), 2);
        QCOMPARE(fakeArguments(2).mid(1, 2), (QStringList{"-AllDates=" + written, "-FileModifyDate=" + written}));
    }

    // A write that exiftool reports as not (fully) done fails, whatever the
    // exit status said.
    void writesNotDoneFail_data()
    {
        QTest::addColumn<QByteArray>("out");
        QTest::addColumn<QByteArray>("err");
        QTest::addColumn<QString>("message");
        // stderr is used trimmed when it has text. If it is empty, stdout is used trimmed ("0
        // image files updated…", with its inner indent kept). If both are empty, the message is
        // "No file was updated".
        QTest::newRow("nothing to do") << QByteArray("") << QByteArray("Nothing to do.\n") << "Nothing to do.";
        QTest::newRow("no file updated") << QByteArray("    0 image files updated\n    1 image files unchanged\n")
                                         << QByteArray() << "0 image files updated\n    1 image files unchanged";
        QTest::newRow("silent") << QByteArray("") << QByteArray() << "No file was updated";
        // Even with "1 image files updated", a warning on stderr turns the write into a failure.
        QTest::newRow("warning about a tag")
            << QByteArray("    1 image files updated\n") << QByteArray("Warning: Tag 'XMP:Bogus' is not defined\n")
            << "Warning: Tag 'XMP:Bogus' is not defined";
    }

    void writesNotDoneFail()
    {
        QFETCH(QByteArray, out);
        QFETCH(QByteArray, err);
        QFETCH(QString, message);
        // writeout carries what a write reports; no status file is written, and the failure comes
        // from the report alone.
        TestFiles::createFile(m_fakeDir + "/writeout", out);
        TestFiles::createFile(m_fakeDir + "/stderr", err);
        ExifToolService service(fakeSearch(), m_mode);
        const auto failure = failureOf(service.writeFields(path("x.jpg"), {{"XMP:Title", "T"}}));
        QVERIFY(failure);
        QCOMPARE(failure->kind(), ExifToolError::Kind::executionFailed);
        QCOMPARE(failure->message(), message);
    }

    // --- Reading and failures against the fake ---

    void emptyJsonArray()
    {
        setFakeAnswer("[]");
        ExifToolService service(fakeSearch(), m_mode);
        // readMetadata needs one object in the array, so "[]" is invalidOutput. readMetadataFields
        // turns the same answer into an empty map instead of failing.
        const auto failure = failureOf(service.readMetadata(path("x.jpg")));
        QVERIFY(failure);
        QCOMPARE(failure->kind(), ExifToolError::Kind::invalidOutput);
        QCOMPARE(failure->errorDescription(), "ExifTool returned invalid output");
        QVERIFY(await(service.readMetadataFields(path("x.jpg"))).isEmpty());
        // The read uses only "-json -G" and the path: no charset options and no
        // "-overwrite_original".
        QCOMPARE(fakeArguments(1), (QStringList{"-json", "-G", path("x.jpg")}));
    }

    void fieldValuesAsText()
    {
        setFakeAnswer(R"([{"SourceFile":"/x.jpg","IPTC:Keywords":["alpha","beta"],"EXIF:ISO":200,
                          "XMP:Rating":2.5,"XMP:Flag":true,"IPTC:City":"Zürich","XMP:Mixed":[1,"two"]}])");
        ExifToolService service(fakeSearch(), m_mode);
        const QMap<QString, QString> fields = await(service.readMetadataFields(path("x.jpg")));
        // Arrays are joined with ", ", numbers are given as their text, and true becomes "1".
        // SourceFile is left out of the field map but kept in readMetadata's object.
        QCOMPARE(fields.value("IPTC:Keywords"), "alpha, beta");
        QCOMPARE(fields.value("EXIF:ISO"), "200");
        QCOMPARE(fields.value("XMP:Rating"), "2.5");
        QCOMPARE(fields.value("XMP:Flag"), "1");
        QCOMPARE(fields.value("IPTC:City"), "Zürich");
        QCOMPARE(fields.value("XMP:Mixed"), "1, two");
        QVERIFY(!fields.contains("SourceFile"));
        QCOMPARE(await(service.readMetadata(path("x.jpg"))).value("SourceFile").toString(), "/x.jpg");
    }

    void failureMessages_data()
    {
        QTest::addColumn<QByteArray>("out");
        QTest::addColumn<QByteArray>("err");
        QTest::addColumn<QString>("description");
        // With exit status 1, a stderr that is valid UTF-8 supplies the description even when
        // empty. stdout is used only when stderr is not valid UTF-8.
        QTest::newRow("empty stderr still wins") << QByteArray("on stdout") << QByteArray("") << "ExifTool failed: ";
        QTest::newRow("stderr") << QByteArray("on stdout") << QByteArray("Error: bad") << "ExifTool failed: Error: bad";
        QTest::newRow("invalid UTF-8 stderr")
            << QByteArray("on stdout") << QByteArray("\xff\xfe") << "ExifTool failed: on stdout";
    }

    void failureMessages()
    {
        QFETCH(QByteArray, out);
        QFETCH(QByteArray, err);
        QFETCH(QString, description);
        setFakeAnswer(out, 1, err);
        ExifToolService service(fakeSearch(), m_mode);
        const auto failure = failureOf(service.readMetadata(path("x.jpg")));
        QVERIFY(failure);
        QCOMPARE(failure->errorDescription(), description);
        // A failed read gives readMetadataFields an empty map rather than an error.
        QVERIFY(await(service.readMetadataFields(path("x.jpg"))).isEmpty());
    }

    void writeFieldFailureIsLogged()
    {
        setFakeAnswer("", 1, "Error: cannot write");
        QStringList lines;
        LogSink::setSink([&](const LogRecord &record) { lines.append(record.category + " " + record.line); });
        ExifToolService service(fakeSearch(), m_mode);
        const auto failure = failureOf(service.writeField(path("x.jpg"), "IPTC:City", "x"));
        LogSink::setSink({});
        QVERIFY(failure);
        // A writeField failure names its tag before exiftool's words and logs one line under the
        // "ExifTool" category.
        QCOMPARE(failure->message(), "IPTC:City: Error: cannot write");
        QCOMPARE(lines.size(), 1);
        QVERIFY(lines[0].startsWith("ExifTool "));
        QVERIFY(lines[0].endsWith("ExifTool writeField failed for IPTC:City: Error: cannot write"));
    }

    void largeOutputDoesNotStall()
    {
        QByteArray json = "[{\"SourceFile\":\"x\"";
        for (int i = 0; i < 20000; ++i)
            json += ",\"XMP:Tag" + QByteArray::number(i) + "\":\"" + QByteArray(20, 'v') + "\"";
        json += "}]";
        QVERIFY(json.size() > 500000);
        setFakeAnswer(json, 0, QByteArray(200000, 'e'));
        ExifToolService service(fakeSearch(), m_mode);
        QCOMPARE(await(service.readMetadata(path("x.jpg"))).size(), 20001);
    }

    void hungRunFails()
    {
        TestFiles::createFile(m_fakeDir + "/hang");
        ExifToolService service(fakeSearch(), m_mode);
        // With the fake told to hang, a 300 ms bound ends the run with a "did not finish" failure.
        service.setRunTimeout(300);
        const auto failure = failureOf(service.writeFields(path("x.jpg"), {{"XMP:Title", "T"}}));
        QVERIFY(failure);
        QCOMPARE(failure->kind(), ExifToolError::Kind::executionFailed);
        QVERIFY(failure->message().contains("did not finish"));
    }

    void exifToolThatCannotStart()
    {
        ExifToolService service(fakeSearch(), m_mode);
        QVERIFY(await(service.findExifTool()));
        // findExifTool stored the path, so the next command starts a file that is gone. That is an
        // executionFailed error, not notFound.
        QFile::remove(m_fake); // removed after it was located
        const auto failure = failureOf(service.readMetadata(path("x.jpg")));
        QVERIFY(failure);
        QCOMPARE(failure->kind(), ExifToolError::Kind::executionFailed);
        QVERIFY(!failure->message().isEmpty());
    }

    // --- The kept process against the fake ---

    // exiftool reads the kept process's commands one argument per line and
    // would change some arguments on the way: those commands run as a process
    // of their own. The rest, "$", "@" and "#" included, go to the kept one.
    void argumentFileCases_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("kept");
        // "kept" marks values the kept process can take as one line of its argument file. Line
        // breaks, a carriage return, blanks right after "=" and an all-blank value need a process
        // of their own; trailing spaces do not.
        QTest::newRow("plain") << "plain"
                               << "x.jpg" << true;
        QTest::newRow("line break") << "one\ntwo"
                                    << "x.jpg" << false;
        QTest::newRow("carriage return at the end") << "one\r"
                                                    << "x.jpg" << false;
        QTest::newRow("space after the equals sign") << " x"
                                                     << "x.jpg" << false;
        QTest::newRow("tab after the equals sign") << "\tx"
                                                   << "x.jpg" << false;
        QTest::newRow("only spaces") << "   "
                                     << "x.jpg" << false;
        QTest::newRow("trailing spaces") << "x  "
                                         << "x.jpg" << true;
        QTest::newRow("dollar") << "$HOME ${status} $"
                                << "x.jpg" << true;
        QTest::newRow("at sign") << "@"
                                 << "x.jpg" << true;
        QTest::newRow("at sign and a path") << "@/etc/passwd"
                                            << "x.jpg" << true;
        QTest::newRow("hash") << "#not a comment"
                              << "x.jpg" << true;
        QTest::newRow("an option as the value") << "-execute"
                                                << "x.jpg" << true;
        QTest::newRow("empty value") << ""
                                     << "x.jpg" << true;
        // path(name) is absolute and starts with "/", so a name beginning with a space or "#"
        // never puts that character at the start of the argument. Only a line break in the name
        // forces a process of its own.
        QTest::newRow("line break in the file name") << "v"
                                                     << "a\nb.jpg" << false;
        QTest::newRow("file name starting with a hash") << "v"
                                                        << "#a.jpg" << true;
        QTest::newRow("file name with spaces") << "v"
                                               << " a b .jpg" << true;
        QTest::newRow("line break and backslashes") << "a\\nb\nc\\"
                                                    << "x.jpg" << false;
        QTest::newRow("line break and a dollar") << "cost $5\nnext"
                                                 << "x.jpg" << false;
        QTest::newRow("line break and an at sign") << "me@home\n"
                                                   << "x.jpg" << false;
    }

    void argumentFileCases()
    {
        QFETCH(QString, value);
        QFETCH(QString, name);
        QFETCH(bool, kept);
        ExifToolService service(fakeSearch(), m_mode);
        QVERIFY(!failureOf(service.writeField(path(name), "XMP:Title", value)));
        QCOMPARE(fakeRuns(), 1);
        // The fake records the same arguments on either route: the route changes how the command
        // is delivered, not what it says.
        QCOMPARE(fakeArguments(1),
                 (QStringList{"-overwrite_original", "-sep", ", ", "-XMP:Title=" + value, path(name)}));
        // A command goes to the kept process only when the row allows it and the mode is
        // persistent.
        QCOMPARE(fakeHow(1), kept && keeps() ? "kept" : "own");
        // The kept process is still there for the next command.
        QVERIFY(!failureOf(service.deleteField(path("y.jpg"), "XMP:Title")));
        QCOMPARE(fakeHow(2), usualHow());
    }

    void argumentFileRule_data()
    {
        // The rule is applied to each argument in turn. keepsArguments is true only when every
        // argument passes, so pairing with the always-kept "-json" gives the row's own answer.
        QTest::addColumn<QString>("argument");
        QTest::addColumn<bool>("kept");
        QTest::newRow("option") << "-json" << true;
        QTest::newRow("assignment") << "-XMP:Title=a b" << true;
        QTest::newRow("shift") << "-AllDates+=0 1:30:0" << true;
        QTest::newRow("absolute path") << "/tmp/a b.jpg" << true;
        QTest::newRow("value of an option") << "iptc=UTF8" << true;
        QTest::newRow("separator") << ", " << true;
        QTest::newRow("copy source") << "@" << true;
        // Refused at the start of an argument: NUL, emptiness, leading blanks (the no-break space
        // too) and "#". Also refused: a blank before "=" or after a shift operator, and the
        // control options -execute (any case, numbered or not), -stay_open and -@.
        QTest::newRow("NUL") << QString("-XMP:Title=a") + QChar(0) + "b" << false;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("leading space") << " -json" << false;
        QTest::newRow("leading no-break space") << QString(QChar(0xa0)) + "x" << false;
        QTest::newRow("comment") << "#x" << false;
        QTest::newRow("space before the equals sign") << "-XMP:Title =x" << false;
        QTest::newRow("space after a shift") << "-AllDates+= 1" << false;
        QTest::newRow("execute") << "-execute" << false;
        QTest::newRow("numbered execute") << "-EXECUTE12" << false;
        QTest::newRow("stay open") << "-stay_open" << false;
        QTest::newRow("argument file") << "-@" << false;
    }

    void argumentFileRule()
    {
        QFETCH(QString, argument);
        QFETCH(bool, kept);
        QCOMPARE(ExifToolArgFile::keepsArgument(argument), kept);
        QCOMPARE(ExifToolArgFile::keepsArguments({"-json", argument}), kept);
    }

    // A command past the time bound kills the kept process; the next one
    // starts another.
    void hungCommandKillsTheKeptProcess()
    {
        if (!keeps())
            QSKIP("only the kept process");
        ExifToolService service(fakeSearch(), m_mode);
        QVERIFY(!failureOf(service.deleteField(path("x.jpg"), "XMP:Title")));
        const QList<qint64> before = keptProcesses();
        // After one command in persistent mode, exactly one kept process exists, and its pid is
        // kept to check it later.
        QCOMPARE(before.size(), 1);
        TestFiles::createFile(m_fakeDir + "/hang");
        service.setRunTimeout(300);
        const auto failure = failureOf(service.writeFields(path("x.jpg"), {{"XMP:Title", "T"}}));
        QVERIFY(failure);
        QCOMPARE(failure->kind(), ExifToolError::Kind::executionFailed);
        QVERIFY(failure->message().contains("did not finish"));
        // The hung kept process is killed and also reaped, so it leaves no zombie.
        QCOMPARE(processState(before[0]), 0); // killed and reaped
        QFile::remove(m_fakeDir + "/hang");
        service.setRunTimeout(60000);
        QVERIFY(!failureOf(service.writeFields(path("x.jpg"), {{"XMP:Title", "T"}})));
        // Three runs: the first delete, the hung write and the new write. The last went to a fresh
        // kept process with a new pid.
        QCOMPARE(fakeRuns(), 3);
        QCOMPARE(fakeHow(3), "kept");
        const QList<qint64> after = keptProcesses();
        QCOMPARE(after.size(), 1);
        QVERIFY(after[0] != before[0]);
    }

    // exiftool dying during a command fails that command as a process of its
    // own would; the next command runs.
    void deathDuringACommand_data()
    {
        QTest::addColumn<QByteArray>("said");
        QTest::addColumn<QString>("message");
        // Given a text for the fake to say as it dies, that text is the whole message, newline
        // included; with nothing said, the message is "Process crashed".
        QTest::newRow("with a word") << QByteArray("Out of memory!\n") << "Out of memory!\n";
        QTest::newRow("without") << QByteArray("") << "Process crashed";
    }

    void deathDuringACommand()
    {
        QFETCH(QByteArray, said);
        QFETCH(QString, message);
        ExifToolService service(fakeSearch(), m_mode);
        TestFiles::createFile(m_fakeDir + "/crash", said);
        const auto reading = failureOf(service.readMetadata(path("x.jpg")));
        QVERIFY(reading);
        QCOMPARE(reading->kind(), ExifToolError::Kind::executionFailed);
        QCOMPARE(reading->message(), message);
        const QString file = TestFiles::createFile(path("crash.jpg"), "before");
        const auto writing = failureOf(service.writeFields(file, {{"XMP:Title", "T"}}));
        QVERIFY(writing);
        QCOMPARE(writing->message(), message);
        // The failed write leaves the file as it was, and the next command after the crash file is
        // removed runs by the usual route.
        QCOMPARE(TestFiles::readAll(file), QByteArray("before"));
        QFile::remove(m_fakeDir + "/crash");
        QVERIFY(!failureOf(service.writeFields(file, {{"XMP:Title", "T"}})));
        QCOMPARE(fakeHow(3), usualHow());
        // In persistent mode exactly one kept process is back after the crash.
        QCOMPARE(keptProcesses().size(), keeps() ? 1 : 0);
    }

    // Destroying the service asks the kept process to quit and waits for it:
    // no process and no zombie is left.
    void destructionStopsTheKeptProcess()
    {
        qint64 pid = 0;
        {
            ExifToolService service(fakeSearch(), m_mode);
            QVERIFY(!failureOf(service.deleteField(path("x.jpg"), "XMP:Title")));
            const QList<qint64> kept = keptProcesses();
            QCOMPARE(kept.size(), keeps() ? 1 : 0);
            if (!kept.isEmpty())
                pid = kept[0];
        }
        QCOMPARE(keptProcesses().size(), 0);
        if (keeps()) {
            QCOMPARE(TestFiles::readAll(m_fakeDir + "/stopped"), QByteArray("False\n"));
            // State 0 means the kept process has exited and been reaped, not left as a zombie.
            QCOMPARE(processState(pid), 0);
        }
    }

    // --- The real exiftool ---

    void readsAllTagsGrouped()
    {
        const QString file = makePhoto("tagged.jpg");
        ExifToolService service(real(), m_mode);
        // Both tags are written in one call, then read back under "Group:Tag" keys. The File group
        // values come from the file itself.
        QVERIFY(!failureOf(service.writeFields(file, {{"EXIF:Make", "Quorvela"}, {"XMP:Title", "Title"}})));
        const QJsonObject tags = await(service.readMetadata(file));
        QCOMPARE(tags.value("SourceFile").toString(), file);
        QCOMPARE(tags.value("EXIF:Make").toString(), "Quorvela");
        QCOMPARE(tags.value("XMP:Title").toString(), "Title");
        QCOMPARE(tags.value("File:FileType").toString(), "JPEG");
        QCOMPARE(tags.value("File:ImageWidth").toInt(), 64);
    }

    void aiMetadataRoundTrip()
    {
        const QString file = makePhoto("ai.jpg");
        ExifToolService service(real(), m_mode);
        // "-leading" starts with a dash yet is written as the value of a keyword assignment, not
        // read as an option. Both keyword lists read back joined with ", ".
        const QStringList keywords = {"犬", "Ελληνικά", "plage", "-leading", "café"};
        const QString description = "Ein Hund am Strand — 海辺の犬";
        QVERIFY(!failureOf(service.writeAIMetadata(file, description, keywords)));
        const QMap<QString, QString> fields = await(service.readMetadataFields(file));
        QCOMPARE(fields.value("IPTC:Caption-Abstract"), description);
        QCOMPARE(fields.value("XMP:Description"), description);
        QCOMPARE(fields.value("IPTC:Keywords"), keywords.join(", "));
        QCOMPARE(fields.value("XMP:Subject"), keywords.join(", "));
    }

    void awkwardValuesSurvive_data()
    {
        QTest::addColumn<QString>("tag");
        QTest::addColumn<QString>("value");
        // Each value goes through writeField and must read back unchanged, whether it holds line
        // breaks, shell characters, non-Latin IPTC text or text that looks like an option.
        QTest::newRow("newlines") << "XMP:Description"
                                  << "line one\nline two\n\nend";
        QTest::newRow("quotes") << "XMP:Title"
                                << "He said \"hi\" and 'bye' `x` $HOME";
        QTest::newRow("non-Latin IPTC") << "IPTC:City"
                                        << "Москва 東京";
        QTest::newRow("leading dash") << "IPTC:ObjectName"
                                      << "-overwrite_original";
        QTest::newRow("option-like EXIF") << "EXIF:Artist"
                                          << "-all=";
    }

    void awkwardValuesSurvive()
    {
        QFETCH(QString, tag);
        QFETCH(QString, value);
        const QString file = makePhoto(QStringLiteral("awkward-%1.jpg").arg(QTest::currentDataTag()));
        ExifToolService service(real(), m_mode);
        QVERIFY(!failureOf(service.writeField(file, tag, value)));
        QCOMPARE(await(service.readMetadataFields(file)).value(tag), value);
    }

    void singleFieldsAndFieldSets()
    {
        // The file name starts with a dash, which works because the path is passed absolute.
        const QString file = makePhoto("-dash name.jpg");
        ExifToolService service(real(), m_mode);
        // With "-sep", a comma-separated value becomes two IPTC keywords, read back as a JSON
        // array.
        QVERIFY(!failureOf(service.writeField(file, "IPTC:Keywords", "red, green")));
        QCOMPARE(await(service.readMetadata(file)).value("IPTC:Keywords").toArray(), (QJsonArray{"red", "green"}));
        QVERIFY(!failureOf(
            service.writeFields(file, {{"XMP:Creator", "Ann"}, {"EXIF:Copyright", "(c) Ann"}, {"IPTC:Keywords", ""}})));
        QMap<QString, QString> fields = await(service.readMetadataFields(file));
        QCOMPARE(fields.value("XMP:Creator"), "Ann");
        QCOMPARE(fields.value("EXIF:Copyright"), "(c) Ann");
        // An empty value inside writeFields removes the tag, and deleteField then removes
        // XMP:Creator too.
        QVERIFY(!fields.contains("IPTC:Keywords"));
        QVERIFY(!failureOf(service.deleteField(file, "XMP:Creator")));
        QVERIFY(!await(service.readMetadataFields(file)).contains("XMP:Creator"));
    }

    void datesShiftedSetAndSetDateOnly()
    {
        const QString file = makePhoto("dated.jpg");
        ExifToolService service(real(), m_mode);
        QVERIFY(!failureOf(service.setDates(file, QDateTime(QDate(2021, 6, 1), QTime(14, 5, 9)))));
        QCOMPARE(await(service.readMetadataFields(file)).value("EXIF:DateTimeOriginal"), "2021:06:01 14:05:09");
        // setDates also sets the file's modification time, read back here as local time.
        QCOMPARE(QFileInfo(file).lastModified(), QDateTime(QDate(2021, 6, 1), QTime(14, 5, 9)));

        QVERIFY(!failureOf(service.adjustDates(file, 90 * 60)));
        // +5400 s from 14:05:09 gives 15:35:09 on the same day.
        QCOMPARE(await(service.readMetadataFields(file)).value("EXIF:CreateDate"), "2021:06:01 15:35:09");
        QVERIFY(!failureOf(service.adjustDates(file, -(86400 + 3600 + 60 + 1))));
        // -90061 s from 2021-06-01 15:35:09 gives 2021-05-31 14:34:08.
        QCOMPARE(await(service.readMetadataFields(file)).value("EXIF:DateTimeOriginal"), "2021:05:31 14:34:08");

        QVERIFY(!failureOf(service.setDateOnly(file, QDateTime(QDate(2024, 3, 3), QTime(23, 59)))));
        // The day changes to 2024-03-03, the time 14:34:08 is kept, and the 23:59 passed in is
        // ignored.
        QCOMPARE(await(service.readMetadataFields(file)).value("EXIF:DateTimeOriginal"), "2024:03:03 14:34:08");

        // Field edits and a shift in one write: both land, and the file's
        // modification time moves with the dates.
        const QDateTime modifiedBefore = QFileInfo(file).lastModified();
        QVERIFY(!failureOf(service.writeFieldsAndAdjustDates(file, {{"XMP:Title", "T"}, {"IPTC:City", "Bern"}}, -61)));
        const QMap<QString, QString> fields = await(service.readMetadataFields(file));
        // -61 s from 14:34:08 gives 14:33:07, and the modification time moves back by the same 61
        // s.
        QCOMPARE(fields.value("EXIF:DateTimeOriginal"), "2024:03:03 14:33:07");
        QCOMPARE(fields.value("XMP:Title"), "T");
        QCOMPARE(fields.value("IPTC:City"), "Bern");
        QCOMPARE(QFileInfo(file).lastModified(), modifiedBefore.addSecs(-61));
    }

    // exiftool replaces the file only after a complete write: a failed or
    // refused write leaves it byte for byte.
    void failedWritesLeaveTheFileUntouched()
    {
        const QString text = TestFiles::createFile(path("notes.jpg"), "plain text, not a picture\n");
        const QString photo = makePhoto("kept.jpg");
        const QByteArray textBefore = TestFiles::readAll(text), photoBefore = TestFiles::readAll(photo);
        ExifToolService service(real(), m_mode);
        const auto failure = failureOf(service.writeField(text, "IPTC:City", "x"));
        QVERIFY(failure);
        // Writing to a text file named .jpg fails with the tag name first, and neither file
        // changes.
        QVERIFY(failure->message().startsWith("IPTC:City: "));
        // The "<" copy and the FileName rename are refused before running, so no moved.jpg
        // appears.
        QVERIFY(failureOf(service.writeFields(photo, {{"ThumbnailImage<", "/etc/passwd"}})));
        QVERIFY(failureOf(service.writeFields(photo, {{"FileName", "moved.jpg"}})));
        QCOMPARE(TestFiles::readAll(text), textBefore);
        QCOMPARE(TestFiles::readAll(photo), photoBefore);
        QVERIFY(!QFile::exists(path("moved.jpg")));
    }

    // exiftool exits with 0 while leaving part of a write undone: the write
    // fails with exiftool's words and the file stays byte for byte.
    void incompleteWritesFailAndLeaveTheFile_data()
    {
        QTest::addColumn<QVariantMap>("fields");
        QTest::addColumn<QString>("said");
        const QString longCity(40, u'y'); // IPTC:City holds 32 bytes
        // In each row exiftool exits with 0 but reports part of the write as undone. The failure
        // message must contain the quoted words.
        QTest::newRow("unknown tag beside a good one")
            << QVariantMap{{"XMP:Title", "T"}, {"XMP:Bogus", "1"}} << "Tag 'XMP:Bogus' is not defined";
        QTest::newRow("invalid date value beside a good one")
            << QVariantMap{{"XMP:Title", "T"}, {"EXIF:DateTimeOriginal", "2024:13:45 10:00:00"}}
            << "Month '13' out of range";
        QTest::newRow("IPTC text cut to its limit") << QVariantMap{{"IPTC:City", longCity}} << "exceeds length limit";
        QTest::newRow("IPTC cut, XMP holds other text")
            << QVariantMap{{"IPTC:City", longCity}, {"XMP:City", "other"}} << "exceeds length limit";
        // A PNG tag on a JPEG writes nothing: "0 image files updated".
        QTest::newRow("tag of another format") << QVariantMap{{"PNG:Comment", "x"}} << "0 image files updated";
    }

    void incompleteWritesFailAndLeaveTheFile()
    {
        QFETCH(QVariantMap, fields);
        QFETCH(QString, said);
        const QString file = makePhoto(QStringLiteral("incomplete-%1.jpg").arg(QTest::currentDataTag()));
        ExifToolService service(real(), m_mode);
        // The photo first gets known metadata, so the bytes compared later hold more than the bare
        // JPEG.
        QVERIFY(!failureOf(service.writeFields(file, {{"XMP:Title", "before"}, {"IPTC:City", "Bern"}})));
        const QByteArray before = TestFiles::readAll(file);
        QMap<QString, QString> edits;
        for (auto it = fields.constBegin(); it != fields.constEnd(); ++it)
            edits.insert(it.key(), it.value().toString());
        const auto failure = failureOf(service.writeFields(file, edits));
        QVERIFY(failure);
        QVERIFY2(failure->message().contains(said), qPrintable(failure->message()));
        QCOMPARE(TestFiles::readAll(file), before);
        // No temporary file with the service's name prefix is left beside the photo.
        QCOMPARE(TestFiles::entryNames(m_dir.path()).filter(".quorvela-"), QStringList());
        // Single-edit rows are repeated through writeField, whose message starts with the tag name
        // and which also leaves the file unchanged.
        if (edits.size() == 1) { // the same through writeField
            const auto single = failureOf(service.writeField(file, edits.firstKey(), edits.first()));
            QVERIFY(single);
            QVERIFY(single->message().startsWith(edits.firstKey() + ": "));
            QCOMPARE(TestFiles::readAll(file), before);
        }
    }

    // What exiftool does without a word that is still the asked-for result.
    void completeWritesWithNotesSucceed()
    {
        const QString file = makePhoto("notes-ok.jpg");
        ExifToolService service(real(), m_mode);
        // A keyword past IPTC's 64 bytes is cut there, but XMP holds it whole.
        const QString keyword = QString(70, u'k');
        // Past IPTC's limit the keyword is cut, yet the write succeeds because XMP holds it whole.
        QVERIFY(!failureOf(service.writeAIMetadata(file, "d", {keyword, "short"})));
        QMap<QString, QString> fields = await(service.readMetadataFields(file));
        QCOMPARE(fields.value("XMP:Subject"), keyword + ", short");
        // Clearing a tag the file does not have changes nothing and is done.
        QVERIFY(!failureOf(service.deleteField(file, "XMP:Creator")));
        // Clearing a tag the file does not have succeeds through deleteField and through
        // writeField with an empty value.
        QVERIFY(!failureOf(service.writeField(file, "EXIF:Artist", "")));
    }

    // IPTC text stored without the UTF-8 marker (Latin-1, IPTC's default) is
    // converted when a write adds the marker, so every field reads back as it
    // was, through exiftool and through exiv2.
    void latin1IptcIsConvertedWhenIptcIsWritten_data()
    {
        QTest::addColumn<int>("operation");
        QTest::addColumn<QString>("charset"); // how the fixture's IPTC is stored, without the marker
        // Two stored charsets times four IPTC-writing operations make 8 rows.
        for (const char *charset : {"Latin", "UTF8"}) {
            QTest::addRow("%s, writeField", charset) << 0 << charset;
            QTest::addRow("%s, writeFields", charset) << 1 << charset;
            QTest::addRow("%s, writeAIMetadata", charset) << 2 << charset;
            QTest::addRow("%s, writeFieldsAndAdjustDates", charset) << 3 << charset;
        }
    }

    void latin1IptcIsConvertedWhenIptcIsWritten()
    {
        QFETCH(int, operation);
        QFETCH(QString, charset);
        const QString file = makePhoto(QStringLiteral("iptc-%1-%2.jpg").arg(charset).arg(operation));
        // The fixture stores IPTC in the chosen charset without setting CodedCharacterSet, so no
        // marker is present.
        QVERIFY(ImageFixtures::runExifTool(
            file, {"-charset", "iptc=" + charset, "-IPTC:City=Zürich", "-IPTC:By-line=José", "-IPTC:Keywords=café",
                   "-IPTC:Keywords=naïve", "-IPTC:Caption-Abstract=Grüße aus Genève", "-IPTC:Province-State=Zug"}));
        QVERIFY(!exiv2Iptc(file).contains("CharacterSet")); // no marker
        // Latin-1 bytes are not UTF-8; UTF-8 bytes written without the marker
        // are, and must not be converted a second time.
        QCOMPARE(exiv2Iptc(file).contains("Zürich"), charset == "UTF8");

        // Fields the operation does not touch must keep their text; each case below adds or
        // replaces what it writes.
        QMap<QString, QString> expected = {{"IPTC:City", "Zürich"},
                                           {"IPTC:By-line", "José"},
                                           {"IPTC:Keywords", "café, naïve"},
                                           {"IPTC:Caption-Abstract", "Grüße aus Genève"},
                                           {"IPTC:Province-State", "Zug"}};
        ExifToolService service(real(), m_mode);
        switch (operation) {
        case 0:
            QVERIFY(!failureOf(service.writeField(file, "IPTC:ObjectName", "Tïtel")));
            expected.insert("IPTC:ObjectName", "Tïtel");
            break;
        case 1:
            QVERIFY(!failureOf(service.writeFields(file, {{"IPTC:Keywords", "Москва, été"}, {"XMP:Title", "T"}})));
            expected.insert("IPTC:Keywords", "Москва, été");
            break;
        case 2:
            QVERIFY(!failureOf(service.writeAIMetadata(file, "Ein Hund — 犬", {"chien", "été"})));
            expected.insert("IPTC:Caption-Abstract", "Ein Hund — 犬");
            expected.insert("IPTC:Keywords", "chien, été");
            break;
        case 3:
            QVERIFY(!failureOf(service.writeFieldsAndAdjustDates(file, {{"IPTC:ObjectName", "Tïtel"}}, 3600)));
            expected.insert("IPTC:ObjectName", "Tïtel");
            break;
        }
        const QMap<QString, QString> fields = await(service.readMetadataFields(file));
        const QString exiv2 = exiv2Iptc(file);
        // A replacement character in exiv2's output means some IPTC bytes are not valid UTF-8, so
        // text was left unconverted.
        QVERIFY2(!exiv2.contains(QChar::ReplacementCharacter), qPrintable(exiv2));
        for (auto it = expected.constBegin(); it != expected.constEnd(); ++it) {
            QCOMPARE(fields.value(it.key()), it.value());
            // Keywords are checked one by one in exiv2's output, split on ", ".
            for (const QString &value : it.value().split(", "))
                QVERIFY2(exiv2.contains(value), qPrintable(it.key() + ": " + value + "\n" + exiv2));
        }
        // A second write finds the marker and converts nothing twice.
        QVERIFY(!failureOf(service.writeField(file, "IPTC:ObjectName", "Zweiter")));
        // A second write must not convert the city again; it still reads Zürich.
        QCOMPARE(await(service.readMetadataFields(file)).value("IPTC:City"), "Zürich");
    }

    // The argument-file cases through the real exiftool: every value reads
    // back as written, whichever way its command went.
    void argumentFileValuesRoundTrip_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("name");
        QTest::newRow("line break") << "one\ntwo"
                                    << "a.jpg";
        QTest::newRow("dollar") << "$HOME ${status} $"
                                << "b.jpg";
        QTest::newRow("at sign") << "@"
                                 << "c.jpg";
        // The value must be stored as the literal text, not replaced by the contents of that file.
        QTest::newRow("at sign and a path") << "@/etc/hostname"
                                            << "d.jpg";
        QTest::newRow("hash") << "#not a comment"
                              << "e.jpg";
        QTest::newRow("space after the equals sign") << " x"
                                                     << "f.jpg";
        QTest::newRow("spaces around") << "  x  "
                                       << "g.jpg";
        QTest::newRow("equals and a space") << "a= b"
                                            << "h.jpg";
        QTest::newRow("an option as the value") << "-stay_open"
                                                << "i.jpg";
        QTest::newRow("line break in the file name") << "v"
                                                     << "line\nbreak.jpg";
        QTest::newRow("file name starting with a hash") << "v"
                                                        << "#hash.jpg";
        QTest::newRow("line break and backslashes") << "a\\nb\nc\\"
                                                    << "j.jpg";
        QTest::newRow("carriage returns") << "a\rb\r"
                                          << "k.jpg";
        QTest::newRow("quotes and a tab after a line break") << "\"q\"\n\t'x'"
                                                             << "l.jpg";
        QTest::newRow("line break and a dollar") << "cost $5\nnext"
                                                 << "m.jpg";
        QTest::newRow("empty line break") << "\n"
                                          << "n.jpg";
    }

    // Both an XMP and an IPTC tag are written with each value. In persistent mode the row decides
    // the route, and the text must read back the same on either route.
    void argumentFileValuesRoundTrip()
    {
        QFETCH(QString, value);
        QFETCH(QString, name);
        const QString file = makePhoto(name);
        QVERIFY(!file.isEmpty());
        ExifToolService service(real(), m_mode);
        QVERIFY(!failureOf(service.writeField(file, "XMP:Title", value)));
        QVERIFY(!failureOf(service.writeField(file, "IPTC:ObjectName", value)));
        const QMap<QString, QString> fields = await(service.readMetadataFields(file));
        QCOMPARE(fields.value("XMP:Title"), value);
        QCOMPARE(fields.value("IPTC:ObjectName"), value);
    }

    // A description longer than one argument of a command line may be (the
    // system allows 128 KiB) is written whole; IPTC keeps its first 2000
    // bytes, as it does for any long caption.
    void longDescriptionsAreWritten_data()
    {
        QTest::addColumn<QString>("description");
        QString paragraph = "Waves roll onto the beach; a gull stands on the pier. ";
        QString oneLine;
        // Repeating the 54-character sentence passes 200000 characters, above the 128 KiB
        // per-argument limit. The second row puts a line break at every 1000th character.
        while (oneLine.size() < 200'000)
            oneLine += paragraph;
        QString lines = oneLine;
        for (qsizetype at = 1000; at < lines.size(); at += 1000)
            lines[at] = u'\n';
        QTest::newRow("one line") << oneLine;
        QTest::newRow("line breaks") << lines;
    }
    void longDescriptionsAreWritten()
    {
        QFETCH(QString, description);
        const QString file = makePhoto(QStringLiteral("long-%1.jpg").arg(QTest::currentDataTag()));
        ExifToolService service(real(), m_mode);
        const auto failure = failureOf(service.writeAIMetadata(file, description, {"beach", "gull"}));
        QVERIFY2(!failure, failure ? qPrintable(failure->message()) : "");
        const QMap<QString, QString> fields = await(service.readMetadataFields(file));
        // Sizes are compared first so a mismatch reports a length rather than printing 200000
        // characters. All the text is ASCII, so 2000 characters are IPTC's 2000 bytes.
        QCOMPARE(fields.value("XMP:Description").size(), description.size());
        QVERIFY(fields.value("XMP:Description") == description);
        QCOMPARE(fields.value("IPTC:Caption-Abstract"), description.left(2000));
        QCOMPARE(fields.value("XMP:Subject"), "beach, gull");
    }

    // Commands queued back to back, failing and succeeding in turn: each
    // file's answer is its own.
    void eachFileKeepsItsOwnError()
    {
        const QString photo = makePhoto("own-good.jpg");
        const QString text = TestFiles::createFile(path("own-text.jpg"), "not a picture\n");
        ExifToolService service(real(), m_mode);
        // All six commands are started before any result is awaited, so they queue back to back.
        // Each future must carry its own file's error or result.
        auto missingOne = service.readMetadata(path("own-missing-one.jpg"));
        auto good = service.readMetadata(photo);
        auto badWrite = service.writeFields(text, {{"XMP:Title", "T"}});
        auto goodWrite = service.writeFields(photo, {{"XMP:Title", "T"}});
        auto missingTwo = service.readMetadata(path("own-missing-two.jpg"));
        auto fields = service.readMetadataFields(photo);

        const auto first = failureOf(missingOne);
        QVERIFY(first);
        QVERIFY2(first->message().contains("own-missing-one.jpg"), qPrintable(first->message()));
        QCOMPARE(await(good).value("SourceFile").toString(), photo);
        const auto write = failureOf(badWrite);
        QVERIFY(write);
        QVERIFY2(!write->message().contains("missing"), qPrintable(write->message()));
        QVERIFY(!failureOf(goodWrite));
        const auto second = failureOf(missingTwo);
        QVERIFY(second);
        QVERIFY2(second->message().contains("own-missing-two.jpg"), qPrintable(second->message()));
        // The second missing file's error mentions neither the first missing file nor the text
        // file, so no error text leaks into a later command.
        QVERIFY(!second->message().contains("own-missing-one.jpg"));
        QVERIFY(!second->message().contains("own-text.jpg"));
        QCOMPARE(await(fields).value("XMP:Title"), "T");
        QCOMPARE(keptProcesses().size(), keeps() ? 1 : 0);
    }

    // The kept process killed from outside between two commands: the next
    // command starts another and runs.
    void keptProcessKilledBetweenCommands()
    {
        if (!keeps())
            QSKIP("only the kept process");
        const QString photo = makePhoto("killed.jpg");
        ExifToolService service(real(), m_mode);
        QVERIFY(!failureOf(service.readMetadata(photo)));
        const QList<qint64> before = keptProcesses();
        QCOMPARE(before.size(), 1);
        // SIGKILL from outside leaves the kept process a zombie ('Z') until its parent reaps it.
        QCOMPARE(::kill(pid_t(before[0]), SIGKILL), 0);
        QTRY_COMPARE(processState(before[0]), 'Z');
        QVERIFY(!failureOf(service.writeFields(photo, {{"XMP:Title", "after"}})));
        QCOMPARE(await(service.readMetadataFields(photo)).value("XMP:Title"), "after");
        // The next write starts a new kept process and reaps the old one, whose state then reads
        // 0.
        QCOMPARE(processState(before[0]), 0); // reaped
        const QList<qint64> after = keptProcesses();
        QCOMPARE(after.size(), 1);
        QVERIFY(after[0] != before[0]);
    }

    // exiftool reads the local time zone when it starts: a command after the
    // zone changed must not go to a process that still has the old one.
    void commandsSeeTheCurrentEnvironment()
    {
        const QByteArray oldZone = qgetenv("TZ");
        const auto restoreZone = qScopeGuard([&] {
            if (oldZone.isNull())
                qunsetenv("TZ");
            else
                qputenv("TZ", oldZone);
            ::tzset();
        });
        const QString photo = makePhoto("zone.jpg");
        ExifToolService service(real(), m_mode);
        for (const char *zone : {"UTC", "Asia/Tokyo"}) {
            qputenv("TZ", zone);
            ::tzset();
            // setDates also sets the file's modification time from local time. With the same
            // wall-clock time in UTC and in Tokyo, the stored instant must follow the zone current
            // at each command.
            QVERIFY(!failureOf(service.setDates(photo, QDateTime(QDate(2021, 6, 1), QTime(12, 0)))));
            const QDateTime expected(QDate(2021, 6, 1), QTime(12, 0), QTimeZone(zone));
            // The mtime must equal 12:00 in the zone just set, so a kept process still holding the
            // earlier zone would fail here.
            QCOMPARE(QFileInfo(photo).lastModified().toSecsSinceEpoch(), expected.toSecsSinceEpoch());
        }
    }

    void missingFileFails()
    {
        ExifToolService service(real(), m_mode);
        QVERIFY(failureOf(service.readMetadata(path("absent.jpg"))));
        // For a missing file, readMetadata fails while readMetadataFields returns an empty map.
        QVERIFY(await(service.readMetadataFields(path("absent.jpg"))).isEmpty());
    }
};

// The test class needs a constructor argument, so a custom main runs QTest::qExec once per mode
// with the same arguments. The failure counts are summed into the exit code.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    int failures = 0;
    for (const auto mode : {ExifToolService::ProcessMode::persistent, ExifToolService::ProcessMode::perCommand}) {
        qInfo("Process mode: %s", mode == ExifToolService::ProcessMode::persistent ? "persistent" : "per command");
        TestExifToolService test(mode);
        failures += QTest::qExec(&test, argc, argv);
    }
    return failures;
}
#include "tst_exiftoolservice.moc"
