#pragma once

#include "platform/HttpAnswerReader.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTimer>

class QTcpSocket;

// One HTTP/1.1 request to a server on this machine, sent over its own
// connection with Nagle's algorithm off, read back as a QNetworkReply.
//
// Qt's own HTTP stack writes a request body in 16 KiB pieces and never sets
// TCP_NODELAY, so the last piece of a large upload (an image for the local
// model) waits for the server's delayed acknowledgement: about 40 ms on every
// request. Here the request goes out in one write on a socket that sends at
// once.
//
// It behaves as Qt's replies do for the parts the network session uses:
// metaDataChanged once the head is in (status, reason, header fields),
// readyRead and downloadProgress for the body (taken out of its chunks),
// errorOccurred for a failed connection, finished last; abort() and the
// request's transfer timeout end it with OperationCanceledError. Redirects
// are handed back as they are; the connection is closed after each answer.
class LowDelayHttpReply : public QNetworkReply
{
public:
    LowDelayHttpReply(QNetworkAccessManager::Operation operation, const QNetworkRequest &request,
                      const QByteArray &verb, const QByteArray &body, QObject *parent = nullptr);
    ~LowDelayHttpReply() override;

    void abort() override;
    qint64 bytesAvailable() const override;
    bool isSequential() const override { return true; }

protected:
    qint64 readData(char *data, qint64 maxSize) override;

private:
    void connectToServer();
    void sendRequest();
    void readAnswer();
    void connectionEnded();
    void takeHead();
    void complete();
    void fail(NetworkError code, const QString &text);
    void closeConnection();

    QTcpSocket *m_socket;
    QTimer m_idleTimer;
    HttpAnswerReader m_reader;
    QByteArray m_verb;
    QByteArray m_requestBody;
    QByteArray m_body; // received and not read yet
    qint64 m_received = 0;
    bool m_ended = false;
};
