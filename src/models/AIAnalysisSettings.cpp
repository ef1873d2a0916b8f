/*
 * Holds the default analysis prompt and converts the settings to and from JSON. toJson writes the
 * nine keys by hand in a fixed order through two small helpers that emit JSON strings and
 * booleans. fromJson reads the same nine keys back and accepts the result only when every one is
 * present with its JSON type and the provider text is known.
 */
#include "models/AIAnalysisSettings.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

const QString AIAnalysisSettings::defaultPrompt = QStringLiteral(
    "Describe this image in 1-2 sentences, then list relevant keywords.\n"
    "\n"
    "IMPORTANT: Do NOT include any labels or prefixes. Just write the description, then a blank line, then "
    "comma-separated keywords.\n"
    "\n"
    "Example:\n"
    "A golden retriever playing fetch on a sunny beach with waves in the background.\n"
    "\n"
    "dog, golden retriever, beach, ocean, waves, sunny, playing, fetch, sand");

namespace {
// For the text a"b the document is ["a\"b"], and dropping the first and last bytes leaves "a\"b"
// with Qt's escaping intact.
QByteArray jsonString(const QString &text)
{
    // Let Qt escape the string, then take it out of its one-element array.
    QByteArray array = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    // Compact output has no spaces, so the brackets are exactly the first and last bytes.
    return array.mid(1, array.size() - 2);
}

QByteArray jsonBool(bool value)
{
    return value ? QByteArrayLiteral("true") : QByteArrayLiteral("false");
}
} // namespace

QByteArray AIAnalysisSettings::toJson() const
{
    // Written by hand because QJsonObject sorts its keys.
    QByteArray out = "{";
    out += "\"enabled\":" + jsonBool(enabled);
    out += ",\"automaticMode\":" + jsonBool(automaticMode);
    // The provider is stored as its text form, which fromJson turns back with providerFromText.
    out += ",\"selectedProvider\":" + jsonString(providerText(selectedProvider));
    out += ",\"selectedModel\":" + jsonString(selectedModel);
    out += ",\"customPrompt\":" + jsonString(customPrompt);
    out += ",\"saveToMarkdown\":" + jsonBool(saveToMarkdown);
    out += ",\"writeToImageMetadata\":" + jsonBool(writeToImageMetadata);
    out += ",\"skipExistingAnalysis\":" + jsonBool(skipExistingAnalysis);
    out += ",\"markdownFilename\":" + jsonString(markdownFilename);
    out += "}";
    return out;
}

std::optional<AIAnalysisSettings> AIAnalysisSettings::fromJson(const QByteArray &json)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();
    // A missing key reads as an undefined value, which fails the type test just as a value of the
    // wrong type does.
    auto flag = [&](const char *key, bool &target) {
        const QJsonValue value = object.value(QLatin1String(key));
        if (!value.isBool())
            return false;
        target = value.toBool();
        return true;
    };
    auto text = [&](const char *key, QString &target) {
        const QJsonValue value = object.value(QLatin1String(key));
        if (!value.isString())
            return false;
        target = value.toString();
        return true;
    };
    AIAnalysisSettings settings;
    QString provider;
    // The checks stop at the first failure; the partly filled settings are then discarded, never
    // returned.
    if (!flag("enabled", settings.enabled) || !flag("automaticMode", settings.automaticMode) ||
        !text("selectedProvider", provider) || !text("selectedModel", settings.selectedModel) ||
        !text("customPrompt", settings.customPrompt) || !flag("saveToMarkdown", settings.saveToMarkdown) ||
        !flag("writeToImageMetadata", settings.writeToImageMetadata) ||
        !flag("skipExistingAnalysis", settings.skipExistingAnalysis) ||
        !text("markdownFilename", settings.markdownFilename))
        return std::nullopt;
    const std::optional<LLMProviderType> type = providerFromText(provider);
    if (!type)
        return std::nullopt;
    settings.selectedProvider = *type;
    return settings;
}
