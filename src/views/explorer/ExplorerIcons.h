#pragma once

#include "models/FileType.h"

#include <QIcon>

// The explorer's symbols, from the desktop's icon theme with Qt's built-in
// icons standing in where the theme has none (a headless machine has no theme).
namespace ExplorerIcons {
QIcon folder();
// The placeholder symbol of a file type: folder, photo, RAW or other.
QIcon forFileType(FileType type);
// The badge of a RAW+photo pair.
QIcon pairBadge();
QIcon chevronRight();
}
