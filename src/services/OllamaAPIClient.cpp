/*
 * Builds each request to the local model server from the base URL and a per-kind Limit, sends it
 * through the shared NetworkSession, and turns the HTTP response into a value or an OllamaAPIError
 * in a synchronous continuation. generate first encodes the image to base64 JPEG on the encoder's
 * runner and only then sends. pullModel streams progress lines through a line handler that shares
 * a success flag with the final status check. Status 0 is read as an invalid response and other
 * non-200 statuses as server errors. isServerRunning alone turns every failure into false.
 */
#include "services/OllamaAPIClient.h"

#include "platform/LogError.h"
#include "platform/NetworkSession.h"
#include "services/ImageEncoder.h"
#include "services/ModelAnswerLimit.h"
#include "services/OllamaAPIError.h"
#include "services/StrictJson.h"
#include "utilities/ContinueOn.h"
#include "utilities/FutureChain.h"
#include "utilities/LocalizedError.h"

#include <QStringDecoder>

#include <memory>

namespace {

QString bodyText(const QByteArray &body)
{
    // The whole body is decoded in one stateless pass: invalid UTF-8 makes the message "Unknown
    // error" instead of text with replacement characters.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringConverter::Flag::Stateless);
    const QString text = decoder.decode(body);
    return decoder.hasError() ? QStringLiteral("Unknown error") : text;
}

} // namespace

OllamaAPIClient::OllamaAPIClient(const QUrl &baseURL) : OllamaAPIClient(baseURL, Limits()) {}

OllamaAPIClient::OllamaAPIClient(const QUrl &baseURL, const Limits &limits) : m_baseURL(baseURL), m_limits(limits) {}

HttpRequest OllamaAPIClient::makeRequest(const QByteArray &method, const QUrl &target, const QByteArray &body,
                                         const Limit &limit)
{
    HttpRequest request;
    // Only a request with a body goes through HttpRequest::json. Method, URL and both time limits
    // are then set on every request, so a request without a body gets them too.
    if (!body.isEmpty())
        request = HttpRequest::json(method, target, body, limit.idleMs);
    request.method = method;
    request.url = target;
    request.idleTimeoutMs = limit.idleMs;
    request.deadlineMs = limit.deadlineMs;
    return request;
}

QUrl OllamaAPIClient::url(const char *path) const
{
    // An invalid base gives an empty, invalid URL; callers check it and fail with invalidURL, or
    // answer false in the server test. The path is appended to the encoded base as bytes, so a
    // base ending in "/" would produce a doubled slash.
    if (!m_baseURL.isValid())
        return {};
    return QUrl::fromEncoded(m_baseURL.toEncoded() + path, QUrl::StrictMode);
}

QString OllamaAPIClient::encodeImageAsBase64(const QString &imagePath)
{
    bool loadFailed = false;
    const QByteArray jpeg = ImageEncoder::encodeJpeg(imagePath, kMaxImagePixelSize, &loadFailed);
    // The loader's flag is checked first, which tells an unreadable image apart from an encoding
    // that produced nothing.
    if (loadFailed)
        throw OllamaAPIError::imageLoadError();
    if (jpeg.isEmpty())
        throw OllamaAPIError::encodingError();
    return QString::fromLatin1(jpeg.toBase64());
}

QFuture<QString> OllamaAPIClient::generate(const QString &model, const QString &prompt, const QString &imagePath,
                                           const CancellationToken::Ptr &cancellation)
{
    const QUrl target = url("/api/generate");
    if (!target.isValid())
        return FutureChain::failed<QString>(std::make_exception_ptr(OllamaAPIError::invalidURL()));
    // Encoding runs off the caller's thread. The request, and the cancellation token attached to
    // it, exist only in the continuation, once the base64 text is ready.
    QFuture<QString> encoded = ImageEncoder::runEncoding([imagePath] { return encodeImageAsBase64(imagePath); });
    QFuture<HttpResponse> sent = FutureChain::then(encoded, [=, limits = m_limits](const QString &base64) {
        OllamaWire::GenerateRequest body{model, prompt, {base64}, false, std::nullopt};
        HttpRequest request = makeRequest("POST", target, body.toJson(), limits.generate);
        request.cancellation = cancellation;
        // The 1 MiB bound applies to this answer's body; an answer past it comes back flagged as
        // bodyTooLarge.
        request.maxBodyBytes = kMaxModelAnswerBytes;
        return NetworkSession::shared().send(request);
    });
    return sent.then(QtFuture::Launch::Sync, [](const HttpResponse &response) {
        // Order of checks: an oversized body is refused before its status is looked at; status 0
        // means no HTTP status arrived; any other non-200 status uses the body's text as the
        // message. A 200 body that does not decode throws the decoder's JsonDecodingError
        // unchanged.
        if (response.bodyTooLarge)
            throw OllamaAPIError::invalidResponse(modelAnswerTooLargeText());
        if (response.status == 0)
            throw OllamaAPIError::invalidResponse();
        if (response.status != 200)
            throw OllamaAPIError::serverError(bodyText(response.body));
        return OllamaWire::GenerateResponse::fromJson(response.body).response;
    });
}

