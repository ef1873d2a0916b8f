/*
 * Asks the desktop's file manager over D-Bus to show a path, without waiting for the answer. When
 * the bus is missing or the call fails, it falls back to opening a folder.
 */
#include "platform/FileManagerBus.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDesktopServices>

namespace {
// The URI the interface expects for a local path: "file://" and the path,
// percent-encoded (a space as "%20", UTF-8 bytes of other letters escaped).
QString fileURI(const QString &path)
{
    return QString::fromLatin1(QUrl::fromLocalFile(path).toEncoded());
}
} // namespace

namespace FileManagerBus {

void show(const QString &method, const QString &path, const QString &fallbackFolder, FolderOpener fallback)
{
    const QUrl folder = QUrl::fromLocalFile(fallbackFolder);
    if (!fallback)
        fallback = [](const QUrl &url) { QDesktopServices::openUrl(url); };
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        fallback(folder);
        return;
    }
    QDBusMessage message = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.FileManager1"),
                                                          QStringLiteral("/org/freedesktop/FileManager1"),
                                                          QStringLiteral("org.freedesktop.FileManager1"), method);
    // The interface takes a list of URIs followed by a startup id, which is left empty here.
    message << QStringList{fileURI(path)} << QString();
    // The watcher has no parent. It deletes itself through deleteLater once the call finishes,
    // whether it succeeded or failed.
    auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(message), nullptr);
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished,
                     [folder, fallback = std::move(fallback)](QDBusPendingCallWatcher *call) {
                         if (call->isError())
                             fallback(folder);
                         call->deleteLater();
                     });
}

} // namespace FileManagerBus
