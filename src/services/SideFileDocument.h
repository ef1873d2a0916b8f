#pragma once

#include "models/FolderMetadata.h"

#include <QList>
#include <QString>

#include <functional>

// A folder's "index.md" as a save sees it: the entries, one "## <file name>"
// section per image whose first subsection is one of the program's own ("###
// AI Analysis", "### EXIF Metadata", "### File Information"), ending at its
// "---" line, else at the next "## " heading or the end of the text; the
// "Last updated:" line above the first section; and everything else
// (subsections of an entry that the program does not write included). People
// edit this file (the folder's index editor invites it), so everything else —
// notes above the first section, sections of their own such as "## Notes",
// text after an entry's "---" — is kept as the exact text found, where it
// was, with its own line ends. So is an entry that the program would not
// write back as it stands (one written or changed by hand), until a save for
// its own image writes it anew; an entry of the program's own form is written
// anew by every save, with its image's size and time as they are then.
//
// Lines end at CR LF, a lone CR or LF. Sections the program writes use the
// file's line end (that of its first line; LF for a new file).
struct SideFileDocument
{
    struct Block
    {
        enum class Kind
        {
            text,  // kept as it is
            date,  // the "Last updated:" line; `text` holds its line end
            entry, // the section of the image at `path`, written anew
        };
        Kind kind = Kind::text;
        // An entry's: its exact text when it is kept as it stands; empty
        // when it is written anew.
        QString text;
        QString path;
        // An entry's own subsections that the program does not write ("###
        // Print notes" added by hand): each with the program subsection it
        // followed (empty: none) and its exact text, written back there.
        QList<std::pair<QString, QString>> handWritten;
    };

    QList<Block> blocks;
    // The entries of the entry blocks, and the document's date.
    FolderMetadata metadata;
    QString lineEnd = QStringLiteral("\n");
    // Where the first "## " section begins (a new entry goes here when the
    // document has none yet).
    qsizetype headingStart = 0;

    // Reads any text; never fails. Blank text gives a new document.
    static SideFileDocument parse(const QString &text, const QString &folder);
    // The header alone, as a folder's first save writes it.
    static SideFileDocument fresh(const QDateTime &lastUpdated);

    // Stores `entry` for `path`: its section is written where the image's
    // section stands; a new one goes after the entry that precedes it in
    // name order, or before the first entry.
    void setEntry(const QString &path, const ImageEntry &entry);

    // The whole text; `sectionFor` gives an entry's section with LF line ends.
    QString render(const std::function<QString(const QString &path, const ImageEntry &entry)> &sectionFor) const;
};
