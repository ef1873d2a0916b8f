/*
 * Holds what every cloud provider shares: a base address and a key guarded by a mutex for access
 * from several threads. postImageRequest chains image encoding, request building and sending, then
 * screens the answer for size and for a missing HTTP answer before a subclass parses it. The
 * static helpers build compact JSON, parse bodies into objects, take the first object of a list
 * and hide the key in text.
 */
#include "services/providers/CloudProvider.h"

#include "services/ImageEncoder.h"
#include "services/ModelAnswerLimit.h"
#include "services/providers/LLMProviderError.h"
#include "utilities/FutureChain.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <algorithm>

QFuture<bool> CloudProvider::isAvailable()
{
    // Availability means only that a key is stored; the service itself is not contacted.
    return FutureChain::ready(apiKey().has_value());
}

QFuture<void> CloudProvider::setAPIKey(const QString &key)
{
    if (key.isEmpty())
        return FutureChain::failed<void>(std::make_exception_ptr(LLMProviderError::missingAPIKey()));
    // Any control character, such as a line feed, rejects the whole key and leaves the previous
    // key in place.
    for (const QChar c : key)
        if (c.category() == QChar::Other_Control)
            return FutureChain::failed<void>(std::make_exception_ptr(LLMProviderError::invalidAPIKey()));
    // The lock pairs with the one in apiKey, so a reader on another thread never sees a
    // half-written key.
    QMutexLocker lock(&m_mutex);
    m_apiKey = key;
    return FutureChain::ready();
}

std::optional<QString> CloudProvider::apiKey() const
{
    QMutexLocker lock(&m_mutex);
    return m_apiKey;
}

QUrl CloudProvider::endpoint(const QByteArray &encodedPath) const
{
    if (!m_baseURL.isValid())
        return {};
    // The path bytes are appended to the encoded base and parsed strictly, so a malformed path
    // yields an invalid URL instead of a repaired one.
    return QUrl::fromEncoded(m_baseURL.toEncoded() + encodedPath, QUrl::StrictMode);
}

QString CloudProvider::maskedKey(const QString &key)
{
    // Keys under 12 characters are hidden completely; a 20-character key ending in "wxyz" becomes
    // "****wxyz".
    if (key.size() < 12)
        return QStringLiteral("****");
    return QStringLiteral("****") + key.right(4);
}

QString CloudProvider::maskKey(const QString &text, const QString &key)
{
    // Replacing an empty key would insert the mask between every character, so the text is
    // returned unchanged.
    if (key.isEmpty())
        return text;
    QString result = text;
    result.replace(key, maskedKey(key));
    return result;
}

QString CloudProvider::masked(const QString &text) const
{
    const std::optional<QString> key = apiKey();
    return key ? maskKey(text, *key) : text;
}

QFuture<HttpResponse> CloudProvider::postImageRequest(const QString &imagePath, const QUrl &url,
                                                      const HttpHeaders &headers,
                                                      std::function<QJsonObject(const QString &base64)> makeBody,
                                                      const CancellationToken::Ptr &cancellation)
{
    QFuture<HttpResponse> sent =
        FutureChain::then(ImageEncoder::encodeImageAsync(imagePath, kMaxImagePixelSize), [=](const QString &base64) {
            if (!url.isValid())
                throw LLMProviderError::invalidResponse();
            HttpRequest request = HttpRequest::json("POST", url, compactJson(makeBody(base64)), kRequestTimeoutMs);
            // The caller's headers are added after the JSON ones that HttpRequest::json sets.
            request.headers += headers;
            request.cancellation = cancellation;
            // The answer size is capped, and the next step turns a bodyTooLarge answer into an
            // error carrying the size text.
            request.maxBodyBytes = kMaxModelAnswerBytes;
            return NetworkSession::shared().send(request);
        });
    return sent.then(QtFuture::Launch::Sync, [](const HttpResponse &response) {
        if (response.bodyTooLarge)
            throw LLMProviderError::invalidResponse(modelAnswerTooLargeText());
        // Status 0 is taken as no HTTP answer at all; any real status, even an error, passes on
        // for the subclass to read.
        if (response.status == 0)
            throw LLMProviderError::invalidResponse();
        return response;
    });
}

QByteArray CloudProvider::compactJson(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

std::optional<QJsonObject> CloudProvider::firstOfObjects(const QJsonValue &value)
{
    if (!value.isArray())
        return std::nullopt;
    const QJsonArray array = value.toArray();
    // A single non-object element anywhere rejects the whole list, not just when the first element
    // is not an object.
    if (array.isEmpty() || !std::all_of(array.begin(), array.end(), [](const QJsonValue &v) { return v.isObject(); }))
        return std::nullopt;
    return array.first().toObject();
}

std::optional<QJsonObject> CloudProvider::jsonObject(const QByteArray &body)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    // Both a parse error and valid JSON that is not an object, such as an array, give none.
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    return document.object();
}
