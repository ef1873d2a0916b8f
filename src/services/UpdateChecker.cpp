/*
 * Runs one update check. It builds the service address from a setting, sends a single request and,
 * when a 200 answer decodes to a version newer than the running one, stores that update and raises
 * the alert flag. Every path, whether a refused address, a failed request or any answer, ends by
 * emitting `finished`, so callers can wait on that one signal.
 */
#include "services/UpdateChecker.h"

#include "platform/HttpRequest.h"
#include "platform/NetworkSession.h"
#include "platform/UserDefaults.h"
#include "utilities/ContinueOn.h"
#include "utilities/NumericCompare.h"

#include <QCoreApplication>
#include <QHostAddress>

UpdateChecker::UpdateChecker(QObject *parent) : QObject(parent) {}

UpdateChecker &UpdateChecker::shared()
{
    // The function-local static creates the checker once; parenting it to the application object
    // ties its lifetime to the application.
    static UpdateChecker *checker = new UpdateChecker(QCoreApplication::instance());
    return *checker;
}

void UpdateChecker::setShowUpdateAlert(bool show)
{
    // Emits only on a real change, so setting the same value again is silent.
    if (m_showUpdateAlert == show)
        return;
    m_showUpdateAlert = show;
    Q_EMIT showUpdateAlertChanged(show);
}

QUrl UpdateChecker::serviceURL()
{
    const QString host = UserDefaults::store().value(serviceHostKey, defaultServiceHost).toString();
    QUrl url(host.endsWith(QLatin1Char('/')) ? host.chopped(1) : host);
    // Clear text only to this machine's own two loopback addresses.
    const QHostAddress address(url.host());
    const bool loopback =
        address == QHostAddress(QHostAddress::LocalHost) || address == QHostAddress(QHostAddress::LocalHostIPv6);
    const bool allowed = url.scheme() == QLatin1String("https") || (url.scheme() == QLatin1String("http") && loopback);
    // Besides scheme and host, an address carrying a query or fragment is refused; any refusal
    // returns an invalid URL, which checkForUpdates treats as the end of the check.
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
    // Only a result above zero counts, so equal versions are not newer.
    return numericCompare(offered, running) > 0;
}

void UpdateChecker::checkForUpdates()
{
    const QUrl url = serviceURL();
    // A refused address ends the check at once, still emitting finished so waiting callers are
    // released.
    if (!url.isValid()) {
        Q_EMIT finished();
        return;
    }
    HttpRequest request;
    request.url = url;
    request.idleTimeoutMs = requestTimeoutMs;
    // A service that has moved is followed, but only to https (or within this
    // machine): the offered download link must not come from a clear-text
    // detour.
    request.redirects = HttpRequest::Redirects::httpsOnly;
    const auto answered = [this](const HttpResponse &response) {
        // Only a 200 answer is read. A body that does not decode, or a version that is not newer,
        // leaves all state unchanged.
        if (response.status == 200) {
            const std::optional<AppUpdate> update = AppUpdate::fromJson(response.body);
            if (update && isNewer(update->version, runningVersion())) {
                m_availableUpdate = update;
                Q_EMIT availableUpdateChanged();
                // The flag is only ever raised here; lowering it is left to callers through
                // setShowUpdateAlert.
                setShowUpdateAlert(true);
            }
        }
        Q_EMIT finished();
    };
    // Every failure is silent: the check is a courtesy.
    continueOn(NetworkSession::shared().send(request), this, answered,
               [this](const FutureFailure &) { Q_EMIT finished(); });
}
