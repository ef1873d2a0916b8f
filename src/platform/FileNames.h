#pragma once

#include <QByteArrayView>
#include <QString>
#include <QStringList>

// Names on Linux are bytes; Quorvela holds paths as text. A name that is not
// valid UTF-8 cannot be written as text and read back: Qt's decoding turns its
// stray bytes into replacement characters, and encoding that text again names
// a different file (one spelled with those characters, when it exists), so a
// command on the shown item would act on another one.
//
// Such names are decoded here so that they can never equal a real name: each
// stray byte becomes a lone surrogate (U+DC80 to U+DCFF), which no valid name
// decodes to. The item is listed and shown, and every command on a path that
// holds such a byte is refused (`isRepresentable`) with a message naming it.
namespace FileNames {
// A name read from the file system (a directory entry).
QString decode(QByteArrayView bytes);
// False when the path holds a byte that `decode` could not turn into text:
// encoding it would give another file's name, so nothing may act on it.
bool isRepresentable(const QString &path);
// The first of `paths` that is not representable; empty when all are.
QString firstUnrepresentable(const QStringList &paths);
// The name for messages and display: valid text as is, stray bytes as \xFF.
QString printable(const QString &name);
// The one message every command gives when it refuses such a path.
QString refusalText(const QString &path);
} // namespace FileNames
