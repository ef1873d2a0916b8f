#pragma once

#include "services/ExifToolProcess.h"

#include <QString>

// Small rules shared by the reading and writing operations of ExifToolService.
namespace ExifToolFailure {

// The message of a failed run: its stderr when that decoded (even when empty),
// else its stdout, else "Unknown error".
QString message(const ProcessResult &result);

// The file argument: always absolute, so it starts with "/" and exiftool can
// never read a name such as "-delete_original.jpg" as an option.
QString fileArgument(const QString &path);

// Refuses, before exiftool or anything else opens it, a path that may not be
// opened (see RegularFile::refusal): exiftool would read a pipe forever, or
// act on the other file a name that is not valid UTF-8 encodes to.
// Throws ExifToolError::executionFailed with the refusal's text.
void requireOpenable(const QString &path);

} // namespace ExifToolFailure
