#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

// What exiftool's argument-file reading ("-@", one argument per line) would
// alter. The persistent exiftool takes its commands that way, so a command
// with an argument it would change must go to a process of its own, where the
// argument vector reaches exiftool as it is. exiftool, reading a line:
// - ends the argument at a line break, and drops trailing carriage returns;
// - skips blank lines and lines starting with "#" (comments);
// - removes white space at the start;
// - removes white space before, and one space after, the "=" of "-TAG=VALUE"
//   (and of "+=", "-=", "<="), so a value " x" would be written as "x";
// - stops reading the command at "-execute", "-stay_open" or "-@".
// The test is on the safe side: it may refuse an argument exiftool would in
// fact read unchanged, never the other way round.
namespace ExifToolArgFile {

bool keepsArgument(const QString &argument);
bool keepsArguments(const QStringList &arguments);

// An argument file ("-@ FILE") that gives exiftool `arguments` as they are,
// one line each: an argument the line syntax keeps as it stands, any other as
// a C-string line ("#[CSTR]" and the argument with "\\", "\n" and "\r"
// escaped). exiftool puts a backslash before every "$" and "@" of a C-string
// line, so an argument that needs one and holds either has no line that
// gives it back: none then.
std::optional<QByteArray> contents(const QStringList &arguments);

} // namespace ExifToolArgFile
