#pragma once

#include "platform/NetworkSession.h"
#include "services/providers/LLMProvider.h"

#include <QJsonObject>
#include <QMutex>
#include <QUrl>

#include <functional>
#include <optional>

// What the three cloud providers share: the key they were given, their base
// address, and the rules for secrets. The key travels only in a request header,
// never in an address; a request that carries it follows no redirect; any text
// taken from an answer has the key masked before it becomes an error text or a
// log line.
class CloudProvider : public LLMProvider
{
public:
    bool requiresAPIKey() const override { return true; }
    bool supportsLocalModels() const override { return false; }
    QFuture<bool> isAvailable() override;
    // An empty key fails with missingAPIKey; one holding control characters
    // (which would end the header line it travels in) with invalidAPIKey.
    QFuture<void> setAPIKey(const QString &key) override;

    // The key with all but its last four characters hidden, or "****" for a
    // short key.
    static QString maskedKey(const QString &key);
    // `text` with every occurrence of `key` masked.
    static QString maskKey(const QString &text, const QString &key);

    // The per-request limit of the analysis and model requests.
    static constexpr int kRequestTimeoutMs = 60'000;
    // The longer side of the photo sent with a request.
    static constexpr double kMaxImagePixelSize = 2048;

protected:
    // `baseURL` is the service's address without path (invalid when the
    // setting was refused).
    explicit CloudProvider(const QUrl &baseURL) : m_baseURL(baseURL) {}

    std::optional<QString> apiKey() const;
    // The base address followed by `encodedPath`; invalid when the base is.
    QUrl endpoint(const QByteArray &encodedPath) const;
    // Text of an answer that came from the service, with the key masked.
    QString masked(const QString &text) const;

    // The analysis request of every cloud service: the photo is encoded as
    // base64 JPEG off the UI thread (kMaxImagePixelSize), then the compact
    // JSON that `makeBody(base64)` builds is POSTed to `url` with the JSON
    // content type followed by `headers`. Fails with invalidResponse when
    // `url` is invalid or the answer is not an HTTP answer. A cancelled
    // `cancellation` sends nothing, or aborts the request in flight.
    using HttpHeaders = HttpRequest::Headers;
    static QFuture<HttpResponse> postImageRequest(const QString &imagePath, const QUrl &url, const HttpHeaders &headers,
                                                  std::function<QJsonObject(const QString &base64)> makeBody,
                                                  const CancellationToken::Ptr &cancellation = {});

    static QByteArray compactJson(const QJsonObject &object);
    // The answer's body as a JSON object; none when it is not one.
    static std::optional<QJsonObject> jsonObject(const QByteArray &body);
    // The first element of a list of objects ("content", "choices",
    // "candidates", "parts"); none when `value` is not a non-empty array whose
    // every element is an object.
    static std::optional<QJsonObject> firstOfObjects(const QJsonValue &value);

private:
    QUrl m_baseURL;
    mutable QMutex m_mutex;
    std::optional<QString> m_apiKey;
};
