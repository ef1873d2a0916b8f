#pragma once

#include <QNetworkAccessManager>

// The network session's access manager: requests to a server on this machine
// over plain HTTP that follow no redirect (the local model server's API) go
// over a LowDelayHttpReply, which sends without Nagle's delay; everything else
// (https, redirects to follow) goes through Qt's own HTTP stack.
class LowDelayAccessManager : public QNetworkAccessManager
{
public:
    using QNetworkAccessManager::QNetworkAccessManager;

    // Whether a request is sent over the low-delay exchange.
    static bool sendsWithoutDelay(Operation operation, const QNetworkRequest &request, QIODevice *outgoingData);

protected:
    QNetworkReply *createRequest(Operation operation, const QNetworkRequest &request,
                                 QIODevice *outgoingData = nullptr) override;
};
