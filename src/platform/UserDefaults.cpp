/*
 * Hands out one settings object, built on first use and shared afterwards.
 */
#include "platform/UserDefaults.h"

QSettings &UserDefaults::store()
{
    static QSettings settings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Quorvela"),
                              QStringLiteral("Quorvela"));
    return settings;
}
