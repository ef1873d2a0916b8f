#include "models/AIAnalysisSettings.h"
#include "models/AnalysisResult.h"
#include "models/InstallationStatus.h"
#include "models/OllamaModel.h"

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
        QCOMPARE(settings.customPrompt.size(), 358);
        QCOMPARE(settings.customPrompt.split(u'\n').size(), 8);
        QVERIFY(settings.customPrompt.split(u'\n').at(1).isEmpty());
        QVERIFY(settings.saveToMarkdown && !settings.writeToImageMetadata && settings.skipExistingAnalysis);
        QCOMPARE(settings.markdownFilename, QStringLiteral("index.md"));
    }

    void jsonKeepsKeyOrderAndRoundTrips()
    {
        AIAnalysisSettings settings;
        settings.customPrompt = QStringLiteral("Quote \" backslash \\ newline\n ünïcode 日本");
        const QByteArray json = settings.toJson();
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
        QTest::newRow("case name provider")
            << QStringLiteral("selectedProvider") << QJsonValue(QStringLiteral("ollama")) << false;
        QTest::newRow("lower-case provider")
            << QStringLiteral("selectedProvider") << QJsonValue(QStringLiteral("openai")) << false;
        QTest::newRow("display provider")
            << QStringLiteral("selectedProvider") << QJsonValue(QStringLiteral("OpenAI")) << true;
        QTest::newRow("flag as string") << QStringLiteral("saveToMarkdown") << QJsonValue(QStringLiteral("true"))
                                        << false;
        QTest::newRow("text as number") << QStringLiteral("selectedModel") << QJsonValue(3) << false;
        QTest::newRow("extra key") << QStringLiteral("somethingNew") << QJsonValue(1) << true;
    }
    void decodingRejectsAnyGap()
    {
        QFETCH(QString, key);
        QFETCH(QJsonValue, value);
        QFETCH(bool, accepted);
        QJsonObject object = QJsonDocument::fromJson(AIAnalysisSettings().toJson()).object();
        if (value.isUndefined())
            object.remove(key);
        else
            object.insert(key, value);
        QCOMPARE(AIAnalysisSettings::fromJson(QJsonDocument(object).toJson()).has_value(), accepted);
        QVERIFY(!AIAnalysisSettings::fromJson("[]"));
        QVERIFY(!AIAnalysisSettings::fromJson(""));
    }

    void providerAndTierTexts()
    {
        QCOMPARE(allProviders().size(), 4);
        QCOMPARE(providerText(LLMProviderType::claude), QStringLiteral("Claude (Anthropic)"));
        QCOMPARE(providerFromText(QStringLiteral("Google Gemini")), LLMProviderType::gemini);
        QVERIFY(!providerFromText(QStringLiteral("Google  Gemini")));
        QCOMPARE(costTierFromText(QStringLiteral("Medium")), CostTier::medium);
        QVERIFY(!costTierFromText(QStringLiteral("medium")));
    }

    void installationTexts()
    {
        QCOMPARE(InstallationStatus::installing(0.999).displayText(), QStringLiteral("Installing... 99%"));
        QCOMPARE(InstallationStatus::installing(1.0).displayText(), QStringLiteral("Installing... 100%"));
        QCOMPARE(InstallationStatus::installing(0.0).displayText(), QStringLiteral("Installing... 0%"));
        QCOMPARE(InstallationStatus::installing(std::nan("")).displayText(), QStringLiteral("Installing... 0%"));
        const QString installed =
            InstallationStatus::installed(QStringLiteral("/opt/x"), QStringLiteral("0.5.1")).displayText();
        QCOMPARE(installed, QStringLiteral("Installed (v0.5.1)"));
        QCOMPARE(InstallationStatus::failed(QStringLiteral("boom")).displayText(), QStringLiteral("Error: boom"));
        QCOMPARE(InstallationStatus::notInstalled().displayText(), QStringLiteral("Not Installed"));
        QVERIFY(InstallationStatus::installed(QStringLiteral("a"), QStringLiteral("1")) !=
                InstallationStatus::installed(QStringLiteral("b"), QStringLiteral("1")));
    }

    void visionModels()
    {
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
        b.timestamp = now.addMSecs(1);
        QVERIFY(!(a == b));
    }
};

QTEST_GUILESS_MAIN(AIModelsTest)
#include "tst_aimodels.moc"
