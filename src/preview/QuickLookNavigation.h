#pragma once

#include "models/FileItem.h"

#include <QList>
#include <QSet>

#include <optional>

// Which photo Quick Look's arrow keys step to.
namespace QuickLookNavigation {

// The photo and RAW files of a selection (folders and other files left out),
// ordered by name in plain code-point order: case-sensitive, upper case
// before lower case, digits one character at a time ("IMG_10" before "IMG_9").
QList<FileItem> quickLookImageItems(const QSet<FileItem> &selection);

// The item `offset` steps from the one at `currentPath`, wrapping at both
// ends; none when fewer than two photos are selected or the current photo is
// not among them.
std::optional<FileItem> step(const QList<FileItem> &items, const QString &currentPath, int offset);

} // namespace QuickLookNavigation
