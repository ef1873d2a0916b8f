/*
 * Checks the value types of the AI analysis feature: its settings, analysis results, LLM and
 * Ollama model descriptions, installation status and the rows listing available vision models.
 * Most tests pin the exact JSON text a type writes, including its key order, and check that
 * fromJson reads that text back to an equal value. fromJson returns an empty optional on a missing
 * key, a wrong JSON type or an unknown enum text. Enums are coded by their display text, such as
 * "Ollama (Local)" for a provider, and the text lookups accept only that exact spelling. Equality
 * and hashing are checked field by field, so that two values differing in any single field compare
 * different.
 */
#include "models/AIAnalysisSettings.h"
#include "models/AnalysisResult.h"
#include "models/AvailableVisionModel.h"
#include "models/InstallationStatus.h"
#include "models/LLMModel.h"
#include "models/OllamaModel.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

class AIModelsTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void defaultsAndPrompt()
    {
        const AIAnalysisSettings settings;
        QVERIFY(settings.enabled);
        QVERIFY(!settings.automaticMode);
        QCOMPARE(settings.selectedProvider, LLMProviderType::ollama);
        QCOMPARE(settings.selectedModel, QStringLiteral("llava:latest"));
        // The length and line count pin the default prompt without repeating it here; its second
        // line is blank.
        QCOMPARE(settings.customPrompt.size(), 358);
        QCOMPARE(settings.customPrompt.split(u'\n').size(), 8);
        QVERIFY(settings.customPrompt.split(u'\n').at(1).isEmpty());
        QVERIFY(settings.saveToMarkdown && !settings.writeToImageMetadata && settings.skipExistingAnalysis);
        QCOMPARE(settings.markdownFilename, QStringLiteral("index.md"));
    }

    void jsonKeepsKeyOrderAndRoundTrips()
    {
        AIAnalysisSettings settings;
        // Quotes, a backslash, a newline and non-ASCII letters must all survive JSON escaping and
        // read back equal.
        settings.customPrompt = QStringLiteral("Quote \" backslash \\ newline\n ünïcode 日本");
        const QByteArray json = settings.toJson();
        // toJson writes its keys in a fixed order, opening with enabled and the provider's display
        // text and closing with markdownFilename.
        QVERIFY(json.startsWith("{\"enabled\":true,\"automaticMode\":false,\"selectedProvider\":\"Ollama (Local)\""));
        QVERIFY(json.endsWith(",\"markdownFilename\":\"index.md\"}"));
        QCOMPARE(AIAnalysisSettings::fromJson(json), settings);
        QCOMPARE(AIAnalysisSettings::fromJson(AIAnalysisSettings().toJson()), AIAnalysisSettings());
    }

    void decodingRejectsAnyGap_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QJsonValue>("value"); // Undefined = remove the key
        QTest::addColumn<bool>("accepted");
        QTest::newRow("missing markdownFilename")
            << QStringLiteral("markdownFilename") << QJsonValue(QJsonValue::Undefined) << false;
        QTest::newRow("missing enabled") << QStringLiteral("enabled") << QJsonValue(QJsonValue::Undefined) << false;
        // The enum's case name is refused; only the display text, such as "OpenAI" below, is
        // accepted.
        QTest::newRow("case name provider")
            << QStringLiteral("selectedProvider") << QJsonValue(QStringLiteral("ollama")) << false;
        QTest::newRow("lower-case provider")
            << QStringLiteral("selectedProvider") << QJsonValue(QStringLiteral("openai")) << false;
        QTest::newRow("display provider")
            << QStringLiteral("selectedProvider") << QJsonValue(QStringLiteral("OpenAI")) << true;
        // Types are checked strictly: a string is not read as a flag, and a number is not read as
        // text.
        QTest::newRow("flag as string") << QStringLiteral("saveToMarkdown") << QJsonValue(QStringLiteral("true"))
                                        << false;
        QTest::newRow("text as number") << QStringLiteral("selectedModel") << QJsonValue(3) << false;
        // Unknown keys are ignored, so the decoding still succeeds.
        QTest::newRow("extra key") << QStringLiteral("somethingNew") << QJsonValue(1) << true;
    }
    void decodingRejectsAnyGap()
    {
        QFETCH(QString, key);
        QFETCH(QJsonValue, value);
        QFETCH(bool, accepted);
        // Each row starts from a valid default object and removes or replaces just one key.
        QJsonObject object = QJsonDocument::fromJson(AIAnalysisSettings().toJson()).object();
        if (value.isUndefined())
            object.remove(key);
        else
            object.insert(key, value);
        QCOMPARE(AIAnalysisSettings::fromJson(QJsonDocument(object).toJson()).has_value(), accepted);
        // JSON that is not an object, and empty input, give no value at all.
        QVERIFY(!AIAnalysisSettings::fromJson("[]"));
        QVERIFY(!AIAnalysisSettings::fromJson(""));
    }

    void providerAndTierTexts()
    {
        QCOMPARE(allProviders().size(), 4);
        QCOMPARE(providerText(LLMProviderType::claude), QStringLiteral("Claude (Anthropic)"));
        QCOMPARE(providerFromText(QStringLiteral("Google Gemini")), LLMProviderType::gemini);
        // Lookups compare the exact text, so a doubled space fails.
        QVERIFY(!providerFromText(QStringLiteral("Google  Gemini")));
        QCOMPARE(costTierFromText(QStringLiteral("Medium")), CostTier::medium);
        // Cost tiers also match only their display text, so "medium" fails.
        QVERIFY(!costTierFromText(QStringLiteral("medium")));
    }

    void installationTexts()
    {
        // Progress is cut off, not rounded: 0.999 shows 99%, not 100%.
        QCOMPARE(InstallationStatus::installing(0.999).displayText(), QStringLiteral("Installing... 99%"));
        QCOMPARE(InstallationStatus::installing(1.0).displayText(), QStringLiteral("Installing... 100%"));
        QCOMPARE(InstallationStatus::installing(0.0).displayText(), QStringLiteral("Installing... 0%"));
        // A NaN progress is shown as 0%.
        QCOMPARE(InstallationStatus::installing(std::nan("")).displayText(), QStringLiteral("Installing... 0%"));
        const QString installed =
            InstallationStatus::installed(QStringLiteral("/opt/x"), QStringLiteral("0.5.1")).displayText();
        QCOMPARE(installed, QStringLiteral("Installed (v0.5.1)"));
        QCOMPARE(InstallationStatus::failed(QStringLiteral("boom")).displayText(), QStringLiteral("Error: boom"));
        QCOMPARE(InstallationStatus::notInstalled().displayText(), QStringLiteral("Not Installed"));
        // Two installed states with the same version but different paths are not equal.
        QVERIFY(InstallationStatus::installed(QStringLiteral("a"), QStringLiteral("1")) !=
                InstallationStatus::installed(QStringLiteral("b"), QStringLiteral("1")));
    }

    void visionModels()
    {
        // The two lists pin which names count as vision models, including a name in mixed case.
        for (const char *name : {"LLaVA:13b", "bakllava", "llama3.2-vision:11b", "gemma3:4b"})
            QVERIFY2((OllamaModel{{}, QString::fromLatin1(name), 0, {}, {}}.isVisionModel()), name);
        for (const char *name : {"gemma2:9b", "llama3:8b", "minicpm-v"})
            QVERIFY2(!(OllamaModel{{}, QString::fromLatin1(name), 0, {}, {}}.isVisionModel()), name);
    }

    void resultsDifferingOnlyInTimeDiffer()
    {
        const QDateTime now = QDateTime::currentDateTime();
        const AnalysisResult a{QStringLiteral("d"), {QStringLiteral("t")}, QStringLiteral("m"), now};
        AnalysisResult b = a;
        // Timestamps are compared to the millisecond, so one millisecond alone makes the results
        // differ.
        b.timestamp = now.addMSecs(1);
        QVERIFY(!(a == b));
    }

    void analysisResultCoding()
    {
        // The result has quotes and a newline in the description and a repeated tag. The expected
        // JSON keeps the repeat and the tag order.
        const AnalysisResult result{QStringLiteral("A \"quoted\" barn\nat dusk"),
                                    {QStringLiteral("barn"), QStringLiteral("dusk"), QStringLiteral("barn")},
                                    QStringLiteral("llava:latest"),
                                    QDateTime(QDate(2024, 5, 1), QTime(12, 34, 56, 789), Qt::UTC)};
        const QByteArray json = result.toJson();
        // The timestamp is written in UTC with milliseconds and a trailing Z.
        QCOMPARE(json, QByteArray(
                           "{\"description\":\"A \\\"quoted\\\" barn\\nat dusk\",\"tags\":[\"barn\",\"dusk\",\"barn\"],"
                           "\"model\":\"llava:latest\",\"timestamp\":\"2024-05-01T12:34:56.789Z\"}"));
        QCOMPARE(AnalysisResult::fromJson(json), result);
        // A local time decodes to the same instant.
        AnalysisResult local = result;
        local.timestamp = result.timestamp.toLocalTime();
        QCOMPARE(AnalysisResult::fromJson(local.toJson()), result);
        // All four keys are required, with their types.
        QJsonObject object = QJsonDocument::fromJson(json).object();
        for (const char *key : {"description", "tags", "model", "timestamp"}) {
            QJsonObject missing = object;
            missing.remove(QLatin1String(key));
            QVERIFY2(!AnalysisResult::fromJson(QJsonDocument(missing).toJson()), key);
        }
        // A tags array that holds a number is refused.
        object.insert(QStringLiteral("tags"), QJsonArray{1});
        QVERIFY(!AnalysisResult::fromJson(QJsonDocument(object).toJson()));
    }

    void llmModelCoding()
    {
        const LLMModel full{QStringLiteral("gpt-4o"),
                            QStringLiteral("gpt-4o"),
                            QStringLiteral("GPT-4o"),
                            LLMProviderType::openai,
                            true,
                            128000,
                            CostTier::medium};
        // Keys are written in declaration order, and the cost tier is written as its display text.
        QCOMPARE(full.toJson(), QByteArray(R"({"id":"gpt-4o","name":"gpt-4o","displayName":"GPT-4o",)"
                                           R"("provider":"OpenAI","isVisionCapable":true,"contextWindow":128000,)"
                                           R"("costTier":"Medium"})"));
        QCOMPARE(LLMModel::fromJson(full.toJson()), full);
        const LLMModel bare{
            QStringLiteral("x"), QStringLiteral("x"), QStringLiteral("X"), LLMProviderType::ollama, false,
            std::nullopt,        std::nullopt};
        // Optional fields that hold no value are left out of the JSON rather than written as null.
        QCOMPARE(bare.toJson(), QByteArray(R"j({"id":"x","name":"x","displayName":"X","provider":"Ollama (Local)",)j"
                                           R"j("isVisionCapable":false})j"));
        QCOMPARE(LLMModel::fromJson(bare.toJson()), bare);
        QVERIFY(!LLMModel::fromJson(
            R"({"id":"x","name":"x","displayName":"X","provider":"openai","isVisionCapable":false})"));
        // isVisionCapable is required. The lower-case cost tier below is refused, and so is a
        // contextWindow with a fraction.
        QVERIFY(!LLMModel::fromJson(R"({"id":"x","name":"x","displayName":"X","provider":"OpenAI"})"));
        QVERIFY(!LLMModel::fromJson(
            R"({"id":"x","name":"x","displayName":"X","provider":"OpenAI","isVisionCapable":false,"costTier":"low"})"));
        QVERIFY(!LLMModel::fromJson(
            R"({"id":"x","name":"x","displayName":"X","provider":"OpenAI","isVisionCapable":false,"contextWindow":1.5})"));
    }

    void ollamaModelCoding()
    {
        // A size of 8000000000 lies outside the 32-bit range, so writing and reading it checks
        // that the full 64-bit value is kept.
        const OllamaModel model{QStringLiteral("llava:13b"), QStringLiteral("llava:13b"), 8000000000LL,
                                QDateTime(QDate(2024, 5, 1), QTime(10, 0), Qt::UTC), QStringLiteral("llama")};
        QCOMPARE(model.toJson(), QByteArray(R"({"id":"llava:13b","name":"llava:13b","size":8000000000,)"
                                            R"("modifiedAt":"2024-05-01T10:00:00.000Z","family":"llama"})"));
        QCOMPARE(OllamaModel::fromJson(model.toJson()), model);
        OllamaModel noFamily = model;
        noFamily.family.reset();
        // When there is no family, the key is left out.
        QVERIFY(!noFamily.toJson().contains("family"));
        QCOMPARE(OllamaModel::fromJson(noFamily.toJson()), noFamily);
        // An object without size is refused.
        QVERIFY(!OllamaModel::fromJson(R"({"id":"a","name":"a","modifiedAt":"2024-05-01T10:00:00.000Z"})"));
    }

    void equalityAndHashesCoverEveryField()
    {
        const QDateTime when(QDate(2024, 5, 1), QTime(10, 0), Qt::UTC);
        const AnalysisResult result{
            QStringLiteral("d"), {QStringLiteral("a"), QStringLiteral("b")}, QStringLiteral("m"), when};
        AnalysisResult reordered = result;
        reordered.tags = {QStringLiteral("b"), QStringLiteral("a")};
        // Tag order is part of equality, so the set keeps both the original and the reordered
        // result.
        QVERIFY(!(result == reordered));
        QCOMPARE(qHash(result, 7), qHash(AnalysisResult(result), 7));
        QSet<AnalysisResult> results{result, reordered, result};
        QCOMPARE(results.size(), 2);

        const LLMModel model{
            QStringLiteral("i"), QStringLiteral("n"), QStringLiteral("D"), LLMProviderType::gemini, true, 10,
            CostTier::low};
        // Each variant changes exactly one field. Eight distinct members in the set show that
        // equality tells every field apart, including a reset optional.
        QList<LLMModel> variants(7, model);
        variants[0].id = QStringLiteral("j");
        variants[1].name = QStringLiteral("o");
        variants[2].displayName = QStringLiteral("E");
        variants[3].provider = LLMProviderType::claude;
        variants[4].isVisionCapable = false;
        variants[5].contextWindow.reset();
        variants[6].costTier = CostTier::high;
        QSet<LLMModel> models{model};
        for (const LLMModel &variant : variants) {
            QVERIFY(!(variant == model));
            models.insert(variant);
        }
        QCOMPARE(models.size(), 8);
        QCOMPARE(qHash(model), qHash(LLMModel(model)));

        const OllamaModel installed{QStringLiteral("a"), QStringLiteral("a"), 1, when, std::nullopt};
        OllamaModel withFamily = installed;
        withFamily.family = QString();
        // An empty family string is not the same as no family.
        QVERIFY(!(installed == withFamily));
        QCOMPARE((QSet<OllamaModel>{installed, withFamily, installed}).size(), 2);

        const AvailableVisionModel row{QStringLiteral("llava:7b"), QStringLiteral("d"), QStringLiteral("r"),
                                       QStringLiteral("4.7 GB")};
        AvailableVisionModel other = row;
        other.approximateSize = QStringLiteral("5 GB");
        QVERIFY(row == AvailableVisionModel(row) && !(row == other));
    }

    void visionFirstOrder()
    {
        // Builds a model in which only the display name and the vision flag matter.
        auto model = [](const char *display, bool vision) {
            return LLMModel{{}, {}, QString::fromUtf8(display), LLMProviderType::openai, vision, {}, {}};
        };
        QList<LLMModel> models{model("b", false), model("Zed", true), model("a", true), model("B", false),
                               model("Ä", true)};
        // Vision-capable models come first. Within each part, display names are compared by code
        // point, so "Zed" sorts before "a".
        sortModelsVisionFirst(models);
        QStringList order;
        for (const LLMModel &m : models)
            order.append(m.displayName);
        // Code point order: upper case before lower case, "Ä" after both.
        QCOMPARE(order, (QStringList{"Zed", "a", "Ä", "B", "b"}));
    }
};

QTEST_GUILESS_MAIN(AIModelsTest)
#include "tst_aimodels.moc"
