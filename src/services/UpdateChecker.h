#pragma once

#include "models/AppUpdate.h"

#include <QObject>
#include <QUrl>

#include <optional>

// Asks the update service once per launch whether a newer Quorvela exists.
// A newer version is offered through `availableUpdate` and `showUpdateAlert`;
// every failure (no network, a status other than 200, an answer that does not
// decode, a version that is not newer) ends the check silently, with no state
// change and no log line. Nothing is ever downloaded or installed here.
//
// Used on the UI thread only; the request itself runs on Qt's network threads.
class UpdateChecker : public QObject
{
    Q_OBJECT
public:
    // The settings key of the service's base address, and its default.
    static inline const QString serviceHostKey = QStringLiteral("updateServiceHost");
    static inline const QString defaultServiceHost = QStringLiteral("https://updates.quorvela.app");
    static constexpr int requestTimeoutMs = 60'000;

    explicit UpdateChecker(QObject *parent = nullptr);

    // The process-wide checker, created on first use.
    static UpdateChecker &shared();

    std::optional<AppUpdate> availableUpdate() const { return m_availableUpdate; }
    bool showUpdateAlert() const { return m_showUpdateAlert; }
    void setShowUpdateAlert(bool show);

    // Starts one check; `finished` is sent when it ends, whatever the outcome.
    void checkForUpdates();

    // "<host>/api/update" for the configured host. Only https is used, except
    // for a service on this machine's loopback address; anything else gives
    // an invalid URL and the check ends.
    static QUrl serviceURL();
    // The running version: the application's version, or "0.0" without one.
    static QString runningVersion();
    static bool isNewer(const QString &offered, const QString &running);

Q_SIGNALS:
    void availableUpdateChanged();
    void showUpdateAlertChanged(bool show);
    void finished();

private:
    std::optional<AppUpdate> m_availableUpdate;
    bool m_showUpdateAlert = false;
};