QFuture<QList<OllamaWire::ModelInfo>> OllamaAPIClient::listModels()
{
    const QUrl target = url("/api/tags");
    if (!target.isValid())
        return FutureChain::failed<QList<OllamaWire::ModelInfo>>(std::make_exception_ptr(OllamaAPIError::invalidURL()));
    const HttpRequest request = makeRequest("GET", target, {}, m_limits.request);
    return NetworkSession::shared().send(request).then(QtFuture::Launch::Sync, [](const HttpResponse &response) {
        if (response.status == 0)
            throw OllamaAPIError::invalidResponse();
        if (response.status != 200)
            throw OllamaAPIError::serverError(QStringLiteral("Failed to list models"));
        if (response.bodyTooLarge)
            throw OllamaAPIError::invalidResponse(modelAnswerTooLargeText());
        // A decoding failure is logged and rethrown as a serverError naming its kind, the type or
        // key involved, and the JSON path.
        try {
            return OllamaWire::TagsResponse::fromJson(response.body).models;
        } catch (const JsonDecodingError &error) {
            logError(QStringLiteral("Decoding error: ") + error.errorDescription(), LogCategory::Network, __FILE__,
                     "listModels()", __LINE__);
            switch (error.kind()) {
            case JsonDecodingError::Kind::typeMismatch:
                throw OllamaAPIError::serverError(QStringLiteral("Type mismatch for type ") + error.detail() +
                                                  QStringLiteral(" at ") + error.renderedPath());
            case JsonDecodingError::Kind::valueNotFound:
                throw OllamaAPIError::serverError(QStringLiteral("Value not found for type ") + error.detail() +
                                                  QStringLiteral(" at ") + error.renderedPath());
            case JsonDecodingError::Kind::keyNotFound:
                throw OllamaAPIError::serverError(QStringLiteral("Missing key '") + error.detail() +
                                                  QStringLiteral("' at ") + error.renderedPath());
            case JsonDecodingError::Kind::dataCorrupted:
                throw OllamaAPIError::serverError(QStringLiteral("Data corrupted at ") + error.renderedPath() +
                                                  QStringLiteral(": ") + error.detail());
            }
            // Reached only for a kind outside the four cases, and rethrows the decoding error
            // unchanged. A throw inside this handler is not caught by the catch (...) below,
            // because handlers of one try never catch each other's throws, so each failure is
            // logged once.
            throw;
        } catch (...) {
            // Anything else that fails while reading the list (such as
            // running out of memory) is logged and passed on as it is.
            logError(QStringLiteral("Unexpected error: ") + describeError(std::current_exception()),
                     LogCategory::Network, __FILE__, "listModels()", __LINE__);
            throw;
        }
    });
}

QFuture<void> OllamaAPIClient::pullModel(const QString &name, QObject *context, std::function<void(double)> progress)
{
    return pullModel(name, callbackOn(context, std::move(progress)));
}

