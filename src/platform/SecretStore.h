#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// A small layer over libsecret, the freedesktop Secret Service client (GNOME
// Keyring, KWallet, KeePassXC): generic secrets keyed by the two attributes
// "service" and "account". Calls are synchronous (run them off the UI
// thread). There is never a file fallback: without a Secret Service every call
// fails at once with the bus error.
namespace SecretStore {

struct Status
{
    bool ok = true;
    int code = 0; // the GError code when !ok
    QString message;
};

// Stores the bytes, replacing an item with the same attributes in one step, so
// a refused store leaves the old secret in place.
Status store(const QString &service, const QString &account, const QString &label, const QByteArray &secret);

// The stored bytes; std::nullopt in `secret` with an ok status when there is no
// item.
Status lookup(const QString &service, const QString &account, std::optional<QByteArray> &secret);

// Removes the item; ok when there was none.
Status clear(const QString &service, const QString &account);

// Whether an unlocked item exists. Searches without unlocking anything, so it
// never prompts; a locked item, any failure and a missing service answer false.
bool existsUnlocked(const QString &service, const QString &account);

} // namespace SecretStore
