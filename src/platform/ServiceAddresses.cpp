/*
 * Resolves each service's base address from the settings, falling back to built-in defaults.
 * Trailing slashes are stripped, and any address with a query, fragment, user info or a disallowed
 * scheme is refused by returning an empty URL. The local server's address is also turned into the
 * "host:port" form its child process expects. setAddress writes through the shared store and syncs
 * it, so the fresh reader in address sees the new value.
 */
#include "platform/ServiceAddresses.h"

#include "platform/LoopbackAddress.h"
#include "platform/UserDefaults.h"

#include <QSettings>
#include <QSysInfo>

namespace ServiceAddresses {

namespace {
// The release archive's name for this CPU ("amd64" or "arm64").
QString archiveArchitecture()
{
    const QString cpu = QSysInfo::currentCpuArchitecture();
    // Every other CPU name falls back to amd64.
    if (cpu == QLatin1String("arm64") || cpu == QLatin1String("aarch64"))
        return QStringLiteral("arm64");
    return QStringLiteral("amd64");
}

QString releaseBase()
{
    return QStringLiteral("https://github.com/ollama/ollama/releases/download/") +
           QString::fromLatin1(pinnedOllamaVersion);
}
} // namespace

QStringList keys()
{
    QStringList names;
    // Keeps the order of the key constants as declared.
    for (const char *key : {anthropicKey, openAIKey, geminiKey, ollamaKey, ollamaArchiveKey, ollamaChecksumKey})
        names.append(QLatin1String(key));
    return names;
}

QString defaultAddress(const char *key)
{
    const QByteArray name(key);
    if (name == anthropicKey)
        return QStringLiteral("https://api.anthropic.com");
    if (name == openAIKey)
        return QStringLiteral("https://api.openai.com");
    if (name == geminiKey)
        return QStringLiteral("https://generativelanguage.googleapis.com");
    if (name == ollamaKey)
        return QStringLiteral("http://127.0.0.1:11434");
    if (name == ollamaArchiveKey)
        return releaseBase() + QStringLiteral("/ollama-linux-") + archiveArchitecture() + QStringLiteral(".tgz");
    if (name == ollamaChecksumKey)
        return releaseBase() + QStringLiteral("/sha256sum.txt");
    // An unknown key has no default, and address then reads as invalid unless a setting exists.
    return {};
}

bool isAllowed(const QUrl &url)
{
    return LoopbackAddress::isAllowed(url);
}

QUrl address(const char *key)
{
    // A fresh reader per call: services read this off the UI thread.
    QSettings settings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Quorvela"),
                       QStringLiteral("Quorvela"));
    QString text = settings.value(QLatin1String(key), defaultAddress(key)).toString().trimmed();
    // For example, a setting ending in "v1//" becomes one ending in "v1".
    while (text.endsWith(u'/'))
        text.chop(1);
    const QUrl url(text, QUrl::StrictMode);
    // A returned empty QUrl is invalid, and callers check for that.
    if (!isAllowed(url) || url.hasQuery() || url.hasFragment() || !url.userInfo().isEmpty())
        return {};
    // The local model server is spoken to in clear: it must stay on this machine.
    if (QByteArray(key) == ollamaKey && url.scheme() != QLatin1String("http"))
        return {};
    return url;
}

QString ollamaHostPort()
{
    const QUrl url = address(ollamaKey);
    if (!url.isValid())
        return QStringLiteral("127.0.0.1:11434");
    // An IPv6 host is bracketed, so "::1" without a port gives "[::1]:11434".
    const QString host = url.host().contains(u':') ? QStringLiteral("[%1]").arg(url.host()) : url.host();
    return host + u':' + QString::number(url.port(11434));
}

void setAddress(const char *key, const QString &address)
{
    QSettings &store = UserDefaults::store();
    store.setValue(QLatin1String(key), address);
    // The sync pushes the value to disk before another QSettings object reads it.
    store.sync();
}

} // namespace ServiceAddresses
