#pragma once

#include "models/FileItem.h"
#include "models/FileMetadata.h"

#include <QString>

#include <optional>

// Expands a renaming or folder pattern for one file. Holds no state; safe
// from any thread.
//
// The pattern is read once, left to right: each "{name}" that names one of
// the twelve variables is replaced by its value, and every other character,
// unknown or differently cased tokens included, is kept as written. A value
// inserted from a file name or a tag is never searched for tokens again, so a
// file named "trip_{camera}.jpg" expands "{original}" to "trip_{camera}".
//
// Values come from outside (file names, camera tags), so each one is made
// safe as a single path component: "/" and control characters become "_",
// and a value that is exactly "." or ".." becomes "_". A "/" written in the
// pattern itself still separates folders.
//
// Dates are the local calendar date of the capture time (else the file's
// modification time, else now), Gregorian, with ASCII digits.
class TemplateProcessor
{
public:
    QString process(const QString &pattern, const FileItem &fileItem, const std::optional<FileMetadata> &metadata,
                    int counter, bool appendExtension) const;

    // A value as it is inserted into a name: "/" and control characters as
    // "_", "." and ".." as "_".
    static QString sanitizedValue(const QString &value);
};
