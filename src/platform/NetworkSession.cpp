#include "platform/NetworkSession.h"

#include "platform/LoopbackAddress.h"
#include "platform/LowDelayAccessManager.h"
#include "utilities/CancellationToken.h"

#include <QCoreApplication>
#include <QFile>
#include <QNetworkRequest>
#include <QPointer>
#include <QPromise>
#include <QSslConfiguration>
#include <QThread>
#include <QTimer>

#include <memory>

namespace {

// Whether a reply's error is a failure of the exchange. Two errors are
// answers: a protocol error before any head (nothing that reads as HTTP came
// back: an answer of status 0, which callers tell apart), and the error Qt's
// own stack adds to a complete answer of status 4xx or 5xx (a content or
// server error, or an invalid operation for 400). Every other error
// (connection, proxy, an answer malformed or cut off after its head, a
// timeout) is a failure.
bool isTransportFailure(QNetworkReply::NetworkError error, int status)
{
    if (error == QNetworkReply::NoError)
        return false;
    const int code = int(error);
    if (status == 0 && code > 300 && code < 400)
        return false;
    const bool statusError = (code > 200 && code < 300) || (code > 400 && code < 500) ||
                             error == QNetworkReply::ProtocolInvalidOperationError;
    return status < 400 || !statusError;
}

struct Job
{
    HttpRequest request;
    std::shared_ptr<QPromise<HttpResponse>> promise;
    NetworkSession::LineHandler onLine;
    QString filePath;
    std::function<void(qint64, qint64)> onProgress;
};

} // namespace

class NetworkSession::Worker : public QObject
{
public:
    void start(Job job);
    QList<QSslCertificate> authorities;

private:
    QNetworkAccessManager *manager()
    {
        if (!m_manager)
            m_manager = new LowDelayAccessManager(this);
        return m_manager;
    }
    // Qt's stack keeps a connection whose TLS handshake has stalled and
    // queues later requests to that host behind it, even after the request
    // that opened it has ended. So after such an end the manager is set
    // aside: later requests get a new one, and it goes with its last reply.
    void retireManager();
    QNetworkAccessManager *m_manager = nullptr;
};

void NetworkSession::Worker::retireManager()
{
    QNetworkAccessManager *retired = std::exchange(m_manager, nullptr);
    if (!retired)
        return;
    auto deleteWhenIdle = [retired] {
        if (retired->findChildren<QNetworkReply *>(Qt::FindDirectChildrenOnly).isEmpty())
            retired->deleteLater();
    };
    // Queued: a reply still counts among the children while it is destroyed.
    for (QNetworkReply *reply : retired->findChildren<QNetworkReply *>(Qt::FindDirectChildrenOnly))
        QObject::connect(reply, &QObject::destroyed, retired, deleteWhenIdle, Qt::QueuedConnection);
    deleteWhenIdle();
}

class NetworkSession::Thread : public QThread
{
};

