#include "LoopbackTlsServer.h"

#include <QSslKey>
#include <QSslSocket>

namespace {

// Valid from 2000 to 9999, so the tests never meet an expired certificate.
constexpr char kAuthority[] = R"(-----BEGIN CERTIFICATE-----
MIIBjTCCATOgAwIBAgIUby31x/AuZkpv8ceNgOwGwYSaoS0wCgYIKoZIzj0EAwIw
IjEgMB4GA1UEAwwXUXVvcnZlbGEgdGVzdCBhdXRob3JpdHkwIBcNMDAwMTAxMDAw
MDAwWhgPOTk5OTEyMzEyMzU5NTlaMCIxIDAeBgNVBAMMF1F1b3J2ZWxhIHRlc3Qg
YXV0aG9yaXR5MFkwEwYHKoZIzj0CAQYIKoZIzj0DAQcDQgAEaqtl34zbfcPUuJz3
KQmvTJQ5lF86udSRgMed0vcJNSmnT2p+hVxs4YUpD0HMtOP/3roa82YevTjy60Pz
qbiZK6NFMEMwEgYDVR0TAQH/BAgwBgEB/wIBADAOBgNVHQ8BAf8EBAMCAQYwHQYD
VR0OBBYEFKK772tx0pks/Drk8y32qEZjLz03MAoGCCqGSM49BAMCA0gAMEUCIQCa
q9okFkRsmzEKaRniM8UMzZLtCvQyqhQKB6q1Bx8lmQIgA/79BwzbdRRRsle1kUPB
LAwbaezjWiHmVxdAXonz3zQ=
-----END CERTIFICATE-----
)";

// For 127.0.0.1 and localhost (subject alternative names), server
// authentication only.
constexpr char kCertificate[] = R"(-----BEGIN CERTIFICATE-----
MIIBrTCCAVKgAwIBAgIUD0+90ju5yoZZ2PerH5S97gUAS7QwCgYIKoZIzj0EAwIw
IjEgMB4GA1UEAwwXUXVvcnZlbGEgdGVzdCBhdXRob3JpdHkwIBcNMDAwMTAxMDAw
MDAwWhgPOTk5OTEyMzEyMzU5NTlaMBQxEjAQBgNVBAMMCTEyNy4wLjAuMTBZMBMG
ByqGSM49AgEGCCqGSM49AwEHA0IABHoTP67qBfbydQWqCz0OLstIcHcrrED/37Ju
MmvXnnsap2s2Al2gDd744T6n4aXOUbKV+t770sY9B5Yiolg28KijcjBwMAwGA1Ud
EwEB/wQCMAAwDgYDVR0PAQH/BAQDAgeAMBMGA1UdJQQMMAoGCCsGAQUFBwMBMBoG
A1UdEQQTMBGHBH8AAAGCCWxvY2FsaG9zdDAfBgNVHSMEGDAWgBSiu+9rcdKZLPw6
5PMt9qhGYy89NzAKBggqhkjOPQQDAgNJADBGAiEA+/Lr8LgWh20IROcLQwSBZ19u
JTUeWTy/ymQgj1xXT5UCIQDxrLQl6qOQD3nPicG1pI+XuZ53Fo27S/a5pyYcQMbJ
1w==
-----END CERTIFICATE-----
)";

constexpr char kPrivateKey[] = R"(-----BEGIN PRIVATE KEY-----
MIGHAgEAMBMGByqGSM49AgEGCCqGSM49AwEHBG0wawIBAQQgGQyKOqzEHzmr95PJ
WRlT3yxZDzh+mENVouN9IbQDs0mhRANCAAR6Ez+u6gX28nUFqgs9Di7LSHB3K6xA
/9+ybjJr1557GqdrNgJdoA3e+OE+p+GlzlGylfre+9LGPQeWIqJYNvCo
-----END PRIVATE KEY-----
)";

} // namespace

QSslCertificate LoopbackTlsServer::authority()
{
    return QSslCertificate(QByteArray(kAuthority), QSsl::Pem);
}

void LoopbackTlsServer::incomingConnection(qintptr descriptor)
{
    auto *socket = new QSslSocket(this);
    if (!socket->setSocketDescriptor(descriptor)) {
        delete socket;
        return;
    }
    if (m_holding)
        return;
    socket->setLocalCertificate(QSslCertificate(QByteArray(kCertificate), QSsl::Pem));
    socket->setPrivateKey(QSslKey(QByteArray(kPrivateKey), QSsl::Ec, QSsl::Pem));
    socket->setPeerVerifyMode(QSslSocket::VerifyNone);
    socket->startServerEncryption();
    addPendingConnection(socket);
}
