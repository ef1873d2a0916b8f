#pragma once

#include "platform/UserDefaults.h"

#include <QMap>
#include <QVariant>

// Every key and value of the user defaults store, to prove that something
// wrote (or did not write) to it.
inline QMap<QString, QVariant> settingsSnapshot()
{
    QMap<QString, QVariant> snapshot;
    QSettings &store = UserDefaults::store();
    for (const QString &key : store.allKeys())
        snapshot.insert(key, store.value(key));
    return snapshot;
}

inline void clearSettings()
{
    UserDefaults::store().clear();
    UserDefaults::store().sync();
}