QFuture<void> OllamaAPIClient::pullModel(const QString &name, std::function<void(double)> progress)
{
    const QUrl target = url("/api/pull");
    if (!target.isValid())
        return FutureChain::failed<void>(std::make_exception_ptr(OllamaAPIError::invalidURL()));
    // Shared by the line handler and the final continuation, because a stream can end with status
    // 200 and still never have sent a success line.
    auto succeeded = std::make_shared<bool>(false);
    auto report = [progress](double fraction) {
        if (progress)
            progress(fraction);
    };
    NetworkSession::LineHandler onLine = [succeeded, report](const QByteArray &line) {
        // A line that is not a JSON object is read as an empty object, so it carries no error and
        // falls through to the progress parse below.
        const QJsonObject object = [&] {
            try {
                return StrictJson::parseObject(line);
            } catch (const JsonDecodingError &) {
                return QJsonObject();
            }
        }();
        // The server reports a failure mid-stream as {"error": "..."}.
        if (object.value(QStringLiteral("error")).isString())
            throw OllamaAPIError::serverError(object.value(QStringLiteral("error")).toString());
        OllamaWire::PullResponse response;
        try {
            response = OllamaWire::PullResponse::fromJson(line);
        } catch (const JsonDecodingError &) {
            return true; // not a progress line: skipped
        }
        // Requiring a total of at least 1 keeps the division defined: 50 completed of 200 reports
        // 0.25. The fraction is not clamped, so completed above total reports more than 1.
        if (response.total && response.completed && *response.total >= 1)
            report(double(*response.completed) / double(*response.total));
        // Any status containing "success" ends the pull as succeeded.
        if (response.status.contains(QLatin1String("success"))) {
            report(1.0);
            *succeeded = true;
            // Returning false stops reading the stream; returning true keeps reading.
            return false;
        }
        return true;
    };
    const OllamaWire::PullRequest body{name, true};
    HttpRequest request = makeRequest("POST", target, body.toJson(), m_limits.pull);
    // The whole progress stream is bounded by kMaxPullStreamBytes, not by the 1 MiB answer limit.
    request.maxStreamBytes = kMaxPullStreamBytes;
    return NetworkSession::shared()
        .stream(request, onLine)
        .then(QtFuture::Launch::Sync, [succeeded](const HttpResponse &response) {
            if (response.status == 0)
                throw OllamaAPIError::invalidResponse();
            // Here bodyTooLarge means the stream or one of its lines passed its bound. It is
            // checked only on a 200, so any other status gets the generic failure below.
            if (response.status == 200 && response.bodyTooLarge)
                throw OllamaAPIError::invalidResponse(
                    QStringLiteral("the progress stream or one of its lines is too long"));
            if (response.status != 200 || !*succeeded)
                throw OllamaAPIError::serverError(QStringLiteral("Failed to pull model"));
        });
}

QFuture<void> OllamaAPIClient::deleteModel(const QString &name)
{
    const QUrl target = url("/api/delete");
    if (!target.isValid())
        return FutureChain::failed<void>(std::make_exception_ptr(OllamaAPIError::invalidURL()));
    const OllamaWire::DeleteRequest body{name};
    return NetworkSession::shared()
        .send(makeRequest("DELETE", target, body.toJson(), m_limits.request))
        .then(QtFuture::Launch::Sync, [](const HttpResponse &response) {
            // Checks run in the same order as in generate: oversized body, then no status, then
            // non-200 with the body's text. A 200 finishes without the body being read.
            if (response.bodyTooLarge)
                throw OllamaAPIError::invalidResponse(modelAnswerTooLargeText());
            if (response.status == 0)
                throw OllamaAPIError::invalidResponse();
            if (response.status != 200)
                throw OllamaAPIError::serverError(bodyText(response.body));
        });
}

QFuture<bool> OllamaAPIClient::isServerRunning(const CancellationToken::Ptr &cancellation)
{
    const QUrl target = url("/api/tags");
    if (!target.isValid())
        return FutureChain::ready(false);
    HttpRequest request = makeRequest("GET", target, {}, m_limits.serverTest);
    request.cancellation = cancellation;
    // The continuation takes the future itself, so result() rethrows any transport failure or
    // cancellation here, where it becomes false instead of failing the returned future.
    return NetworkSession::shared().send(request).then(QtFuture::Launch::Sync, [](QFuture<HttpResponse> done) {
        try {
            const HttpResponse response = done.result();
            // A 200 whose body passed its bound counts as not running.
            return response.status == 200 && !response.bodyTooLarge;
        } catch (...) {
            return false;
        }
    });
}
