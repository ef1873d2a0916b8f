#pragma once

#include <QByteArray>
#include <QList>
#include <QUrl>

#include <memory>
#include <utility>

class CancellationToken;

// One HTTP request as the AI back ends build it.
struct HttpRequest
{
    // Header fields in the order in which they are set.
    using Headers = QList<std::pair<QByteArray, QByteArray>>;

    QByteArray method = "GET";
    QUrl url;
    Headers headers;
    QByteArray body;
    // The longest silence between two pieces of the answer.
    int idleTimeoutMs = 60'000;
    // The longest the whole request may take, however steadily its answer
    // arrives: a peer that trickles bytes is stopped here, and the answer
    // fails with a TransportError of QNetworkReply::TimeoutError.
    int deadlineMs = 3'600'000;
    // How redirects are treated: a request that carries a secret follows none
    // (the 3xx answer is handed back as it is); a download follows only https
    // ones (or ones that stay on the loopback interface).
    enum class Redirects
    {
        none,
        httpsOnly
    };
    Redirects redirects = Redirects::none;
    // Whoever may end the request early: once cancelled, a request not sent
    // yet is never sent and one in flight is aborted (its connection closed),
    // and the answer fails with a TransportError for the cancellation.
    std::shared_ptr<CancellationToken> cancellation;
    // The most of an answer's body that is held whole (every answer to a
    // plain send, and one that is not status 200 to a stream or download); a
    // caller that needs more asks for it. A longer body is not read further:
    // the request is aborted as soon as the body announces or reaches more,
    // and the answer says so (bodyTooLarge).
    static constexpr qint64 kDefaultMaxBodyBytes = 1024 * 1024;
    qint64 maxBodyBytes = kDefaultMaxBodyBytes;
    // The same for a status-200 streamed body, all its lines together, and
    // the longest of those lines (its terminator not counted). The body of a
    // status-200 download goes to its file and is bounded by the deadline.
    qint64 maxStreamBytes = kDefaultMaxBodyBytes;
    qsizetype maxLineBytes = 64 * 1024;

    // A request sending `body` as JSON ("Content-Type: application/json").
    static HttpRequest json(const QByteArray &method, const QUrl &url, const QByteArray &body, int idleTimeoutMs)
    {
        HttpRequest request;
        request.method = method;
        request.url = url;
        request.headers = {{"Content-Type", "application/json"}};
        request.body = body;
        request.idleTimeoutMs = idleTimeoutMs;
        return request;
    }
};

// An HTTP answer: its status and its body.
struct HttpResponse
{
    int status = 0; // 0: the answer was not an HTTP answer
    QByteArray body;
    // The body went past the request's maxBodyBytes (or a streamed line past
    // its maxLineBytes); `body` is then empty.
    bool bodyTooLarge = false;
};
