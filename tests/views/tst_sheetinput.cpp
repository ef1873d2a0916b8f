/*
 * Tests how keyboard and wheel input drive the batch sheets (rename, resize, metadata) and the
 * template sheets, and that the result is what is shown and written. Before each case, init clears
 * the defaults store and creates a fresh temporary folder and AppState; cleanup drops them, state
 * first. Helpers build JPEG fixtures, find widgets by text or visibility, send synthetic wheel
 * notches, read a control's shown value, read DateTimeOriginal back with exiftool, and wait on a
 * model's FileBatchRun. The cases check that arrow keys move the date pickers and that the chosen
 * date is written. They also check that plain Return neither runs nor closes a sheet while
 * Ctrl+Return closes it, and that the wheel scrolls the sheet unless the control under it has
 * focus.
 */
#include "batch/MetadataAdjustmentModel.h"
#include "batch/RenameSheetModel.h"
#include "batch/ResizeSheetModel.h"
#include "platform/UserDefaults.h"
#include "services/FileBatchRun.h"
#include "services/TemplateService.h"
#include "state/AppState.h"
#include "state/SelectionState.h"
#include "state/UIModalState.h"
#include "support/ImageFixtures.h"
#include "support/TestFiles.h"
#include "views/AssembledWindow.h"
#include "views/MainWindow.h"
#include "views/batch/MetadataAdjustmentView.h"
#include "views/batch/RenameView.h"
#include "views/batch/ResizeView.h"
#include "views/layers/MainLayerHost.h"
#include "views/style/ScrollWheelGuard.h"
#include "views/templates/ApplyTemplateView.h"
#include "views/templates/TemplateEditorView.h"
#include "views/templates/TemplateManagerView.h"

#include <QAbstractSlider>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSlider>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeEdit>
#include <QWheelEvent>

using Modal = UIModalState::ActiveModal;
using DateMode = MetadataAdjustmentModel::DateMode;

