/*
 * Checks the Template value type and its parts: derived texts such as summaries and used
 * variables, the fixed catalogues of variables, fields and presets, hashing and equality, and the
 * JSON list form written by encodeList and read by decodeList. encodeList returns an empty
 * optional when a value cannot be written, and decodeList returns one when any element is bad, so
 * a stored list loads whole or not at all. Dates are stored as seconds in a double, counted as
 * Unix seconds minus 978307200. Absent optional parts of a template write no key, while the flags
 * and amounts of the metadata settings are always written.
 */
#include "models/FileProcessingStatus.h"
#include "models/MetadataFieldCategory.h"
#include "models/MetadataTimePreset.h"
#include "models/ResizePreset.h"
#include "models/Template.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

#include <limits>

// Registers Template with the meta-type system so it can serve as a QTest data column and be read
// back with QFETCH.
Q_DECLARE_METATYPE(Template)

// The template value, its settings, the derived texts and the stored form.
class TemplateModelTest : public QObject
{
    Q_OBJECT

    static Template named(const QString &name)
    {
        // A template with only an id and a name and every optional part absent, the smallest value
        // that encodes.
        return Template{QUuid::createUuid(), name, std::nullopt, std::nullopt, std::nullopt, std::nullopt};
    }

    static MetadataAdjustmentSettings enabledMetadata()
    {
        MetadataAdjustmentSettings settings;
        settings.enabled = true;
        return settings;
    }

    static QJsonArray parsed(const QByteArray &json) { return QJsonDocument::fromJson(json).array(); }

private Q_SLOTS:
    void summaries_data()
    {
        QTest::addColumn<Template>("value");
        QTest::addColumn<QString>("summary");
        QTest::addColumn<bool>("adjusts");

        Template empty = named("E");
        // Patterns that are present but empty count as no step, the same as absent ones.
        empty.renamingPattern = QString();
        empty.folderPattern = QString();
        QTest::newRow("empty patterns") << empty << "Empty" << false;

        Template resizeWithoutSize = named("R");
        // Resizing switched on with neither width nor height set is not counted as a resize step.
        resizeWithoutSize.resizeSettings =
            ResizeSettings{true, std::nullopt, std::nullopt, 0.9, ImageFormat::png, true};
        QTest::newRow("resize without size") << resizeWithoutSize << "Empty" << false;

        Template zeroShift = named("Z");
        zeroShift.metadataAdjustmentSettings = enabledMetadata();
        // Time adjustment with every amount at zero still counts as a metadata adjustment for the
        // template, although the settings' own summary below reports no adjustments for the same
        // state.
        zeroShift.metadataAdjustmentSettings->adjustTime = true;
        QTest::newRow("zero shift still adjusts") << zeroShift << "Adjust Metadata" << true;

        Template disabled = named("D");
        disabled.metadataAdjustmentSettings = enabledMetadata();
        // Field edits stop counting once the settings are disabled.
        disabled.metadataAdjustmentSettings->enabled = false;
        disabled.metadataAdjustmentSettings->fieldEdits.insert("IPTC:City", "Oslo");
        QTest::newRow("disabled metadata") << disabled << "Empty" << false;

        Template emptyEdit = named("F");
        emptyEdit.metadataAdjustmentSettings = enabledMetadata();
        // A field edit with an empty value counts here, although nonEmptyFieldEdits would drop it.
        emptyEdit.metadataAdjustmentSettings->fieldEdits.insert("IPTC:City", QString());
        QTest::newRow("empty field edit counts") << emptyEdit << "Adjust Metadata" << true;

        Template all = named("A");
        all.renamingPattern = "{date}";
        all.folderPattern = "{YYYY}/";
        all.resizeSettings = ResizeSettings{true, std::nullopt, 1080, 0.85, ImageFormat::original, true};
        all.metadataAdjustmentSettings = enabledMetadata();
        all.metadataAdjustmentSettings->setDateOnly = true;
        // Steps are joined with " + " in a fixed order: renaming, folder, resize, metadata.
        QTest::newRow("everything") << all << "Rename + Organize + Resize + Adjust Metadata" << true;
    }

    void summaries()
    {
        QFETCH(Template, value);
        QFETCH(QString, summary);
        QFETCH(bool, adjusts);
        QCOMPARE(value.summary(), summary);
        QCOMPARE(value.hasMetadataAdjustments(), adjusts);
    }

