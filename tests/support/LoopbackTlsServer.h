#pragma once

#include <QSslCertificate>
#include <QTcpServer>

// A TCP server whose accepted connections speak TLS as the server side, with
// a certificate for 127.0.0.1 and localhost made for the tests. The authority
// that signed it is trusted nowhere but where a test trusts it, and its own
// key was thrown away, so it vouches for nothing else. Pending connections are
// QSslSockets whose handshake has begun; read and write them as plain sockets.
class LoopbackTlsServer : public QTcpServer
{
    Q_OBJECT
public:
    using QTcpServer::QTcpServer;

    // The authority to trust for the server's certificate.
    static QSslCertificate authority();

    // While holding, a new connection is accepted and never answered: its
    // handshake stalls at the client's first message.
    void setHoldingHandshakes(bool holding) { m_holding = holding; }

protected:
    void incomingConnection(qintptr descriptor) override;

private:
    bool m_holding = false;
};
