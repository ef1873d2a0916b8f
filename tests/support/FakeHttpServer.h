#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QTcpServer>

#include <functional>

// A small HTTP/1.1 peer on 127.0.0.1 for tests: it records every request and
// answers each with what the handler returns (by default the queued answers
// in order, then 404). One request per connection; the connection closes
// after the answer.
class FakeHttpServer : public QObject
{
    Q_OBJECT
public:
    struct Request
    {
        QByteArray method;
        QByteArray path;                       // with its query
        QHash<QByteArray, QByteArray> headers; // names in lower case
        QByteArray body;
    };
    struct Response
    {
        Response(int status = 200, QByteArray body = {}, QByteArray contentType = "application/json")
            : status(status), body(std::move(body)), contentType(std::move(contentType))
        {
        }
        int status;
        QByteArray body;
        QByteArray contentType;
        QList<QPair<QByteArray, QByteArray>> headers;
    };
    using Handler = std::function<Response(const Request &)>;

    explicit FakeHttpServer(QObject *parent = nullptr);

    quint16 port() const { return m_server.serverPort(); }
    // "http://127.0.0.1:<port>"
    QString baseURL() const;

    void enqueue(Response response) { m_queue.append(std::move(response)); }
    void setHandler(Handler handler) { m_handler = std::move(handler); }
    const QList<Request> &requests() const { return m_requests; }

Q_SIGNALS:
    void requestReceived();

private:
    void serve(QTcpSocket *socket);

    QTcpServer m_server;
    QList<Response> m_queue;
    Handler m_handler;
    QList<Request> m_requests;
};