namespace {

// Matches text, accessible name or tooltip, so buttons known only by their tooltip are found too.
// The first match wins, and nullptr comes back if nothing matches.
QAbstractButton *buttonNamed(QWidget *root, const QString &text)
{
    for (QAbstractButton *button : root->findChildren<QAbstractButton *>()) {
        if (button->text() == text || button->accessibleName() == text || button->toolTip() == text)
            return button;
    }
    return nullptr;
}

bool showsTextContaining(QWidget *root, const QString &text)
{
    for (QLabel *label : root->findChildren<QLabel *>()) {
        // isVisibleTo(root) leaves out labels in hidden or collapsed parts of the sheet. It works
        // even when root itself is not on screen.
        if (label->isVisibleTo(root) && label->text().contains(text))
            return true;
    }
    return false;
}

// Returns the first child of type T that is visible relative to root, in findChildren order. It is
// used where a sheet holds several such widgets and only one is shown.
template <typename T> T *visibleChild(QWidget *root)
{
    for (T *child : root->findChildren<T *>()) {
        if (child->isVisibleTo(root))
            return child;
    }
    return nullptr;
}

// The scroll area around `widget`.
QScrollArea *scrollAreaOf(QWidget *widget)
{
    // The walk starts at the parent, so a scroll area passed in is not returned as its own. It
    // climbs to the top and gives nullptr if no QScrollArea encloses the widget.
    for (QWidget *up = widget->parentWidget(); up; up = up->parentWidget()) {
        if (auto *area = qobject_cast<QScrollArea *>(up))
            return area;
    }
    return nullptr;
}

// Turns the wheel `steps` notches down over the middle of `target`.
void turnWheel(QWidget *target, int steps)
{
    const QPointF local(target->width() / 2.0, target->height() / 2.0);
    for (int i = 0; i < steps; ++i) {
        // An angle delta of (0, -120) is one standard notch downward. The pixel delta is empty and
        // the phase is NoScrollPhase. Each notch is a separate event, so 6 steps sends six events.
        QWheelEvent wheel(local, target->mapToGlobal(local), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        // sendEvent delivers synchronously, so the effect of every notch is in place when the loop
        // returns.
        QApplication::sendEvent(target, &wheel);
    }
}

// The value a value control shows, as text.
QString valueOf(QWidget *control)
{
    // QTimeEdit derives from QAbstractSpinBox, so it falls through to the spin-box branch and its
    // displayed text is returned. Any other control gives an empty string.
    if (auto *combo = qobject_cast<QComboBox *>(control))
        return combo->currentText();
    if (auto *slider = qobject_cast<QAbstractSlider *>(control))
        return QString::number(slider->value());
    if (auto *spin = qobject_cast<QAbstractSpinBox *>(control))
        return spin->text();
    return {};
}

QString dateTimeOriginal(const QString &path)
{
    QProcess exiftool;
    // With -s3, exiftool prints only the value, for example "2024:05:08 03:04:05", without the tag
    // name. The result is empty if the tag is absent or nothing is printed.
    exiftool.start(QString::fromLatin1(ImageFixtures::exifToolPath),
                   {QStringLiteral("-s3"), QStringLiteral("-EXIF:DateTimeOriginal"), path});
    // Until it ends, however long a loaded machine makes that.
    exiftool.waitForFinished(-1);
    return QString::fromUtf8(exiftool.readAllStandardOutput()).trimmed();
}

// Waits until `model`'s batch run has finished, on its signal; a bound of
// minutes only ends a run that hangs.
template <typename Model> bool waitForRunToFinish(const Model &model)
{
    // A run that finished before the spy exists would never signal again, so completion is checked
    // first.
    if (model.isComplete())
        return true;
    // With no run object there is nothing to wait on, so the answer is false.
    if (!model.run())
        return false;
    QSignalSpy finished(model.run(), &FileBatchRun::finished);
    // The second isComplete check covers a finish that lands between the first check and the spy's
    // connection. Otherwise it waits up to 180 s for finished.
    return model.isComplete() || finished.wait(180'000);
}

} // namespace

// Keyboard and wheel input of the batch and template sheets: what the keys
// and the wheel change is what is shown and what gets written.
class SheetInputTest : public QObject
{
    Q_OBJECT

    QString path(const QString &name) const { return m_root->filePath(name); }
    // Writes each 40x30 JPEG under the temporary root and returns the files as a set of FileItem.
    QSet<FileItem> jpegs(const QStringList &names)
    {
        QSet<FileItem> result;
        for (const QString &name : names) {
            ImageFixtures::makeJpeg(path(name), 40, 30);
            result.insert(FileItem(path(name)));
        }
        return result;
    }

    // Both members are recreated in init for every case, so files and state from one case never
    // reach the next.
    std::unique_ptr<QTemporaryDir> m_root;
    std::unique_ptr<AppState> m_state;

private Q_SLOTS:
    void init()
    {
        // The store is cleared first so saved sheet settings from an earlier case cannot change a
        // sheet's starting values.
        UserDefaults::store().clear();
        m_root = std::make_unique<QTemporaryDir>();
        m_state = std::make_unique<AppState>();
    }
    void cleanup()
    {
        // The state is released before the folder it may point into.
        m_state.reset();
        m_root.reset();
    }

    // A day chosen in a date card's calendar with the arrow keys, or a time
    // stepped in its time editor, is the value the sheet names and keeps.
    void datePickersFollowTheKeyboard_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("onTimeEditor");
        QTest::addColumn<int>("key");
        QTest::addColumn<QDateTime>("expected");
        QTest::addColumn<QString>("summary");
        // Every row starts from 2024-05-06 07:08. For example, Key_Down in the calendar moves one
        // week to 2024-05-13 07:08, and Key_Up in the time editor steps the hour to 08:08.
        const QDateTime start(QDate(2024, 5, 6), QTime(7, 8));
        // Date-only mode expects midnight, but only the date part is compared below.
        QTest::newRow("date only, next day") << int(DateMode::setDateOnly) << false << int(Qt::Key_Right)
                                             << QDateTime(QDate(2024, 5, 7), QTime(0, 0)) << "Set date: 2024-05-07";
        QTest::newRow("date and time, next week") << int(DateMode::setDateAndTime) << false << int(Qt::Key_Down)
                                                  << start.addDays(7) << "Set to: 2024-05-13 07:08";
        QTest::newRow("date and time, hour up") << int(DateMode::setDateAndTime) << true << int(Qt::Key_Up)
                                                << start.addSecs(3600) << "Set to: 2024-05-06 08:08";
        // Relative mode has no summary to check, so the summary is empty and the label check is
        // skipped.
        QTest::newRow("relative to first, day before")
            << int(DateMode::relativeToFirst) << false << int(Qt::Key_Left) << start.addDays(-1) << QString();
    }
    void datePickersFollowTheKeyboard()
    {
        QFETCH(int, mode);
        QFETCH(bool, onTimeEditor);
        QFETCH(int, key);
        QFETCH(QDateTime, expected);
        QFETCH(QString, summary);
        m_state->selectionState().setLeftPaneSelection(jpegs({"d.jpg"}));
        MetadataAdjustmentView view(*m_state);
        view.resize(850, 700);
        view.show();
        MetadataAdjustmentModel &model = view.model();
        // After the mode is switched on, all three model dates are set to the same start, so
        // whichever picker the mode shows begins at 2024-05-06.
        model.setModeOn(DateMode(mode), true);
        const QDateTime start(QDate(2024, 5, 6), QTime(7, 8));
        model.setSpecificDate(start);
        model.setSpecificDateTime(start);
        model.setFirstImageNewDateTime(start);

        auto *calendar = visibleChild<QCalendarWidget>(&view);
        QVERIFY(calendar);
        QCOMPARE(calendar->selectedDate(), start.date());
        // Keys go to the calendar's internal QTableView, the cell grid that handles the arrows,
        // rather than to the QCalendarWidget itself.
        QWidget *target = calendar->findChild<QTableView *>();
        // For the time-editor row, the visible QTimeEdit replaces the grid as the target. Its
        // current section decides which part Key_Up steps.
        if (onTimeEditor) {
            target = visibleChild<QTimeEdit>(&view);
            QVERIFY(target);
        }
        target->setFocus();
        QTest::keyClick(target, Qt::Key(key));

        // Each mode keeps its choice in its own model field, so the result is read from the field
        // the mode uses.
        const QDateTime chosen = mode == int(DateMode::setDateOnly)      ? model.specificDate()
                                 : mode == int(DateMode::setDateAndTime) ? model.specificDateTime()
                                                                         : model.firstImageNewDateTime();
        if (mode == int(DateMode::setDateOnly))
            QCOMPARE(chosen.date(), expected.date());
        else
            QCOMPARE(chosen, expected);
        // On failure, the model's summary lines are joined with '|' to show what the sheet said
        // instead.
        if (!summary.isEmpty())
            QVERIFY2(showsTextContaining(&view, summary), qPrintable(model.changeSummary().join(u'|')));
    }

    // The day picked with the keyboard is the day written into the file.
    void keyboardChosenDayIsWritten()
    {
        const QString file = path("w.jpg");
        QVERIFY(ImageFixtures::makeJpeg(file, 40, 30));
        // All date tags are set to 2020:01:02 03:04:05, so the check can show that the time
        // survives a date-only change.
        QVERIFY(ImageFixtures::runExifTool(file, {QStringLiteral("-AllDates=2020:01:02 03:04:05")}));
        m_state->selectionState().setLeftPaneSelection({FileItem(file)});
        MetadataAdjustmentView view(*m_state);
        view.resize(850, 700);
        view.show();
        // Applying needs exiftool, which the model reports only after a while; up to 20 s are
        // allowed.
        QTRY_VERIFY_WITH_TIMEOUT(view.model().isExifToolAvailable(), 20000);
        // The checkbox is found by its text and ticked. The model date is set afterwards to
        // 2024-05-06 at noon.
        qobject_cast<QCheckBox *>(buttonNamed(&view, "Set Date Only"))->setChecked(true);
        view.model().setSpecificDate(QDateTime(QDate(2024, 5, 6), QTime(12, 0)));
        auto *calendar = visibleChild<QCalendarWidget>(&view);
        QWidget *cells = calendar->findChild<QTableView *>();
        cells->setFocus();
        // Two Right presses move the selection from the 6th to the 8th.
        QTest::keyClick(cells, Qt::Key_Right);
        QTest::keyClick(cells, Qt::Key_Right);
        QVERIFY(showsTextContaining(&view, "Set date: 2024-05-08"));
        view.applyButton()->click();
        QVERIFY(waitForRunToFinish(view.model()));
        QCOMPARE(view.model().failedCount(), 0);
        // Only the date changed: 2024-05-08, with the file's 03:04:05 time kept.
        QCOMPARE(dateTimeOriginal(file), QStringLiteral("2024:05:08 03:04:05"));
    }

    // Plain Return in the batch sheets of the window neither starts a run nor
    // closes the sheet, whether a field or the action button has the focus;
    // Ctrl+Return stays the key of the completion view's Done.
    void plainReturnInBatchLayers_data()
    {
        QTest::addColumn<int>("modal");
        QTest::newRow("rename") << int(Modal::rename);
        QTest::newRow("resize") << int(Modal::resize);
        QTest::newRow("metadata") << int(Modal::metadataAdjustment);
    }
    void plainReturnInBatchLayers()
    {
        QFETCH(int, modal);
        m_state->selectionState().setLeftPaneSelection(jpegs({"a.jpg", "b.jpg"}));
        AssembledWindow assembled(*m_state);
        MainWindow &window = assembled.window();
        window.resize(1400, 900);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // The sheet is opened through the modal state, and the window's layer host then holds it
        // as its modal content.
        m_state->modalState().setActiveModal(Modal(modal));
        QWidget *sheet = window.layerHost()->modalContent();
        QVERIFY(sheet);

        QPushButton *action = nullptr;
        QWidget *field = nullptr;
        std::function<bool()> started;
        if (auto *rename = qobject_cast<RenameView *>(sheet)) {
            // The files' facts are read on the metadata service's workers,
            // which a loaded machine may keep waiting for seconds.
            QSignalSpy loaded(&rename->model(), &RenameSheetModel::metadataLoaded);
            // Loading is checked first so a load that already ended is not waited on in vain.
            QVERIFY(rename->model().isMetadataLoaded() || loaded.wait(180'000));
            buttonNamed(rename, "Custom Pattern")->click();
            rename->patternField()->setText(QStringLiteral("renamed_{counter}"));
            rename->model().setCustomPattern(QStringLiteral("renamed_{counter}"));
            action = rename->applyButton();
            field = rename->patternField();
            // A run shows either as renamed_1.jpg appearing or as a.jpg disappearing, so either
            // one counts as started.
            started = [this] { return QFile::exists(path("renamed_1.jpg")) || !QFile::exists(path("a.jpg")); };
        } else if (auto *resize = qobject_cast<ResizeView *>(sheet)) {
            TestFiles::createFolder(path("out"));
            resize->model().setOutputFolder(path("out"));
            action = resize->resizeButton();
            field = resize->sizeField();
            started = [resize] { return resize->model().run() != nullptr; };
        } else if (auto *metadata = qobject_cast<MetadataAdjustmentView *>(sheet)) {
            QTRY_VERIFY_WITH_TIMEOUT(metadata->model().isExifToolAvailable(), 20000);
            metadata->model().setModeOn(DateMode::setDateOnly, true);
            // With date-only mode on and a category toggled, the apply button is enabled, which
            // the check below confirms. The first visible line edit serves as the field.
            metadata->model().toggleCategory(QStringLiteral("Description"));
            action = metadata->applyButton();
            field = visibleChild<QLineEdit>(metadata);
            started = [metadata] { return metadata->model().run() != nullptr; };
        }
        QVERIFY(action && field);
        QVERIFY(action->isEnabled());

        // Both key presses are tried first with the field focused, then with the action button
        // focused.
        for (QWidget *target : {field, static_cast<QWidget *>(action)}) {
            target->setFocus();
            QTest::keyClick(target, Qt::Key_Return);
            // The keypad Enter key carries KeypadModifier, as it does from a real keypad,
            // alongside the main Return.
            QTest::keyClick(target, Qt::Key_Enter, Qt::KeypadModifier);
            // Pending events are processed so that a queued start or close would show before the
            // checks.
            QCoreApplication::processEvents();
            QVERIFY2(!started(), qPrintable(target->metaObject()->className()));
            QCOMPARE(m_state->modalState().activeModal(), std::optional(Modal(modal)));
            QCOMPARE(window.layerHost()->modalContent(), sheet);
        }

        // Only the resize sheet is run to the end, so that Return can be tested on its completion
        // view's Done button.
        if (auto *resize = qobject_cast<ResizeView *>(sheet)) {
            action->click();
            QVERIFY(waitForRunToFinish(resize->model()));
            QAbstractButton *done = buttonNamed(resize, "Done");
            QVERIFY(done);
            done->setFocus();
            // Plain Return on Done leaves the sheet open; only the Ctrl+Return below clears the
            // active modal.
            QTest::keyClick(done, Qt::Key_Return);
            QCOMPARE(m_state->modalState().activeModal(), std::optional(Modal::resize));
            QTest::keyClick(done, Qt::Key_Return, Qt::ControlModifier);
            QVERIFY(!m_state->modalState().activeModal());
        }
    }

    // The template editor, opened from the manager layer of the window, saves
    // on Ctrl+Return only: plain Return in its name field or on a focused
    // button neither saves nor closes it.
    void templateEditorSavesOnCtrlReturnOnly()
    {
        AssembledWindow assembled(*m_state);
        MainWindow &window = assembled.window();
        window.resize(1400, 900);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        m_state->modalState().setActiveModal(Modal::templateManager);
        auto *manager = qobject_cast<TemplateManagerView *>(window.layerHost()->modalContent());
        QVERIFY(manager);
        // The template count before any input; every later check compares against it.
        const qsizetype before = m_state->templateService().templates().size();
        buttonNamed(manager, "Create new template")->click();
        auto *editor = manager->findChild<TemplateEditorView *>();
        QVERIFY(editor);
        QTRY_VERIFY(editor->isVisible());
        // The window the sheet is in is the one the user types into.
        editor->activateWindow();
        // The wait confirms the editor's window is the active one, so window-level shortcuts such
        // as Ctrl+Return reach it.
        QApplication::setActiveWindow(editor->window());
        QTRY_COMPARE(QApplication::activeWindow(), editor->window());
        QLineEdit *name = nullptr;
        // The name field is found by its placeholder text; if several match, the last one wins.
        for (QLineEdit *edit : editor->findChildren<QLineEdit *>())
            if (edit->placeholderText() == QStringLiteral("Enter template name"))
                name = edit;
        QVERIFY(name);
        auto *pattern = editor->findChild<QPlainTextEdit *>();
        pattern->setFocus();
        // Both fields are filled, so the key used is the only thing that decides whether a save
        // happens.
        QTest::keyClicks(pattern, "{original}");
        name->setFocus();
        // selectAll makes "Trip" replace any name already in the field.
        name->selectAll();
        QTest::keyClicks(name, "Trip");
        QTest::keyClick(name, Qt::Key_Return);
        QTest::keyClick(name, Qt::Key_Enter, Qt::KeypadModifier);
        QVERIFY(editor->isVisible());
        QCOMPARE(m_state->templateService().templates().size(), before);
        for (const QString &text : {QStringLiteral("Cancel"), QStringLiteral("Save Template")}) {
            QAbstractButton *button = buttonNamed(editor, text);
            button->setFocus();
            QTest::keyClick(button, Qt::Key_Return);
            QVERIFY2(editor->isVisible(), qPrintable(text));
            QCOMPARE(m_state->templateService().templates().size(), before);
        }
        // The QPointer becomes null if saving deletes the editor, so the visibility check below
        // never touches a freed widget.
        QPointer<TemplateEditorView> guard(editor);
        QTest::keyClick(name, Qt::Key_Return, Qt::ControlModifier);
        // Ctrl+Return from the name field saves exactly one template.
        QCOMPARE(m_state->templateService().templates().size(), before + 1);
        QTRY_VERIFY(!guard || !guard->isVisible());
        QCOMPARE(m_state->templateService().templates().last().name, QStringLiteral("Trip"));
    }

    // The apply sheet starts its run only from Apply and closes after it
    // only through OK or Ctrl+Return; plain Return does neither.
    void applySheetIgnoresPlainReturn()
    {
        QList<FileItem> files;
        for (const FileItem &file : jpegs({"p.jpg", "q.jpg"}))
            files.append(file);
        TestFiles::createFolder(path("out"));
        // A template named "Copy" with the pattern c_{original}; its three optional settings are
        // empty.
        const Template value{QUuid::createUuid(), QStringLiteral("Copy"), QStringLiteral("c_{original}"),
                             std::nullopt,        std::nullopt,           std::nullopt};
        ApplyTemplateView sheet(*m_state, value, path("out"), files);
        QSignalSpy finished(&sheet, &QDialog::finished);
        sheet.show();
        // Keys are pressed only after the preview list has filled, so the sheet is ready.
        QTRY_VERIFY(!sheet.previews().isEmpty());
        const auto pressReturnEverywhere = [&sheet] {
            for (QWidget *target : sheet.findChildren<QWidget *>()) {
                // Hidden and unfocusable widgets are skipped, and nothing more is touched once the
                // sheet has closed.
                if (!target->isVisibleTo(&sheet) || target->focusPolicy() == Qt::NoFocus || !sheet.isVisible())
                    continue;
                target->setFocus();
                QTest::keyClick(target, Qt::Key_Return);
            }
            // A last Return goes to the sheet itself, where a dialog's default-button handling
            // would act.
            QTest::keyClick(&sheet, Qt::Key_Return);
        };
        pressReturnEverywhere();
        // No run object means plain Return did not start Apply. A finished count of 0 means the
        // dialog was neither accepted nor rejected.
        QVERIFY(!sheet.run());
        QCOMPARE(finished.count(), 0);
        buttonNamed(&sheet, "Apply")->click();
        QTRY_VERIFY_WITH_TIMEOUT(sheet.isComplete(), 30000);
        pressReturnEverywhere();
        QCOMPARE(finished.count(), 0);
        // On the completed sheet, Ctrl+Return closes it and emits finished exactly once.
        QTest::keyClick(&sheet, Qt::Key_Return, Qt::ControlModifier);
        QCOMPARE(finished.count(), 1);
    }

    // In a sheet that scrolls, the wheel over a value control that does not
    // have the focus scrolls the sheet and leaves the value alone; once the
    // control has the focus, the wheel changes its value.
    void wheelOverValueControls_data()
    {
        QTest::addColumn<QString>("sheet");
        QTest::addColumn<QString>("control");
        QTest::newRow("resize format") << "resize"
                                       << "QComboBox";
        QTest::newRow("resize quality") << "resize"
                                        << "QSlider";
        QTest::newRow("metadata time") << "metadata"
                                       << "QTimeEdit";
        QTest::newRow("template format") << "template"
                                         << "QComboBox";
        QTest::newRow("template quality") << "template"
                                          << "QSlider";
    }
    void wheelOverValueControls()
    {
        QFETCH(QString, sheet);
        QFETCH(QString, control);
        // The sheets are shown on their own here: the guard is the one the
        // main window installs.
        ScrollWheelGuard::install();
        m_state->selectionState().setLeftPaneSelection(jpegs({"s.jpg"}));
        std::unique_ptr<QWidget> view;
        if (sheet == QStringLiteral("resize")) {
            view = std::make_unique<ResizeView>(*m_state);
        } else if (sheet == QStringLiteral("metadata")) {
            auto *metadata = new MetadataAdjustmentView(*m_state);
            view.reset(metadata);
            metadata->model().setModeOn(DateMode::setDateAndTime, true);
        } else {
            MetadataAdjustmentSettings metadata;
            metadata.enabled = true;
            metadata.adjustTime = true;
            // Resize and metadata time settings are filled in so the editor shows their controls.
            const Template value{QUuid::createUuid(),
                                 QStringLiteral("T"),
                                 std::nullopt,
                                 std::nullopt,
                                 ResizeSettings{true, 1920, 1920, 0.85, ImageFormat::original, true},
                                 metadata};
            // The save callback does nothing, since only input is under test here.
            view = std::make_unique<TemplateEditorView>(value, false, [](const Template &) {});
        }
        // At 320 px high the sheet has to scroll, which the scroll-bar maximum check confirms.
        view->resize(760, 320);
        view->show();
        QVERIFY(QTest::qWaitForWindowExposed(view.get()));
        QWidget *target = nullptr;
        // Takes the first visible control of the named class that sits inside a scroll area.
        // inherits() lets subclasses match as well.
        for (QWidget *candidate : view->findChildren<QWidget *>()) {
            if (candidate->inherits(qPrintable(control)) && candidate->isVisibleTo(view.get()) &&
                scrollAreaOf(candidate)) {
                target = candidate;
                break;
            }
        }
        QVERIFY2(target, qPrintable(control));
        QScrollBar *bar = scrollAreaOf(target)->verticalScrollBar();
        // A maximum above 0 confirms the sheet has room to scroll.
        QVERIFY(bar->maximum() > 0);
        bar->setValue(0);
        // Focus goes to the view, so the control starts out unfocused.
        view->setFocus();
        const QString before = valueOf(target);
        turnWheel(target, 6);
        QCOMPARE(valueOf(target), before);
        // Six notches over the unfocused control leave its value unchanged and move the bar down.
        QVERIFY(bar->value() > 0);

        target->setFocus();
        // A combo or spin box may hand focus to an inner child, so focus inside the control also
        // counts.
        QVERIFY(target->hasFocus() || target->isAncestorOf(QApplication::focusWidget()));
        const int scrolled = bar->value();
        turnWheel(target, 1);
        QVERIFY(valueOf(target) != before);
        // With focus on the control, one notch changes its value and the sheet stays where it was.
        QCOMPARE(bar->value(), scrolled);
    }
};

QTEST_MAIN(SheetInputTest)
#include "tst_sheetinput.moc"