void NetworkSession::Worker::start(Job job)
{
    if (CancellationToken::cancelled(job.request.cancellation)) {
        job.promise->setException(std::make_exception_ptr(
            TransportError(QNetworkReply::OperationCanceledError, QStringLiteral("Operation canceled"))));
        job.promise->finish();
        return;
    }
    // Nothing goes out in clear beyond this machine, and no host name is
    // looked up for a clear-text request.
    if (job.request.url.scheme() == QLatin1String("http") && !LoopbackAddress::matches(job.request.url.host())) {
        job.promise->setException(std::make_exception_ptr(TransportError(
            QNetworkReply::ProtocolUnknownError, QStringLiteral("Plain http is only spoken to the loopback address"))));
        job.promise->finish();
        return;
    }
    QNetworkRequest request(job.request.url);
    request.setTransferTimeout(job.request.idleTimeoutMs);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, job.request.redirects == HttpRequest::Redirects::none
                                                                       ? QNetworkRequest::ManualRedirectPolicy
                                                                       : QNetworkRequest::UserVerifiedRedirectPolicy);
    for (const auto &[name, value] : job.request.headers)
        request.setRawHeader(name, value);
    if (!authorities.isEmpty()) {
        QSslConfiguration tls = request.sslConfiguration();
        tls.setCaCertificates(authorities);
        request.setSslConfiguration(tls);
    }

    QNetworkReply *reply = job.request.method == "GET"
                               ? manager()->get(request)
                               : manager()->sendCustomRequest(request, job.request.method, job.request.body);

    struct State
    {
        Job job;
        QByteArray pending; // streamed bytes not yet a whole line
        bool stoppedByHandler = false;
        bool failed = false;
        bool answered = false;
        std::unique_ptr<QFile> file;
        QByteArray body;       // a body held whole
        qint64 counted = 0;    // body bytes counted against the bound
        bool tooLarge = false; // the body went past its bound: no more is read
    };
    auto state = std::make_shared<State>();
    state->job = std::move(job);
    const qsizetype maxLine = state->job.request.maxLineBytes;

    auto fail = [state, reply](std::exception_ptr error) {
        if (state->failed || state->answered)
            return;
        state->failed = true;
        state->job.promise->setException(error);
        state->job.promise->finish();
        reply->abort();
    };

    auto status = [reply] {
        const QVariant value = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        return value.isValid() ? value.toInt() : 0;
    };

    // Where the body goes: a status-200 answer to a stream is read line by
    // line and one to a download is written to its file; every other body is
    // held whole. All but the file count against the body bound and stop
    // being read once past it, so a runaway answer never fills the memory.
    auto toLines = [state, status] { return state->job.onLine && status() == 200; };
    auto toFile = [state, status] { return !state->job.filePath.isEmpty() && status() == 200; };
    auto bound = [state, toLines] {
        return toLines() ? state->job.request.maxStreamBytes : state->job.request.maxBodyBytes;
    };
    auto refuseBody = [state, reply] {
        state->tooLarge = true;
        state->body.clear();
        state->pending.clear();
        reply->abort();
    };

    QObject::connect(reply, &QNetworkReply::redirected, reply, [reply, fail](const QUrl &target) {
        if (LoopbackAddress::isAllowed(target))
            Q_EMIT reply->redirectAllowed();
        else
            fail(std::make_exception_ptr(
                TransportError(QNetworkReply::InsecureRedirectError, QStringLiteral("Insecure redirect refused"))));
    });

    auto feedLines = [state, fail, refuseBody, maxLine](bool atEnd) {
        while (!state->stoppedByHandler && !state->failed && !state->tooLarge) {
            qsizetype end = state->pending.indexOf('\n');
            QByteArray line;
            if (end >= 0) {
                line = state->pending.left(end);
                state->pending.remove(0, end + 1);
            } else if (atEnd && !state->pending.isEmpty()) {
                line = std::exchange(state->pending, {});
            } else {
                break;
            }
            if (line.size() > maxLine) {
                refuseBody();
                return;
            }
            try {
                if (!state->job.onLine(line))
                    state->stoppedByHandler = true;
            } catch (...) {
                fail(std::current_exception());
            }
        }
        // A line still without its end is bounded as it grows.
        if (state->pending.size() > maxLine && !state->failed && !state->stoppedByHandler)
            refuseBody();
    };

    auto openFile = [state, fail] {
        state->file = std::make_unique<QFile>(state->job.filePath);
        if (state->file->open(QIODevice::WriteOnly | QIODevice::Truncate))
            return true;
        fail(std::make_exception_ptr(TransportError(QNetworkReply::UnknownContentError, state->file->errorString())));
        return false;
    };

    // Takes the next piece of the body, wherever it goes.
    auto take = [state, reply, bound, toLines, toFile, refuseBody, feedLines, openFile, fail](const QByteArray &bytes) {
        if (state->failed || state->stoppedByHandler || state->tooLarge || bytes.isEmpty())
            return;
        if (toFile()) {
            if (!state->file && !openFile())
                return;
            if (state->file->write(bytes) != bytes.size())
                fail(std::make_exception_ptr(
                    TransportError(QNetworkReply::UnknownContentError, state->file->errorString())));
            return;
        }
        state->counted += bytes.size();
        if (state->counted > bound()) {
            refuseBody();
            return;
        }
        if (toLines()) {
            state->pending += bytes;
            feedLines(false);
            if (state->stoppedByHandler)
                reply->abort();
        } else {
            state->body += bytes;
        }
    };

    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [state, reply, bound, toFile, refuseBody] {
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        if (!state->tooLarge && !toFile() && length.isValid() && length.toLongLong() > bound())
            refuseBody();
    });
    QObject::connect(reply, &QNetworkReply::readyRead, reply, [reply, take] { take(reply->readAll()); });

    if (state->job.onProgress)
        QObject::connect(reply, &QNetworkReply::downloadProgress, reply,
                         [state, status](qint64 received, qint64 total) {
                             if (status() == 200)
                                 state->job.onProgress(received, total);
                         });

    QObject::connect(reply, &QNetworkReply::finished, reply,
                     [this, state, reply, status, toLines, toFile, take, feedLines, openFile, fail] {
                         reply->deleteLater();
                         if (reply->error() == QNetworkReply::OperationCanceledError && status() == 0 &&
                             reply->url().scheme() == QLatin1String("https"))
                             retireManager();
                         if (state->failed)
                             return;
                         HttpResponse response;
                         response.status = status();
                         if (!state->tooLarge && !state->stoppedByHandler) {
                             // An answer that is malformed or cut off at any
                             // point is a failure, whatever came before.
                             if (isTransportFailure(reply->error(), response.status)) {
                                 fail(std::make_exception_ptr(TransportError(reply->error(), reply->errorString())));
                                 return;
                             }
                             take(reply->readAll());
                             if (toLines())
                                 feedLines(true);
                             if (state->failed)
                                 return;
                         }
                         if (state->tooLarge) {
                             response.bodyTooLarge = true;
                         } else if (toFile()) {
                             if (!state->file && !openFile())
                                 return;
                             if (!state->file->flush()) {
                                 fail(std::make_exception_ptr(
                                     TransportError(QNetworkReply::UnknownContentError, state->file->errorString())));
                                 return;
                             }
                             state->file->close();
                         } else if (!toLines()) {
                             response.body = std::exchange(state->body, {});
                         }
                         state->answered = true;
                         state->job.promise->addResult(response);
                         state->job.promise->finish();
                     });

    QTimer::singleShot(state->job.request.deadlineMs, reply, [fail] {
        fail(std::make_exception_ptr(
            TransportError(QNetworkReply::TimeoutError, QStringLiteral("Operation timed out"))));
    });

    // A cancel may come from any thread: the abort is posted to this thread,
    // where the reply lives, and does nothing once the reply is gone.
    if (const std::shared_ptr<CancellationToken> token = state->job.request.cancellation)
        token->onCancel([worker = QPointer<Worker>(this), guard = QPointer<QNetworkReply>(reply)] {
            if (worker)
                QMetaObject::invokeMethod(
                    worker.data(),
                    [guard] {
                        if (guard)
                            guard->abort();
                    },
                    Qt::QueuedConnection);
        });
}

