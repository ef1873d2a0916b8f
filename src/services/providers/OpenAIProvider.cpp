/*
 * Talks to OpenAI. analyzeImage sends one user message holding the prompt and the image as a
 * base64 JPEG data URL, then maps HTTP statuses and error fields to LLMProviderError.
 * fetchModelsFromAPI reads the model ids and derives each model's name, vision flag, context
 * window and cost tier from the id text alone. listModels wraps that fetch so that any failure
 * yields the three built-in models. The key comes from the base class on each call, travels as a
 * bearer header and is masked out of every logged text.
 */
#include "services/providers/OpenAIProvider.h"

#include "platform/LogError.h"
#include "services/StrictJson.h"
#include "services/providers/LLMProviderError.h"
#include "utilities/FutureChain.h"

#include <QJsonArray>

#include <utility>

namespace {

// Exact identifiers and their display names.
const std::pair<const char *, const char *> kExactNames[] = {
    {"gpt-4o", "GPT-4o"},   {"gpt-4o-mini", "GPT-4o Mini"},     {"gpt-4-turbo", "GPT-4 Turbo"},
    {"gpt-4", "GPT-4"},     {"gpt-3.5-turbo", "GPT-3.5 Turbo"}, {"o1", "o1"},
    {"o1-mini", "o1 Mini"}, {"o1-preview", "o1 Preview"},       {"chatgpt-4o-latest", "ChatGPT-4o Latest"},
};

// Identifier prefixes, tested in this order.
const std::pair<const char *, const char *> kPrefixNames[] = {
    {"gpt-4o-mini-", "GPT-4o Mini"},   {"gpt-4o-", "GPT-4o"}, {"gpt-4-turbo-", "GPT-4 Turbo"},
    {"gpt-4-vision-", "GPT-4 Vision"}, {"gpt-4-", "GPT-4"},   {"gpt-3.5-turbo-", "GPT-3.5 Turbo"},
    {"chatgpt-4o-", "ChatGPT-4o"},     {"o1-", "o1"},
};

// Linear scan of the exact table. The comparison is case-sensitive, so "GPT-4o" finds nothing.
std::optional<QString> exactName(const QString &identifier)
{
    for (const auto &[id, display] : kExactNames)
        if (identifier == QLatin1String(id))
            return QString::fromLatin1(display);
    return std::nullopt;
}

// Returns true at the first matching prefix; an empty list gives false.
bool startsWithAny(const QString &identifier, std::initializer_list<const char *> prefixes)
{
    for (const char *prefix : prefixes)
        if (identifier.startsWith(QLatin1String(prefix)))
            return true;
    return false;
}

} // namespace

OpenAIProvider::OpenAIProvider(const QUrl &baseURL) : CloudProvider(baseURL) {}

// Four rules are tried in order, and the first that applies wins. First an exact id. Next, an
// exact id before the last dash when the suffix starts with a digit. Next, the first matching
// prefix. Last, title-cased words. Examples: "gpt-4-0613" gives "GPT-4 (0613)", "o1-pro" gives "o1
// (pro)", and "whisper-1" falls through to "Whisper 1".
QString OpenAIProvider::modelDisplayName(const QString &identifier)
{
    if (const std::optional<QString> name = exactName(identifier))
        return *name;
    const qsizetype dash = identifier.lastIndexOf(u'-');
    if (dash >= 0) {
        const QString base = identifier.left(dash);
        const QString suffix = identifier.mid(dash + 1);
        // Only the last dash is split on, so the base must be an exact id itself.
        // "gpt-4o-mini-0718" has base "gpt-4o-mini" and gives "GPT-4o Mini (0718)". A non-digit
        // suffix such as "audio" in "gpt-4o-audio" skips this rule.
        if (!suffix.isEmpty() && suffix.at(0).isDigit())
            if (const std::optional<QString> name = exactName(base))
                return *name + QStringLiteral(" (") + suffix + u')';
    }
    // Table order matters: "gpt-4o-mini-" comes before "gpt-4o-", and "gpt-4-turbo-" before
    // "gpt-4-", so the longer prefix wins. For example, "gpt-4o-audio" gives "GPT-4o (audio)".
    for (const auto &[prefix, display] : kPrefixNames) {
        const QString text = QString::fromLatin1(prefix);
        if (identifier.startsWith(text)) {
            QString rest = identifier;
            // The prefix text is removed from the copy to leave the part shown in parentheses.
            rest.remove(text);
            return QString::fromLatin1(display) + QStringLiteral(" (") + rest + u')';
        }
    }
    // Fallback: dashes become spaces, empty pieces are dropped, and each word's first letter is
    // upper-cased while the rest is unchanged. So "dall-e-3" gives "Dall E 3".
    QStringList parts = QString(identifier).replace(u'-', u' ').split(u' ', Qt::SkipEmptyParts);
    for (QString &part : parts)
        part = part.left(1).toUpper() + part.mid(1);
    return parts.join(u' ');
}

