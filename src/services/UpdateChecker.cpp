#include "services/UpdateChecker.h"

#include "platform/UserDefaults.h"
#include "utilities/NumericCompare.h"

#include <QCoreApplication>
#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

UpdateChecker::UpdateChecker(QObject *parent) : QObject(parent), m_network(new QNetworkAccessManager(this)) {}

UpdateChecker &UpdateChecker::shared()
{
    static UpdateChecker *checker = new UpdateChecker(QCoreApplication::instance());
    return *checker;
}

void UpdateChecker::setShowUpdateAlert(bool show)
{
    if (m_showUpdateAlert == show)
        return;
    m_showUpdateAlert = show;
    Q_EMIT showUpdateAlertChanged(show);
}

QUrl UpdateChecker::serviceURL()
{
    const QString host = UserDefaults::store().value(serviceHostKey, defaultServiceHost).toString();
    QUrl url(host.endsWith(QLatin1Char('/')) ? host.chopped(1) : host);
    const bool loopback = QHostAddress(url.host()).isLoopback() || url.host() == QLatin1String("localhost");
    const bool allowed = url.scheme() == QLatin1String("https") || (url.scheme() == QLatin1String("http") && loopback);
    if (!url.isValid() || url.host().isEmpty() || !allowed || url.hasQuery() || url.hasFragment())
        return {};
    url.setPath(url.path() + QStringLiteral("/api/update"));
    return url;
}

QString UpdateChecker::runningVersion()
{
    const QString version = QCoreApplication::applicationVersion();
    return version.isEmpty() ? QStringLiteral("0.0") : version;
}

bool UpdateChecker::isNewer(const QString &offered, const QString &running)
{
    return numericCompare(offered, running) > 0;
}

void UpdateChecker::checkForUpdates()
{
    const QUrl url = serviceURL();
    if (!url.isValid()) {
        Q_EMIT finished();
        return;
    }
    QNetworkRequest request(url);
    request.setTransferTimeout(requestTimeoutMs);
    // The answer must come from the configured service itself.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    QNetworkReply *reply = m_network->get(request);
    connect(reply, &QNetworkReply::finished, this, [this, reply] {
        reply->deleteLater();
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (reply->error() == QNetworkReply::NoError && status == 200) {
            const std::optional<AppUpdate> update = AppUpdate::fromJson(reply->readAll());
            if (update && isNewer(update->version, runningVersion())) {
                m_availableUpdate = update;
                Q_EMIT availableUpdateChanged();
                setShowUpdateAlert(true);
            }
        }
        Q_EMIT finished();
    });
}
