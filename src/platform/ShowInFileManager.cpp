/*
 * Asks the file manager, through FileManagerBus, to show one folder.
 */
#include "platform/ShowInFileManager.h"

void showFolderInFileManager(const QString &folder, FileManagerBus::FolderOpener openFolder)
{
    FileManagerBus::show(QStringLiteral("ShowFolders"), folder, folder, std::move(openFolder));
}
