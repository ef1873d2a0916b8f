/*
 * Tests of the rename, resize and metadata-adjustment sheets, each built as a standalone widget
 * over a fresh application state that init and cleanup create and drop around every test. A test
 * sets the selection first and only then constructs the sheet it checks, then drives it with
 * clicks, key presses and model calls. Results are read from the sheet's model and from the exact
 * texts its visible labels show. The resize and metadata sheets are also checked against the modal
 * state, which Escape and Ctrl+Return clear when the sheet offers closing.
 */
#include "batch/MetadataAdjustmentModel.h"
#include "batch/RenameSheetModel.h"
#include "batch/ResizeSheetModel.h"
#include "platform/NotificationHub.h"
#include "platform/NotificationNames.h"
#include "state/AppState.h"
#include "state/SelectionState.h"
#include "state/UIModalState.h"
#include "support/ImageFixtures.h"
#include "support/TestFiles.h"
#include "views/BatchSheetTest.h"
#include "views/batch/MetadataAdjustmentView.h"
#include "views/batch/MetadataFieldEditor.h"
#include "views/batch/RenameView.h"
#include "views/batch/ResizeView.h"
#include "views/layers/LayerFactories.h"
#include "views/sidebar/ElidedLabel.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTreeView>

using Modal = UIModalState::ActiveModal;

namespace {

// True when some label under root shows exactly this text; a partial match does not count.
bool showsText(QWidget *root, const QString &text)
{
    // isVisibleTo(root) asks whether the label would be visible with root shown, so labels on
    // hidden parts of the sheet do not match.
    for (QLabel *label : root->findChildren<QLabel *>()) {
        if (label->isVisibleTo(root) && label->text() == text)
            return true;
    }
    // Elided labels are searched separately from the QLabel pass above, comparing their text with
    // the same rule.
    for (ElidedLabel *label : root->findChildren<ElidedLabel *>()) {
        if (label->isVisibleTo(root) && label->text() == text)
            return true;
    }
    // No label at all, or none visible with that text, gives false.
    return false;
}

// Saves a picture of the sheet when asked (QUORVELA_SCREENSHOT_DIR).
void snapshot(QWidget *widget, const QString &name)
{
    // Without the screenshot folder variable set, or with it empty, no picture is taken and the
    // test runs unchanged.
    const QString folder = qEnvironmentVariable("QUORVELA_SCREENSHOT_DIR");
    if (folder.isEmpty())
        return;
    // Let pending layout requests settle first, as a painted frame would.
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
    // The picture is written into that folder as the given name with a .png suffix.
    widget->grab().save(folder + u'/' + name + QStringLiteral(".png"));
}

} // namespace

// Every slot starts from a new state, so selections and modal changes made in one test never reach
// the next.
class BatchSheetsTest : public BatchSheetTest
{
    Q_OBJECT

private Q_SLOTS:
    void init() { makeState(); }
    void cleanup() { dropState(); }

    // The rename notification opens the rename modal only when something is selected: posted first
    // with an empty selection it leaves no modal active.
    void factoriesBuildTheThreeSheetsAndF2OpensRename()
    {
        const LayerFactories factories = makeLayerFactories(*m_state);
        QVERIFY(factories.rename && factories.resize && factories.metadataAdjustment);
        // The factory is given no parent, so the unique_ptr owns the built sheet and deletes it at
        // the end of the test.
        std::unique_ptr<QWidget> rename(factories.rename(nullptr));
        QVERIFY(qobject_cast<RenameView *>(rename.get()));
        NotificationHub::instance().post(NotificationNames::renameSelectedFile);
        QVERIFY(!m_state->modalState().activeModal()); // nothing selected
        m_state->selectionState().setLeftPaneSelection(files({"f.jpg"}));
        NotificationHub::instance().post(NotificationNames::renameSelectedFile);
        QCOMPARE(m_state->modalState().activeModal(), std::optional(Modal::rename));
    }

