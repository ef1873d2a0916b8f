#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

class QMimeData;

// The files a drag carries out of a pane, and the files a drop brings in.
//
// Out: the paths as UTF-8 text, one per line; the same files as a
// "text/uri-list" so file managers and editors take them; and for two or more
// files the private list "com.quorvela.file-urls", a binary property list
// whose root is an array of the files' percent-encoded file URL strings.
//
// In: the private list when there is one, else every file of the URI list,
// else the lines of the text. Only local files count: "file:" URLs and
// absolute paths; anything else (web addresses, relative paths, empty lines)
// is left out, and a file named twice comes in once, where it first appeared.
namespace FileDragPayload {
inline const QString privateType = QStringLiteral("com.quorvela.file-urls");
inline const QString textType = QStringLiteral("text/plain;charset=utf-8");

// The binary property list of `urlStrings`.
QByteArray encodeURLList(const QStringList &urlStrings);
// The strings of a binary property list whose root is an array of strings;
// none for anything else.
std::optional<QStringList> decodeURLList(const QByteArray &bytes);

// A new drag payload for the paths, in their order; the caller owns it.
QMimeData *mimeDataForPaths(const QStringList &paths);
// The local files a drop carries, as cleaned absolute paths.
QStringList droppedPaths(const QMimeData &data);
} // namespace FileDragPayload
