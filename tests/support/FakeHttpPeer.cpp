/*
 * Runs a small HTTP/1.1 server on the loopback address for tests, over plain TCP or TLS. serve
 * collects each connection's bytes, splits them into requests, records every one, and picks an
 * answer from the handler or the per-path script queue. answer then writes it in one of several
 * shapes: a plain body, half a body, chunked lines with an optional pause, or raw pieces followed
 * by an endless tail. Streams are paced by timers owned by the socket, so the timers end with the
 * connection.
 */
#include "FakeHttpPeer.h"

#include "LoopbackTlsServer.h"

#include <QPointer>
#include <QTcpSocket>
#include <QTimer>

#include <memory>

// Header names match case-insensitively; the first match is returned, and a missing header gives
// an empty array.
QByteArray FakeHttpPeer::Request::header(const QByteArray &name) const
{
    for (const auto &[key, value] : headers)
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    return {};
}

FakeHttpPeer::Answer FakeHttpPeer::Answer::json(int status, const QByteArray &body)
{
    Answer answer;
    answer.status = status;
    answer.body = body;
    answer.headers = {{"Content-Type", "application/json"}};
    return answer;
}

FakeHttpPeer::Answer FakeHttpPeer::Answer::text(int status, const QByteArray &body)
{
    Answer answer;
    answer.status = status;
    answer.body = body;
    answer.headers = {{"Content-Type", "text/plain"}};
    return answer;
}

FakeHttpPeer::Answer FakeHttpPeer::Answer::redirect(const QByteArray &location)
{
    Answer answer;
    answer.status = 302;
    answer.headers = {{"Location", location}};
    return answer;
}

FakeHttpPeer::FakeHttpPeer(Transport transport, QObject *parent)
    : QObject(parent), m_transport(transport),
      m_server(transport == Transport::tls ? new LoopbackTlsServer(this) : new QTcpServer(this))
{
    // Port 0 lets the system pick a free port; baseURL reads back the one it chose.
    m_server->listen(QHostAddress::LocalHost, 0);
    connect(m_server, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket *socket = m_server->nextPendingConnection())
            serve(socket);
    });
}

QUrl FakeHttpPeer::baseURL() const
{
    const QString scheme = m_transport == Transport::tls ? QStringLiteral("https") : QStringLiteral("http");
    return QUrl(QStringLiteral("%1://127.0.0.1:%2").arg(scheme).arg(m_server->serverPort()));
}

// Does nothing for a plain TCP peer.
void FakeHttpPeer::holdHandshakes(bool holding)
{
    if (auto *tls = qobject_cast<LoopbackTlsServer *>(m_server))
        tls->setHoldingHandshakes(holding);
}

void FakeHttpPeer::script(const QByteArray &path, const Answer &answer)
{
    m_scripts[path].append(answer);
}

// The query string is ignored, so "/x?a=1" counts toward "/x".
int FakeHttpPeer::count(const QByteArray &path) const
{
    int n = 0;
    for (const Request &request : m_requests)
        if (request.target.split('?').first() == path)
            ++n;
    return n;
}

void FakeHttpPeer::serve(QTcpSocket *socket)
{
    // The buffer is shared by the readyRead calls of this one socket, so a request split across
    // reads is joined before it is parsed.
    auto buffer = std::make_shared<QByteArray>();
    connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
        ++m_closedConnections;
        socket->deleteLater();
    });
    connect(socket, &QTcpSocket::readyRead, this, [this, socket, buffer] {
        *buffer += socket->readAll();
        // The loop handles several requests that arrive in one read, and returns as soon as a
        // header or body is still incomplete.
        for (;;) {
            const qsizetype headerEnd = buffer->indexOf("\r\n\r\n");
            if (headerEnd < 0)
                return;
            const QList<QByteArray> lines = buffer->left(headerEnd).split('\n');
            Request request;
            const QList<QByteArray> first = lines.first().trimmed().split(' ');
            request.method = first.value(0);
            request.target = first.value(1);
            qsizetype length = 0;
            for (qsizetype i = 1; i < lines.size(); ++i) {
                const QByteArray line = lines[i].trimmed();
                const qsizetype colon = line.indexOf(':');
                // Lines without a colon, or with an empty name, are skipped.
                if (colon <= 0)
                    continue;
                const QByteArray name = line.left(colon).trimmed();
                const QByteArray value = line.mid(colon + 1).trimmed();
                request.headers.append({name, value});
                if (name.compare("Content-Length", Qt::CaseInsensitive) == 0)
                    length = value.toLongLong();
            }
            // With the header ending at 100 and a Content-Length of 20, parsing waits until the
            // buffer holds 124 bytes.
            if (buffer->size() < headerEnd + 4 + length)
                return;
            request.body = buffer->mid(headerEnd + 4, length);
            buffer->remove(0, headerEnd + 4 + length);
            m_requests.append(request);
            Q_EMIT requestReceived();

            Answer chosen = Answer::text(404, "no script");
            const QByteArray path = request.target.split('?').first();
            // A handler overrides all scripts. In a queue each answer is used once except the
            // last, which repeats: for A then B, the requests get A, B, B.
            if (m_handler) {
                chosen = m_handler(request);
            } else if (auto found = m_scripts.find(path); found != m_scripts.end() && !found->isEmpty()) {
                chosen = found->size() > 1 ? found->takeFirst() : found->first();
            }
            answer(socket, chosen);
        }
    });
}

