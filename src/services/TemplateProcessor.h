#pragma once

#include "models/FileItem.h"
#include "models/FileMetadata.h"
#include "models/TemplateVariable.h"

#include <QDate>
#include <QHash>
#include <QList>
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
//
// A caller that expands one pattern for many files (the rename sheet, on
// every keystroke) reads the pattern once with compile() and each file's
// fixed values once with inputsFor(), then only joins them with expand().
// process() is exactly compile + inputsFor + expand.
class TemplateProcessor
{
public:
    // A pattern read once: literal text and variables, in order.
    struct CompiledPattern
    {
        struct Segment
        {
            QString literal; // used when `variable` is none
            std::optional<TemplateVariable> variable;
        };
        QList<Segment> segments;
    };

    // What a pattern can take from one file, worked out once: the values that
    // come from outside are already made safe.
    struct FileInputs
    {
        QString original;  // base name
        QString extension; // lower-cased, without the dot; empty when there is none
        QString camera;
        QString iso;
        QString aperture;
        QString focalLength;
        // The capture (or modification) time; none: the time of expansion.
        bool hasReference = false;
        QDate date;                  // local calendar date of the reference
        qint64 referenceSeconds = 0; // whole seconds since the epoch
    };

    QString process(const QString &pattern, const FileItem &fileItem, const std::optional<FileMetadata> &metadata,
                    int counter, bool appendExtension) const;

    static CompiledPattern compile(const QString &pattern);
    static FileInputs inputsFor(const FileItem &fileItem, const std::optional<FileMetadata> &metadata);
    // The same, with the file's facts looked up by its path (none when absent).
    static FileInputs inputsFor(const FileItem &fileItem, const QHash<QString, FileMetadata> &metadataByPath);
    static QString expand(const CompiledPattern &pattern, const FileInputs &inputs, int counter, bool appendExtension);

    // A value as it is inserted into a name: "/" and control characters as
    // "_", "." and ".." as "_".
    static QString sanitizedValue(const QString &value);
};