    // Three sheets over 0, 1 and 4 files check the singular and plural counts, the empty-selection
    // texts and when Apply is enabled.
    void renameSheetTexts()
    {
        RenameView empty(*m_state);
        empty.resize(750, 550);
        empty.show();
        QVERIFY(showsText(&empty, "0 files selected"));
        QVERIFY(showsText(&empty, "No Files Selected"));
        QVERIFY(showsText(&empty, "No rename templates"));
        QVERIFY(!empty.applyButton()->isEnabled());

        m_state->selectionState().setLeftPaneSelection(files({"one.jpg"}));
        RenameView single(*m_state);
        single.show();
        QVERIFY(showsText(&single, "1 file selected"));
        // The change count is only meaningful once the files' metadata has loaded, hence the wait
        // before reading it.
        QTRY_VERIFY(single.model().isMetadataLoaded());
        QVERIFY(showsText(&single, "0 changes"));

        m_state->selectionState().setLeftPaneSelection(files({"a.jpg", "b.jpg", "c.jpg", "d.jpg"}));
        RenameView view(*m_state);
        view.resize(750, 550);
        view.show();
        QTRY_VERIFY(view.model().isMetadataLoaded());
        QVERIFY(showsText(&view, "4 files selected"));
        buttonNamed(&view, "Custom Pattern")->click();
        view.patternField()->clear();
        QTest::keyClicks(view.patternField(), "x");
        buttonNamed(&view, "{counter}")->click();
        buttonNamed(&view, "{counter}")->click();
        // Each token button appends its token to the end of the pattern, so two clicks after
        // typing x give x{counter}{counter}.
        QCOMPARE(view.model().customPattern(), QStringLiteral("x{counter}{counter}"));
        QVERIFY(showsText(&view, "4 changes"));
        QVERIFY(view.applyButton()->isEnabled());
        view.patternField()->selectAll();
        QTest::keyClicks(view.patternField(), "same");
        // With all four files given the same name, the first keeps it and the other three are
        // reported, giving 3 conflicts, and Apply turns off.
        QVERIFY(showsText(&view, "3 naming conflicts detected"));
        QVERIFY(!view.applyButton()->isEnabled());
        snapshot(&view, "rename-conflicts");
        view.patternField()->selectAll();
        QTest::keyClicks(view.patternField(), "{original}");
        // A file b_.jpg now on disk makes b.jpg's new name under {original}_ collide with it, so
        // exactly one conflict is reported.
        TestFiles::createFile(path("b_.jpg"));
        view.patternField()->setText("{original}_");
        view.model().setCustomPattern("{original}_");
        QVERIFY(showsText(&view, "1 naming conflict detected"));
    }

    // The selection holds a JPEG, a CR2 and a folder: the folder is not counted, giving 2 images,
    // and the CR2 is counted but reported as skipped.
    void resizeSheetDefaultsAndFooter()
    {
        TestFiles::createFolder(path("sub"));
        QSet<FileItem> selection = files({"p.jpg", "q.CR2"});
        selection.insert(FileItem(path("sub")));
        m_state->selectionState().setLeftPaneSelection(selection);
        ResizeView view(*m_state);
        view.resize(700, 600);
        view.show();
        QVERIFY(showsText(&view, "2 images selected"));
        // Defaults checked here: a size of 1920 matching the Full HD preset, quality 85% and no
        // output folder, so Resize is off.
        QCOMPARE(view.sizeField()->text(), QStringLiteral("1920"));
        QCOMPARE(view.model().selectedPreset()->name, QStringLiteral("Full HD (1920px)"));
        QVERIFY(showsText(&view, "85%"));
        QVERIFY(showsText(&view, "No folder selected"));
        QVERIFY(showsText(&view, "Select an output folder to continue"));
        QVERIFY(showsText(&view, "1 RAW file will be skipped"));
        QVERIFY(showsText(&view, "1 RAW excluded"));
        QVERIFY(!view.resizeButton()->isEnabled());
        buttonNamed(&view, "Web (800px)")->click();
        QCOMPARE(view.sizeField()->text(), QStringLiteral("800"));
        // Replacing chooseFolder makes Choose... take the sub folder at once instead of opening a
        // dialog.
        view.chooseFolder = [this](const QString &start) {
            Q_UNUSED(start);
            return std::optional<QString>(path("sub"));
        };
        buttonNamed(&view, "Choose...")->click();
        QVERIFY(showsText(&view, "sub"));
        QVERIFY(showsText(&view, "Resize to max 800px"));
        QVERIFY(view.resizeButton()->isEnabled());
        snapshot(&view, "resize-footer");
        view.sizeField()->selectAll();
        // A size that is not a number matches no preset and disables Resize.
        QTest::keyClicks(view.sizeField(), "12a");
        QVERIFY(!view.model().selectedPreset());
        QVERIFY(!view.resizeButton()->isEnabled());
        qobject_cast<QCheckBox *>(buttonNamed(&view, "Save to same folder"))->setChecked(true);
        qobject_cast<QCheckBox *>(buttonNamed(&view, "Save to same folder"))->setChecked(false);
        // Turning Save to same folder on and off again leaves the sheet without an output folder,
        // even though sub was chosen before.
        QVERIFY(showsText(&view, "No folder selected"));
    }

