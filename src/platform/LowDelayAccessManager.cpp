/*
 * Diverts plain-http requests to the loopback address into LowDelayHttpReply and leaves every
 * other request to QNetworkAccessManager.
 */
#include "platform/LowDelayAccessManager.h"

#include "platform/LoopbackAddress.h"
#include "platform/LowDelayHttpReply.h"

#include <QNetworkRequest>

namespace {

// An unknown operation, or a custom one with no verb attribute, yields an empty verb, which
// sendsWithoutDelay() refuses.
QByteArray verbOf(QNetworkAccessManager::Operation operation, const QNetworkRequest &request)
{
    switch (operation) {
    case QNetworkAccessManager::HeadOperation:
        return "HEAD";
    case QNetworkAccessManager::GetOperation:
        return "GET";
    case QNetworkAccessManager::PutOperation:
        return "PUT";
    case QNetworkAccessManager::PostOperation:
        return "POST";
    case QNetworkAccessManager::DeleteOperation:
        return "DELETE";
    case QNetworkAccessManager::CustomOperation:
        return request.attribute(QNetworkRequest::CustomVerbAttribute).toByteArray();
    case QNetworkAccessManager::UnknownOperation:
        break;
    }
    return {};
}

} // namespace

bool LowDelayAccessManager::sendsWithoutDelay(Operation operation, const QNetworkRequest &request,
                                              QIODevice *outgoingData)
{
    const QUrl url = request.url();
    // Only http to a literal loopback address without user info qualifies; https and any other
    // host fall through to Qt.
    if (url.scheme() != QLatin1String("http") || !LoopbackAddress::matches(url.host()) || !url.userInfo().isEmpty())
        return false;
    // Following a redirect is left to Qt's stack, which knows how.
    const QVariant policy = request.attribute(QNetworkRequest::RedirectPolicyAttribute);
    // The redirect policy must be set explicitly to manual; when it is absent, Qt's stack handles
    // the request.
    if (!policy.isValid() || policy.toInt() != QNetworkRequest::ManualRedirectPolicy)
        return false;
    // The body is sent in one piece, so it must be there whole.
    if (outgoingData && outgoingData->isSequential())
        return false;
    const QByteArray verb = verbOf(operation, request);
    // The verb is written into the request line, so a space, CR or LF in it would corrupt that
    // line.
    return !verb.isEmpty() && !verb.contains(' ') && !verb.contains('\r') && !verb.contains('\n');
}

QNetworkReply *LowDelayAccessManager::createRequest(Operation operation, const QNetworkRequest &request,
                                                    QIODevice *outgoingData)
{
    if (!sendsWithoutDelay(operation, request, outgoingData))
        return QNetworkAccessManager::createRequest(operation, request, outgoingData);
    // Only a non-sequential device gets here, so readAll() returns the whole body. The reply is
    // parented to this manager.
    const QByteArray body = outgoingData ? outgoingData->readAll() : QByteArray();
    return new LowDelayHttpReply(operation, request, verbOf(operation, request), body, this);
}
