#include "FileFaults.h"
#include "support/AnalysisServiceTest.h"
#include "support/FakeVisionPeer.h"
#include "support/FutureWait.h"
#include "support/ImageFixtures.h"
#include "support/TestFiles.h"

#include "models/FileItem.h"
#include "platform/LogSink.h"
#include "platform/ServiceAddresses.h"
#include "services/AIAnalysisService.h"
#include "services/ExifToolService.h"
#include "services/LLMProviderFactory.h"
#include "services/MarkdownService.h"
#include "services/MetadataService.h"
#include "services/OllamaProcessManager.h"
#include "services/OllamaService.h"

#include <QDir>
#include <QTest>

namespace {
// Makes a file refuse to be replaced or removed while the object lives, with
// the folder around it still open to new files: the immutable attribute,
// which only root may set. Permission bits cannot do this, as replacing a
// file is a change of its folder.
class ImmutableFile
{
public:
    explicit ImmutableFile(const QString &path) : m_path(path)
    {
        m_active = ::geteuid() == 0 && FileFaults::runQuietly(QStringLiteral("chattr"), {QStringLiteral("+i"), path});
    }
    ~ImmutableFile()
    {
        if (m_active)
            FileFaults::runQuietly(QStringLiteral("chattr"), {QStringLiteral("-i"), m_path});
    }
    ImmutableFile(const ImmutableFile &) = delete;
    ImmutableFile &operator=(const ImmutableFile &) = delete;
    bool isActive() const { return m_active; }

private:
    QString m_path;
    bool m_active = false;
};
} // namespace

// What a batch analysis and the side file do when a write fails on the way:
// the old side file stays whole, no temporary is left behind, and each failed
// photo is listed once.
class AnalysisSideFileFaultsTest : public AnalysisServiceTest
{
    Q_OBJECT
    QStringList m_log;
    QList<int> m_errors;

    QFuture<void> batch(const QList<FileItem> &files, const AIAnalysisSettings &s)
    {
        return m_service->analyzeBatch(
            files, s,
            [this](int, int, const QString &, const QList<AIAnalysisService::ImageError> &errors) {
                m_errors.append(int(errors.size()));
            },
            this);
    }

    QStringList folderEntries() const
    {
        return QDir(m_folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    }

private Q_SLOTS:
    void init()
    {
        createPhotoFolder();
        buildServices();
        m_log.clear();
        m_errors.clear();
        LogSink::setSink([this](const LogRecord &record) { m_log.append(record.line); });
        QVERIFY(waitFor(configureService()));
    }

    void cleanup()
    {
        destroyServices();
        LogSink::setSink({});
    }

    // The side file cannot be replaced (the new text is written to its
    // temporary, and the rename over the old file is refused): the save
    // fails, the temporary is removed and the old file stays byte for byte;
    // in a batch the photo is listed once and its old entry stays.
    void refusedReplacementKeepsTheOldSideFile()
    {
        const QString photo = jpeg(QStringLiteral("barn.jpg"));
        m_peer->setAnswer(QStringLiteral("An old barn.\nTags: barn\n"));
        QFuture<void> first = batch({FileItem(photo)}, settings(false, true, false));
        QVERIFY(waitFor(first));
        const QString sideFile = MarkdownService::sideFilePath(m_folder);
        const QByteArray before = TestFiles::readAll(sideFile);
        QVERIFY(before.contains("An old barn."));
        const QStringList entries = folderEntries();

        ImmutableFile locked(sideFile);
        if (!locked.isActive())
            QSKIP("needs root and a file system with the immutable attribute");

        const auto saved =
            m_markdown
                ->saveAnalysis(
                    photo,
                    AnalysisResult{QStringLiteral("New."), {}, QStringLiteral("m"), QDateTime::currentDateTime()},
                    std::nullopt, FileItem(photo))
                .result();
        QVERIFY(!saved.ok());
        QVERIFY(saved.error->contains(QStringLiteral("index.md")));
        QCOMPARE(folderEntries(), entries);
        QCOMPARE(TestFiles::readAll(sideFile), before);

        m_errors.clear();
        m_log.clear();
        m_peer->setAnswer(QStringLiteral("A new barn.\nTags: barn\n"));
        QFuture<void> second = batch({FileItem(photo)}, settings(false, true, false));
        QVERIFY(waitFor(second));
        QCOMPARE(failureText(second), QString());
        QCOMPARE(m_errors.last(), 1);
        QCOMPARE(m_log.filter(QStringLiteral("Error processing barn.jpg: ")).size(), 1);
        QCOMPARE(folderEntries(), entries);
        QCOMPARE(TestFiles::readAll(sideFile), before);
    }

    // Writing into the image itself fails inside a batch: logged once, the
    // photo still counts as analysed and its side-file entry is written.
    void refusedImageMetadataInABatchIsOnlyLogged()
    {
        // A PNG under a GIF name: it decodes, but exiftool refuses to write it.
        const QString path = m_folder + QStringLiteral("/fake.gif");
        QVERIFY(ImageFixtures::makePng(path, 32, 32));
        const QString photo = jpeg(QStringLiteral("barn.jpg"));
        m_peer->setAnswer(QStringLiteral("A barn.\nTags: barn\n"));
        QFuture<void> run = batch({FileItem(path), FileItem(photo)}, settings(false, true, true));
        QVERIFY(waitFor(run));
        QCOMPARE(failureText(run), QString());
        QCOMPARE(m_errors.last(), 0);
        QCOMPARE(m_log.filter(QStringLiteral("Failed to write metadata to fake.gif: ")).size(), 1);
        QCOMPARE(m_log.filter(QStringLiteral("Failed to write metadata")).size(), 1);
        const auto saved = MarkdownService::loadFolderMetadataNow(m_folder);
        QVERIFY(saved.ok() && saved.value);
        QVERIFY(MarkdownService::storedAnalysis(*saved.value, path));
        QVERIFY(MarkdownService::storedAnalysis(*saved.value, photo));
    }
};

QTEST_GUILESS_MAIN(AnalysisSideFileFaultsTest)
#include "tst_analysissidefilefaults.moc"
