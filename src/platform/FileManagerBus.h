#pragma once

#include <QString>
#include <QUrl>

#include <functional>

// The desktop's file manager, asked over the session bus through the
// freedesktop org.freedesktop.FileManager1 interface.
namespace FileManagerBus {

// Opens a folder when no file manager answers; by default the desktop's
// handler for the folder's URL (QDesktopServices).
using FolderOpener = std::function<void(const QUrl &folder)>;

// Calls `method` ("ShowItems" or "ShowFolders") with the URI of `path`.
// Asynchronous, so a slow or absent file manager never blocks the window.
// Without a session bus, or when the call fails (no file manager on the bus,
// or it answers with an error), `fallback` is given `fallbackFolder` instead.
void show(const QString &method, const QString &path, const QString &fallbackFolder, FolderOpener fallback = {});

} // namespace FileManagerBus
