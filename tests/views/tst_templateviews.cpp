/*
 * Drives the template views through their public accessors against a fresh AppState per test,
 * whose template service starts with six default templates. Each test builds a view and works it
 * as a user would, by setting rows, typing, clicking and pressing keys. It then checks both the
 * shown label text and what ended up in the template service or in UserDefaults. init clears
 * UserDefaults before every test, so templates saved by one test are not loaded by the next.
 */
#include "platform/NotificationHub.h"
#include "platform/NotificationNames.h"
#include "platform/UserDefaults.h"
#include "state/AppState.h"
#include "support/ImageFixtures.h"
#include "support/TestFiles.h"
#include "views/templates/ApplyTemplateView.h"
#include "views/templates/TemplateDetailView.h"
#include "views/templates/TemplateEditorView.h"
#include "views/templates/TemplateManagerView.h"
#include "views/templates/TemplateMetadataFieldEditor.h"
#include "views/templates/TemplateRow.h"
#include "views/templates/VariableGuideView.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

// The template manager, detail pane, editor, field editor, guide and apply
// sheet, driven as a user would.
class TemplateViewsTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    // Saves a picture of a widget when QUORVELA_SCREENSHOT_DIR is set.
    static void snapshot(QWidget *widget, const QString &name)
    {
        // An unset or empty variable makes this return at once, so ordinary runs write no
        // pictures.
        const QString folder = qEnvironmentVariable("QUORVELA_SCREENSHOT_DIR");
        if (folder.isEmpty())
            return;
        // Let pending layout requests settle so the picture shows the final layout.
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
        // The picture lands at folder/name.png, for example folder/template-manager.png; a failed
        // save is not reported.
        widget->grab().save(folder + u'/' + name + QStringLiteral(".png"));
    }

    // Gives the position of the first template with that name in the service's list order, which
    // the tests use as the manager's row; -1 when none matches.
    static int indexOf(const AppState &state, const QString &name)
    {
        // templateService() is reached through a non-const AppState, so the const is cast away
        // only to read the list.
        const auto &templates = const_cast<AppState &>(state).templateService().templates();
        for (int i = 0; i < templates.size(); ++i) {
            if (templates.at(i).name == name)
                return i;
        }
        return -1;
    }

    // Collects the text of every non-empty QLabel below root, so tests can look for shown strings
    // without knowing the layout.
    static QStringList texts(QWidget *root)
    {
        QStringList result;
        for (QLabel *label : root->findChildren<QLabel *>())
            if (!label->text().isEmpty())
                result.append(label->text());
        return result;
    }

