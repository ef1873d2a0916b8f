#pragma once

#include <QString>
#include <QStringList>

// A file's text as a plain-text editor holds it, and back. The editor keeps
// lines only: it breaks the text at CR LF, CR, LF and U+2029 and forgets
// which one it was. This remembers each line's own end, so that the text
// written back for the editor's lines is the file's text exactly where the
// user changed nothing: unchanged lines (found by a line diff) keep their
// ends, and lines the user made take the file's usual line end.
class EditorLineEnds
{
public:
    explicit EditorLineEnds(const QString &fileText = {});

    // What the editor is given: the lines joined by LF.
    QString editorText() const;
    // The file text for the editor's lines (as its blocks hold them).
    QString fileText(const QStringList &editorLines) const;

private:
    QStringList m_lines;
    QStringList m_ends; // m_ends[i] ends m_lines[i]; the last line has none
    QString m_newLineEnd;
};
