/*
 * Carries one HTTP/1.1 exchange over a TCP socket and presents it as a QNetworkReply. The
 * constructor wires the socket's signals, arms the idle timer and queues connectToServer. Once
 * connected, sendRequest writes head and body in one write. After that, readAnswer feeds incoming
 * bytes to the HttpAnswerReader, publishing the head through takeHead and the body through m_body,
 * which readData drains. Every ending goes through complete or fail. Both set m_ended before
 * anything else, so later socket, timer or reentrant calls do nothing, and both close the
 * connection before finished is emitted.
 */
#include "platform/LowDelayHttpReply.h"

#include <QCoreApplication>
#include <QHostAddress>
#include <QTcpSocket>

#include <cstring>

namespace {

// Socket errors with a matching reply error map one to one; any other socket error becomes
// UnknownNetworkError.
QNetworkReply::NetworkError replyError(QAbstractSocket::SocketError error)
{
    switch (error) {
    case QAbstractSocket::ConnectionRefusedError:
        return QNetworkReply::ConnectionRefusedError;
    case QAbstractSocket::RemoteHostClosedError:
        return QNetworkReply::RemoteHostClosedError;
    case QAbstractSocket::HostNotFoundError:
        return QNetworkReply::HostNotFoundError;
    case QAbstractSocket::SocketTimeoutError:
        return QNetworkReply::TimeoutError;
    default:
        return QNetworkReply::UnknownNetworkError;
    }
}

// Fields the request line and the connection handling below set themselves.
bool isConnectionField(const QByteArray &name)
{
    // Compared case-insensitively, as HTTP field names are, so a caller's "content-length" is
    // dropped too and never doubles the one sendRequest writes.
    for (const char *own : {"Host", "Content-Length", "Connection", "Transfer-Encoding", "Expect"}) {
        if (name.compare(own, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

QString canceledText()
{
    return QCoreApplication::translate("QNetworkReply", "Operation canceled");
}

} // namespace

LowDelayHttpReply::LowDelayHttpReply(QNetworkAccessManager::Operation operation, const QNetworkRequest &request,
                                     const QByteArray &verb, const QByteArray &body, QObject *parent)
    : QNetworkReply(parent), m_socket(new QTcpSocket(this)), m_reader(verb == "HEAD"), m_verb(verb), m_requestBody(body)
{
    setRequest(request);
    setUrl(request.url());
    setOperation(operation);
    // Unbuffered, so received bytes stay in m_body, which bytesAvailable and readData account for
    // themselves.
    QIODevice::open(QIODevice::ReadOnly | QIODevice::Unbuffered);

    connect(m_socket, &QTcpSocket::connected, this, &LowDelayHttpReply::sendRequest);
    connect(m_socket, &QTcpSocket::readyRead, this, &LowDelayHttpReply::readAnswer);
    // Each write that reaches the socket restarts the idle timer, so a slow upload counts as
    // activity; nothing restarts once the reply has ended.
    connect(m_socket, &QTcpSocket::bytesWritten, this, [this] {
        if (m_idleTimer.interval() > 0 && !m_ended)
            m_idleTimer.start();
    });
    connect(m_socket, &QTcpSocket::disconnected, this, &LowDelayHttpReply::connectionEnded);
    // A peer closing the connection is not an error by itself: connectionEnded decides whether the
    // answer was whole, for example a body that ends with the close.
    connect(m_socket, &QTcpSocket::errorOccurred, this, [this](QAbstractSocket::SocketError error) {
        if (error == QAbstractSocket::RemoteHostClosedError)
            connectionEnded();
        else
            fail(replyError(error), m_socket->errorString());
    });

    // A silence longer than the request allows ends it, as Qt's transfer
    // timeout does.
    if (const int timeout = request.transferTimeout(); timeout > 0) {
        m_idleTimer.setSingleShot(true);
        m_idleTimer.setInterval(timeout);
        connect(&m_idleTimer, &QTimer::timeout, this, [this] { fail(OperationCanceledError, canceledText()); });
        m_idleTimer.start();
    }

    // Started from the event loop, so whoever made the reply has connected to
    // its signals before the first one (a refused connection) can come.
    QMetaObject::invokeMethod(this, &LowDelayHttpReply::connectToServer, Qt::QueuedConnection);
}

LowDelayHttpReply::~LowDelayHttpReply()
{
    // A reply destroyed mid-request (its manager going at quit) closes its
    // socket without hearing of it.
    m_socket->disconnect(this);
}

void LowDelayHttpReply::connectToServer()
{
    // An abort or timeout before this queued call runs has already ended the reply, so no
    // connection is opened.
    if (m_ended)
        return;
    // Only literal addresses come here: nothing is looked up by name.
    m_socket->connectToHost(QHostAddress(url().host()), quint16(url().port(80)));
}

void LowDelayHttpReply::sendRequest()
{
    // Set once connected and before the single write below, so the whole request leaves at once.
    m_socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);

    QByteArray target = url().toEncoded(QUrl::RemoveScheme | QUrl::RemoveAuthority | QUrl::RemoveFragment);
    if (target.isEmpty() || !target.startsWith('/'))
        target.prepend('/');
    QByteArray host = url().host(QUrl::FullyEncoded).toUtf8();
    if (host.contains(':'))
        host = '[' + host + ']';
    if (url().port() >= 0)
        host += ':' + QByteArray::number(url().port());

    QByteArray head = m_verb + ' ' + target + " HTTP/1.1\r\nHost: " + host + "\r\n";
    const QNetworkRequest sent = request();
    for (const QByteArray &name : sent.rawHeaderList()) {
        if (!isConnectionField(name))
            head += name + ": " + sent.rawHeader(name) + "\r\n";
    }
    // A body always brings its length; a bodiless request other than GET or HEAD, such as a POST,
    // still says "Content-Length: 0".
    if (!m_requestBody.isEmpty() || (m_verb != "GET" && m_verb != "HEAD"))
        head += "Content-Length: " + QByteArray::number(m_requestBody.size()) + "\r\n";
    // The server is asked to close after answering, which is what lets connectionEnded finish an
    // answer that has no stated length.
    head += "Connection: close\r\n\r\n";
    // std::exchange leaves m_requestBody empty, releasing the upload buffer once handed to the
    // socket.
    m_socket->write(head + std::exchange(m_requestBody, {}));
}

void LowDelayHttpReply::readAnswer()
{
    if (m_ended)
        return;
    const QByteArray bytes = m_socket->readAll();
    if (bytes.isEmpty())
        return;
    // Any received bytes count as activity and restart the idle timer.
    if (m_idleTimer.interval() > 0)
        m_idleTimer.start();
    // Records whether the head was taken before this feed, so takeHead runs once, on the feed that
    // completes the head.
    const bool headWasIn = m_reader.state() != HttpAnswerReader::State::readingHead;
    const QByteArray body = m_reader.feed(bytes);
    if (m_reader.state() == HttpAnswerReader::State::malformed) {
        // A head read whole before the fault is still this answer's head: the
        // answer was HTTP, and broke.
        if (!headWasIn && m_reader.hasHead())
            takeHead();
        fail(ProtocolFailure, QCoreApplication::translate("QNetworkReply", "Protocol failure"));
        return;
    }
    if (!headWasIn && m_reader.state() != HttpAnswerReader::State::readingHead) {
        takeHead();
        // A handler of metaDataChanged, readyRead or downloadProgress may abort the reply, so each
        // emit is followed by an m_ended check.
        if (m_ended)
            return;
    }
    if (!body.isEmpty()) {
        m_body += body;
        m_received += body.size();
        Q_EMIT readyRead();
        if (m_ended)
            return;
        // The total is -1 when the answer states no length.
        Q_EMIT downloadProgress(m_received, m_reader.contentLength().value_or(-1));
        if (m_ended)
            return;
    }
    if (m_reader.state() == HttpAnswerReader::State::complete)
        complete();
}

void LowDelayHttpReply::takeHead()
{
    setAttribute(QNetworkRequest::HttpStatusCodeAttribute, m_reader.status());
    setAttribute(QNetworkRequest::HttpReasonPhraseAttribute, m_reader.reason());
    for (const auto &[name, value] : m_reader.headers()) {
        // Repeated fields read as one, their values joined.
        const QByteArray earlier = rawHeader(name);
        setRawHeader(name, earlier.isEmpty() ? value : earlier + ", " + value);
    }
    if (const std::optional<qint64> length = m_reader.contentLength())
        setHeader(QNetworkRequest::ContentLengthHeader, *length);
    Q_EMIT metaDataChanged();
}

void LowDelayHttpReply::connectionEnded()
{
    if (m_ended)
        return;
    // Drains bytes that arrived together with the close; they may complete the answer on their
    // own.
    readAnswer();
    if (m_ended)
        return;
    // A close that the reader accepts as the end of a head-bearing answer completes it; any other
    // close, including one before a head, is a failure.
    if (m_reader.hasHead() && m_reader.finishAtClose()) {
        complete();
        return;
    }
    fail(RemoteHostClosedError, QCoreApplication::translate("QNetworkReply", "Connection closed"));
}

void LowDelayHttpReply::complete()
{
    if (m_ended)
        return;
    // Set before closing, so signals raised by the abort and any reentrant call stop at their
    // m_ended checks.
    m_ended = true;
    closeConnection();
    setFinished(true);
    Q_EMIT finished();
}

void LowDelayHttpReply::fail(NetworkError code, const QString &text)
{
    if (m_ended)
        return;
    m_ended = true;
    closeConnection();
    // The error is set and signalled before finished, so finished handlers already see it.
    setError(code, text);
    Q_EMIT errorOccurred(code);
    setFinished(true);
    Q_EMIT finished();
}

void LowDelayHttpReply::closeConnection()
{
    m_idleTimer.stop();
    // Disconnected first, so the abort below sends no disconnected or errorOccurred back into this
    // reply.
    m_socket->disconnect(this);
    m_socket->abort();
}

void LowDelayHttpReply::abort()
{
    fail(OperationCanceledError, canceledText());
}

qint64 LowDelayHttpReply::bytesAvailable() const
{
    // Unread body bytes plus whatever QIODevice itself still holds.
    return m_body.size() + QNetworkReply::bytesAvailable();
}

qint64 LowDelayHttpReply::readData(char *data, qint64 maxSize)
{
    // An empty buffer reads 0 while the answer is still coming and -1, the end, once the reply has
    // ended.
    if (m_body.isEmpty())
        return m_ended ? -1 : 0;
    const qsizetype count = qsizetype(std::min<qint64>(maxSize, m_body.size()));
    std::memcpy(data, m_body.constData(), size_t(count));
    m_body.remove(0, count);
    return count;
}
