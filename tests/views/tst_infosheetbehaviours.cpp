/*
 * Drives the information sheet end to end against a real exiftool. Each test gets a fresh AppState
 * from init, writes a small JPEG tagged with an EXIF Artist, opens a FileInfoView on it and waits
 * for the ExifTool read to end before checking widgets found by object name. LogSink sends every
 * log line into m_log so a test can check what was reported. One test swaps in FailingAnalysis so
 * that reading the stored analysis throws. The helpers find a tag row's value text, the visible
 * Edit Field dialog and a dialog button by its text.
 */
#include "metadata/AnalysisGateway.h"
#include "metadata/FileInfoModel.h"
#include "metadata/MetadataEditorModel.h"
#include "platform/LogSink.h"
#include "services/ExifToolService.h"
#include "state/AppState.h"
#include "support/FakeItems.h"
#include "support/ImageFixtures.h"
#include "support/TestFiles.h"
#include "views/info/ExifMetadataSection.h"
#include "views/info/FileInfoView.h"
#include "views/info/MetadataEditorSheet.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>

#include <stdexcept>

namespace {

// The stored analysis cannot be read.
class FailingAnalysis : public AnalysisGateway
{
public:
    // Returns a future that already holds a runtime_error, so whoever awaits it meets the failure
    // at once; the test then looks for this message in the log.
    QFuture<std::optional<AnalysisResult>> storedAnalysis(const FileItem &) override
    {
        return QtFuture::makeExceptionalFuture<std::optional<AnalysisResult>>(
            std::make_exception_ptr(std::runtime_error("index.md is unreadable")));
    }
    // The other overrides return ready or empty values, so only the stored-analysis path fails.
    QFuture<AnalysisReadiness> checkReadiness() override { return QtFuture::makeReadyFuture(AnalysisReadiness{}); }
    AIAnalysisSettings analysisSettings() const override { return {}; }
    QFuture<AnalysisResult> analyzeImage(const FileItem &, const AIAnalysisSettings &) override
    {
        // A default-constructed QFuture that never carries a result.
        return QFuture<AnalysisResult>();
    }
};

// Looks up the row named "tag:" plus the full key, e.g. "tag:EXIF:Artist", then its "tagValue"
// label. It returns an empty string when either is missing, so a QTRY_COMPARE keeps retrying
// instead of dereferencing null.
QString tagValue(QWidget *section, const QString &fullKey)
{
    QWidget *row = section->findChild<QWidget *>(QStringLiteral("tag:") + fullKey);
    QLabel *value = row ? row->findChild<QLabel *>(QStringLiteral("tagValue")) : nullptr;
    return value ? value->text() : QString();
}

QDialog *editFieldDialog(QWidget *sheet)
{
    // Several children may carry this name, so only a visible one counts; nullptr means no Edit
    // Field dialog is showing.
    for (QDialog *dialog : sheet->findChildren<QDialog *>(QStringLiteral("editFieldDialog")))
        if (dialog->isVisible())
            return dialog;
    return nullptr;
}

QPushButton *dialogButton(QDialog *dialog, const QString &text)
{
    // Searches the dialog's button box for a push button whose text is exactly `text`; nullptr
    // when none matches.
    for (QPushButton *button : dialog->findChild<QDialogButtonBox *>()->findChildren<QPushButton *>())
        if (button->text() == text)
            return button;
    return nullptr;
}

} // namespace