NetworkSession &NetworkSession::shared()
{
    static NetworkSession *session = [] {
        auto *created = new NetworkSession;
        // Stop the thread while the application object still exists.
        qAddPostRoutine([] {
            QThread *thread = NetworkSession::shared().m_thread;
            thread->quit();
            thread->wait();
        });
        return created;
    }();
    return *session;
}

NetworkSession::NetworkSession() : m_worker(new Worker), m_thread(new Thread)
{
    m_thread->setObjectName(QStringLiteral("com.quorvela.network"));
    m_worker->moveToThread(m_thread);
    QObject::connect(m_thread, &QThread::finished, m_worker, [worker = m_worker] { delete worker; });
    m_thread->start();
}

NetworkSession::~NetworkSession() = default;

namespace {
template <typename Start> QFuture<HttpResponse> enqueue(QObject *worker, Start start)
{
    auto promise = std::make_shared<QPromise<HttpResponse>>();
    QFuture<HttpResponse> future = promise->future();
    promise->start();
    QMetaObject::invokeMethod(
        worker, [promise, start] { start(promise); }, Qt::QueuedConnection);
    return future;
}
} // namespace

QFuture<HttpResponse> NetworkSession::send(const HttpRequest &request)
{
    Worker *worker = m_worker;
    return enqueue(worker, [worker, request](auto promise) { worker->start(Job{request, promise, {}, {}, {}}); });
}

QFuture<HttpResponse> NetworkSession::stream(const HttpRequest &request, LineHandler onLine)
{
    Worker *worker = m_worker;
    return enqueue(worker, [worker, request, onLine](auto promise) {
        worker->start(Job{request, promise, onLine, {}, {}});
    });
}

QFuture<HttpResponse> NetworkSession::download(const HttpRequest &request, const QString &filePath,
                                               std::function<void(qint64, qint64)> onProgress)
{
    Worker *worker = m_worker;
    return enqueue(worker, [worker, request, filePath, onProgress](auto promise) {
        worker->start(Job{request, promise, {}, filePath, onProgress});
    });
}

void NetworkSession::trustOnly(const QList<QSslCertificate> &authorities)
{
    // Queued like the requests, so every later one sees it.
    QMetaObject::invokeMethod(
        m_worker, [worker = m_worker, authorities] { worker->authorities = authorities; }, Qt::QueuedConnection);
}

QFuture<void> NetworkSession::delay(int ms)
{
    auto promise = std::make_shared<QPromise<void>>();
    QFuture<void> future = promise->future();
    promise->start();
    QMetaObject::invokeMethod(
        m_worker,
        [worker = m_worker, promise, ms] { QTimer::singleShot(ms, worker, [promise] { promise->finish(); }); },
        Qt::QueuedConnection);
    return future;
}
