#include "metadata/EditorLineEnds.h"

#include <QList>

#include <algorithm>

namespace {
// The characters at which a text document starts a new block: line ends,
// the paragraph separator and the two frame markers.
bool breaksLine(QChar c)
{
    return c == QLatin1Char('\n') || c == QLatin1Char('\r') || c == QChar::ParagraphSeparator ||
           c.unicode() == 0xFDD0 || c.unicode() == 0xFDD1;
}

// Matched lines beyond this many cells of the diff table are not looked for;
// the lines between are then written with the usual line end.
constexpr qsizetype kMaxDiffCells = 4'000'000;
} // namespace

EditorLineEnds::EditorLineEnds(const QString &fileText)
{
    int lf = 0, crlf = 0, cr = 0;
    qsizetype start = 0;
    for (qsizetype i = 0; i < fileText.size(); ++i) {
        const QChar c = fileText.at(i);
        if (!breaksLine(c))
            continue;
        m_lines.append(fileText.mid(start, i - start));
        if (c == QLatin1Char('\r') && i + 1 < fileText.size() && fileText.at(i + 1) == QLatin1Char('\n')) {
            m_ends.append(QStringLiteral("\r\n"));
            ++crlf;
            ++i;
        } else {
            m_ends.append(QString(c));
            lf += c == QLatin1Char('\n');
            cr += c == QLatin1Char('\r');
        }
        start = i + 1;
    }
    m_lines.append(fileText.mid(start));
    // The most used line end; a file without any uses LF.
    if (crlf > lf && crlf >= cr)
        m_newLineEnd = QStringLiteral("\r\n");
    else if (cr > lf && cr > crlf)
        m_newLineEnd = QStringLiteral("\r");
    else
        m_newLineEnd = QStringLiteral("\n");
}

QString EditorLineEnds::editorText() const
{
    return m_lines.join(QLatin1Char('\n'));
}

QString EditorLineEnds::fileText(const QStringList &editorLines) const
{
    const qsizetype oldCount = m_lines.size();
    const qsizetype newCount = editorLines.size();
    // For each new line, the old line it is (or -1 for a line the user made).
    QList<qsizetype> source(newCount, -1);
    qsizetype prefix = 0;
    while (prefix < oldCount && prefix < newCount && m_lines.at(prefix) == editorLines.at(prefix)) {
        source[prefix] = prefix;
        ++prefix;
    }
    qsizetype suffix = 0;
    while (suffix < oldCount - prefix && suffix < newCount - prefix &&
           m_lines.at(oldCount - 1 - suffix) == editorLines.at(newCount - 1 - suffix)) {
        source[newCount - 1 - suffix] = oldCount - 1 - suffix;
        ++suffix;
    }
    // The longest common run of lines between the changed middles.
    const qsizetype oldMiddle = oldCount - prefix - suffix;
    const qsizetype newMiddle = newCount - prefix - suffix;
    if (oldMiddle > 0 && newMiddle > 0 && (oldMiddle + 1) * (newMiddle + 1) <= kMaxDiffCells) {
        const qsizetype width = newMiddle + 1;
        QList<int> common((oldMiddle + 1) * width, 0);
        for (qsizetype i = oldMiddle - 1; i >= 0; --i)
            for (qsizetype j = newMiddle - 1; j >= 0; --j)
                common[i * width + j] = m_lines.at(prefix + i) == editorLines.at(prefix + j)
                                            ? common[(i + 1) * width + j + 1] + 1
                                            : std::max(common[(i + 1) * width + j], common[i * width + j + 1]);
        qsizetype i = 0, j = 0;
        while (i < oldMiddle && j < newMiddle) {
            if (m_lines.at(prefix + i) == editorLines.at(prefix + j)) {
                source[prefix + j] = prefix + i;
                ++i;
                ++j;
            } else if (common[(i + 1) * width + j] >= common[i * width + j + 1]) {
                ++i;
            } else {
                ++j;
            }
        }
    }

    QString text;
    for (qsizetype j = 0; j < newCount; ++j) {
        text += editorLines.at(j);
        if (j + 1 == newCount)
            break;
        const qsizetype old = source.at(j);
        text += old >= 0 && old < m_ends.size() ? m_ends.at(old) : m_newLineEnd;
    }
    return text;
}
