#pragma once

#include "platform/FileManagerBus.h"

#include <QString>

// Opens a window of the desktop's file manager rooted at `folder`, with nothing
// selected in it: through the freedesktop FileManager1 D-Bus interface, or, when
// no file manager answers there, by opening the folder with its default
// application (or by `openFolder`). Returns at once; the file manager starts
// on its own time.
void showFolderInFileManager(const QString &folder, FileManagerBus::FolderOpener openFolder = {});