std::optional<CostTier> OpenAIProvider::modelCostTier(const QString &identifier)
{
    // The first match decides, and "mini" anywhere is tested first. So "o1-mini" and "gpt-4o-mini"
    // are low instead of high or medium.
    if (identifier.contains(QLatin1String("mini")))
        return CostTier::low;
    if (identifier.startsWith(QLatin1String("o1")))
        return CostTier::high;
    // Must come before the next rule, whose "gpt-4" prefix also matches "gpt-4o" ids and would
    // rate them high.
    if (startsWithAny(identifier, {"gpt-4o", "chatgpt-4o"}))
        return CostTier::medium;
    // "gpt-4" alone already covers the two longer prefixes; all three give high. Ids matching no
    // rule get no tier.
    if (startsWithAny(identifier, {"gpt-4-turbo", "gpt-4-vision", "gpt-4"}))
        return CostTier::high;
    if (identifier.startsWith(QLatin1String("gpt-3.5")))
        return CostTier::low;
    return std::nullopt;
}

std::optional<int> OpenAIProvider::modelContextWindow(const QString &identifier)
{
    // Tested before the "gpt-4-" rule, which would otherwise give "gpt-4-turbo" 8192.
    if (startsWithAny(identifier, {"gpt-4o", "gpt-4-turbo", "chatgpt-4o", "o1"}))
        return 128000;
    // For example, "gpt-4-0613" gives 8192 and "gpt-3.5-turbo-1106" gives 16385; unknown ids get
    // no context window.
    if (identifier.startsWith(QLatin1String("gpt-4-")) || identifier == QLatin1String("gpt-4"))
        return 8192;
    if (identifier.startsWith(QLatin1String("gpt-3.5-turbo")))
        return 16385;
    return std::nullopt;
}

bool OpenAIProvider::modelIsVisionCapable(const QString &identifier)
{
    // "vision" is matched case-insensitively and the prefixes case-sensitively. Under these rules
    // o1 and gpt-3.5 ids are never vision-capable.
    return identifier.toLower().contains(QLatin1String("vision")) ||
           startsWithAny(identifier, {"gpt-4o", "gpt-4-turbo", "gpt-4-vision", "chatgpt-4o"});
}

QList<LLMModel> OpenAIProvider::fallbackModels()
{
    auto model = [](const char *name, const char *displayName, CostTier tier) {
        // The identifier and the name are the same string. All three models are vision-capable
        // with a 128000-token window, so they pass the readiness check's vision test.
        return LLMModel{QString::fromLatin1(name),
                        QString::fromLatin1(name),
                        QString::fromLatin1(displayName),
                        LLMProviderType::openai,
                        true,
                        128000,
                        tier};
    };
    return {model("gpt-4o", "GPT-4o", CostTier::medium), model("gpt-4o-mini", "GPT-4o Mini", CostTier::low),
            model("gpt-4-turbo", "GPT-4 Turbo", CostTier::high)};
}

