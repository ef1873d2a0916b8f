#pragma once

#include "models/FileType.h"

#include <QIcon>

// The explorer's symbols, from the application's symbol set (the desktop's
// icon theme, or the bundled drawings where it has none).
namespace ExplorerIcons {
QIcon folder();
// The placeholder symbol of a file type: folder, photo, RAW or other.
QIcon forFileType(FileType type);
// The badge of a RAW+photo pair on its grid thumbnail.
QIcon pairBadge();
// The pair symbol after the name in a list row, in the secondary colour.
QIcon pairSymbol();
QIcon chevronRight();
} // namespace ExplorerIcons
