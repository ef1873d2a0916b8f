#pragma once

#include "platform/HttpRequest.h"
#include "services/OllamaWireRecords.h"

#include "utilities/CancellationToken.h"

#include <QFuture>
#include <QObject>
#include <QUrl>

#include <functional>

// The one component that speaks to the local model server's HTTP interface:
// generate (ask a model about one image), list, pull and delete models, and the
// server test. It keeps nothing between calls, retries nothing and caches
// nothing. Requests run on the shared network thread, so a long pull or
// generation never holds up a server test. Failures: OllamaAPIError, the
// decoder's JsonDecodingError (generate) and the network's TransportError,
// each passed on with its own type. Every answer is bounded: its body (1 MiB;
// a pull's progress stream more), each streamed line, and the time each kind
// of request may take (Limits); a body past its bound is an invalid response.
class OllamaAPIClient
{
public:
    // How long one kind of request may stay silent, and how long it may take
    // in all however steadily its answer arrives.
    struct Limit
    {
        int idleMs;
        int deadlineMs;
    };
    struct Limits
    {
        // A cold model load on a CPU stays silent for minutes: the whole
        // answer of a non-streamed generation is awaited with this idle limit,
        // and arrives at once after it.
        Limit generate{300'000, 360'000};
        // The model list and a delete.
        Limit request{60'000, 60'000};
        // A pull streams its progress for as long as the download takes.
        Limit pull{60'000, 3'600'000};
        Limit serverTest{5'000, 5'000};
    };

    // `baseURL`: plain http to the loopback interface without a trailing "/";
    // an invalid URL makes every request fail with invalidURL.
    explicit OllamaAPIClient(const QUrl &baseURL);
    OllamaAPIClient(const QUrl &baseURL, const Limits &limits);

    const QUrl &baseURL() const { return m_baseURL; }

    static constexpr int kMaxImagePixelSize = 2048;
    // All the progress lines of a pull: a line every few dozen milliseconds
    // for an hour stays far below it.
    static constexpr qint64 kMaxPullStreamBytes = 256 * 1024 * 1024;

    // Cancelling `cancellation` leaves the image unsent, or aborts the request
    // in flight (the server sees its connection close and stops generating).
    QFuture<QString> generate(const QString &model, const QString &prompt, const QString &imagePath,
                              const CancellationToken::Ptr &cancellation = {});
    QFuture<QList<OllamaWire::ModelInfo>> listModels();
    // `progress` receives completed / total (not clamped) and 1.0 at the
    // success line, on the UI thread, unless `context` is gone by then. A line
    // that carries an error, or a stream that ends without success, fails.
    QFuture<void> pullModel(const QString &name, QObject *context, std::function<void(double)> progress);
    // The same with a progress callback already bound to its receiver (see
    // callbackOn): it is called on the network thread.
    QFuture<void> pullModel(const QString &name, std::function<void(double)> progress);
    QFuture<void> deleteModel(const QString &name);
    // True exactly when GET /api/tags answers 200, whole, well formed and
    // within its bound, before the server test's deadline (5 s). Never fails;
    // cancelling `cancellation` ends it at once with false.
    QFuture<bool> isServerRunning(const CancellationToken::Ptr &cancellation = {});

    // The base64 JPEG of an image file (2048 pixels at most, quality 85).
    // Throws OllamaAPIError imageLoadError or encodingError.
    static QString encodeImageAsBase64(const QString &imagePath);

private:
    // The base followed by the path; invalid when it does not form one.
    QUrl url(const char *path) const;
    // A request to `target` with the idle limit and deadline of its kind.
    static HttpRequest makeRequest(const QByteArray &method, const QUrl &target, const QByteArray &body,
                                   const Limit &limit);
    QUrl m_baseURL;
    Limits m_limits;
};
