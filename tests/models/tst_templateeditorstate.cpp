/*
 * Checks the editor state that sits between a Template and the form: load copies a template into
 * editable fields, isSaveDisabled judges those fields, and save builds a Template back under the
 * id it is given. The size fields are held as text and only become numbers on save. The three date
 * options of the metadata part exclude one another through their setters, and presets and variable
 * insertion write straight into the fields. Each test builds a fresh state, so no order between
 * tests matters.
 */
#include "models/TemplateEditorState.h"

#include <QtTest>

// The template editor's state: loading a template, saving it back, the rules
// of the size fields, the exclusive date options and the presets.
class TemplateEditorStateTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void newTemplateNeedsAStep()
    {
        TemplateEditorState state;
        // With a name but no patterns, resize or metadata, no step is on, so saving is refused
        // until one is switched on.
        state.load(Template{QUuid::createUuid(), "New Template", {}, {}, {}, {}});
        QVERIFY(state.isSaveDisabled());
        state.metadataEnabled = true;
        QVERIFY(!state.isSaveDisabled());
        // Switched on with nothing in it: saved without metadata settings.
        QVERIFY(!state.save(QUuid::createUuid()).metadataAdjustmentSettings);
        // An empty name refuses saving, but a name of spaces alone passes, so the check does not
        // trim.
        state.name = "";
        QVERIFY(state.isSaveDisabled());
        state.name = "  ";
        QVERIFY(!state.isSaveDisabled());
    }

    void sizeTexts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("saved"); // 0: no limit
        QTest::addColumn<bool>("refused");
        // Only texts that parse as whole numbers below 1 refuse saving; texts that do not parse at
        // all, such as a unit suffix, a leading space, a lone sign or a number too large, are
        // accepted and saved as no limit.
        QTest::newRow("plain") << "1920" << 1920 << false;
        QTest::newRow("plus sign") << "+800" << 800 << false;
        QTest::newRow("empty") << "" << 0 << false;
        QTest::newRow("zero") << "0" << 0 << true;
        QTest::newRow("negative") << "-5" << 0 << true;
        QTest::newRow("unit") << "1920px" << 0 << false;
        QTest::newRow("leading space") << " 1920" << 0 << false;
        QTest::newRow("lone sign") << "-" << 0 << false;
        QTest::newRow("beyond 64 bits") << "99999999999999999999" << 0 << false;
    }

    void sizeTexts()
    {
        QFETCH(QString, text);
        QFETCH(int, saved);
        QFETCH(bool, refused);
        TemplateEditorState state;
        state.name = "n";
        state.resizeEnabled = true;
        state.resizeMaxWidth = text;
        QCOMPARE(state.isSaveDisabled(), refused);
        const Template result = state.save(QUuid::createUuid());
        // A zero in the table maps to an empty optional; resizeSettings itself is dereferenced in
        // every row because resizing is switched on.
        QCOMPARE(result.resizeSettings->maxWidth, saved ? std::optional<int>(saved) : std::nullopt);
    }

    void roundTripKeepsIdAndDropsWhatIsOff()
    {
        Template original{QUuid::createUuid(),
                          "Trip",
                          "{date}",
                          std::nullopt,
                          ResizeSettings{true, 1920, 1080, 0.7, ImageFormat::png, false},
                          std::nullopt};
        MetadataAdjustmentSettings metadata;
        metadata.enabled = true;
        metadata.fieldEdits = {{"XMP:Title", " "}, {"IPTC:City", "Oslo"}};
        metadata.setDateOnly = true;
        metadata.specificDate = QDateTime(QDate(2024, 2, 3), QTime(0, 0));
        metadata.timeAdjustmentHours = 5;
        original.metadataAdjustmentSettings = metadata;

        TemplateEditorState state;
        state.load(original);
        // Loading and then saving under the same id must give back an equal template, a field edit
        // of a single space included.
        QCOMPARE(state.save(original.id), original);

        // The emptied edit is dropped while the one-space edit stays, so only fully empty values
        // count as removed.
        state.metadataFieldEdits["IPTC:City"] = ""; // emptied: dropped
        // Choosing a specific date/time turns off the date-only option, so on save the date-only
        // value is left invalid while the specific date/time is filled.
        state.setSetSpecific(true);
        QVERIFY(!state.metadataSetDateOnly);
        const Template saved = state.save(original.id);
        QCOMPARE(saved.metadataAdjustmentSettings->fieldEdits, (QMap<QString, QString>{{"XMP:Title", " "}}));
        QVERIFY(!saved.metadataAdjustmentSettings->specificDate.isValid());
        QVERIFY(saved.metadataAdjustmentSettings->specificDateTime.isValid());
        QCOMPARE(saved.metadataAdjustmentSettings->timeAdjustmentHours, 5); // kept with the shift off

        state.resizeEnabled = false;
        QVERIFY(!state.save(original.id).resizeSettings);
    }

    void missingPartsKeepTheDefaults()
    {
        TemplateEditorState state;
        // Only a renaming pattern is given, so every resize field must keep the state's own
        // defaults.
        state.load(Template{QUuid::createUuid(), "x", "{original}", {}, {}, {}});
        QCOMPARE(state.resizeQuality, 0.85);
        QCOMPARE(state.resizeFormat, ImageFormat::original);
        QVERIFY(state.excludeRawFiles);
        QVERIFY(state.resizeMaxWidth.isEmpty());
    }

    void insertingAndPresets()
    {
        TemplateEditorState state;
        // The renaming pattern is the field written to until activePatternField is changed, and
        // the token is appended at its end.
        state.insertVariable(TemplateVariable::year);
        QCOMPARE(state.renamingPattern, QStringLiteral("{YYYY}"));
        state.folderPattern = "{YYYY}/{MM}";
        state.activePatternField = TemplateEditorState::PatternField::folder;
        state.insertVariable(TemplateVariable::year);
        QCOMPARE(state.folderPattern, QStringLiteral("{YYYY}/{MM}{YYYY}"));
        QCOMPARE(state.renamingPattern, QStringLiteral("{YYYY}"));

        state.resizeMaxHeight = "1080";
        state.applyResizePreset(3840, std::nullopt);
        QCOMPARE(state.resizeMaxWidth, QStringLiteral("3840"));
        QVERIFY(state.resizeMaxHeight.isEmpty());

        state.metadataAdjustTime = true;
        // A negative preset sets the subtract direction and keeps the size of the shift: -1 hour
        // gives subtract with 1 hour; a zero preset falls back to add and leaves time adjustment
        // on.
        state.applyTimePreset(-1, 0, 0);
        QCOMPARE(state.metadataDirection, TimeAdjustmentDirection::subtract);
        QCOMPARE(state.metadataHours, 1);
        state.applyTimePreset(0, 0, 0);
        QCOMPARE(state.metadataDirection, TimeAdjustmentDirection::add);
        QVERIFY(state.metadataAdjustTime);

        // Date-only switches off the two other date options, and switching it off again restores
        // neither.
        state.setSetDateOnly(true);
        QVERIFY(!state.metadataAdjustTime && !state.metadataSetSpecific);
        state.setSetDateOnly(false);
        QVERIFY(!state.metadataAdjustTime && !state.metadataSetSpecific && !state.metadataSetDateOnly);

        state.metadataFieldEdits = {{"a", "x"}, {"b", " "}, {"c", ""}};
        // Counts the listed keys whose edit is not empty: "a" and the one-space "b" count, the
        // empty "c" and the absent "d" do not, giving 2.
        QCOMPARE(state.filledFieldCount({"a", "b", "c", "d"}), 2);
    }
};

// A Qt test entry point without a GUI application; the moc include supplies the meta-object for
// the class declared in this file.
QTEST_GUILESS_MAIN(TemplateEditorStateTest)
#include "tst_templateeditorstate.moc"
