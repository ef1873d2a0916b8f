/*
 * Puts an item's primary path on the clipboard, shows the item in the file manager, or opens a
 * URL.
 */
#include "platform/WorkspaceActions.h"

#include <QClipboard>
#include <QDesktopServices>
#include <QFileInfo>
#include <QGuiApplication>

void copyPathToPasteboard(const DisplayItem &item)
{
    QClipboard *clipboard = QGuiApplication::clipboard();
    // Without a clipboard, nothing happens.
    if (!clipboard)
        return;
    clipboard->clear();
    clipboard->setText(item.primaryFile().path);
}

void revealInFileManager(const DisplayItem &item, FileManagerBus::FolderOpener openFolder)
{
    const QString path = item.primaryFile().path;
    // ShowItems selects the file itself, and the file's parent folder is the fallback given to
    // FileManagerBus.
    FileManagerBus::show(QStringLiteral("ShowItems"), path, QFileInfo(path).path(), std::move(openFolder));
}

void openURL(const QUrl &url)
{
    QDesktopServices::openUrl(url);
}
