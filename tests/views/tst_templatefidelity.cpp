/*
 * Qt Test checks that drive the template views through their widgets. The manager, editor,
 * variable guide, apply sheet and preferences tab are built on an AppState. Their children are
 * found by accessible name, button text or object name, then exercised with simulated keys and
 * clicks. The tests cover 64-bit numbers surviving save and reload, the views' colours, fonts and
 * spacing, the failure and stop paths of an apply run, editing in place, Escape discarding, and
 * the reset alert. init clears UserDefaults::store before each test.
 */
#include "platform/UserDefaults.h"
#include "services/TemplateService.h"
#include "state/AppState.h"
#include "support/ImageFixtures.h"
#include "support/TestFiles.h"
#include "views/info/LineClampLabel.h"
#include "views/preferences/TemplatePreferencesView.h"
#include "views/style/ColorStyle.h"
#include "views/style/TextStyle.h"
#include "views/templates/ApplyTemplateView.h"
#include "views/templates/TemplateEditorView.h"
#include "views/templates/TemplateManagerView.h"
#include "views/templates/VariableGuideView.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFontMetricsF>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>

// The template editor keeps what the user typed: whole numbers of any size
// for the offset and the maximum sizes, through saving and reloading.
class TemplateFidelityTest : public QObject
{
    Q_OBJECT

    static QLineEdit *fieldNamed(QWidget *root, const QString &name)
    {
        // Returns the first match by accessible name, or nullptr. findChildren searches
        // recursively, so fields nested in cards are found too.
        for (QLineEdit *field : root->findChildren<QLineEdit *>())
            if (field->accessibleName() == name)
                return field;
        return nullptr;
    }

    static QAbstractButton *buttonNamed(QWidget *root, const QString &text)
    {
        // Matching the accessible name as well as the text lets buttons be found even when their
        // visible text differs.
        for (QAbstractButton *button : root->findChildren<QAbstractButton *>())
            if (button->text() == text || button->accessibleName() == text)
                return button;
        return nullptr;
    }

    static QLabel *labelWith(QWidget *root, const QString &text)
    {
        // The text must match exactly, so "85%" has to be the whole text of the label.
        for (QLabel *label : root->findChildren<QLabel *>())
            if (label->text() == text)
                return label;
        return nullptr;
    }

    // Whether every one of `characters` takes the same width in `font`: what
    // makes a column of changing numbers stand still on screen, whatever the
    // font database says about the font's spacing.
    static bool sameAdvances(const QFont &font, const QString &characters)
    {
        // Each character's advance is compared with the first one's using qFuzzyCompare. In a
        // proportional font a narrow '1' next to a wider '0' makes the result false.
        const QFontMetricsF metrics(font);
        const qreal first = metrics.horizontalAdvance(characters.front());
        return std::all_of(characters.cbegin(), characters.cend(),
                           [&](QChar character) { return qFuzzyCompare(metrics.horizontalAdvance(character), first); });
    }

    // The colour a drawn symbol is painted in: that of its most opaque pixel.
    static QColor symbolColour(const QLabel *symbol)
    {
        // A pixel replaces the best one only if it is more opaque, so ties keep the earliest in
        // row order. Forcing alpha to 255 afterwards leaves only the RGB to compare.
        const QImage image = symbol->pixmap().toImage().convertToFormat(QImage::Format_ARGB32);
        QColor best;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QColor pixel = image.pixelColor(x, y);
                if (!best.isValid() || pixel.alpha() > best.alpha())
                    best = pixel;
            }
        best.setAlpha(255);
        return best;
    }

    // The window a sheet is in is the one the user types into.
    static void activate(QWidget *sheet)
    {
        sheet->activateWindow();
        // activateWindow alone may not be honoured by every platform. setActiveWindow sets Qt's
        // own active window, and QTRY_COMPARE polls until it holds, so the key clicks that follow
        // reach the sheet.
        QApplication::setActiveWindow(sheet->window());
        QTRY_COMPARE(QApplication::activeWindow(), sheet->window());
    }