    void metadataSummaryAndTotal()
    {
        MetadataAdjustmentSettings settings = enabledMetadata();
        QCOMPARE(settings.summary(), QStringLiteral("No adjustments"));
        settings.adjustTime = true;
        QCOMPARE(settings.summary(), QStringLiteral("No adjustments"));
        settings.timeAdjustmentHours = 1;
        settings.timeAdjustmentSeconds = 30;
        settings.timeAdjustmentDirection = TimeAdjustmentDirection::subtract;
        // Zero parts are left out of the text, so 1 hour, 0 minutes and 30 seconds gives "-1h30s";
        // with subtract the total is -(3600 + 30) = -3630.
        QCOMPARE(settings.summary(), QStringLiteral("Time: -1h30s"));
        QCOMPARE(settings.totalAdjustmentSeconds(), std::optional<qint64>(-3630));
        // The field count includes the edit with an empty value, giving 2, and the parts follow in
        // the order fields, time, specific date/time, date-only.
        settings.fieldEdits = {{"A:B", "x"}, {"A:C", ""}};
        settings.setSpecificDateTime = true;
        settings.setDateOnly = true;
        QCOMPARE(settings.summary(),
                 QStringLiteral("2 field(s), Time: -1h30s, Set specific date/time, Set date (keep time)"));
        settings.enabled = false;
        // Disabling the settings replaces the whole summary, whatever else is set.
        QCOMPARE(settings.summary(), QStringLiteral("Disabled"));

        // Only fully empty values are dropped; a value of one space is kept.
        const QMap<QString, QString> kept = nonEmptyFieldEdits({{"a", ""}, {"b", " "}, {"c", "x"}});
        QCOMPARE(kept, (QMap<QString, QString>{{"b", " "}, {"c", "x"}}));
    }

    void usedVariablesFollowTheFixedOrder()
    {
        Template value = named("V");
        value.renamingPattern = "{date}_{counter}";
        value.folderPattern = "{YYYY}/{MM}/{camera}/";
        // The result follows the catalogue's order, not the order of appearance: year and month
        // from the folder pattern come before date and counter from the renaming pattern, and
        // camera comes last.
        QCOMPARE(value.usedVariables(),
                 (QList<TemplateVariable>{TemplateVariable::year, TemplateVariable::month, TemplateVariable::date,
                                          TemplateVariable::counter, TemplateVariable::camera}));
        // Tokens match only in their exact case, so "{yyyy}" and "{Camera}" find nothing.
        value.renamingPattern = "{yyyy}{Camera}";
        value.folderPattern.reset();
        QVERIFY(value.usedVariables().isEmpty());
    }

    void variableTables()
    {
        QCOMPARE(allTemplateVariables().size(), 12);
        QCOMPARE(templateVariableToken(TemplateVariable::focalLength), QStringLiteral("{focal_length}"));
        QCOMPARE(templateVariableExample(TemplateVariable::counter), QStringLiteral("001"));
        QCOMPARE(templateVariableFromRawValue("yyyy"), std::nullopt);
        // The three categories hold 5, 3 and 4 variables, adding up to the 12 of the full list.
        QCOMPARE(variablesOfCategory(VariableCategory::date).size(), 5);
        QCOMPARE(variablesOfCategory(VariableCategory::file).size(), 3);
        QCOMPARE(variablesOfCategory(VariableCategory::exif).size(), 4);
        QCOMPARE(variableCategoryIcon(VariableCategory::file), QStringLiteral("doc"));
    }

    void catalogues()
    {
        const auto &categories = MetadataFieldCategory::defaultCategories();
        QCOMPARE(categories.size(), 6);
        qsizetype fields = 0;
        for (const auto &category : categories)
            fields += category.fields.size();
        // Six categories hold 27 fields in all; a change to the catalogue must update both counts.
        QCOMPARE(fields, 27);
        QCOMPARE(categories.at(2).fields.at(1).placeholder, QString::fromUtf8("\u00A9 2024 Name"));
        // A second call must give categories with the same ids as the first.
        QCOMPARE(MetadataFieldCategory::defaultCategories().first().id, categories.first().id);

        QCOMPARE(ResizePreset::presets().size(), 7);
        QCOMPARE(ResizePreset::presets().at(1).width, std::optional<int>(3840));
        QCOMPARE(ResizePreset::presets().first().id, ResizePreset::presets().first().id);
        QCOMPARE(MetadataTimePreset::presets().size(), 9);
        // The last of the nine time presets shifts back by a full 24 hours, held as a negative
        // hour count.
        QCOMPARE(MetadataTimePreset::presets().at(8).hours, -24);
        QCOMPARE(MetadataTimePreset::presets().at(2).name, QStringLiteral("-1 hour"));

        QCOMPARE(int(FileProcessingStatus::failed("x").state), int(FileProcessingStatus::State::failed));
    }

    void defaultTemplatesAreNewEachTime()
    {
        const QList<Template> first = Template::defaultTemplates();
        const QList<Template> second = Template::defaultTemplates();
        QCOMPARE(first.size(), 6);
        QCOMPARE(first.at(5).name, QStringLiteral("Full Organization"));
        QCOMPARE(first.at(5).folderPattern, std::optional<QString>("{YYYY}/{MM}/{camera}/"));
        // The second default template has no renaming pattern at all, not an empty one.
        QVERIFY(!first.at(1).renamingPattern.has_value());
        // Each call builds its templates afresh with new ids, so the ids of two calls differ.
        QVERIFY(first.at(0).id != second.at(0).id);
    }

