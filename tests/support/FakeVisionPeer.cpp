/*
 * Each accepted connection is served on readyRead and may carry several requests, since replies
 * keep the connection alive. A generate request is held in m_held until releaseAll, answered after
 * the delay while counted in m_answering, or answered at once. openRequests sums the held and
 * delayed requests, and maxOpenRequests keeps its peak. The disconnected handler keeps both counts
 * true when the client hangs up first.
 */
#include "FakeVisionPeer.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpSocket>
#include <QTimer>

FakeVisionPeer::FakeVisionPeer(QObject *parent) : QObject(parent)
{
    m_server.listen(QHostAddress::LocalHost, 0);
    connect(&m_server, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket *socket = m_server.nextPendingConnection()) {
            socket->setParent(this);
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] { serve(socket); });
            connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
                // A held socket that closes is counted as dropped, and it leaves m_held so
                // releaseAll never writes to it.
                if (m_held.removeOne(socket)) {
                    ++m_dropped;
                    Q_EMIT requestDropped();
                }
                // A delayed answer still pending is taken off m_answering, and clearing the flag
                // makes its timer do nothing.
                if (socket->property("answering").toBool()) {
                    socket->setProperty("answering", false);
                    --m_answering;
                }
                socket->deleteLater();
            });
        }
    });
}

QUrl FakeVisionPeer::baseURL() const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort()));
}

void FakeVisionPeer::serve(QTcpSocket *socket)
{
    // Partial bytes wait in the socket's "buffer" property, which is cleared once a whole request
    // is in, so the next request on the same connection starts fresh.
    QByteArray buffer = socket->property("buffer").toByteArray() + socket->readAll();
    const qsizetype headerEnd = buffer.indexOf("\r\n\r\n");
    if (headerEnd < 0) {
        socket->setProperty("buffer", buffer);
        return;
    }
    const QList<QByteArray> lines = buffer.left(headerEnd).split('\n');
    qsizetype length = 0;
    for (const QByteArray &line : lines) {
        if (line.toLower().startsWith("content-length:"))
            length = line.mid(15).trimmed().toLongLong();
    }
    if (buffer.size() < headerEnd + 4 + length) {
        socket->setProperty("buffer", buffer);
        return;
    }
    socket->setProperty("buffer", QByteArray());
    const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
    const QByteArray path = requestLine.value(1);
    const QByteArray body = buffer.mid(headerEnd + 4, length);
    if (path == "/api/generate") {
        ++m_generateCount;
        // The request is counted and its prompt recorded before any holding or delay, so held
        // requests show up too; a body without a prompt adds an empty string.
        m_prompts.append(QJsonDocument::fromJson(body).object().value(QStringLiteral("prompt")).toString());
        if (m_holding) {
            m_held.append(socket);
            // The peak is taken after this request has joined m_held: three held requests give a
            // peak of 3.
            m_maxOpen = std::max(m_maxOpen, openRequests());
            Q_EMIT generateReceived();
            return;
        }
        ++m_answering;
        m_maxOpen = std::max(m_maxOpen, openRequests());
        Q_EMIT generateReceived();
        // With no delay, m_answering rises before the peak is taken and falls afterwards, so a
        // single instant answer still counts as one open request.
        if (m_answerDelayMs <= 0) {
            --m_answering;
            respond(socket, m_status, generateBody());
            return;
        }
        socket->setProperty("answering", true);
        // The timer is bound to the socket, so it does not fire once the socket is deleted; status
        // and answer are read when it fires, not when the request arrived.
        QTimer::singleShot(m_answerDelayMs, socket, [this, socket] {
            if (!socket->property("answering").toBool())
                return;
            socket->setProperty("answering", false);
            --m_answering;
            respond(socket, m_status, generateBody());
        });
        return;
    }
    if (path == "/api/tags") {
        respond(socket, 200, tagsBody());
        return;
    }
    respond(socket, 404, "{\"error\":\"not found\"}");
}

void FakeVisionPeer::releaseAll()
{
    // m_held is emptied before the replies are written, so a later disconnect of these sockets is
    // not counted as dropped.
    const QList<QTcpSocket *> held = std::exchange(m_held, {});
    for (QTcpSocket *socket : held)
        respond(socket, m_status, generateBody());
}

void FakeVisionPeer::respond(QTcpSocket *socket, int status, const QByteArray &body)
{
    // Any status other than 200 gets the reason "Error"; the connection is always kept open.
    QByteArray reply = "HTTP/1.1 " + QByteArray::number(status) + (status == 200 ? " OK" : " Error") +
                       "\r\nContent-Type: application/json\r\nContent-Length: " + QByteArray::number(body.size()) +
                       "\r\nConnection: keep-alive\r\n\r\n" + body;
    socket->write(reply);
    socket->flush();
}

QByteArray FakeVisionPeer::tagsBody() const
{
    QJsonArray models;
    // Each model gets a fixed size, digest and date; only the family names depend on its vision
    // flag.
    for (const auto &[name, vision] : m_models) {
        QJsonObject details{
            {QStringLiteral("family"), vision ? QStringLiteral("llava") : QStringLiteral("llama")},
            {QStringLiteral("families"), QJsonArray{vision ? QStringLiteral("clip") : QStringLiteral("llama")}}};
        models.append(QJsonObject{{QStringLiteral("name"), name},
                                  {QStringLiteral("model"), name},
                                  {QStringLiteral("modified_at"), QStringLiteral("2026-01-01T00:00:00Z")},
                                  {QStringLiteral("size"), 1000},
                                  {QStringLiteral("digest"), QStringLiteral("abc")},
                                  {QStringLiteral("details"), details}});
    }
    return QJsonDocument(QJsonObject{{QStringLiteral("models"), models}}).toJson(QJsonDocument::Compact);
}

QByteArray FakeVisionPeer::generateBody() const
{
    // A status other than 200 sends the answer text as the "error" field; otherwise it is sent as
    // "response", with done set to true.
    if (m_status != 200)
        return QJsonDocument(QJsonObject{{QStringLiteral("error"), m_answer}}).toJson(QJsonDocument::Compact);
    return QJsonDocument(QJsonObject{{QStringLiteral("model"), QStringLiteral("llava:latest")},
                                     {QStringLiteral("created_at"), QStringLiteral("2026-01-01T00:00:00Z")},
                                     {QStringLiteral("response"), m_answer},
                                     {QStringLiteral("done"), true}})
        .toJson(QJsonDocument::Compact);
}