QFuture<QString> OpenAIProvider::analyzeImage(const QString &imagePath, const QString &model, const QString &prompt,
                                              const CancellationToken::Ptr &cancellation)
{
    // Without a key the call fails at once with an already-failed future, before any file is read
    // or request is built.
    const std::optional<QString> key = apiKey();
    if (!key)
        return FutureChain::failed<QString>(std::make_exception_ptr(LLMProviderError::missingAPIKey()));
    // The body builder is handed to the base class and receives the image as base64. The prompt
    // and model are captured by value because the builder runs later.
    QFuture<HttpResponse> sent = postImageRequest(
        imagePath, endpoint(chatCompletionsPath), {{"Authorization", "Bearer " + key->toUtf8()}},
        [=](const QString &base64) {
            const QJsonObject text{{QStringLiteral("type"), QStringLiteral("text")}, {QStringLiteral("text"), prompt}};
            const QJsonObject image{
                {QStringLiteral("type"), QStringLiteral("image_url")},
                {QStringLiteral("image_url"),
                 QJsonObject{{QStringLiteral("url"), QStringLiteral("data:image/jpeg;base64,") + base64}}}};
            const QJsonObject message{{QStringLiteral("role"), QStringLiteral("user")},
                                      {QStringLiteral("content"), QJsonArray{text, image}}};
            // max_completion_tokens caps the answer at 2048 tokens.
            return QJsonObject{{QStringLiteral("model"), model},
                               {QStringLiteral("max_completion_tokens"), 2048},
                               {QStringLiteral("messages"), QJsonArray{message}}};
        },
        cancellation);

    // Key and model are copied into the continuation so it can mask error texts and name the model
    // after this call has returned.
    return sent.then(QtFuture::Launch::Sync, [key = *key, model](const HttpResponse &response) -> QString {
        // Parsed before the status is checked so that error bodies can be read too. When
        // jsonObject yields nothing, only the fallbacks below apply.
        const std::optional<QJsonObject> object = jsonObject(response.body);
        if (response.status == 200) {
            // Only the first choice is read. No choice, a message that is not an object, or
            // content that is not a string each give invalidResponse.
            const std::optional<QJsonObject> choice =
                firstOfObjects(object ? object->value(QStringLiteral("choices")) : QJsonValue());
            if (!choice)
                throw LLMProviderError::invalidResponse();
            const QJsonValue message = choice->value(QStringLiteral("message"));
            if (!message.isObject() || !message.toObject().value(QStringLiteral("content")).isString())
                throw LLMProviderError::invalidResponse();
            return message.toObject().value(QStringLiteral("content")).toString();
        }

        std::optional<QString> type;
        std::optional<QString> code;
        // Defaults for the error branch: type and code stay absent and the message stays "Unknown
        // error" when the body has no error object or a field is not a string.
        QString message = QStringLiteral("Unknown error");
        if (object && object->value(QStringLiteral("error")).isObject()) {
            const QJsonObject error = object->value(QStringLiteral("error")).toObject();
            if (error.value(QStringLiteral("type")).isString())
                type = error.value(QStringLiteral("type")).toString();
            if (error.value(QStringLiteral("code")).isString())
                code = error.value(QStringLiteral("code")).toString();
            if (error.value(QStringLiteral("message")).isString())
                message = maskKey(error.value(QStringLiteral("message")).toString(), key);
        }
        const auto orNil = [](const std::optional<QString> &value) { return value ? *value : QStringLiteral("nil"); };
        // Type and code are masked here, and the message was masked when read, so no logged field
        // carries the key; absent values are logged as "nil".
        logError(
            QStringLiteral("OpenAI API Error - Status: %1, Type: %2, Code: %3, Message: %4")
                .arg(QString::number(response.status), maskKey(orNil(type), key), maskKey(orNil(code), key), message),
            LogCategory::Network, __FILE__, "analyzeImage(url:model:prompt:)", __LINE__);

        switch (response.status) {
        // A 400 is split first by code, then by type together with the lower-cased message. For
        // example, type invalid_request_error with "The model x does not exist" gives
        // modelAccessDenied. Any other 400 gives serverError with the message.
        case 400: {
            if (code == QLatin1String("unsupported_parameter"))
                throw LLMProviderError::unsupportedParameter(message);
            if (code == QLatin1String("model_not_found"))
                throw LLMProviderError::modelAccessDenied(model);
            const QString lower = message.toLower();
            if (type == QLatin1String("invalid_request_error") &&
                (lower.contains(QLatin1String("does not exist")) || lower.contains(QLatin1String("not found")) ||
                 lower.contains(QLatin1String("access"))))
                throw LLMProviderError::modelAccessDenied(model);
            throw LLMProviderError::serverError(message);
        }
        // These statuses map the same way whatever the body says.
        case 401:
            throw LLMProviderError::invalidAPIKey();
        case 404:
            throw LLMProviderError::modelAccessDenied(model);
        case 429:
            throw LLMProviderError::rateLimitExceeded();
        // Any other status, such as 403 or 500, falls back on the error type: invalid_api_key and
        // insufficient_quota have their own kinds, and everything else becomes serverError with
        // the masked message.
        default:
            if (type == QLatin1String("invalid_api_key"))
                throw LLMProviderError::invalidAPIKey();
            if (type == QLatin1String("insufficient_quota"))
                throw LLMProviderError::insufficientCredits();
            throw LLMProviderError::serverError(message);
        }
    });
}

