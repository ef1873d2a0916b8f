#pragma once

#include <QString>

namespace Trash {
// Moves the file or folder at `path` to the user's Trash, as
// QFile::moveToTrash does; on success `placed` holds its place in the Trash,
// on failure `errorText` says why. The home Trash's data folder is created
// first when missing: without it Qt 6.4 "succeeds" by moving the item into
// "files/" under the process's working folder. An item that still ends up
// anywhere but an absolute Trash path is put back and the move fails.
bool moveToTrash(const QString &path, QString *placed, QString *errorText);
} // namespace Trash
