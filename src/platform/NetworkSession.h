#pragma once

#include "utilities/LocalizedError.h"

#include <QByteArray>
#include <QFuture>
#include <QList>
#include <QNetworkReply>
#include <QUrl>

#include <functional>
#include <utility>

// One HTTP request as the AI back ends build it.
struct HttpRequest
{
    QByteArray method = "GET";
    QUrl url;
    // Header fields in the order in which they are set.
    QList<std::pair<QByteArray, QByteArray>> headers;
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
};

// An HTTP answer: its status and its body.
struct HttpResponse
{
    int status = 0; // 0: the answer was not an HTTP answer
    QByteArray body;
};

// A failure of the connection itself (refused, reset, cut off, timed out): the
// answers never arrived. Callers pass it on unchanged; its text is Qt's
// description of the failure, which names no request header and, since no
// address carries a secret, nothing secret.
class TransportError : public LocalizedError
{
public:
    TransportError(QNetworkReply::NetworkError code, const QString &text) : m_code(code), m_text(text) {}
    QNetworkReply::NetworkError code() const { return m_code; }
    QString errorDescription() const override { return m_text; }
    QV_LOCALIZED_ERROR(TransportError)

private:
    QNetworkReply::NetworkError m_code;
    QString m_text;
};

// The platform's URL session: one network thread with an event loop and one
// QNetworkAccessManager on it. Requests are queued there and answered through
// futures that the reply finishes, so a waiting request never holds up the
// next and many can be in flight. Callable from any thread.
class NetworkSession
{
public:
    static NetworkSession &shared();

    // Sends the request and answers with the whole answer. A failure of the
    // connection fails the future with TransportError; every HTTP status,
    // 200 or not, is an answer.
    QFuture<HttpResponse> send(const HttpRequest &request);

    // Receives one line of a streamed body (terminator removed); returns false
    // to stop reading. An exception it throws ends the request and fails the
    // future with it. Runs on the network thread.
    using LineHandler = std::function<bool(const QByteArray &line)>;

    // Sends the request and hands each line of a status-200 body to `onLine`
    // while it arrives (the last line also when it has no terminator). The
    // answer carries the status; its body is empty for a status of 200 and
    // holds the whole body otherwise.
    QFuture<HttpResponse> stream(const HttpRequest &request, LineHandler onLine);

    // Downloads the body of a status-200 answer into `filePath` while it
    // arrives; `onProgress(received, total)` runs on the network thread (total
    // -1 when unknown). A write failure fails the future.
    QFuture<HttpResponse> download(const HttpRequest &request, const QString &filePath,
                                   std::function<void(qint64, qint64)> onProgress = {});

    // A future that finishes after `ms` milliseconds.
    QFuture<void> delay(int ms);

    ~NetworkSession();

private:
    NetworkSession();
    class Worker;
    Worker *m_worker;
    class Thread;
    Thread *m_thread;
};