    void resizeSheetMidRunAndCompletion()
    {
        QSet<FileItem> selection;
        for (int i = 0; i < 8; ++i) {
            const QString file = path(QStringLiteral("big%1.jpg").arg(i));
            // Eight large photo-like JPEGs at quality 90 keep the run busy long enough for its
            // processing state to be seen.
            QVERIFY(ImageFixtures::writeJpeg(file, ImageFixtures::photoLike(2400, 1600, i), 90));
            selection.insert(FileItem(file));
        }
        m_state->selectionState().setLeftPaneSelection(selection);
        ResizeView view(*m_state);
        view.resize(700, 600);
        view.show();
        TestFiles::createFolder(path("out"));
        view.model().setOutputFolder(path("out"));
        bool grabbed = false;
        // The mid-run picture is taken once, at the first report with at least two files done
        // while still processing.
        connect(&view.model(), &ResizeSheetModel::runChanged, &view, [&view, &grabbed] {
            if (!grabbed && view.model().isProcessing() && view.model().processedCount() >= 2) {
                grabbed = true;
                snapshot(&view, "resize-running");
            }
        });
        view.resizeButton()->click();
        // The click starts processing at once: the model is already processing and Stop is showing
        // before any event is handled.
        QVERIFY(view.model().isProcessing());
        QVERIFY(buttonNamed(&view, "Stop")->isVisible());
        QVERIFY(!view.resizeButton()->isEnabled());
        QTRY_VERIFY_WITH_TIMEOUT(view.model().isComplete(), 60000);
        QVERIFY(showsText(&view, "Resize Complete"));
        QVERIFY(showsText(&view, "8 resized"));
        snapshot(&view, "resize-complete");
        int refreshes = 0;
        QObject observer;
        NotificationHub::instance().observe(NotificationNames::refreshFileExplorers, &observer,
                                            [&refreshes](const QVariant &) { ++refreshes; });
        // The sheet must be the active modal for Ctrl+Return to close it; after completion it
        // posts one explorer refresh and clears the modal.
        m_state->modalState().setActiveModal(Modal::resize);
        view.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&view));
        // Keys go to the focused child when there is one, otherwise to the sheet itself.
        QTest::keyClick(view.focusWidget() ? view.focusWidget() : &view, Qt::Key_Return, Qt::ControlModifier);
        QCOMPARE(refreshes, 1);
        QVERIFY(!m_state->modalState().activeModal());
    }

    // Escape closes each sheet while it offers closing; the resize sheet's
    // Ctrl+Return does nothing before a run has completed.
    void escapeClosesTheSheets()
    {
        m_state->selectionState().setLeftPaneSelection(files({"e.jpg"}));
        const auto pressOn = [](QWidget *sheet, Qt::Key key, Qt::KeyboardModifiers modifiers) {
            sheet->show();
            sheet->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(sheet));
            QTest::keyClick(sheet->focusWidget() ? sheet->focusWidget() : sheet, key, modifiers);
        };
        ResizeView resize(*m_state);
        m_state->modalState().setActiveModal(Modal::resize);
        // Before any run, Ctrl+Return leaves the resize modal active; only Escape clears it.
        pressOn(&resize, Qt::Key_Return, Qt::ControlModifier);
        QCOMPARE(m_state->modalState().activeModal(), std::optional(Modal::resize));
        pressOn(&resize, Qt::Key_Escape, Qt::NoModifier);
        QVERIFY(!m_state->modalState().activeModal());
        resize.hide();

        MetadataAdjustmentView metadata(*m_state);
        m_state->modalState().setActiveModal(Modal::metadataAdjustment);
        pressOn(&metadata, Qt::Key_Escape, Qt::NoModifier);
        QVERIFY(!m_state->modalState().activeModal());
        metadata.hide();

        RenameView rename(*m_state);
        m_state->modalState().setActiveModal(Modal::rename);
        pressOn(&rename, Qt::Key_Escape, Qt::NoModifier);
        QVERIFY(!m_state->modalState().activeModal());
    }

    // One small JPEG; Apply stays off until a date mode with an offset is chosen, and the wait
    // covers ExifTool being found.
    void metadataSheet()
    {
        const QString file = path("m.jpg");
        QVERIFY(ImageFixtures::makeJpeg(file, 40, 30));
        m_state->selectionState().setLeftPaneSelection({FileItem(file)});
        MetadataAdjustmentView view(*m_state);
        view.resize(850, 700);
        view.show();
        QVERIFY(showsText(&view, "1 image selected"));
        QVERIFY(showsText(&view, "No changes to apply"));
        QTRY_VERIFY_WITH_TIMEOUT(view.model().isExifToolAvailable(), 20000);
        QVERIFY(!view.applyButton()->isEnabled());
        qobject_cast<QCheckBox *>(buttonNamed(&view, "Shift by Offset"))->setChecked(true);
        QVERIFY(view.model().isModeOn(MetadataAdjustmentModel::DateMode::shiftByOffset));
        // The +1 hour preset sets the offset shown in the footer as +1h 0m 0s and enables Apply.
        buttonNamed(&view, "+1 hour")->click();
        QVERIFY(showsText(&view, "Time shift: +1h 0m 0s"));
        QVERIFY(view.applyButton()->isEnabled());
        snapshot(&view, "metadata-shift");
        // Set Date Only and Shift by Offset exclude each other: turning one on turns the other
        // off, while the offset hours are kept at 1.
        qobject_cast<QCheckBox *>(buttonNamed(&view, "Set Date Only"))->setChecked(true);
        QVERIFY(!view.model().isModeOn(MetadataAdjustmentModel::DateMode::shiftByOffset));
        QCOMPARE(view.model().hours(), 1);
    }

    // The headline field gets no calendar button and the date field does; the date picker starts
    // from the field's value, then the fallback, then the current time.
    void fieldEditorPicker()
    {
        MetadataFieldEditor plain({"IPTC:Headline", "Headline", "Short headline"}, {}, std::nullopt);
        QVERIFY(!plain.hasCalendarButton());
        MetadataFieldEditor date({"XMP:DateCreated", "Date Created", ""}, "2024:05:06 07:08:09", std::nullopt);
        QVERIFY(date.hasCalendarButton());
        // A value in the colon-separated form 2024:05:06 07:08:09 is read as 6 May 2024, 07:08:09.
        QCOMPARE(date.pickerStart(), QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9)));
        MetadataFieldEditor fallback({"XMP:DateCreated", "Date Created", ""}, "not a date",
                                     QStringLiteral("2023:01:02 03:04:05"));
        // A value that is not a date falls through to the third argument, read the same way.
        QCOMPARE(fallback.pickerStart(), QDateTime(QDate(2023, 1, 2), QTime(3, 4, 5)));
        MetadataFieldEditor now({"XMP:DateCreated", "Date Created", ""}, "", std::nullopt);
        // With no usable value and no fallback the picker starts at the current time, allowed to
        // differ by under 60 seconds.
        QVERIFY(qAbs(now.pickerStart().secsTo(QDateTime::currentDateTime())) < 60);
    }
};

// QTEST_MAIN makes the application object and runs the private slots in order, with init and
// cleanup around each.
QTEST_MAIN(BatchSheetsTest)
#include "tst_batchsheets.moc"
