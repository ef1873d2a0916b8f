// A name that is not valid UTF-8 is listed with stray bytes kept apart (see
// FileNames); encoded again, its path names another file when one is spelled
// with the replacement character or "?". Every command that takes such a path
// must refuse it with one message and leave that other file alone.

#include "models/Template.h"
#include "platform/FileNames.h"
#include "platform/ImageLoader.h"
#include "platform/imaging/FileImageEncoder.h"
#include "preview/PreviewImage.h"
#include "services/ExifToolService.h"
#include "services/FileSystemService.h"
#include "services/ImageEncoder.h"
#include "services/MarkdownService.h"
#include "services/MetadataService.h"
#include "services/TemplateApplyRun.h"
#include "services/ThumbnailService.h"
#include "support/FutureWait.h"
#include "support/ImageFixtures.h"
#include "support/TestFiles.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <unistd.h>

#include <functional>

namespace {

// What an entry point did with the path: whether it reported success, and
// the text it gave when it did not.
struct Outcome
{
    // Entry points that answer with no result leave this false and give no message.
    bool succeeded = false;
    QString message;
};

// Runs the call and returns the what() text of any std::exception it throws, read as UTF-8, or an
// empty string if it returns normally. Exceptions of other types are not caught.
QString exceptionText(const std::function<void()> &call)
{
    try {
        call();
    } catch (const std::exception &error) {
        return QString::fromUtf8(error.what());
    }
    return {};
}

} // namespace

