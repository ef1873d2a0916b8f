/*
 * Sends a photo and a prompt to the generateContent interface, with the model name in the address
 * and the key in a header. The prompt and the photo form the parts of one content entry, and
 * output is capped at 2048 tokens. A 200 answer yields the text of the first part of the first
 * candidate; any other answer is mapped to a typed provider error by its status string. Models
 * come from a fixed built-in list.
 */
#include "services/providers/GeminiProvider.h"

#include "services/providers/LLMProviderError.h"
#include "utilities/FutureChain.h"

#include <QJsonArray>

GeminiProvider::GeminiProvider(const QUrl &baseURL) : CloudProvider(baseURL) {}

QList<LLMModel> GeminiProvider::builtInModels()
{
    // Unlike the other fields, `context` is passed in per model rather than fixed.
    auto model = [](const char *name, const char *displayName, int context, CostTier tier) {
        return LLMModel{QString::fromLatin1(name),
                        QString::fromLatin1(name),
                        QString::fromLatin1(displayName),
                        LLMProviderType::gemini,
                        true,
                        context,
                        tier};
    };
    return {model("gemini-2.0-flash-exp", "Gemini 2.0 Flash (Experimental)", 1000000, CostTier::low),
            model("gemini-1.5-pro", "Gemini 1.5 Pro", 2000000, CostTier::medium),
            model("gemini-1.5-flash", "Gemini 1.5 Flash", 1000000, CostTier::low)};
}

QFuture<QList<LLMModel>> GeminiProvider::listModels()
{
    // Returns an already finished future; no request is made.
    return FutureChain::ready(builtInModels());
}

QUrl GeminiProvider::generateContentURL(const QString &model) const
{
    // The model name is percent-encoded, so a "/" or ":" in it cannot change the path; model "m"
    // gives modelsPath followed by "/m:generateContent".
    return endpoint(QByteArray(modelsPath) + '/' + QUrl::toPercentEncoding(model) + ":generateContent");
}

QFuture<QString> GeminiProvider::analyzeImage(const QString &imagePath, const QString &model, const QString &prompt,
                                              const CancellationToken::Ptr &cancellation)
{
    const std::optional<QString> key = apiKey();
    // Without a stored key, nothing is encoded or sent, and the future fails at once with
    // missingAPIKey.
    if (!key)
        return FutureChain::failed<QString>(std::make_exception_ptr(LLMProviderError::missingAPIKey()));
    QFuture<HttpResponse> sent = postImageRequest(
        imagePath, generateContentURL(model), {{"x-goog-api-key", key->toUtf8()}},
        [=](const QString &base64) {
            // The text part comes first and the image part second in the single parts list.
            const QJsonObject text{{QStringLiteral("text"), prompt}};
            const QJsonObject image{
                {QStringLiteral("inlineData"), QJsonObject{{QStringLiteral("mimeType"), QStringLiteral("image/jpeg")},
                                                           {QStringLiteral("data"), base64}}}};
            return QJsonObject{
                {QStringLiteral("contents"),
                 QJsonArray{QJsonObject{{QStringLiteral("parts"), QJsonArray{text, image}}}}},
                {QStringLiteral("generationConfig"), QJsonObject{{QStringLiteral("maxOutputTokens"), 2048}}}};
        },
        cancellation);

    // The key is captured by value for masking after this function returns; Sync runs the
    // continuation on the thread that finished the request.
    return sent.then(QtFuture::Launch::Sync, [key = *key](const HttpResponse &response) -> QString {
        const std::optional<QJsonObject> object = jsonObject(response.body);
        if (response.status == 200) {
            if (!object)
                throw LLMProviderError::invalidResponse();
            // Every level must have the expected shape: candidates a list of objects, the first
            // candidate's content an object, its parts a list of objects and the first part a
            // string text. Any gap gives invalidResponse.
            const std::optional<QJsonObject> candidate = firstOfObjects(object->value(QStringLiteral("candidates")));
            if (!candidate || !candidate->value(QStringLiteral("content")).isObject())
                throw LLMProviderError::invalidResponse();
            const std::optional<QJsonObject> part =
                firstOfObjects(candidate->value(QStringLiteral("content")).toObject().value(QStringLiteral("parts")));
            if (!part || !part->value(QStringLiteral("text")).isString())
                throw LLMProviderError::invalidResponse();
            return part->value(QStringLiteral("text")).toString();
        }
        // The message keeps its fixed default unless the body's error object has a string message,
        // which is masked before use because it becomes the server error text.
        QString message = QStringLiteral("Unknown error");
        QString status;
        if (object && object->value(QStringLiteral("error")).isObject()) {
            const QJsonObject error = object->value(QStringLiteral("error")).toObject();
            if (error.value(QStringLiteral("message")).isString())
                message = maskKey(error.value(QStringLiteral("message")).toString(), key);
            if (error.value(QStringLiteral("status")).isString())
                status = error.value(QStringLiteral("status")).toString();
        }
        // Both authentication statuses map to invalidAPIKey, exhaustion to rateLimitExceeded and a
        // bad argument to invalidResponse. Any other status, including none, is a server error.
        if (status == QLatin1String("UNAUTHENTICATED") || status == QLatin1String("PERMISSION_DENIED"))
            throw LLMProviderError::invalidAPIKey();
        if (status == QLatin1String("RESOURCE_EXHAUSTED"))
            throw LLMProviderError::rateLimitExceeded();
        if (status == QLatin1String("INVALID_ARGUMENT"))
            throw LLMProviderError::invalidResponse();
        throw LLMProviderError::serverError(message);
    });
}
