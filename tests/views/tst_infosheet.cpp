/*
 * Tests the file information sheet, the edit-all metadata sheet, the index editor and the explorer
 * pane's routes to them. Some tests build FileInfoView from fake services: ready futures for
 * thumbnail and metadata, an optional ExifToolService and a ReadyAnalysis gateway. Others use a
 * real AppState and the real ExifTool on JPEGs written into a temporary folder, with waits of up
 * to 30 seconds. Each test gets a fresh AppState, and cleanup deletes any dialog left at top
 * level, waits for pending listings, and then drops the state. Sheets, editors and alerts are
 * found through the widget tree and checked by their labels, rows and buttons.
 */
#include "explorer/ExplorerPaneState.h"
#include "metadata/AnalysisGateway.h"
#include "metadata/FileInfoModel.h"
#include "metadata/IndexFileEditor.h"
#include "metadata/MetadataEditorModel.h"
#include "platform/NotificationHub.h"
#include "platform/NotificationNames.h"
#include "services/ExifToolService.h"
#include "state/AppState.h"
#include "support/FakeItems.h"
#include "support/ImageFixtures.h"
#include "support/TestFiles.h"
#include "views/FileExplorerView.h"
#include "views/ai/AIAnalysisSection.h"
#include "views/info/ExifMetadataSection.h"
#include "views/info/FileInfoView.h"
#include "views/info/InfoSection.h"
#include "views/info/MetadataEditorSheet.h"
#include "views/info/MetadataEditorView.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QtTest>

namespace {

// Both futures are already finished, so the sheet fills without an event loop. The thumbnail is
// always empty, the metadata is whatever was passed in, and exifTool may be null.
FileInfoServices fakeServices(ExifToolService *exifTool, std::optional<FileMetadata> metadata = std::nullopt)
{
    FileInfoServices services;
    services.thumbnail = [](const QString &) { return QtFuture::makeReadyFuture(std::optional<QImage>()); };
    services.metadata = [metadata](const QString &) { return QtFuture::makeReadyFuture(metadata); };
    services.exifTool = exifTool;
    return services;
}

// Only visible top-level FileInfoView windows are counted, so a sheet that was closed or never
// shown does not count.
QList<FileInfoView *> openInfoSheets()
{
    QList<FileInfoView *> sheets;
    for (QWidget *widget : QApplication::topLevelWidgets())
        if (auto *sheet = qobject_cast<FileInfoView *>(widget); sheet && sheet->isVisible())
            sheets.append(sheet);
    return sheets;
}

// Saves a picture of a widget when QUORVELA_SHOT_DIR names a folder.
void shoot(QWidget *widget, const QString &name)
{
    const QString folder = qEnvironmentVariable("QUORVELA_SHOT_DIR");
    // When the variable is unset or empty nothing is written, so screenshots are optional in every
    // test.
    if (!folder.isEmpty())
        widget->grab().save(folder + "/" + name + ".png");
}

// Stored analysis and readiness answered at once; the analysis never ends.
class ReadyAnalysis : public AnalysisGateway
{
public:
    // readiness is what checkReadiness answers, and checks counts those calls so a test can tell
    // whether readiness was asked. The stored analysis always carries the description "Old".
    AnalysisReadiness readiness;
    int checks = 0;
    QFuture<std::optional<AnalysisResult>> storedAnalysis(const FileItem &) override
    {
        return QtFuture::makeReadyFuture(std::optional<AnalysisResult>(AnalysisResult{"Old", {}, "m", {}}));
    }
    QFuture<AnalysisReadiness> checkReadiness() override
    {
        ++checks;
        return QtFuture::makeReadyFuture(readiness);
    }
    AIAnalysisSettings analysisSettings() const override { return {}; }
    QFuture<AnalysisResult> analyzeImage(const FileItem &, const AIAnalysisSettings &) override
    {
        return QFuture<AnalysisResult>();
    }
};

// The first visible QMessageBox among the parent's children is returned, or null, so QTRY can poll
// until an alert opens.
QMessageBox *openAlert(QWidget *parent)
{
    for (QMessageBox *box : parent->findChildren<QMessageBox *>())
        if (box->isVisible())
            return box;
    return nullptr;
}

} // namespace

// The information sheet, the metadata editors and the pane's ways into them,
// as widgets on the offscreen platform.
class TestInfoSheet : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    std::unique_ptr<AppState> m_appState;

    QString path(const QString &name) const { return m_dir.filePath(name); }