class UnrepresentableNamesTest : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> m_root;
    QString m_badPath;                   // the listed path, stray byte kept apart
    QStringList m_lookAlikes;            // files an encoded look-alike could name
    // Maps each guarded path to its bytes as init left them: both look-alikes and the side file.
    QHash<QString, QByteArray> m_before; // look-alikes and the side file

    QString folder() const { return m_root->path(); }

    // The entry points, each handed the listed path.
    Outcome run(const QString &entry)
    {
        // Each branch builds its own service or run, so no state carries from one data row to the
        // next.
        const QString path = m_badPath;
        if (entry == QLatin1String("rename")) {
            FileSystemService service;
            FileItem item;
            item.path = path;
            item.name = QFileInfo(path).fileName();
            // Targets renamed.jpg in the same folder, so any file the rename wrongly creates shows
            // up in the folder listing check.
            const FileSystemService::RenamePreview preview{
                item, QStringLiteral("renamed.jpg"), folder() + QStringLiteral("/renamed.jpg"), false, {}};
            const auto result = service.executeRenames({preview});
            return {result.ok(), result.error ? result.error->message : QString()};
        }
        if (entry == QLatin1String("writeField")) {
            ExifToolService exifTool;
            const QFuture<void> write =
                exifTool.writeField(path, QStringLiteral("XMP:Title"), QStringLiteral("changed"));
            // Waits up to 60 seconds; failureText is empty when the future finished without a
            // failure.
            waitFor(write, 60'000);
            const QString failure = failureText(write);
            return {failure.isEmpty(), failure};
        }
        if (entry == QLatin1String("readMetadata")) {
            ExifToolService exifTool;
            const QFuture<QJsonObject> read = exifTool.readMetadata(path);
            waitFor(read, 60'000);
            const QString failure = failureText(read);
            return {failure.isEmpty(), failure};
        }
        if (entry == QLatin1String("markdown save")) {
            MarkdownService markdown;
            const auto saved =
                markdown
                    .saveAnalysis(path, AnalysisResult{QStringLiteral("A cat"), {}, QStringLiteral("m"), {}},
                                  std::nullopt, FileItem(path))
                    .result();
            return {saved.ok(), saved.error.value_or(QString())};
        }
        if (entry == QLatin1String("markdown read")) {
            MarkdownService markdown;
            const auto read = markdown.getAnalysis(path).result();
            return {read.ok(), read.error.value_or(QString())};
        }
        if (entry == QLatin1String("markdown has")) {
            MarkdownService markdown;
            // Gives no message, so a refusal shows up only as false.
            return {markdown.hasAnalysis(path).result(), {}};
        }
        if (entry == QLatin1String("image facts")) {
            MetadataService metadata;
            const QFuture<std::optional<FileMetadata>> facts = metadata.metadata(path);
            waitFor(facts, 60'000);
            // A refusal shows as an empty optional.
            return {facts.result().has_value(), {}};
        }
        if (entry == QLatin1String("template apply")) {
            // A plain copy: the row's own work, with no encoding that could
            // refuse the path first.
            const Template copy{QUuid::createUuid(), QStringLiteral("Copy"), std::nullopt,
                                std::nullopt,        std::nullopt,           std::nullopt};
            TemplateService::OrganizationPreview row;
            row.id = QUuid::createUuid();
            row.sourceItem = FileItem(path);
            row.destinationFolder = folder();
            row.destinationFile = folder() + QStringLiteral("/copy.jpg");
            ExifToolService exifTool;
            // The run reports its end through FileBatchRun::finished and keeps a status for each
            // row, keyed by the source item's id.
            TemplateApplyRun run({row}, copy, exifTool);
            QSignalSpy finished(&run, &FileBatchRun::finished);
            run.start();
            if (!finished.wait(60'000))
                return {false, QStringLiteral("the run did not finish")};
            const FileProcessingStatus status = run.status(row.sourceItem.id);
            return {status.state == FileProcessingStatus::State::completed, status.message};
        }
        if (entry == QLatin1String("preview"))
            return {PreviewImage::load(path) != nullptr, {}};
        if (entry == QLatin1String("thumbnail"))
            return {ThumbnailService::makeThumbnailImage(path, QSize(64, 64)).has_value(), {}};
        if (entry == QLatin1String("template encoder")) {
            const FileImageEncoder::Result result =
                FileImageEncoder::encode({path, FileImageEncoder::OutputFormat::jpeg, 0.85, {}});
            // The result is a variant, and get_if gives the error alternative, or null when
            // encoding succeeded.
            const auto *error = std::get_if<FileImageEncoderError>(&result);
            return {error == nullptr, error ? error->message : QString()};
        }
        if (entry == QLatin1String("request encoder")) {
            // ImageEncoder reports failure by throwing, and exceptionText turns the throw into the
            // message.
            const QString failure = exceptionText([&] { ImageEncoder::encodeImage(path, 512); });
            return {failure.isEmpty(), failure};
        }
        // Stops the test run, so a misspelled entry in the data rows cannot pass as a refusal.
        qFatal("unknown entry point");
    }

private Q_SLOTS:
    void init()
    {
        m_root = std::make_unique<QTemporaryDir>();
        QVERIFY(m_root->isValid());
        // The real file: its name holds the byte 0xFF, which no UTF-8 text spells.
        const QByteArray badName = QFile::encodeName(folder()) + "/bad\xFF.jpg";
        // O_EXCL makes creation fail if the file already exists, so the check below proves this
        // exact name was made here.
        const int fd = ::open(badName.constData(), O_WRONLY | O_CREAT | O_EXCL, 0644);
        QVERIFY(fd >= 0);
        ::close(fd);
        // Decoded the same way a directory listing decodes it, so m_badPath is the path the
        // commands would be handed.
        m_badPath = folder() + u'/' + FileNames::decode(QByteArrayView("bad\xFF.jpg"));
        QVERIFY(!FileNames::isRepresentable(m_badPath));
        // Photos under the names the listed path turns into when encoded.
        m_lookAlikes = {folder() + QStringLiteral("/bad\uFFFD.jpg"), folder() + QStringLiteral("/bad?.jpg")};
        // Encoding the listed path lands on the bytes of one of the two look-alikes; that
        // collision is what each entry point must not follow.
        QVERIFY(QFile::encodeName(m_badPath) == QFile::encodeName(m_lookAlikes[0]) ||
                QFile::encodeName(m_badPath) == QFile::encodeName(m_lookAlikes[1]));
        m_before.clear();
        for (const QString &lookAlike : std::as_const(m_lookAlikes)) {
            // Real JPEGs, so the image readers would succeed if they opened a look-alike by
            // mistake.
            QVERIFY(ImageFixtures::makeJpeg(lookAlike, 64, 48));
            m_before.insert(lookAlike, TestFiles::readAll(lookAlike));
        }
        // Each look-alike has its analysis in the folder's side file.
        for (const QString &lookAlike : std::as_const(m_lookAlikes))
            QVERIFY(MarkdownService::saveAnalysisNow(
                        lookAlike, AnalysisResult{QStringLiteral("A look-alike"), {}, QStringLiteral("m"), {}},
                        std::nullopt, FileItem(lookAlike))
                        .ok());
        // The side file is snapshotted after both analyses are saved, so any later write to it
        // counts as a change.
        const QString sideFile = MarkdownService::sideFilePath(folder());
        m_before.insert(sideFile, TestFiles::readAll(sideFile));
    }

    void everyEntryPointRefusesTheName_data()
    {
        QTest::addColumn<QString>("entry");
        // Rows with true must carry the refusal text; the others are judged only on having no
        // result.
        QTest::addColumn<bool>("reportsText"); // false: the entry answers with no result, not a text
        QTest::newRow("batch rename") << QStringLiteral("rename") << true;
        QTest::newRow("exiftool write") << QStringLiteral("writeField") << true;
        QTest::newRow("exiftool read") << QStringLiteral("readMetadata") << true;
        QTest::newRow("side file save") << QStringLiteral("markdown save") << true;
        QTest::newRow("side file read") << QStringLiteral("markdown read") << true;
        QTest::newRow("side file lookup") << QStringLiteral("markdown has") << false;
        QTest::newRow("image facts") << QStringLiteral("image facts") << false;
        QTest::newRow("template apply") << QStringLiteral("template apply") << true;
        QTest::newRow("preview") << QStringLiteral("preview") << false;
        QTest::newRow("thumbnail") << QStringLiteral("thumbnail") << false;
        QTest::newRow("template and resize encoder") << QStringLiteral("template encoder") << true;
        QTest::newRow("model request encoder") << QStringLiteral("request encoder") << true;
    }

    void everyEntryPointRefusesTheName()
    {
        QFETCH(QString, entry);
        QFETCH(bool, reportsText);
        // Listed before the call, so a created or renamed file shows up as a difference
        // afterwards.
        const QStringList entriesBefore = TestFiles::entryNames(folder());

        const Outcome outcome = run(entry);

        QVERIFY2(!outcome.succeeded, qPrintable(outcome.message));
        if (reportsText)
            QVERIFY2(outcome.message.contains(FileNames::refusalText(m_badPath)), qPrintable(outcome.message));
        // Nothing was touched: no look-alike or side file changed, nothing
        // made or renamed.
        for (auto kept = m_before.cbegin(); kept != m_before.cend(); ++kept)
            QVERIFY2(TestFiles::readAll(kept.key()) == kept.value(), qPrintable(kept.key()));
        QCOMPARE(TestFiles::entryNames(folder()), entriesBefore);
    }

    // The refusal shows the stray byte as a literal \xFF escape in the file name.
    void theRefusalNamesTheFileWithItsByte()
    {
        QCOMPARE(FileNames::refusalText(m_badPath),
                 QStringLiteral("“bad\\xFF.jpg” cannot be used: its name is not valid UTF-8. Rename it in the file "
                                "manager."));
    }

    // The {original} pattern keeps the name, yet the preview is still flagged as a conflict, with
    // the refusal text as its reason. The bad name is therefore caught before any rename runs.
    void renamePreviewsMarkSuchANameAsAConflict()
    {
        FileSystemService service;
        FileItem item;
        item.path = m_badPath;
        item.name = QFileInfo(m_badPath).fileName();
        Template keepName;
        keepName.name = QStringLiteral("Same");
        keepName.renamingPattern = QStringLiteral("{original}");
        const auto previews = service.generateRenamePreviews({item}, keepName, {});
        QCOMPARE(previews.size(), 1);
        QVERIFY(previews.first().hasConflict);
        QCOMPARE(previews.first().conflictReason, FileNames::refusalText(m_badPath));
    }
};

QTEST_GUILESS_MAIN(UnrepresentableNamesTest)
#include "tst_unrepresentablenames.moc"