private Q_SLOTS:
    void init() { UserDefaults::store().clear(); }

    void managerListsSelectsDeletesAndResets()
    {
        AppState state;
        // Marking the manager as the active modal lets the Escape press at the end be checked to
        // clear it.
        state.modalState().setActiveModal(UIModalState::ActiveModal::templateManager);
        TemplateManagerView manager(state);
        manager.resize(900, 700);
        manager.show();
        QCOMPARE(manager.countLine(), QStringLiteral("6 templates"));
        QCOMPARE(manager.list()->count(), 6);
        // With no row selected there is nothing to delete.
        QVERIFY(!manager.deleteButton()->isEnabled());

        manager.list()->setCurrentRow(indexOf(state, "Full Organization"));
        QVERIFY(manager.selectedTemplate());
        QCOMPARE(manager.selectedTemplate()->name, QStringLiteral("Full Organization"));
        QVERIFY(manager.deleteButton()->isEnabled());
        QVERIFY(manager.detailView());
        QVERIFY(texts(manager.detailView()).contains("Rename + Organize"));
        QVERIFY(texts(manager.detailView()).contains("{YYYY}/{MM}/{camera}/"));
        snapshot(&manager, "template-manager");

        // Duplicate carries everything and does not change the selection.
        const Template selected = *manager.selectedTemplate();
        // The copy is appended with " Copy" after the name, making seven templates until the
        // delete below.
        manager.duplicateTemplate(selected);
        QCOMPARE(state.templateService().templates().last().name, QStringLiteral("Full Organization Copy"));
        QCOMPARE(manager.selectedTemplate()->id, selected.id);

        manager.deleteSelectedTemplate();
        QVERIFY(!manager.selectedTemplate());
        QVERIFY(!manager.deleteButton()->isEnabled());
        // Deleting the selected original takes the count from seven back to six, so the line reads
        // the same as before the duplicate.
        QCOMPARE(manager.countLine(), QStringLiteral("6 templates"));
        const QList<Template> all = state.templateService().templates();
        for (const Template &value : all)
            manager.deleteTemplate(value);
        QCOMPARE(manager.countLine(), QStringLiteral("0 templates"));
        // With every template gone the stored value is an empty JSON array, not a missing key.
        QCOMPARE(UserDefaults::store().value("savedTemplatesV2").toByteArray(), QByteArray("[]"));
        manager.resetToDefaults();
        QCOMPARE(manager.list()->count(), 6);

        // Key presses reach only an active window, so activation is awaited before Escape is sent.
        manager.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&manager));
        manager.setFocus();
        QTest::keyClick(&manager, Qt::Key_Escape);
        QVERIFY(!state.modalState().activeModal());
    }

    void rowBadges()
    {
        // Resize settings with neither a width nor a height add no badge, so only the "{YYYY}"
        // folder pattern yields one.
        Template value{
            QUuid::createUuid(), "x", QString(), "{YYYY}", ResizeSettings{true, {}, {}, 1, ImageFormat::png, true},
            std::nullopt};
        QCOMPARE(TemplateRow::badges(value), QStringList{"Organize"});
        value.folderPattern.reset();
        QVERIFY(TemplateRow::badges(value).isEmpty());
        // A row with no badges shows the word Empty in their place.
        TemplateRow row(value, false);
        QVERIFY(texts(&row).contains("Empty"));
    }

    void newTemplateIsSavedAndSelected()
    {
        AppState state;
        TemplateManagerView manager(state);
        manager.show();
        manager.createNewTemplate();
        // The editor opens as the manager's sheet, and openSheet hands it back so its fields can
        // be driven directly.
        auto *editor = qobject_cast<TemplateEditorView *>(manager.openSheet());
        QVERIFY(editor);
        QCOMPARE(editor->nameField()->text(), QStringLiteral("New Template"));
        // A name alone is not enough to save; the template needs something to do.
        QVERIFY(!editor->saveButton()->isEnabled());
        editor->patternEditor(TemplateEditorState::PatternField::renaming)->setPlainText("{original}_");
        // The token is added after the typed text, giving {original}_{counter}.
        editor->insertVariable(TemplateVariable::counter);
        QCOMPARE(editor->state().renamingPattern, QStringLiteral("{original}_{counter}"));
        QVERIFY(editor->saveButton()->isEnabled());
        editor->resizeSwitch()->setChecked(true);
        editor->maxWidthField()->setText("-5");
        QVERIFY(!editor->saveButton()->isEnabled()); // a size below 1 is refused
        editor->maxWidthField()->setText("1920");
        QVERIFY(editor->saveButton()->isEnabled());
        editor->metadataSwitch()->setChecked(true);
        editor->resize(750, 700);
        snapshot(editor, "template-editor");
        QTest::mouseClick(editor->saveButton(), Qt::LeftButton);
        // Six defaults plus the one just saved.
        QCOMPARE(state.templateService().templates().size(), 7);
        const Template saved = state.templateService().templates().last();
        QCOMPARE(saved.renamingPattern, std::optional<QString>("{original}_{counter}"));
        QCOMPARE(saved.resizeSettings->maxWidth, std::optional<int>(1920));
        QVERIFY(!saved.metadataAdjustmentSettings); // switched on with nothing in it
        // The manager selects the new template once it is saved.
        QCOMPARE(manager.selectedTemplate()->id, saved.id);
    }

    void cancellingTheEditorAddsNothing()
    {
        AppState state;
        TemplateManagerView manager(state);
        manager.show();
        manager.createNewTemplate();
        auto *editor = qobject_cast<TemplateEditorView *>(manager.openSheet());
        editor->patternEditor(TemplateEditorState::PatternField::folder)->setPlainText("{YYYY}/");
        // reject closes the editor without saving, so the typed folder pattern is dropped and only
        // the six defaults remain.
        editor->reject();
        QCOMPARE(state.templateService().templates().size(), 6);
    }

    void fieldEditorButtons()
    {
        TemplateMetadataFieldEditor keywords({"IPTC:Keywords", "Keywords", "keyword1, keyword2, ..."}, QString());
        QVERIFY(!keywords.hasCalendarButton());
        // An empty starting value shows no clear button.
        QVERIFY(!keywords.hasClearButton());
        QSignalSpy changed(&keywords, &TemplateMetadataFieldEditor::valueChanged);
        keywords.setValue("a");
        QVERIFY(keywords.hasClearButton());
        // The clear button is taken to be the last button below the editor; clicking it empties
        // the value.
        keywords.findChildren<QAbstractButton *>().last()->click();
        QCOMPARE(keywords.value(), QString());
        QVERIFY(!keywords.hasClearButton());
        // One signal from setValue and one from clearing.
        QCOMPARE(changed.count(), 2);

        // A date field gets a calendar button, and its starting value is written in EXIF's colon
        // form.
        TemplateMetadataFieldEditor date({"EXIF:DATETIMEORIGINAL", "Date Taken", "YYYY:MM:DD HH:MM:SS"},
                                         "2024:12:28 14:30:05");
        QVERIFY(date.hasCalendarButton());
        date.show();
        date.togglePicker();
        QVERIFY(date.popover());
        // The picker parses the colon-separated date and time into a QDateTime.
        QCOMPARE(date.popover()->selectedDate(), QDateTime(QDate(2024, 12, 28), QTime(14, 30, 5)));
        // Applying the unchanged date writes it back in the same colon form, so the value
        // round-trips.
        Q_EMIT date.popover()->applied(date.popover()->selectedDate());
        QCOMPARE(date.value(), QStringLiteral("2024:12:28 14:30:05"));
    }

    void guideListsEveryVariableOnce()
    {
        VariableGuideView guide;
        const QStringList shown = texts(&guide);
        for (TemplateVariable variable : allTemplateVariables())
            QCOMPARE(shown.count(templateVariableToken(variable)), 1);
        QVERIFY(shown.contains("Example: 001"));
        QVERIFY(shown.contains("Example: f2.8"));
    }

    void detailCountsAndApplyEnablement()
    {
        // The folder holds three JPEGs, a hidden raw file and a subfolder, and only the three
        // visible photos are counted.
        const QString folder = TestFiles::createFolder(m_dir.filePath("detail"));
        for (const QString name : {"a.jpg", "b.jpg", "c.jpg"})
            QVERIFY(ImageFixtures::makeJpeg(folder + u'/' + name, 8, 8));
        TestFiles::createFile(folder + "/.hidden.CR2", "x");
        TestFiles::createFolder(folder + "/sub");
        AppState state;
        state.navigationState().setLeftPanePath(folder);
        const Template organise = Template::defaultTemplates().at(1);
        TemplateDetailView detail(state, organise, {});
        QCOMPARE(detail.fileCountLine(), QStringLiteral("3 photos in detail"));
        QVERIFY(!detail.isApplyDisabled());
        // With nothing selected, the output folder resolves to the left pane's folder.
        QCOMPARE(detail.resolvedOutputFolder(), folder);

        // A selection replaces the folder count: both items count as selected files, but the
        // subfolder is left out of the files to process, leaving only a.jpg.
        state.selectionState().setLeftPaneSelection({FileItem(folder + "/sub"), FileItem(folder + "/a.jpg")});
        QCOMPARE(detail.fileCountLine(), QStringLiteral("2 files selected"));
        QCOMPARE(detail.filesToProcess().size(), 1);

        // No patterns, and resize settings without any size, give the template nothing to do.
        const Template empty{
            QUuid::createUuid(), "e", {}, {}, ResizeSettings{true, {}, {}, 1, ImageFormat::png, true}, {}};
        TemplateDetailView nothing(state, empty, {});
        QVERIFY(nothing.isApplyDisabled());

        // Both sizes set gives width × height; with only a height, the line names which side is
        // limited.
        QCOMPARE(TemplateDetailView::maxSizeText({true, 1920, 1080, 1, ImageFormat::jpeg, true}),
                 QString::fromUtf8("1920 \u00D7 1080 px"));
        QCOMPARE(TemplateDetailView::maxSizeText({true, {}, 1080, 1, ImageFormat::jpeg, true}),
                 QStringLiteral("1080 px (height)"));
        // 0.29 times 100 is just under 29 in double arithmetic, so 28% shows that the percentage
        // is truncated, not rounded.
        QCOMPARE(TemplateDetailView::qualityText(0.29), QStringLiteral("28%"));
        MetadataAdjustmentSettings shift;
        shift.timeAdjustmentDirection = TimeAdjustmentDirection::subtract;
        shift.timeAdjustmentHours = 1;
        shift.timeAdjustmentSeconds = 30;
        // Unset minutes show as 0m, and subtract puts a minus sign in front of the whole offset.
        QCOMPARE(TemplateDetailView::timeOffsetText(shift), QStringLiteral("-1h 0m 30s"));
    }

    void applySheetRunsAndClosesEverything()
    {
        const QString folder = TestFiles::createFolder(m_dir.filePath("apply"));
        QList<FileItem> files;
        for (const QString name : {"IMG_1.jpg", "IMG_2.jpg", "IMG_3.jpg"}) {
            QVERIFY(ImageFixtures::makeJpeg(folder + u'/' + name, 32, 24));
            files.append(FileItem(folder + u'/' + name));
        }
        const QString output = m_dir.filePath("apply-out");
        AppState state;
        state.modalState().setActiveModal(UIModalState::ActiveModal::templateManager);
        const Template full = Template::defaultTemplates().at(5);
        ApplyTemplateView sheet(state, full, output, files);
        sheet.show();
        QSignalSpy ready(&sheet, &ApplyTemplateView::previewsReady);
        // Previews are built asynchronously, and the footer is checked only after previewsReady
        // arrives, allowing up to ten seconds.
        QVERIFY(ready.wait(10000));
        QCOMPARE(sheet.footerText(), QStringLiteral("3 files will be organized"));
        snapshot(&sheet, "apply-preview");

        sheet.applyTemplate();
        // Applying runs in the background, so completion is polled for up to thirty seconds.
        QTRY_VERIFY_WITH_TIMEOUT(sheet.isComplete(), 30000);
        QCOMPARE(sheet.completionTitle(), QStringLiteral("Template Applied Successfully!"));
        QCOMPARE(sheet.completionCounts(), QStringLiteral("3 files processed"));
        snapshot(&sheet, "apply-complete");

        QStringList posted;
        QObject context;
        // The connection is tied to a local context object, so it goes away when the test returns
        // and the lambda never touches the gone list.
        connect(&NotificationHub::instance(), &NotificationHub::posted, &context,
                [&](const QString &name) { posted.append(name); });
        // Confirming posts exactly one notification, to refresh the file explorers, and clears the
        // active modal.
        sheet.confirm();
        QCOMPARE(posted, QStringList{NotificationNames::refreshFileExplorers});
        QVERIFY(!state.modalState().activeModal());
        // The output root is stripped and the leading slash is kept.
        QCOMPARE(ApplyTemplateView::relativeFolder(output + "/2024/12/28", output), QStringLiteral("/2024/12/28"));
    }
};

QTEST_MAIN(TemplateViewsTest)
#include "tst_templateviews.moc"
