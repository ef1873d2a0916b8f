#pragma once

#include <QByteArray>

// Folders of many entries made and read at the system-call level, so what a
// bench measures against is the file system's own floor.
namespace BenchFiles {

// An empty file at the encoded `path`, truncating any; false on failure.
bool createEmpty(const QByteArray &path);
// Reads every entry of the encoded `folder` and stats each once (fstatat
// with `statFlags`); returns a sum of sizes and times so nothing is skipped
// as unused, or -1 when the folder cannot be opened.
qint64 readAndStat(const QByteArray &folder, int statFlags);

} // namespace BenchFiles