// Unlike listModels, this lets every failure through as an exception: a missing key, an invalid
// address, a bad status and any StrictJson parse error.
QFuture<QList<LLMModel>> OpenAIProvider::fetchModelsFromAPI()
{
    const std::optional<QString> key = apiKey();
    if (!key)
        return FutureChain::failed<QList<LLMModel>>(std::make_exception_ptr(LLMProviderError::missingAPIKey()));
    const QUrl url = endpoint(modelsPath);
    if (!url.isValid())
        return FutureChain::failed<QList<LLMModel>>(std::make_exception_ptr(LLMProviderError::invalidResponse()));
    HttpRequest request;
    request.url = url;
    request.headers = {{"Authorization", "Bearer " + key->toUtf8()}};
    // Uses the base class's kRequestTimeoutMs as the request's idle timeout.
    request.idleTimeoutMs = kRequestTimeoutMs;

    return NetworkSession::shared().send(request).then(
        QtFuture::Launch::Sync, [](const HttpResponse &response) -> QList<LLMModel> {
            // Status 0 gives invalidResponse. Any other non-200 status gives serverError with text
            // like "HTTP 503", and the body is not read.
            if (response.status == 0)
                throw LLMProviderError::invalidResponse();
            if (response.status != 200)
                throw LLMProviderError::serverError(QStringLiteral("HTTP ") + QString::number(response.status));
            const QJsonObject object = StrictJson::parseObject(response.body);
            // "data" must be an array whose elements are objects with a string "id". Paths such as
            // {"data", "Index 2"} tell StrictJson which element failed.
            const QJsonArray data = StrictJson::requiredArray(object, QStringLiteral("data"), {});
            QList<LLMModel> models;
            for (qsizetype i = 0; i < data.size(); ++i) {
                const QStringList path{QStringLiteral("data"), QStringLiteral("Index %1").arg(i)};
                const QString id = StrictJson::requiredString(StrictJson::objectAt(data, i, {QStringLiteral("data")}),
                                                              QStringLiteral("id"), path);
                models.append(LLMModel{id, id, modelDisplayName(id), LLMProviderType::openai, modelIsVisionCapable(id),
                                       modelContextWindow(id), modelCostTier(id)});
            }
            // Sorted before the emptiness test. An empty "data" array is logged and replaced by
            // the fallback list, so success never yields an empty list.
            sortModelsVisionFirst(models);
            if (models.isEmpty()) {
                logError(QStringLiteral("No models found in API response"), LogCategory::Network, __FILE__,
                         "fetchModelsFromAPI()", __LINE__);
                return fallbackModels();
            }
            return models;
        });
}

QFuture<QList<LLMModel>> OpenAIProvider::listModels()
{
    // The key is read once here, only to mask the logged error text.
    const QString key = apiKey().value_or(QString());
    return fetchModelsFromAPI().then(QtFuture::Launch::Sync, [key](QFuture<QList<LLMModel>> fetched) {
        try {
            return fetched.result();
        } catch (...) {
            logError(QStringLiteral("Failed to fetch OpenAI models from API: ") +
                         maskKey(describeError(std::current_exception()), key) +
                         QStringLiteral(". Falling back to hardcoded model list"),
                     LogCategory::Network, __FILE__, "listModels()", __LINE__);
            return fallbackModels();
        }
    });
}