void FakeHttpPeer::answer(QTcpSocket *socket, const Answer &answer)
{
    // A silent answer writes nothing and leaves the connection open.
    if (answer.silent)
        return;
    if (!answer.raw.isEmpty() || !answer.repeated.isEmpty()) {
        sendRaw(socket, answer);
        return;
    }
    QByteArray head = "HTTP/1.1 " + QByteArray::number(answer.status) + " Status\r\n";
    for (const auto &[name, value] : answer.headers)
        head += name + ": " + value + "\r\n";
    // Lines go out as chunks, one every 5 ms, each ending in a newline; "ab" is sent as
    // "3\r\nab\n\r\n". After the last line comes the terminating chunk, then a disconnect.
    if (!answer.lines.isEmpty()) {
        head += "Transfer-Encoding: chunked\r\nConnection: close\r\n\r\n";
        socket->write(head);
        auto remaining = std::make_shared<QList<QByteArray>>(answer.lines);
        auto sent = std::make_shared<int>(0);
        auto held = std::make_shared<bool>(false);
        auto timer = new QTimer(socket);
        timer->setInterval(5);
        // Only timers paused at their hold point restart; streams still sending are unaffected.
        connect(this, &FakeHttpPeer::streamsReleased, timer, [timer, held] {
            if (*held)
                timer->start();
        });
        connect(timer, &QTimer::timeout, socket,
                [this, socket, remaining, sent, held, timer, holdAfter = answer.holdAfter] {
                    // After holdAfter lines the timer stops and emits streamHeld once. On the
                    // first tick after release, held is still true, so the stream skips the hold
                    // and sends on.
                    if (*sent == holdAfter && !*held) {
                        *held = true;
                        timer->stop();
                        Q_EMIT streamHeld();
                        return;
                    }
                    *held = false;
                    if (remaining->isEmpty()) {
                        socket->write("0\r\n\r\n");
                        socket->disconnectFromHost();
                        timer->stop();
                        return;
                    }
                    ++*sent;
                    const QByteArray line = remaining->takeFirst() + '\n';
                    socket->write(QByteArray::number(line.size(), 16) + "\r\n" + line + "\r\n");
                });
        timer->start();
        return;
    }
    head += "Content-Length: " + QByteArray::number(answer.body.size()) + "\r\n";
    // Content-Length announces the full body but only half is sent: 5 of 10 bytes. closeMidBody
    // then disconnects, and holdMidBody leaves the socket waiting.
    if (answer.closeMidBody || answer.holdMidBody) {
        socket->write(head + "\r\n" + answer.body.left(answer.body.size() / 2));
        socket->flush();
        if (answer.closeMidBody)
            socket->disconnectFromHost();
        return;
    }
    socket->write(head + "\r\n" + answer.body);
}

// Raw pieces go out one per 5 ms tick. Then the connection closes, or the repeated tail takes
// over.
void FakeHttpPeer::sendRaw(QTcpSocket *socket, const Answer &answer)
{
    auto pieces = std::make_shared<QList<QByteArray>>(answer.raw);
    auto timer = new QTimer(socket);
    timer->setInterval(5);
    connect(timer, &QTimer::timeout, socket, [socket, pieces, timer, answer] {
        if (!pieces->isEmpty()) {
            socket->write(pieces->takeFirst());
            return;
        }
        timer->stop();
        if (answer.repeated.isEmpty())
            socket->disconnectFromHost();
        else
            sendRepeated(socket, answer.repeated, answer.trickle);
    });
    timer->start();
}

void FakeHttpPeer::sendRepeated(QTcpSocket *socket, const QByteArray &bytes, bool trickle)
{
    // Trickling sends one byte every 10 ms, cycling through bytes and never stopping on its own.
    if (trickle) {
        auto next = std::make_shared<qsizetype>(0);
        auto timer = new QTimer(socket);
        timer->setInterval(10);
        connect(timer, &QTimer::timeout, socket,
                [socket, bytes, next] { socket->write(bytes.mid((*next)++ % bytes.size(), 1)); });
        timer->start();
        return;
    }
    // Kept a little ahead of the reader, so the peer itself stays small.
    const QByteArray block = bytes.repeated(std::max<qsizetype>(1, 64 * 1024 / bytes.size()));
    auto refill = [socket, block] {
        // Every bytesWritten tops up the pending output to at least 256 KiB for as long as the
        // socket stays connected.
        while (socket->state() == QAbstractSocket::ConnectedState && socket->bytesToWrite() < 256 * 1024)
            socket->write(block);
    };
    connect(socket, &QTcpSocket::bytesWritten, socket, refill);
    refill();
}
