/*
 * Reads preferences from the user defaults store with a check for each kind, returning the
 * fallback on anything unexpected, and writes values straight through to the store.
 */
#include "views/preferences/StoredPreference.h"

#include "platform/UserDefaults.h"

#include <QVariant>

#include <cmath>

namespace StoredPreference {

QString text(const QString &key, const QStringList &allowed, const QString &fallback)
{
    const QVariant value = UserDefaults::store().value(key);
    // Only a real string is accepted; a number or a list under the key gives the fallback, even if
    // it could be converted.
    if (value.typeId() != QMetaType::QString)
        return fallback;
    const QString stored = value.toString();
    return allowed.contains(stored) ? stored : fallback;
}

bool boolean(const QString &key, bool fallback)
{
    const QVariant value = UserDefaults::store().value(key);
    if (value.typeId() == QMetaType::Bool)
        return value.toBool();
    // The settings file keeps booleans as text once read back.
    if (value.typeId() == QMetaType::QString) {
        // Only the exact lowercase words count; "True" or "1" gives the fallback.
        if (value.toString() == QLatin1String("true"))
            return true;
        if (value.toString() == QLatin1String("false"))
            return false;
    }
    return fallback;
}

double number(const QString &key, double fallback)
{
    const QVariant value = UserDefaults::store().value(key);
    bool ok = false;
    const double stored = value.toDouble(&ok);
    return ok && std::isfinite(stored) ? stored : fallback;
}

void write(const QString &key, const QVariant &value)
{
    UserDefaults::store().setValue(key, value);
}

} // namespace StoredPreference
