#pragma once

#include "platform/HttpRequest.h"
#include "platform/TransportError.h"

#include <QByteArray>
#include <QFuture>
#include <QList>
#include <QNetworkReply>
#include <QSslCertificate>
#include <QUrl>

#include <functional>
#include <utility>

// The platform's URL session: one network thread with an event loop and one
// QNetworkAccessManager on it. Requests are queued there and answered through
// futures that the reply finishes, so a waiting request never holds up the
// next and many can be in flight. Callable from any thread.
class NetworkSession
{
public:
    static NetworkSession &shared();

    // Sends the request and answers with the whole answer. A failure of the
    // connection, an answer malformed or cut off at any point, the request's
    // deadline, and a clear-text request to anything but the loopback
    // address fail the future with TransportError; every HTTP status, 200 or
    // not, is an answer. A body past the request's bound is not read on
    // (bodyTooLarge).
    QFuture<HttpResponse> send(const HttpRequest &request);

    // Receives one line of a streamed body (terminator removed); returns false
    // to stop reading. An exception it throws ends the request and fails the
    // future with it. Runs on the network thread.
    using LineHandler = std::function<bool(const QByteArray &line)>;

    // Sends the request and hands each line of a status-200 body to `onLine`
    // while it arrives (the last line also when it has no terminator, once
    // the answer has ended well). The answer carries the status; its body is
    // empty for a status of 200 and holds the whole body otherwise. Failures
    // and bounds as for send(): a stream that breaks off fails, whatever
    // lines came before.
    QFuture<HttpResponse> stream(const HttpRequest &request, LineHandler onLine);

    // Downloads the body of a status-200 answer into `filePath` while it
    // arrives; `onProgress(received, total)` runs on the network thread (total
    // -1 when unknown). A write failure fails the future.
    QFuture<HttpResponse> download(const HttpRequest &request, const QString &filePath,
                                   std::function<void(qint64, qint64)> onProgress = {});

    // A future that finishes after `ms` milliseconds.
    QFuture<void> delay(int ms);

    // From the next request on, https answers are trusted only when one of
    // `authorities` vouches for them. Tests call it to speak to a local TLS
    // peer with a certificate made for them; the application never does.
    void trustOnly(const QList<QSslCertificate> &authorities);

    ~NetworkSession();

private:
    NetworkSession();
    class Worker;
    Worker *m_worker;
    class Thread;
    Thread *m_thread;
};