private Q_SLOTS:
    // Qt Test calls init before every test function.
    void init() { UserDefaults::store().clear(); }

    // Large offsets and sizes beyond 32 bits are saved as typed and come back
    // unchanged from the stored list.
    void largeWholeNumbersSurviveSaving()
    {
        // The id is kept outside the block, so the first AppState and its views are destroyed
        // before reloading. The second AppState must then read the template back from storage
        // rather than from memory.
        QUuid id;
        {
            AppState state;
            TemplateManagerView manager(state);
            manager.show();
            manager.createNewTemplate();
            // Null if the open sheet is not an editor, which QVERIFY then reports.
            auto *editor = qobject_cast<TemplateEditorView *>(manager.openSheet());
            QVERIFY(editor);
            editor->resizeSwitch()->setChecked(true);
            // 3000000000 is above 2147483647, the largest signed 32-bit value, so a 32-bit parse
            // could not hold it.
            editor->maxWidthField()->setText(QStringLiteral("3000000000"));
            editor->metadataSwitch()->setChecked(true);
            editor->resize(750, 700);
            QCheckBox *shift = nullptr;
            // There is no break, so the last box with this accessible name is the one checked.
            for (QCheckBox *box : editor->findChildren<QCheckBox *>())
                if (box->accessibleName() == QStringLiteral("Shift by Offset"))
                    shift = box;
            QVERIFY(shift);
            shift->setChecked(true);
            QLineEdit *hours = fieldNamed(editor, QStringLiteral("Hours"));
            QLineEdit *minutes = fieldNamed(editor, QStringLiteral("Minutes"));
            QVERIFY(hours && minutes);
            // The empty field shows the placeholder "0". clear() makes sure the typed digits
            // replace any value rather than being appended to it.
            QCOMPARE(hours->placeholderText(), QStringLiteral("0"));
            hours->clear();
            // keyClicks types character by character, so validators and edit handlers run as they
            // would for a user. 2^62 fits in qint64, whose maximum is about 9.22e18, but is far
            // beyond 32 bits.
            QTest::keyClicks(hours, QStringLiteral("4611686018427387904")); // 2^62
            minutes->clear();
            QTest::keyClicks(minutes, QStringLiteral("-1234567"));
            // The editor's state already holds the parsed number before saving, so the field
            // updates it as it is typed.
            QCOMPARE(editor->state().metadataHours, Q_INT64_C(4611686018427387904));
            QTest::mouseClick(editor->saveButton(), Qt::LeftButton);
            // The new template is expected to be appended at the end of the service's list.
            const Template saved = state.templateService().templates().last();
            id = saved.id;
            // value_or(0) makes a missing width compare as 0 and fail. The cast gives QCOMPARE two
            // qint64 operands.
            QCOMPARE(qint64(saved.resizeSettings->maxWidth.value_or(0)), Q_INT64_C(3000000000));
            QCOMPARE(saved.metadataAdjustmentSettings->timeAdjustmentHours, Q_INT64_C(4611686018427387904));
            QCOMPARE(saved.metadataAdjustmentSettings->timeAdjustmentMinutes, Q_INT64_C(-1234567));
        }
        AppState reloaded;
        const QList<Template> templates = reloaded.templateService().templates();
        // The lookup is by id rather than position, because the stored list may hold other
        // templates before the new one.
        const auto found =
            std::find_if(templates.cbegin(), templates.cend(), [&](const Template &value) { return value.id == id; });
        QVERIFY(found != templates.cend());
        QCOMPARE(qint64(found->resizeSettings->maxWidth.value_or(0)), Q_INT64_C(3000000000));
        QCOMPARE(found->metadataAdjustmentSettings->timeAdjustmentHours, Q_INT64_C(4611686018427387904));
        QCOMPARE(found->metadataAdjustmentSettings->timeAdjustmentMinutes, Q_INT64_C(-1234567));
    }

    // The looks of the template manager, editor and guide: muted Reset to
    // Defaults and Clear, monospaced quality digits, the on card's border and
    // padding, semibold category titles.
    void templateLooks()
    {
        AppState state;
        TemplateManagerView manager(state);
        manager.resize(900, 700);
        manager.show();
        const QColor secondary = Style::color(Style::ColorRole::secondary);
        QCOMPARE(buttonNamed(&manager, "Reset to Defaults")->palette().color(QPalette::ButtonText), secondary);

        MetadataAdjustmentSettings metadata;
        metadata.enabled = true;
        metadata.adjustTime = true;
        // The resize quality of 0.85 is what the editor should show as the "85%" label found
        // further down.
        const Template value{QUuid::createUuid(),
                             QStringLiteral("T"),
                             QStringLiteral("{original}"),
                             std::nullopt,
                             ResizeSettings{true, 1920, {}, 0.85, ImageFormat::original, true},
                             metadata};
        TemplateEditorView editor(value, false, [](const Template &) {});
        editor.resize(750, 700);
        editor.show();
        // Waiting for exposure makes visibility and layout geometry real before the checks below
        // read them.
        QVERIFY(QTest::qWaitForWindowExposed(&editor));
        QAbstractButton *clear = buttonNamed(&editor, "Clear");
        QVERIFY(clear && clear->isVisibleTo(&editor));
        QCOMPARE(clear->palette().color(QPalette::ButtonText), secondary);
        QLabel *percent = labelWith(&editor, "85%");
        QVERIFY(percent);
        // On failure the message prints the label's font description.
        QVERIFY2(sameAdvances(percent->font(), QStringLiteral("0123456789%")), qPrintable(percent->font().toString()));

        QFrame *card = nullptr;
        // Of the "optionCard" frames, a frame is kept if it contains the editor's first line edit
        // or holds exactly three. The last frame that matches wins, and the Hours field must lie
        // inside it.
        for (QFrame *frame : editor.findChildren<QFrame *>(QStringLiteral("optionCard")))
            if (frame->isAncestorOf(editor.findChild<QLineEdit *>()) || frame->findChildren<QLineEdit *>().size() == 3)
                card = frame;
        QVERIFY(card);
        QColor half = Style::color(Style::ColorRole::accent);
        half.setAlphaF(0.5);
        // The accent colour at half alpha must appear in the card's style sheet as its #AARRGGBB
        // name.
        QVERIFY2(card->styleSheet().contains(half.name(QColor::HexArgb)), qPrintable(card->styleSheet()));
        QLineEdit *hours = nullptr;
        for (QLineEdit *field : card->findChildren<QLineEdit *>())
            if (field->accessibleName() == QStringLiteral("Hours"))
                hours = field;
        QVERIFY(hours);
        // 12 points between the divider under the title and the content.
        QFrame *line = nullptr;
        for (QFrame *frame : card->findChildren<QFrame *>())
            if (frame->frameShape() == QFrame::HLine)
                line = frame;
        QVERIFY(line);
        // Both positions are mapped into card coordinates so nested layouts can be compared. The
        // top of Hours must be at least 12 pixels below the bottom edge of the divider.
        QVERIFY(hours->mapTo(card, QPoint(0, 0)).y() - line->mapTo(card, QPoint(0, line->height())).y() >= 12);

        VariableGuideView guide;
        guide.show();
        QLabel *date = labelWith(&guide, "Date");
        QVERIFY(date);
        // Category titles in the guide, such as "Date", must be semibold.
        QCOMPARE(date->font().weight(), QFont::DemiBold);
    }

    // A run with a file that cannot be read ends on the failure face; its
    // rows show the new name after an arrow in the primary colour, and the
    // output path is kept to two lines.
    void applySheetFailureFace()
    {
        QTemporaryDir dir;
        QList<FileItem> files;
        const QString good = dir.filePath(QStringLiteral("good.jpg"));
        QVERIFY(ImageFixtures::makeJpeg(good, 32, 24));
        files.append(FileItem(good));
        const QString broken = dir.filePath(QStringLiteral("broken.jpg"));
        // This file holds plain text, so decoding it fails and the run should count exactly one
        // failure.
        TestFiles::createFile(broken, "not a picture");
        files.append(FileItem(broken));
        // Two 120-character path segments make the "Output:" text long enough that it needs
        // clamping.
        const QString output = dir.filePath(QStringLiteral("out/") + QString(120, u'o') + u'/' + QString(120, u'p'));
        AppState state;
        const Template resize{QUuid::createUuid(),
                              QStringLiteral("R"),
                              QStringLiteral("new_{original}"),
                              std::nullopt,
                              ResizeSettings{true, 16, {}, 0.85, ImageFormat::jpeg, true},
                              std::nullopt};
        ApplyTemplateView sheet(state, resize, output, files);
        sheet.resize(700, 600);
        sheet.show();
        QSignalSpy ready(&sheet, &ApplyTemplateView::previewsReady);
        // Previews load asynchronously. The test waits up to 10 seconds for previewsReady before
        // looking at the rows.
        QVERIFY(ready.wait(10000));
        QLabel *arrow = sheet.findChild<QLabel *>(QStringLiteral("newNameArrow"));
        QVERIFY(arrow);
        const QColor primary = Style::color(Style::ColorRole::primary);
        const QColor painted = symbolColour(arrow);
        // A tolerance of 8 per channel allows for antialiasing and rounding when the symbol is
        // tinted.
        QVERIFY2(qAbs(painted.red() - primary.red()) < 8 && qAbs(painted.green() - primary.green()) < 8 &&
                     qAbs(painted.blue() - primary.blue()) < 8,
                 qPrintable(painted.name() + u' ' + primary.name()));

        sheet.applyTemplate();
        QTRY_VERIFY_WITH_TIMEOUT(sheet.isComplete(), 30000);
        QCOMPARE(sheet.completionTitle(), QStringLiteral("Template Applied with Errors"));
        // The good and the broken file give one processed and one failed, separated by exactly
        // three spaces.
        QCOMPARE(sheet.completionCounts(), QStringLiteral("1 files processed   1 failed"));
        QVERIFY(labelWith(&sheet, "Template Applied with Errors"));
        auto *path = sheet.findChild<LineClampLabel *>(QStringLiteral("outputPath"));
        QVERIFY(path);
        QCOMPARE(path->text(), QStringLiteral("Output: ") + output);
        // Narrowing the sheet after completion forces the path to wrap again. At most one newline
        // means at most two lines.
        sheet.resize(500, 600);
        QCoreApplication::processEvents();
        QVERIFY(path->shownText().count(u'\n') <= 1);
    }

    // Editing a stored template through the manager replaces it where it
    // stands, keeping its id; Escape in the editor discards the changes.
    void editingReplacesInPlaceAndEscapeDiscards()
    {
        AppState state;
        TemplateManagerView manager(state);
        manager.resize(900, 700);
        manager.show();
        QVERIFY(QTest::qWaitForWindowExposed(&manager));
        const QList<Template> before = state.templateService().templates();
        // The comparisons use indices 0 to 2, so the stored list must hold at least three
        // templates.
        const Template second = before.at(1);
        manager.selectTemplate(second);
        buttonNamed(manager.detailView(), "Edit Template")->click();
        auto *editor = qobject_cast<TemplateEditorView *>(manager.openSheet());
        QVERIFY(editor);
        QTRY_VERIFY(editor->isVisible());
        activate(editor);
        editor->nameField()->setFocus();
        // With the old name selected, the typed text replaces it instead of being appended.
        editor->nameField()->selectAll();
        QTest::keyClicks(editor->nameField(), QStringLiteral("Renamed"));
        // Ctrl+Return commits the edit, which the assertions below show is stored at once.
        QTest::keyClick(editor->nameField(), Qt::Key_Return, Qt::ControlModifier);
        const QList<Template> after = state.templateService().templates();
        QCOMPARE(after.size(), before.size());
        // The same count and the same id at index 1, with neighbours unchanged, show the template
        // was replaced where it stands, not appended.
        QCOMPARE(after.at(1).id, second.id);
        QCOMPARE(after.at(1).name, QStringLiteral("Renamed"));
        QCOMPARE(after.at(1).renamingPattern, second.renamingPattern);
        QCOMPARE(after.at(0), before.at(0));
        QCOMPARE(after.at(2), before.at(2));

        // The first editor must be closed before Edit is clicked again, so openSheet returns the
        // new one.
        QTRY_VERIFY(!manager.openSheet() || !manager.openSheet()->isVisible());
        buttonNamed(manager.detailView(), "Edit Template")->click();
        editor = qobject_cast<TemplateEditorView *>(manager.openSheet());
        QVERIFY(editor);
        QTRY_VERIFY(editor->isVisible());
        activate(editor);
        // QPointer becomes null if the editor is deleted on close. Checking it avoids touching
        // freed memory.
        QPointer<TemplateEditorView> guard(editor);
        editor->nameField()->setFocus();
        QTest::keyClicks(editor->nameField(), QStringLiteral(" again"));
        QTest::keyClick(editor->nameField(), Qt::Key_Escape);
        QTRY_VERIFY(!guard || !guard->isVisible());
        // The list is unchanged, so the " again" typed before Escape was not saved.
        QCOMPARE(state.templateService().templates(), after);
    }

    // Stop in the apply sheet's header ends the run early: not every file
    // is written, and the sheet shows its completion.
    void applySheetStopsFromItsHeader()
    {
        QTemporaryDir dir;
        QList<FileItem> files;
        // Forty files leave the run plenty of work after the stop. The arg call pads the index,
        // naming them p00 to p39.
        for (int i = 0; i < 40; ++i) {
            const QString name = dir.filePath(QStringLiteral("p%1.jpg").arg(i, 2, 10, QChar(u'0')));
            QVERIFY(ImageFixtures::makeJpeg(name, 600, 400));
            files.append(FileItem(name));
        }
        const QString output = dir.filePath(QStringLiteral("out"));
        AppState state;
        const Template resize{QUuid::createUuid(),
                              QStringLiteral("R"),
                              QStringLiteral("r_{original}"),
                              std::nullopt,
                              ResizeSettings{true, 300, {}, 0.85, ImageFormat::png, true},
                              std::nullopt};
        ApplyTemplateView sheet(state, resize, output, files);
        // The run waits before its second file until Stop has been pressed.
        QSemaphore reached, proceed;
        // The hook runs before each file with its row. At row 1 it signals reached, then blocks
        // until proceed is released, for up to 30 seconds so a lost release cannot hang forever.
        // Stop is therefore pressed while the run is paused before its second file.
        sheet.setRunPreparation([&](TemplateApplyRun &run) {
            run.setBeforeFileHook([&](qsizetype row) {
                if (row == 1) {
                    reached.release();
                    proceed.tryAcquire(1, 30000);
                }
            });
        });
        sheet.show();
        QSignalSpy ready(&sheet, &ApplyTemplateView::previewsReady);
        QVERIFY(ready.wait(10000));
        sheet.applyTemplate();
        QAbstractButton *stop = buttonNamed(&sheet, "Stop");
        QVERIFY(stop && stop->isVisible());
        QVERIFY(reached.tryAcquire(1, 30000));
        QTest::mouseClick(stop, Qt::LeftButton);
        // Releasing after the click lets the run resume only once Stop has been requested.
        proceed.release();
        QTRY_VERIFY_WITH_TIMEOUT(sheet.isComplete(), 30000);
        const int written = int(QDir(output).entryList(QDir::Files).size());
        // The run must have written fewer than 40 files, or Stop had no effect.
        QVERIFY2(written < files.size(), qPrintable(QString::number(written)));
    }

    // The Templates tab resets only through its alert's Reset button.
    void preferencesResetGoesThroughTheAlert()
    {
        AppState state;
        TemplateService &templates = state.templateService();
        // Starting from an empty list makes both outcomes visible: the count stays 0 after Cancel
        // and becomes 6 after Reset.
        templates.setTemplates({});
        TemplatePreferencesView tab(templates);
        tab.show();
        QVERIFY(QTest::qWaitForWindowExposed(&tab));
        QCOMPARE(tab.counts().first(), QStringLiteral("0"));
        // Each call opens the alert, waits for a visible QMessageBox child, checks its title and
        // clicks the given button. It then waits until the alert has been destroyed, so the next
        // call finds a fresh one.
        auto answer = [&](const QString &choice) {
            buttonNamed(&tab, "Reset Templates to Defaults")->click();
            QMessageBox *alert = nullptr;
            // The assignment sits inside QTRY_VERIFY, so it is evaluated again on every poll until
            // the alert appears.
            QTRY_VERIFY((alert = tab.findChild<QMessageBox *>()) && alert->isVisible());
            QCOMPARE(alert->windowTitle(), QStringLiteral("Reset Templates?"));
            QPointer<QMessageBox> guard(alert);
            buttonNamed(alert, choice)->click();
            QTRY_VERIFY(!guard);
        };
        answer(QStringLiteral("Cancel"));
        QCOMPARE(templates.templates().size(), 0);
        answer(QStringLiteral("Reset"));
        // Reset restores the six default templates, and the tab's first count follows them.
        QCOMPARE(templates.templates().size(), 6);
        QCOMPARE(tab.counts().first(), QStringLiteral("6"));
    }
};

// QTEST_MAIN creates the QApplication the widgets need and runs the private slots in declaration
// order.
QTEST_MAIN(TemplateFidelityTest)
#include "tst_templatefidelity.moc"
