/*
 * Sends a photo and a prompt to the messages service as one user message and turns the answer into
 * text or a typed provider error. The key and the protocol version travel in headers built here.
 * Encoding, sending, size limits and key masking come from CloudProvider. A 200 answer yields the
 * text of the first content block; any other answer is classified by its error type. The model
 * list is fixed and needs no request.
 */
#include "services/providers/ClaudeProvider.h"

#include "services/providers/LLMProviderError.h"
#include "utilities/FutureChain.h"

#include <QJsonArray>

ClaudeProvider::ClaudeProvider(const QUrl &baseURL) : CloudProvider(baseURL) {}

QList<LLMModel> ClaudeProvider::builtInModels()
{
    // Each entry uses its name for both of the first two fields and shares the same fixed fourth
    // to sixth values; only name, display name and tier differ.
    auto model = [](const char *name, const char *displayName, CostTier tier) {
        return LLMModel{QString::fromLatin1(name),
                        QString::fromLatin1(name),
                        QString::fromLatin1(displayName),
                        LLMProviderType::claude,
                        true,
                        200000,
                        tier};
    };
    return {model("claude-3-5-sonnet-20241022", "Claude 3.5 Sonnet", CostTier::medium),
            model("claude-3-5-haiku-20241022", "Claude 3.5 Haiku", CostTier::low),
            model("claude-3-opus-20240229", "Claude 3 Opus", CostTier::high)};
}

QFuture<QList<LLMModel>> ClaudeProvider::listModels()
{
    // Returns an already finished future; no request is made.
    return FutureChain::ready(builtInModels());
}

QFuture<QString> ClaudeProvider::analyzeImage(const QString &imagePath, const QString &model, const QString &prompt,
                                              const CancellationToken::Ptr &cancellation)
{
    // Without a stored key, nothing is encoded or sent, and the future fails at once with
    // missingAPIKey.
    const std::optional<QString> key = apiKey();
    if (!key)
        return FutureChain::failed<QString>(std::make_exception_ptr(LLMProviderError::missingAPIKey()));
    // The key travels only in this header, never in the address.
    const HttpHeaders headers{{"x-api-key", key->toUtf8()}, {"anthropic-version", apiVersion.toUtf8()}};
    QFuture<HttpResponse> sent = postImageRequest(
        imagePath, endpoint(messagesPath), headers,
        [=](const QString &base64) {
            // Runs once encoding has finished. The image block comes before the text block in the
            // single user message, and max_tokens caps the answer at 2048.
            const QJsonObject image{
                {QStringLiteral("type"), QStringLiteral("image")},
                {QStringLiteral("source"), QJsonObject{{QStringLiteral("type"), QStringLiteral("base64")},
                                                       {QStringLiteral("media_type"), QStringLiteral("image/jpeg")},
                                                       {QStringLiteral("data"), base64}}}};
            const QJsonObject text{{QStringLiteral("type"), QStringLiteral("text")}, {QStringLiteral("text"), prompt}};
            const QJsonObject message{{QStringLiteral("role"), QStringLiteral("user")},
                                      {QStringLiteral("content"), QJsonArray{image, text}}};
            return QJsonObject{{QStringLiteral("model"), model},
                               {QStringLiteral("max_tokens"), 2048},
                               {QStringLiteral("messages"), QJsonArray{message}}};
        },
        cancellation);

    // The key is captured by value so the continuation can still mask it after this function
    // returns; Sync runs the continuation on whichever thread finished the request.
    return sent.then(QtFuture::Launch::Sync, [key = *key](const HttpResponse &response) -> QString {
        const std::optional<QJsonObject> object = jsonObject(response.body);
        // A 200 answer must be a JSON object whose content is a non-empty list of objects, with a
        // string text in the first; otherwise it is invalidResponse.
        if (response.status == 200) {
            if (!object)
                throw LLMProviderError::invalidResponse();
            const std::optional<QJsonObject> block = firstOfObjects(object->value(QStringLiteral("content")));
            if (!block)
                throw LLMProviderError::invalidResponse();
            const QJsonValue text = block->value(QStringLiteral("text"));
            if (!text.isString())
                throw LLMProviderError::invalidResponse();
            return text.toString();
        }
        // The service nests its error ({"type":"error","error":{"type":...,
        // "message":...}}); a flat body is read as a fallback.
        QString type;
        // Top-level fields are read first and the nested error object overrides them, so a flat
        // body still yields a type and a message.
        std::optional<QString> message;
        if (object) {
            if (object->value(QStringLiteral("type")).isString())
                type = object->value(QStringLiteral("type")).toString();
            if (object->value(QStringLiteral("message")).isString())
                message = object->value(QStringLiteral("message")).toString();
            const QJsonValue nested = object->value(QStringLiteral("error"));
            if (nested.isObject()) {
                const QJsonObject error = nested.toObject();
                if (error.value(QStringLiteral("type")).isString())
                    type = error.value(QStringLiteral("type")).toString();
                if (error.value(QStringLiteral("message")).isString())
                    message = error.value(QStringLiteral("message")).toString();
            }
        }
        // Three known types map to specific errors. Any other type, including none, becomes a
        // server error whose message has the key masked: a body echoing a 40-character key shows
        // only "****" and its last four characters.
        if (type == QLatin1String("authentication_error"))
            throw LLMProviderError::invalidAPIKey();
        if (type == QLatin1String("rate_limit_error"))
            throw LLMProviderError::rateLimitExceeded();
        if (type == QLatin1String("insufficient_quota"))
            throw LLMProviderError::insufficientCredits();
        throw LLMProviderError::serverError(message ? maskKey(*message, key) : QStringLiteral("Unknown error"));
    });
}
