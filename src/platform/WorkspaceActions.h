#pragma once

#include "models/DisplayItem.h"
#include "platform/FileManagerBus.h"

#include <QUrl>

// The desktop actions the explorer and the information sheets offer on an
// item: its path to the clipboard, the item shown in the file manager, a file
// opened in its default application.

// Clears the clipboard, then puts the primary file's path on it as plain text.
void copyPathToPasteboard(const DisplayItem &item);
// Opens the file manager on the primary file's folder with the file selected
// (freedesktop FileManager1.ShowItems); without a file manager on the bus, the
// folder goes to `openFolder` (by default opened with its default
// application). The result is not checked.
void revealInFileManager(const DisplayItem &item, FileManagerBus::FolderOpener openFolder = {});
// Opens a file in its default application; the result is not checked.
void openURL(const QUrl &url);
