#include "platform/NetworkSession.h"

#include "platform/LoopbackAddress.h"
#include "platform/LowDelayAccessManager.h"
#include "utilities/CancellationToken.h"

#include <QCoreApplication>
#include <QFile>
#include <QNetworkRequest>
#include <QPointer>
#include <QPromise>
#include <QThread>
#include <QTimer>

#include <memory>

namespace {

// The longest any one request may take, however steadily data arrives (a model
// pull of several gigabytes over a slow line stays well inside it).
constexpr int kResourceTimeoutMs = 3600 * 1000;

// Connection-level failures: Qt's codes below 200 (connection, proxy). Above
// that the reply carries an HTTP status, which is an answer, not a failure.
bool isTransportFailure(QNetworkReply::NetworkError error)
{
    return error != QNetworkReply::NoError && int(error) < 200;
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

private:
    QNetworkAccessManager *manager()
    {
        if (!m_manager)
            m_manager = new LowDelayAccessManager(this);
        return m_manager;
    }
    QNetworkAccessManager *m_manager = nullptr;
};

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

    QNetworkReply *reply = job.request.method == "GET"
                               ? manager()->get(request)
                               : manager()->sendCustomRequest(request, job.request.method, job.request.body);

    struct State
    {
        Job job;
        QByteArray pending;
        bool stoppedByHandler = false;
        bool failed = false;
        std::unique_ptr<QFile> file;
        // A whole-body answer with a bound: read as it arrives.
        QByteArray body;
        bool tooLarge = false;
    };
    auto state = std::make_shared<State>();
    state->job = std::move(job);

    auto fail = [state, reply](std::exception_ptr error) {
        if (state->failed)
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

    QObject::connect(reply, &QNetworkReply::redirected, reply, [reply, fail](const QUrl &target) {
        if (LoopbackAddress::isAllowed(target))
            Q_EMIT reply->redirectAllowed();
        else
            fail(std::make_exception_ptr(
                TransportError(QNetworkReply::InsecureRedirectError, QStringLiteral("Insecure redirect refused"))));
    });

    auto feedLines = [state, fail](bool atEnd) {
        while (!state->stoppedByHandler && !state->failed) {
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
            try {
                if (!state->job.onLine(line))
                    state->stoppedByHandler = true;
            } catch (...) {
                fail(std::current_exception());
            }
        }
    };

    // A bounded body stops being read once it is known to be too long, so a
    // runaway answer never fills the memory.
    const qint64 maxBody = state->job.onLine || !state->job.filePath.isEmpty() ? 0 : state->job.request.maxBodyBytes;
    auto refuseBody = [state, reply] {
        state->tooLarge = true;
        state->body.clear();
        reply->abort();
    };
    if (maxBody > 0) {
        QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [state, reply, maxBody, refuseBody] {
            const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
            if (!state->tooLarge && length.isValid() && length.toLongLong() > maxBody)
                refuseBody();
        });
        QObject::connect(reply, &QNetworkReply::readyRead, reply, [state, reply, maxBody, refuseBody] {
            if (state->tooLarge)
                return;
            state->body += reply->readAll();
            if (state->body.size() > maxBody)
                refuseBody();
        });
    }

    QObject::connect(reply, &QNetworkReply::readyRead, reply, [state, reply, status, feedLines, fail] {
        if (state->failed || state->stoppedByHandler || status() != 200)
            return;
        if (state->job.onLine) {
            state->pending += reply->readAll();
            feedLines(false);
            if (state->stoppedByHandler)
                reply->abort();
        } else if (!state->job.filePath.isEmpty()) {
            if (!state->file) {
                state->file = std::make_unique<QFile>(state->job.filePath);
                if (!state->file->open(QIODevice::WriteOnly | QIODevice::Truncate)) {
                    fail(std::make_exception_ptr(
                        TransportError(QNetworkReply::UnknownContentError, state->file->errorString())));
                    return;
                }
            }
            const QByteArray chunk = reply->readAll();
            if (state->file->write(chunk) != chunk.size())
                fail(std::make_exception_ptr(
                    TransportError(QNetworkReply::UnknownContentError, state->file->errorString())));
        }
    });

    if (state->job.onProgress)
        QObject::connect(reply, &QNetworkReply::downloadProgress, reply,
                         [state, status](qint64 received, qint64 total) {
                             if (status() == 200)
                                 state->job.onProgress(received, total);
                         });

    QObject::connect(reply, &QNetworkReply::finished, reply, [state, reply, status, feedLines] {
        reply->deleteLater();
        if (state->failed)
            return;
        HttpResponse response;
        response.status = status();
        if (state->tooLarge) {
            response.bodyTooLarge = true;
            state->job.promise->addResult(response);
            state->job.promise->finish();
            return;
        }
        if (!state->stoppedByHandler && isTransportFailure(reply->error())) {
            state->job.promise->setException(
                std::make_exception_ptr(TransportError(reply->error(), reply->errorString())));
            state->job.promise->finish();
            return;
        }
        const QByteArray rest = reply->readAll();
        if (response.status == 200 && state->job.onLine) {
            if (!state->stoppedByHandler) {
                state->pending += rest;
                feedLines(true);
                if (state->failed)
                    return;
            }
        } else if (response.status == 200 && !state->job.filePath.isEmpty()) {
            if (!state->file) {
                state->file = std::make_unique<QFile>(state->job.filePath);
                state->file->open(QIODevice::WriteOnly | QIODevice::Truncate);
            }
            if (!state->file->isOpen() || state->file->write(rest) != rest.size() || !state->file->flush()) {
                state->job.promise->setException(std::make_exception_ptr(
                    TransportError(QNetworkReply::UnknownContentError, state->file->errorString())));
                state->job.promise->finish();
                return;
            }
            state->file->close();
        } else {
            response.body = state->body + rest;
            if (state->job.request.maxBodyBytes > 0 && response.body.size() > state->job.request.maxBodyBytes) {
                response.body.clear();
                response.bodyTooLarge = true;
            }
        }
        state->job.promise->addResult(response);
        state->job.promise->finish();
    });

    QTimer::singleShot(kResourceTimeoutMs, reply, [reply] { reply->abort(); });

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
