#pragma once

#include "platform/ServiceAddresses.h"
#include "platform/UserDefaults.h"
#include "services/UpdateChecker.h"

#include <QMap>
#include <QVariant>

// Every key and value of the user defaults store, to prove that something
// wrote (or did not write) to it. The service addresses that the test runner
// seeds (closed local ports) are left out.
inline QMap<QString, QVariant> settingsSnapshot()
{
    QMap<QString, QVariant> snapshot;
    QSettings &store = UserDefaults::store();
    const QStringList addresses = ServiceAddresses::keys() + QStringList{UpdateChecker::serviceHostKey};
    for (const QString &key : store.allKeys())
        if (!addresses.contains(key))
            snapshot.insert(key, store.value(key));
    return snapshot;
}

// Clears everything but the seeded service addresses.
inline void clearSettings()
{
    QSettings &store = UserDefaults::store();
    QMap<QString, QVariant> addresses;
    for (const QString &key : ServiceAddresses::keys() + QStringList{UpdateChecker::serviceHostKey})
        if (store.contains(key))
            addresses.insert(key, store.value(key));
    store.clear();
    for (auto it = addresses.cbegin(); it != addresses.cend(); ++it)
        store.setValue(it.key(), it.value());
    store.sync();
}