    void minimalTemplateEncodesTwoKeys()
    {
        const Template value = named("Only");
        const QJsonObject object = parsed(*Template::encodeList({value})).at(0).toObject();
        // Absent optional parts write no key, leaving just id and name.
        QCOMPARE(object.keys(), (QStringList{"id", "name"}));
        // The id is written without braces and in upper case.
        QCOMPARE(object.value("id").toString(), value.id.toString(QUuid::WithoutBraces).toUpper());
    }

    void fullTemplateRoundTrips()
    {
        Template value = named("Full");
        value.renamingPattern = QString(); // present but empty stays present
        value.folderPattern = "{YYYY}/";
        value.resizeSettings = ResizeSettings{true, 1920, std::nullopt, 0.7, ImageFormat::heic, false};
        MetadataAdjustmentSettings metadata = enabledMetadata();
        metadata.fieldEdits = {{"IPTC:Keywords", "a, b"}, {"XMP:Title", ""}};
        metadata.adjustTime = true;
        // 90 hours is more than a day and is still accepted in both directions.
        metadata.timeAdjustmentHours = 90;
        metadata.timeAdjustmentDirection = TimeAdjustmentDirection::subtract;
        metadata.setSpecificDateTime = true;
        // A time with milliseconds checks that the fraction survives the round trip.
        metadata.specificDateTime = QDateTime::fromMSecsSinceEpoch(1735000000123);
        value.metadataAdjustmentSettings = metadata;

        const QByteArray json = *Template::encodeList({value, named("Second")});
        const QJsonObject stored = parsed(json).at(0).toObject().value("metadataAdjustmentSettings").toObject();
        // The stored number is Unix seconds minus 978307200 with the milliseconds as a fraction:
        // 1735000000.123 - 978307200 = 756692800.123.
        QCOMPARE(stored.value("specificDateTime").toDouble(), 1735000000.123 - 978307200);
        // The date-only value was never set, so its key is left out.
        QVERIFY(!stored.contains("specificDate"));
        const std::optional<QList<Template>> decoded = Template::decodeList(json);
        QVERIFY(decoded);
        QCOMPARE(decoded->size(), 2);
        // Both elements decode, and the first equals the value before encoding, fractional time
        // and empty renaming pattern included.
        QCOMPARE(decoded->at(0), value);
    }

    // Keys are written in the order of the fields, as the platform's encoder
    // at its defaults does, so a stored list reads the same in any editor.
    void keysAreWrittenInFieldOrder()
    {
        // A fixed id keeps the expected bytes stable; it comes out in upper case without braces.
        Template value{QUuid::fromString(QStringLiteral("{0f0e0d0c-0b0a-0908-0706-050403020100}")),
                       "T",
                       "{name}",
                       "{YYYY}/",
                       ResizeSettings{true, 1920, 1080, 0.85, ImageFormat::jpeg, false},
                       std::nullopt};
        MetadataAdjustmentSettings metadata = enabledMetadata();
        metadata.fieldEdits = {{"XMP:Title", "t"}};
        metadata.timeAdjustmentMinutes = 5;
        metadata.setDateOnly = true;
        // One day past the offset, so the stored specificDate is 86400; specificDateTime is
        // invalid and its key is left out, while setSpecificDateTime is still written as false.
        metadata.specificDate = QDateTime::fromSecsSinceEpoch(978307200 + 86400, Qt::UTC);
        value.metadataAdjustmentSettings = metadata;
        // Every flag and amount of the metadata settings is written even at its default, and the
        // format is written as a lower-case name.
        QCOMPARE(*Template::encodeList({value}),
                 QByteArray(R"([{"id":"0F0E0D0C-0B0A-0908-0706-050403020100","name":"T","renamingPattern":"{name}",)"
                            R"("folderPattern":"{YYYY}/","resizeSettings":{"enabled":true,"maxWidth":1920,)"
                            R"("maxHeight":1080,"quality":0.85,"format":"jpeg","excludeRawFiles":false},)"
                            R"("metadataAdjustmentSettings":{"enabled":true,"fieldEdits":{"XMP:Title":"t"},)"
                            R"("adjustTime":false,"timeAdjustmentHours":0,"timeAdjustmentMinutes":5,)"
                            R"("timeAdjustmentSeconds":0,"timeAdjustmentDirection":"add","setSpecificDateTime":false,)"
                            R"("setDateOnly":true,"specificDate":86400}}])"));
    }