// The information sheet's reads and writes as the user meets them: a stored
// analysis that cannot be read, "Refresh metadata", the "Edit Field" dialog
// and Edit All closed while it saves. exiftool is the real one.
class TestInfoSheetBehaviours : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;
    // Built in init and dropped in cleanup, so each test starts from a fresh application state.
    std::unique_ptr<AppState> m_appState;
    // Filled by the sink installed in initTestCase and emptied in init before each test.
    QStringList m_log;

    QString taggedJpeg(const QString &name)
    {
        const QString jpeg = m_dir.filePath(name);
        // Returns an empty string if writing the JPEG or tagging it fails; callers check for that
        // first.
        if (!ImageFixtures::makeJpeg(jpeg, 32, 32) || !ImageFixtures::runExifTool(jpeg, {"-EXIF:Artist=Ann"}))
            return {};
        return jpeg;
    }

    // Opens the sheet of `jpeg` and waits for its tags.
    bool openSheet(FileInfoView &sheet)
    {
        sheet.show();
        // Two waits of up to 30 s each: the section must exist, then the ExifTool read must end.
        // The EXIF group is expanded afterwards so its rows are shown.
        if (!QTest::qWaitFor([&] { return sheet.allMetadataSection(); }, 30000) ||
            !QTest::qWaitFor([&] { return !sheet.model().isLoadingExifMetadata(); }, 30000))
            return false;
        sheet.allMetadataSection()->setGroupExpanded(QStringLiteral("EXIF"), true);
        return true;
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Keeps only each record's line text.
        LogSink::setSink([this](const LogRecord &record) { m_log.append(record.line); });
    }
    void init()
    {
        m_appState = std::make_unique<AppState>();
        m_log.clear();
    }
    void cleanup() { m_appState.reset(); }

    void unreadableStoredAnalysisIsLoggedAndShowsNone()
    {
        // Declared before the sheet, so it is destroyed after it and outlives any use the sheet
        // makes of it.
        FailingAnalysis analysis;
        FileInfoServices services;
        services.thumbnail = [](const QString &) { return QtFuture::makeReadyFuture(std::optional<QImage>()); };
        services.metadata = [](const QString &) { return QtFuture::makeReadyFuture(std::optional<FileMetadata>()); };
        services.analysis = &analysis;
        FileInfoView sheet(DisplayItem::single(FakeItems::item("a.jpg")), services);
        QSignalSpy analysisChanged(&sheet.model(), &FileInfoModel::analysisChanged);
        sheet.show();
        // Waits for at least one analysisChanged. After it the model holds no analysis, and
        // exactly one failure line carries the exception's message.
        QTRY_VERIFY(!analysisChanged.isEmpty());
        QVERIFY(!sheet.model().aiAnalysis());
        const QStringList failures = m_log.filter(QStringLiteral("Failed to load AI analysis: "));
        QCOMPARE(failures.size(), 1);
        QVERIFY(failures.first().contains(QStringLiteral("index.md is unreadable")));
    }

    void refreshShowsLoadingThenTheTagsAsNowWritten()
    {
        const QString jpeg = taggedJpeg("refresh.jpg");
        QVERIFY(!jpeg.isEmpty());
        FileInfoView sheet(*m_appState, DisplayItem::single(FileItem(jpeg)));
        QVERIFY(openSheet(sheet));
        ExifMetadataSection *section = sheet.allMetadataSection();
        QCOMPARE(tagValue(section, "EXIF:Artist"), QStringLiteral("Ann"));
        // Rewrites the file behind the sheet with -overwrite_original, so the shown "Ann" stays
        // stale until a refresh.
        QVERIFY(ImageFixtures::runExifTool(jpeg, {"-overwrite_original", "-EXIF:Artist=Bea"}));

        QCOMPARE(section->refreshButton()->toolTip(), QStringLiteral("Refresh metadata"));
        section->refreshButton()->click();
        // While it reads: the loading row, no Refresh or Edit All button.
        QVERIFY(sheet.model().isLoadingExifMetadata());
        QVERIFY(!section->refreshButton()->isVisible());
        QVERIFY(!section->editAllButton()->isVisible());
        bool loadingText = false;
        // The loading row is found by its text among labels that are not hidden.
        for (QLabel *label : section->findChildren<QLabel *>())
            loadingText |= !label->isHidden() && label->text() == QStringLiteral("Loading metadata with ExifTool...");
        QVERIFY(loadingText);
        // Once the read ends, Refresh is back and the row shows the new value.
        QTRY_VERIFY_WITH_TIMEOUT(!sheet.model().isLoadingExifMetadata(), 30000);
        QVERIFY(section->refreshButton()->isVisible());
        QTRY_COMPARE(tagValue(section, "EXIF:Artist"), QStringLiteral("Bea"));
    }

    void editFieldCancelWritesNothingAndSaveWritesTheField()
    {
        const QString jpeg = taggedJpeg("edit.jpg");
        QVERIFY(!jpeg.isEmpty());
        FileInfoView sheet(*m_appState, DisplayItem::single(FileItem(jpeg)));
        QVERIFY(openSheet(sheet));
        ExifMetadataSection *section = sheet.allMetadataSection();
        // Byte snapshot, so Cancel can be shown to leave the file unchanged byte for byte.
        const QByteArray before = TestFiles::readAll(jpeg);
        // Looks the edit button up again on each call rather than keeping a pointer, so a rebuilt
        // row is still found.
        auto edit = [&] {
            QWidget *row = section->findChild<QWidget *>(QStringLiteral("tag:EXIF:Artist"));
            return row ? row->findChild<QToolButton *>(QStringLiteral("editButton")) : nullptr;
        };
        QVERIFY(edit());

        edit()->click();
        QDialog *dialog = nullptr;
        // The extra parentheses mark the assignment inside the condition; `dialog` keeps the
        // visible dialog once one is found.
        QTRY_VERIFY((dialog = editFieldDialog(&sheet)));
        auto *field = dialog->findChild<QLineEdit *>();
        QCOMPARE(field->text(), QStringLiteral("Ann"));
        field->setText(QStringLiteral("Cid"));
        dialogButton(dialog, QStringLiteral("Cancel"))->click();
        QTRY_VERIFY(!editFieldDialog(&sheet));
        // Lets queued events run before the bytes are compared, so any write that Cancel set off
        // would already show.
        QCoreApplication::processEvents();
        QCOMPARE(TestFiles::readAll(jpeg), before);
        QCOMPARE(tagValue(section, "EXIF:Artist"), QStringLiteral("Ann"));

        edit()->click();
        QTRY_VERIFY((dialog = editFieldDialog(&sheet)));
        field = dialog->findChild<QLineEdit *>();
        field->setText(QStringLiteral("Dee"));
        dialogButton(dialog, QStringLiteral("Save"))->click();
        QTRY_VERIFY(!editFieldDialog(&sheet));
        // Written, then read again into the section.
        QTRY_COMPARE_WITH_TIMEOUT(tagValue(section, "EXIF:Artist"), QStringLiteral("Dee"), 30000);
        // A successful save leaves the error label hidden.
        QVERIFY(section->errorLabel()->isHidden());
    }

    void editAllClosedDuringASaveStillWrites()
    {
        const QString jpeg = taggedJpeg("closed.jpg");
        QVERIFY(!jpeg.isEmpty());
        FileInfoView sheet(*m_appState, DisplayItem::single(FileItem(jpeg)));
        QVERIFY(openSheet(sheet));
        // On the heap with the sheet as parent and WA_DeleteOnClose, so close() deletes it; the
        // QPointer below turns null once that has happened.
        auto *editAll = new MetadataEditorSheet(sheet.model(), m_appState->exifToolService(), &sheet);
        editAll->setAttribute(Qt::WA_DeleteOnClose);
        editAll->show();
        QLineEdit *artist = editAll->fieldFor(QStringLiteral("EXIF:Artist"));
        QVERIFY(artist);
        // Selecting all before typing makes "Eve" replace "Ann" as typed input.
        artist->selectAll();
        QTest::keyClicks(artist, "Eve");
        editAll->saveButton()->click();
        // The save must still be running when close is called; the test shows that closing does
        // not stop it.
        QVERIFY(editAll->model().isSaving());
        QPointer<MetadataEditorSheet> guard(editAll);
        editAll->close();
        QTRY_VERIFY(!guard);
        // The write runs to its end and the information sheet reads it back.
        QTRY_COMPARE_WITH_TIMEOUT(tagValue(sheet.allMetadataSection(), "EXIF:Artist"), QStringLiteral("Eve"), 30000);
    }
};

// QTEST_MAIN supplies main; the .moc include is needed because the Q_OBJECT class is defined in
// this .cpp.
QTEST_MAIN(TestInfoSheetBehaviours)
#include "tst_infosheetbehaviours.moc"
