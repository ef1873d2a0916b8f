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
    // The most of the answer's body that is read (0: no bound). A longer
    // body is not read further: the request is aborted as soon as the body
    // announces or reaches more, and the answer says so (bodyTooLarge).
    qint64 maxBodyBytes = 0;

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
    // The body went past the request's maxBodyBytes; `body` is then empty.
    bool bodyTooLarge = false;
};