    void metadataFieldsCodeAndHash()
    {
        const MetadataField field{"IPTC:CopyrightNotice", "Copyright Notice", QStringLiteral("\u00A9 2024 Name")};
        const QByteArray json = field.encode();
        // The object holds the three keys in field order and with no spaces.
        QCOMPARE(json, QByteArray("{\"key\":\"IPTC:CopyrightNotice\",\"label\":\"Copyright Notice\","
                                  "\"placeholder\":\"\xC2\xA9 2024 Name\"}"));
        QCOMPARE(MetadataField::decode(json), std::optional<MetadataField>(field));
        // Decoding needs all three keys, so an object without a placeholder yields no field.
        QCOMPARE(MetadataField::decode(R"({"key":"a","label":"b"})"), std::nullopt);
        QCOMPARE(qHash(field), qHash(MetadataField(field)));
        // Equal fields hash alike, so the set keeps a single copy.
        QCOMPARE(QSet<MetadataField>({field, field}).size(), 1);

        Template first = named("A");
        // Default resize settings count as present and take part in equality and hashing.
        first.resizeSettings = ResizeSettings{};
        first.metadataAdjustmentSettings = enabledMetadata();
        Template copy = first;
        QCOMPARE(qHash(first), qHash(copy));
        copy.metadataAdjustmentSettings->fieldEdits.insert("XMP:Title", "x");
        // After the edit the copy differs from the first template, so the set holds two values,
        // the repeated first collapsing into one.
        QCOMPARE(QSet<Template>({first, copy, first}).size(), 2);
    }

    void nonFiniteQualityIsNeverEncoded()
    {
        Template value = named("NaN");
        value.resizeSettings =
            ResizeSettings{true, 100, 100, std::numeric_limits<double>::quiet_NaN(), ImageFormat::jpeg, true};
        // JSON has no form for NaN, so the whole encode yields nothing instead of a partial list.
        QVERIFY(!Template::encodeList({value}));
    }

    void badStoredListsDoNotDecode_data()
    {
        QTest::addColumn<QByteArray>("json");
        const QByteArray id = "\"id\":\"3F2504E0-4F89-41D3-9A0C-0305E82C3301\"";
        const QByteArray resize = ",\"resizeSettings\":{\"enabled\":true,\"quality\":0.8,\"excludeRawFiles\":true,"
                                  "\"format\":";
        QTest::newRow("not json") << QByteArray("[{");
        QTest::newRow("object, not list") << QByteArray("{" + id + ",\"name\":\"a\"}");
        QTest::newRow("no name") << QByteArray("[{" + id + "}]");
        QTest::newRow("name of wrong type") << QByteArray("[{" + id + ",\"name\":3}]");
        // An id that does not parse as a UUID refuses the whole list.
        QTest::newRow("bad id") << QByteArray("[{\"id\":\"nope\",\"name\":\"a\"}]");
        QTest::newRow("unknown format") << QByteArray("[{" + id + ",\"name\":\"a\"" + resize + "\"gif\"}}]");
        // Sizes must be whole numbers, so 1.5 refuses the list.
        QTest::newRow("fractional width")
            << QByteArray("[{" + id + ",\"name\":\"a\"" + resize + "\"png\",\"maxWidth\":1.5}}]");
        // A good element does not save the list: a second element without a name fails all of it.
        QTest::newRow("one bad of two") << QByteArray("[{" + id + ",\"name\":\"a\"},{" + id + "}]");
    }

    void badStoredListsDoNotDecode()
    {
        QFETCH(QByteArray, json);
        QVERIFY(!Template::decodeList(json));
    }

    void lenientWhereTheFormAllows()
    {
        // Unknown keys are ignored, a null pattern reads as absent, a lower-case id is accepted
        // and keys may come in any order.
        const QByteArray json = "[{\"name\":\"a\",\"extra\":1,\"folderPattern\":null,"
                                "\"id\":\"3f2504e0-4f89-41d3-9a0c-0305e82c3301\","
                                "\"resizeSettings\":{\"enabled\":true,\"quality\":0.8,\"excludeRawFiles\":true,"
                                "\"format\":\"png\",\"maxWidth\":-5}}]";
        const std::optional<QList<Template>> decoded = Template::decodeList(json);
        QVERIFY(decoded);
        QVERIFY(!decoded->at(0).folderPattern);
        // Old data may hold sizes below 1: they load, and the run refuses them per file.
        QCOMPARE(decoded->at(0).resizeSettings->maxWidth, std::optional<int>(-5));
        // An empty list is a valid stored form and decodes to zero templates rather than failing.
        QCOMPARE(Template::decodeList("[]")->size(), 0);
    }
};

// A Qt test entry point without a GUI application; the moc include supplies the meta-object for
// the class declared in this file.
QTEST_GUILESS_MAIN(TemplateModelTest)
#include "tst_templatemodel.moc"