private Q_SLOTS:
    void init() { m_appState = std::make_unique<AppState>(); }
    void cleanup()
    {
        // Dialogs a test leaves at top level are deleted before the AppState they may use.
        // Listings are waited for so no folder work outlives the state.
        for (QWidget *widget : QApplication::topLevelWidgets())
            if (qobject_cast<QDialog *>(widget))
                delete widget;
        m_appState->fileSystemService().waitForListings();
        m_appState.reset();
    }

    void sheetForItems_data()
    {
        QTest::addColumn<QList<FileItem>>("files");
        QTest::addColumn<QString>("badge");
        QTest::addColumn<QStringList>("general");
        QTest::addColumn<bool>("imageBlock");
        QTest::addColumn<bool>("pairLabel");
        // The expected rows follow the row's kind: a folder has no size, a pair names both files,
        // and a raw file or a text file reports its own kind.
        QTest::newRow("folder") << QList<FileItem>{FakeItems::folder("Trips")} << "Directory"
                                << QStringList{"Kind: Folder", "Size: --", "Location: /photos"} << false << false;
        // Sizes use decimal units: 6,200,000 + 25,300,000 bytes is shown as 31.5 MB in total, and
        // 1200 bytes elsewhere as 1.2 kB.
        QTest::newRow("pair") << QList<FileItem>{FakeItems::item("IMG_1.JPG", 6200000),
                                                 FakeItems::item("IMG_1.CR2", 25300000)}
                              << "Photo"
                              << QStringList{"File: IMG_1.JPG", "File: IMG_1.CR2", "Kind: Photo (JPG)",
                                             "Size: 31.5 MB total (IMG_1.JPG: 6.2 MB, IMG_1.CR2: 25.3 MB)"}
                              << true << true;
        QTest::newRow("single raw") << QList<FileItem>{FakeItems::item("IMG_2.CR2", 25300000)} << "Raw"
                                    << QStringList{"Kind: RAW Image (CR2)", "Size: 25.3 MB"} << true << false;
        QTest::newRow("text file") << QList<FileItem>{FakeItems::item("notes.txt", 1200)} << "Other"
                                   << QStringList{"Kind: TXT", "Size: 1.2 kB"} << false << false;
    }
    void sheetForItems()
    {
        QFETCH(QList<FileItem>, files);
        QFETCH(QString, badge);
        QFETCH(QStringList, general);
        QFETCH(bool, imageBlock);
        QFETCH(bool, pairLabel);
        // The default locale is fixed so numbers and units format the way the expected texts are
        // written.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        // Two files become a pair with a fresh id, and a single file becomes a single item.
        const DisplayItem item = files.size() == 2 ? DisplayItem::pair(FilePair{makeUuid(), files.at(0), files.at(1)})
                                                   : DisplayItem::single(files.first());
        // This service is given an empty search list and a lookup returning an empty path, and the
        // test then expects no all-metadata section.
        ExifToolService missing(ExifToolSearch{{}, [] { return QString(); }});
        FileInfoView sheet(item, fakeServices(&missing));
        sheet.show();
        QCOMPARE(sheet.badgeLabel()->text(), badge);
        QCOMPARE(sheet.nameLabel()->text(), item.displayName());
        QCOMPARE(sheet.findChild<QLabel *>("pairLabel") != nullptr, pairLabel);
        const QStringList rows = sheet.section("General")->rowTexts();
        for (const QString &row : general)
            QVERIFY2(rows.contains(row), qPrintable(rows.join(" | ")));
        // Whatever the kind of item, the General section ends with the modified date.
        QVERIFY(rows.last().startsWith("Modified: "));
        QCOMPARE(sheet.section("Image Information") != nullptr, imageBlock);
        if (imageBlock) {
            QTRY_VERIFY(sheet.findChildren<QLabel *>().size() > 0);
            // Once metadata loading ends with nothing returned, the image block shows its
            // empty-state label.
            QTRY_VERIFY(!sheet.model().isLoadingMetadata());
            QCoreApplication::processEvents();
            bool noMetadata = false;
            for (QLabel *label : sheet.findChildren<QLabel *>())
                noMetadata |= label->text() == "No image metadata available";
            QVERIFY(noMetadata);
        }
        QCOMPARE(sheet.findChild<QLabel *>("pathText")->text(), item.primaryFile().path);
        QVERIFY(sheet.allMetadataSection() == nullptr);
        shoot(&sheet, QStringLiteral("sheet-") + QTest::currentDataTag());
    }

    void imageFactsSections()
    {
        FileMetadata metadata;
        metadata.width = 6000;
        metadata.height = 4000;
        metadata.cameraMake = "Canon";
        metadata.iso = 200;
        metadata.aperture = 2.8;
        metadata.focalLength = 50;
        // Only the fields that are set here are expected to produce rows, each formatted with its
        // unit, such as f/2.8 and 50 mm.
        FileInfoView sheet(DisplayItem::single(FakeItems::item("a.jpg")), fakeServices(nullptr, metadata));
        sheet.show();
        QTRY_VERIFY(sheet.section("Exposure"));
        QCOMPARE(sheet.section("Image Information")->rowTexts(), QStringList{"Dimensions: 6000 × 4000 pixels"});
        QCOMPARE(sheet.section("Camera Information")->rowTexts(), QStringList{"Make: Canon"});
        QCOMPARE(sheet.section("Exposure")->rowTexts(),
                 (QStringList{"ISO: 200", "Aperture: f/2.8", "Focal Length: 50 mm"}));
    }

    void allMetadataAndEditAllWithTheRealExifTool()
    {
        const QString jpeg = path("tagged.jpg");
        QVERIFY(ImageFixtures::makeJpeg(jpeg, 600, 400, true));
        // Real tags are written by running the external tool, including a title containing markup,
        // for the plain-text check below.
        QVERIFY(ImageFixtures::runExifTool(jpeg, {"-EXIF:Make=Canon", "-EXIF:Model=Canon EOS R5", "-EXIF:ISO=400",
                                                  "-EXIF:FNumber=2.8", "-EXIF:ExposureTime=1/250",
                                                  "-EXIF:FocalLength=50", "-EXIF:Artist=Ann Lee",
                                                  "-EXIF:DateTimeOriginal=2024:06:01 18:30:00", "-IPTC:Keywords=lake",
                                                  "-IPTC:Keywords=evening", "-XMP:Title=<b>Lake</b> at dusk"}));
        QWidget window;
        window.resize(1200, 800);
        window.show();
        // The sheet is parented to a window so that the edit-all sheet it opens can be found as a
        // child of that window.
        auto *sheet = new FileInfoView(*m_appState, DisplayItem::single(FileItem(jpeg)), &window);
        sheet->show();
        // These waits run the external tool, hence the 30-second timeouts.
        QTRY_VERIFY_WITH_TIMEOUT(sheet->allMetadataSection(), 30000);
        ExifMetadataSection *section = sheet->allMetadataSection();
        QTRY_VERIFY_WITH_TIMEOUT(!sheet->model().isLoadingExifMetadata(), 30000);
        QTRY_VERIFY(sheet->section("Exposure"));
        // The groups are collapsed at first, and tag rows appear only after expanding them, which
        // is why the next check polls.
        section->setGroupExpanded("EXIF", true);
        section->setGroupExpanded("XMP", true);
        section->setGroupExpanded("File", true);
        QTRY_VERIFY(section->findChild<QWidget *>("tag:EXIF:Artist"));
        // A tag the editor may write carries an edit button, and a tag from the File group does
        // not.
        QVERIFY(section->findChild<QWidget *>("tag:EXIF:Artist")->findChild<QToolButton *>("editButton"));
        QVERIFY(!section->findChild<QWidget *>("tag:File:FileName")->findChild<QToolButton *>("editButton"));
        // Markup in a tag value is shown as text.
        QCOMPARE(section->findChild<QWidget *>("tag:XMP:Title")->findChild<QLabel *>("tagValue")->textFormat(),
                 Qt::PlainText);
        sheet->resize(520, 720);
        QCoreApplication::processEvents();
        shoot(sheet, "file-info");
        if (auto *scroll = sheet->findChild<QScrollArea *>()) {
            scroll->verticalScrollBar()->setValue(section->y() - 20);
            QCoreApplication::processEvents();
        }
        shoot(sheet, "file-info-all-metadata");

        section->openEditAll();
        MetadataEditorSheet *editAll = nullptr;
        QTRY_VERIFY((editAll = window.findChild<MetadataEditorSheet *>()));
        QCOMPARE(editAll->footerLabel()->text(), QString("0 field(s) modified"));
        QVERIFY(!editAll->saveButton()->isEnabled());
        QVERIFY(editAll->fieldFor("EXIF:Artist"));
        // Computed fields are listed but disabled, and only changed fields count in the footer.
        QVERIFY(!editAll->fieldFor("Composite:ImageSize")->isEnabled());
        QTest::keyClick(editAll->fieldFor("EXIF:Artist"), Qt::Key_End);
        QTest::keyClicks(editAll->fieldFor("EXIF:Artist"), " Jr");
        QCOMPARE(editAll->footerLabel()->text(), QString("1 field(s) modified"));
        QVERIFY(editAll->saveButton()->isEnabled());
        // The search hides fields that do not match it, yet the edit already typed into the artist
        // field stays.
        editAll->searchField()->setText("artist");
        QTRY_VERIFY(!editAll->fieldFor("EXIF:Make"));
        QCOMPARE(editAll->fieldFor("EXIF:Artist")->text(), QString("Ann Lee Jr"));
        editAll->resize(600, 600);
        QCoreApplication::processEvents();
        shoot(editAll, "edit-all-metadata");

        // Ctrl+Return saves; the sheet closes after a save without failures
        // and the information sheet shows the value read back.
        QPointer<MetadataEditorSheet> guard(editAll);
        // Ctrl+Return saves even from the search field. The guard turns null when the sheet
        // deletes itself after a save with no failures.
        QTest::keyClick(editAll->searchField(), Qt::Key_Return, Qt::ControlModifier);
        QTRY_VERIFY_WITH_TIMEOUT(!guard, 30000);
        // The information sheet reads the file again, so the saved value shows up in its model.
        QTRY_COMPARE(sheet->model().exifMetadata().value("EXIF:Artist").toString(), QString("Ann Lee Jr"));
    }

    void longValuesAndSmallWindows()
    {
        const QString jpeg = path("long.jpg");
        QVERIFY(ImageFixtures::makeJpeg(jpeg, 32, 32));
        // 2000 repeats of "word " make 10000 characters, and the check allows 9999 in case the
        // trailing space is trimmed.
        const QString longText = QString("word ").repeated(2000);
        QVERIFY(ImageFixtures::runExifTool(jpeg, {"-XMP:Description=" + longText}));
        QWidget window;
        window.resize(600, 500);
        window.show();
        auto *sheet = new FileInfoView(*m_appState, DisplayItem::single(FileItem(jpeg)), &window);
        sheet->show();
        // The sheet's size is an upper bound: on a small window it shrinks and scrolls.
        QVERIFY(sheet->height() <= 500 && sheet->width() <= 520);
        QTRY_VERIFY_WITH_TIMEOUT(sheet->allMetadataSection(), 30000);
        QTRY_VERIFY_WITH_TIMEOUT(!sheet->model().isLoadingExifMetadata(), 30000);
        sheet->allMetadataSection()->setGroupExpanded("XMP", true);
        QLabel *value = nullptr;
        QTRY_VERIFY((value = sheet->allMetadataSection()
                                 ->findChild<QWidget *>("tag:XMP:Description")
                                 ->findChild<QLabel *>("tagValue")));
        QVERIFY(value->text().size() >= 9999);
        // A long value is capped at three lines plus 2 pixels.
        QVERIFY(value->maximumHeight() <= value->fontMetrics().lineSpacing() * 3 + 2);
    }

    void analysisAlerts()
    {
        ReadyAnalysis analysis;
        // Not ready, with the message that the setup alert must show.
        analysis.readiness = {false, QString("Select a model in Settings first.")};
        FileInfoServices services = fakeServices(nullptr);
        services.analysis = &analysis;
        FileInfoView sheet(DisplayItem::single(FakeItems::item("a.jpg")), services);
        sheet.show();
        QTRY_VERIFY(sheet.model().aiAnalysis());

        // A stored analysis already exists, so the override question comes before any readiness
        // check, which is why checks is still 0.
        sheet.model().requestAnalysis();
        QMessageBox *alert = nullptr;
        QTRY_VERIFY((alert = openAlert(&sheet)));
        QCOMPARE(alert->windowTitle(), QString("Override Existing Analysis?"));
        QCOMPARE(alert->text(),
                 QString("This image already has AI analysis. Do you want to override it with a new analysis?"));
        QCOMPARE(alert->buttons().size(), 2);
        QCOMPARE(analysis.checks, 0);
        QPushButton *cancel = nullptr;
        QPushButton *override = nullptr;
        for (QAbstractButton *button : alert->buttons()) {
            if (button->text() == "Cancel")
                cancel = qobject_cast<QPushButton *>(button);
            if (button->text() == "Override")
                override = qobject_cast<QPushButton *>(button);
        }
        QVERIFY(cancel && override);
        // Confirming runs exactly one readiness check. Its negative answer opens the setup alert
        // with the gateway's message.
        override->click();
        QTRY_COMPARE(analysis.checks, 1);
        QTRY_VERIFY((alert = openAlert(&sheet)) && alert->windowTitle() == "Setup Required");
        QCOMPARE(alert->text(), QString("Select a model in Settings first."));
        QStringList texts;
        for (QAbstractButton *button : alert->buttons())
            texts.append(button->text());
        // Sorting makes the check independent of the order the alert lays out its buttons.
        texts.sort();
        QCOMPARE(texts, (QStringList{"Cancel", "Open Settings"}));
        // Failing readiness leaves the model not analysing.
        QVERIFY(!sheet.model().isAnalyzing());
    }

    // The AI card stands before the path for images where analysis exists,
    // follows the loaded analysis, and its button goes through the model.
    void aiCardFollowsTheModel()
    {
        // Without an analysis gateway there is no AI card, and a folder gets none even when a
        // gateway is present.
        FileInfoView plain(DisplayItem::single(FakeItems::item("a.jpg")), fakeServices(nullptr));
        plain.show();
        QVERIFY(!plain.aiCard());

        ReadyAnalysis analysis;
        FileInfoServices services = fakeServices(nullptr);
        services.analysis = &analysis;
        FileInfoView folder(DisplayItem::single(FakeItems::folder("sub")), services);
        folder.show();
        QVERIFY(!folder.aiCard());

        FileInfoView sheet(DisplayItem::single(FakeItems::item("a.jpg")), services);
        sheet.show();
        // The card fills from the stored analysis, so its button offers to analyse again.
        QTRY_VERIFY(sheet.aiCard() && sheet.aiCard()->descriptionLabel());
        QCOMPARE(sheet.aiCard()->descriptionLabel()->text(), QString("Old"));
        QCOMPARE(sheet.aiCard()->analyzeButton()->text(), QString("Re-analyze"));
        sheet.aiCard()->analyzeButton()->click();
        QTRY_VERIFY(openAlert(&sheet) && openAlert(&sheet)->windowTitle() == "Override Existing Analysis?");
    }

    void editAllEscapeWritesNothing()
    {
        const QString jpeg = path("escape.jpg");
        QVERIFY(ImageFixtures::makeJpeg(jpeg, 32, 32));
        QVERIFY(ImageFixtures::runExifTool(jpeg, {"-EXIF:Artist=Ann"}));
        // The file's bytes are kept so the test can show that cancelling wrote nothing.
        const QByteArray before = TestFiles::readAll(jpeg);
        FileInfoView sheet(*m_appState, DisplayItem::single(FileItem(jpeg)));
        sheet.show();
        QTRY_VERIFY_WITH_TIMEOUT(sheet.allMetadataSection(), 30000);
        QTRY_VERIFY_WITH_TIMEOUT(!sheet.model().isLoadingExifMetadata(), 30000);
        // The edit-all sheet is built directly on the information sheet's model, without going
        // through the all-metadata section.
        auto *editAll = new MetadataEditorSheet(sheet.model(), m_appState->exifToolService(), &sheet);
        editAll->show();
        QTest::keyClicks(editAll->fieldFor("EXIF:Artist"), "x");
        QPointer<MetadataEditorSheet> guard(editAll);
        // Escape closes the sheet even with an unsaved edit, and the file stays byte for byte the
        // same.
        QTest::keyClick(editAll->fieldFor("EXIF:Artist"), Qt::Key_Escape);
        QTRY_VERIFY(!guard);
        QCOMPARE(TestFiles::readAll(jpeg), before);
    }

    void indexEditor()
    {
        const QString file = TestFiles::createFile(path("index/index.md"), "# Photos\n");
        // The editor is created on the heap with no parent, so the guard can see it delete itself
        // when cancelled.
        auto *editor = new MetadataEditorView(file);
        editor->show();
        QTRY_COMPARE(editor->currentBody(), static_cast<QWidget *>(editor->textEdit()));
        QVERIFY(editor->modifiedBadge()->isHidden());
        QVERIFY(!editor->saveButton()->isEnabled());
        QTextCursor cursor = editor->textEdit()->textCursor();
        cursor.movePosition(QTextCursor::End);
        editor->textEdit()->setTextCursor(cursor);
        QTest::keyClicks(editor->textEdit(), "Lake");
        QTest::keyClick(editor->textEdit(), Qt::Key_Return);
        QTest::keyClicks(editor->textEdit(), "Sky");
        // Return in the text is a line break, not a save.
        QCOMPARE(TestFiles::readAll(file), QByteArray("# Photos\n"));
        QVERIFY(editor->modifiedBadge()->isVisible());
        QVERIFY(editor->saveButton()->isEnabled());
        editor->resize(800, 600);
        QCoreApplication::processEvents();
        shoot(editor, "index-editor");
        editor->saveButton()->click();
        QTRY_VERIFY(!editor->editor().isSaving());
        // The saved text is the loaded text plus exactly what was typed, with no trailing line end
        // added.
        QCOMPARE(TestFiles::readAll(file), QByteArray("# Photos\nLake\nSky"));
        QVERIFY(editor->modifiedBadge()->isHidden());

        QTest::keyClicks(editor->textEdit(), "!");
        QPointer<MetadataEditorView> guard(editor);
        // The unsaved "!" is dropped on cancel, so the file keeps the last saved text.
        editor->cancelButton()->click();
        QTRY_VERIFY(!guard);
        QCOMPARE(TestFiles::readAll(file), QByteArray("# Photos\nLake\nSky"));
    }

    void indexEditorShowsReadErrors()
    {
        // The error label is expected to mention invalid UTF-8 for this content.
        const QString file = TestFiles::createFile(path("bad/index.md"), "caf\xe9");
        MetadataEditorView editor(file);
        editor.show();
        // Once loading ends, a body other than the text edit is shown, and saving stays off.
        QTRY_VERIFY(editor.currentBody() != static_cast<QWidget *>(editor.textEdit()) && !editor.editor().isLoading());
        QVERIFY(editor.errorLabel()->text().contains("not valid UTF-8"));
        QVERIFY(!editor.saveButton()->isEnabled());
    }

    void paneOpensTheSheets()
    {
        const QString folder = TestFiles::createFolder(path("pane"));
        TestFiles::createFile(folder + "/a.txt", "a");
        TestFiles::createFile(folder + "/index.md", "# x");
        // The left pane's path is set before the pane is built, so the pane lists that folder.
        m_appState->navigationState().setLeftPanePath(folder);
        FileExplorerView pane(*m_appState, PaneIdentifier::left);
        pane.show();
        QTRY_VERIFY(!pane.state().isLoading());
        NotificationHub &hub = NotificationHub::instance();

        hub.post(NotificationNames::getInfo);
        // getInfo opens a sheet only when the pane is the active one and has a selection.
        QCOMPARE(openInfoSheets().size(), 0); // nothing selected

        const FileItem file(folder + "/a.txt");
        pane.state().setSelection({file});
        m_appState->selectionState().setActivePane(PaneIdentifier::right);
        hub.post(NotificationNames::getInfo);
        QCOMPARE(openInfoSheets().size(), 0); // not the active pane
        m_appState->selectionState().setActivePane(PaneIdentifier::left);
        // showFileInfo opens a sheet only for a FileItem payload that is selected in this pane.
        // Another item or a plain string opens nothing.
        hub.post(NotificationNames::showFileInfo, QVariant::fromValue(FileItem(folder + "/index.md")));
        QCOMPARE(openInfoSheets().size(), 0); // not selected
        hub.post(NotificationNames::showFileInfo, QVariant::fromValue(QString(folder + "/a.txt")));
        QCOMPARE(openInfoSheets().size(), 0); // not a file item
        hub.post(NotificationNames::showFileInfo, QVariant::fromValue(file));
        QCOMPARE(openInfoSheets().size(), 1);
        QCOMPARE(openInfoSheets().first()->model().primaryFile().path, file.path);
        QVERIFY(openInfoSheets().first()->isModal());
        // The sheet is deleted so the next count starts again from zero.
        delete openInfoSheets().first();
        hub.post(NotificationNames::getInfo);
        QCOMPARE(openInfoSheets().size(), 1);
        QCOMPARE(openInfoSheets().first()->nameLabel()->text(), QString("a.txt"));

        // The pane opens the index editor for the index.md in its own folder, as a child widget.
        pane.showIndexEditor();
        MetadataEditorView *editor = pane.findChild<MetadataEditorView *>();
        QVERIFY(editor);
        QCOMPARE(editor->editor().filePath(), folder + "/index.md");
    }
};

QTEST_MAIN(TestInfoSheet)
#include "tst_infosheet.moc"
