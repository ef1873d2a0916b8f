#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QObject>
#include <QTcpServer>
#include <QUrl>

#include <functional>

// An HTTP/1.1 peer on 127.0.0.1 (port chosen by the system) for tests of the
// network clients. It records every request and answers each from a script:
// a status and body, a body streamed line by line, a redirect, a connection
// closed in the middle of the body, or no answer at all. An answer is picked
// by the request's path (the first scripted answer for the path is used once;
// the last one stays), or by a handler that sees the request. Over TLS it
// answers https with a certificate that only LoopbackTlsServer's authority
// vouches for.
class FakeHttpPeer : public QObject
{
    Q_OBJECT
public:
    struct Request
    {
        QByteArray method;
        QByteArray target; // path and query as sent
        QList<std::pair<QByteArray, QByteArray>> headers;
        QByteArray body;
        QByteArray header(const QByteArray &name) const;
    };

    struct Answer
    {
        int status = 200;
        QByteArray body;
        QList<std::pair<QByteArray, QByteArray>> headers;
        // Streamed: each line sent on its own with a short pause between.
        QList<QByteArray> lines;
        // With lines: the stream stops after this many lines (streamHeld)
        // until releaseHeldStreams(); -1 never stops.
        int holdAfter = -1;
        // Advertises the full body but closes after half of it.
        bool closeMidBody = false;
        // Advertises the full body, sends half of it and then nothing more
        // (the connection stays open).
        bool holdMidBody = false;
        // Never answers (the connection stays open).
        bool silent = false;
        // A broken or hostile peer: these bytes are sent as they are instead
        // of a formed answer, piece after piece with a short pause between.
        // Then the connection is closed, unless `repeated` is set: those
        // bytes are then sent again and again until the client hangs up, as
        // fast as it reads them or, with `trickle`, one byte at a time every
        // few milliseconds.
        QList<QByteArray> raw;
        QByteArray repeated;
        bool trickle = false;

        static Answer json(int status, const QByteArray &body);
        static Answer text(int status, const QByteArray &body);
        static Answer redirect(const QByteArray &location);
    };

    enum class Transport
    {
        plain,
        tls
    };

    explicit FakeHttpPeer(QObject *parent = nullptr) : FakeHttpPeer(Transport::plain, parent) {}
    explicit FakeHttpPeer(Transport transport, QObject *parent = nullptr);

    QUrl baseURL() const;
    quint16 port() const { return m_server->serverPort(); }

    void script(const QByteArray &path, const Answer &answer);
    void setHandler(std::function<Answer(const Request &)> handler) { m_handler = std::move(handler); }

    const QList<Request> &requests() const { return m_requests; }
    // The number of requests for a path (query ignored).
    int count(const QByteArray &path) const;
    // Over TLS: while holding, new connections stall in their handshake.
    void holdHandshakes(bool holding);
    // Connections that have ended, whichever side closed them.
    int closedConnections() const { return m_closedConnections; }

    // Lets every held stream send its remaining lines.
    void releaseHeldStreams() { Q_EMIT streamsReleased(); }

Q_SIGNALS:
    void requestReceived();
    void streamHeld();
    void streamsReleased();

private:
    void serve(class QTcpSocket *socket);
    void answer(QTcpSocket *socket, const Answer &answer);
    static void sendRaw(QTcpSocket *socket, const Answer &answer);
    static void sendRepeated(QTcpSocket *socket, const QByteArray &bytes, bool trickle);

    Transport m_transport;
    QTcpServer *m_server;
    int m_closedConnections = 0;
    QMap<QByteArray, QList<Answer>> m_scripts;
    std::function<Answer(const Request &)> m_handler;
    QList<Request> m_requests;
};
