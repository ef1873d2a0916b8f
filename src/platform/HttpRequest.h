#pragma once

#include <QByteArray>
#include <QList>
#include <QUrl>

#include <utility>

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
};
