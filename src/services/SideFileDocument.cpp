#include "services/SideFileDocument.h"

#include "services/MarkdownService.h"

#include <QDir>

#include <optional>

namespace {
struct Line
{
    qsizetype start = 0;
    qsizetype contentEnd = 0; // where the line end begins
    qsizetype end = 0;        // after the line end
};

// Lines end at CR LF, a lone CR or LF; a line end at the very end of the
// text starts no further line.
QList<Line> splitLines(const QString &text)
{
    QList<Line> lines;
    qsizetype start = 0;
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size; ++i) {
        const QChar c = text.at(i);
        if (c != QLatin1Char('\n') && c != QLatin1Char('\r'))
            continue;
        const qsizetype contentEnd = i;
        if (c == QLatin1Char('\r') && i + 1 < size && text.at(i + 1) == QLatin1Char('\n'))
            ++i;
        lines.append({start, contentEnd, i + 1});
        start = i + 1;
    }
    if (start < size)
        lines.append({start, size, size});
    return lines;
}

// The program's subsections, in the order it writes them.
const QStringList programSubsections = {QStringLiteral("AI Analysis"), QStringLiteral("EXIF Metadata"),
                                        QStringLiteral("File Information")};

QString subsectionName(const QString &trimmedLine)
{
    if (!trimmedLine.startsWith(QLatin1String("### ")))
        return {};
    return MarkdownService::trimSpaces(trimmedLine.mid(4));
}

bool isProgramSubsection(const QString &trimmedLine)
{
    return programSubsections.contains(subsectionName(trimmedLine));
}

bool endsWithLineEnd(const QString &text)
{
    return text.endsWith(QLatin1Char('\n')) || text.endsWith(QLatin1Char('\r'));
}

// Puts the hand-written subsections back into a section the program wrote
// (lines ending in `lineEnd`): each before the program subsection that comes
// after the one it followed, or before the closing "---".
void insertHandWritten(QString &section, const QList<std::pair<QString, QString>> &pieces, const QString &lineEnd)
{
    for (const auto &[after, text] : pieces) {
        // -1 + 1 for none: the first program subsection.
        const qsizetype nextIndex = programSubsections.indexOf(after) + 1;
        qsizetype at = -1;
        if (nextIndex < programSubsections.size()) {
            const qsizetype found =
                section.indexOf(lineEnd + QStringLiteral("### ") + programSubsections.at(nextIndex) + lineEnd);
            if (found >= 0)
                at = found + lineEnd.size();
        }
        if (at < 0) {
            const qsizetype rule = section.lastIndexOf(lineEnd + QStringLiteral("---") + lineEnd);
            at = rule >= 0 ? rule + lineEnd.size() : section.size();
        }
        section.insert(at, endsWithLineEnd(text) ? text : text + lineEnd);
    }
}

// An entry's section as a save writes it into the file: `section` (LF line
// ends) with the file's line ends and the entry's hand-written subsections.
QString fileSection(QString section, const QList<std::pair<QString, QString>> &handWritten, const QString &lineEnd)
{
    if (lineEnd != QLatin1String("\n"))
        section.replace(QLatin1Char('\n'), lineEnd);
    insertHandWritten(section, handWritten, lineEnd);
    return section;
}

// A section without its file facts (the size line and the modification line
// after it), which every save takes afresh from the disk; none when it has no
// size line of the program's form there.
std::optional<QString> withoutFileFacts(QString section, const QString &lineEnd)
{
    const QString heading = lineEnd + QStringLiteral("### File Information") + lineEnd;
    const qsizetype at = section.indexOf(heading);
    if (at < 0)
        return std::nullopt;
    const qsizetype line = at + heading.size();
    bool sized = false;
    for (const QLatin1String start : {QLatin1String("- **Size**: "), QLatin1String("- **Modified**: ")}) {
        if (!QStringView(section).mid(line).startsWith(start))
            break;
        const qsizetype lineEndAt = section.indexOf(lineEnd, line);
        if (lineEndAt < 0)
            break;
        const QStringView value = QStringView(section).mid(line, lineEndAt - line);
        if (value.contains(QLatin1Char('\r')) || value.contains(QLatin1Char('\n')))
            break;
        section.remove(line, lineEndAt + lineEnd.size() - line);
        sized = true;
    }
    return sized ? std::optional<QString>(section) : std::nullopt;
}

// Whether writing the entry read from `original` gives `original` back, its
// file facts aside: only such an entry is the program's own and is written
// anew by a save for another image. Any other (written or changed by hand,
// with lines the reader passes over) stays as it is, byte for byte.
bool writesBack(const QString &original, const QString &path, const ImageEntry &entry,
                const QList<std::pair<QString, QString>> &handWritten, const QString &lineEnd)
{
    const QString section = fileSection(MarkdownService::generateImageSection(path, entry.analysis, entry.exifMetadata,
                                                                              FileItem(), entry.keptExifLines),
                                        handWritten, lineEnd);
    const std::optional<QString> written = withoutFileFacts(section, lineEnd);
    return written && written == withoutFileFacts(original, lineEnd);
}
} // namespace

SideFileDocument SideFileDocument::fresh(const QDateTime &lastUpdated)
{
    SideFileDocument document;
    document.metadata.lastUpdated = lastUpdated;
    document.blocks = {{Block::Kind::text, QStringLiteral("# Image Metadata\n\n"), {}, {}},
                       {Block::Kind::date, QStringLiteral("\n"), {}, {}},
                       {Block::Kind::text, QStringLiteral("\n---\n\n"), {}, {}}};
    document.headingStart = document.blocks.size();
    return document;
}

SideFileDocument SideFileDocument::parse(const QString &text, const QString &folder)
{
    const QDateTime now = QDateTime::currentDateTime();
    if (text.trimmed().isEmpty())
        return fresh(now);

    SideFileDocument document;
    document.metadata.lastUpdated = now;
    const QList<Line> lines = splitLines(text);
    const qsizetype count = lines.size();
    if (!lines.isEmpty() && lines.first().end > lines.first().contentEnd)
        document.lineEnd = text.mid(lines.first().contentEnd, lines.first().end - lines.first().contentEnd);

    QStringList trimmed;
    trimmed.reserve(count);
    for (const Line &line : lines)
        trimmed.append(MarkdownService::trimSpaces(text.mid(line.start, line.contentEnd - line.start)));
    auto isHeading = [&trimmed](qsizetype i) { return trimmed.at(i).startsWith(QLatin1String("## ")); };

    // The document's date: the last "Last updated:" line that reads.
    for (const QString &line : std::as_const(trimmed)) {
        if (!line.startsWith(QLatin1String("Last updated:")))
            continue;
        QString value = line;
        value.remove(QStringLiteral("Last updated:"));
        if (const auto date = MarkdownService::parseDate(MarkdownService::trimSpaces(value)))
            document.metadata.lastUpdated = *date;
    }

    auto addText = [&](qsizetype from, qsizetype to) {
        if (from >= to)
            return;
        const QString piece = text.mid(lines.at(from).start, lines.at(to - 1).end - lines.at(from).start);
        if (!document.blocks.isEmpty() && document.blocks.last().kind == Block::Kind::text)
            document.blocks.last().text += piece;
        else
            document.blocks.append({Block::Kind::text, piece, {}, {}});
    };

    qsizetype first = 0;
    while (first < count && !isHeading(first))
        ++first;
    qsizetype dateLine = 0;
    while (dateLine < first && !trimmed.at(dateLine).startsWith(QLatin1String("Last updated:")))
        ++dateLine;
    if (dateLine < first) {
        addText(0, dateLine);
        const Line &line = lines.at(dateLine);
        document.blocks.append({Block::Kind::date, text.mid(line.contentEnd, line.end - line.contentEnd), {}, {}});
        addText(dateLine + 1, first);
    } else {
        addText(0, first);
    }
    document.headingStart = document.blocks.size();

    QHash<QString, qsizetype> entryBlocks;
    for (qsizetype heading = first; heading < count;) {
        qsizetype next = heading + 1;
        while (next < count && !isHeading(next))
            ++next;
        const QString name = MarkdownService::trimSpaces(trimmed.at(heading).mid(3));
        qsizetype content = heading + 1;
        while (content < next && trimmed.at(content).isEmpty())
            ++content;
        if (!MarkdownService::isEntryName(name) || content == next || !isProgramSubsection(trimmed.at(content))) {
            addText(heading, next);
            heading = next;
            continue;
        }
        qsizetype end = next;
        qsizetype rule = next; // the closing "---" line
        for (qsizetype i = content; i < next; ++i) {
            if (trimmed.at(i) == QLatin1String("---")) {
                rule = i;
                end = i + 1;
                if (end < next && trimmed.at(end).isEmpty())
                    ++end;
                break;
            }
        }
        // The entry's own subsections: from a "### " line the program does not
        // write up to its next subsection or the closing "---".
        QList<std::pair<QString, QString>> handWritten;
        QString lastProgram;
        for (qsizetype i = content; i < rule;) {
            if (isProgramSubsection(trimmed.at(i))) {
                lastProgram = subsectionName(trimmed.at(i));
                ++i;
                continue;
            }
            if (!trimmed.at(i).startsWith(QLatin1String("### "))) {
                ++i;
                continue;
            }
            qsizetype until = i + 1;
            while (until < rule && !isProgramSubsection(trimmed.at(until)))
                ++until;
            handWritten.append({lastProgram, text.mid(lines.at(i).start, lines.at(until - 1).end - lines.at(i).start)});
            i = until;
        }
        // The entry is read up to its end: the closing "---", else the next
        // heading or the end of the text.
        QStringList body;
        body.reserve(rule - heading - 1);
        for (qsizetype i = heading + 1; i < rule; ++i)
            body.append(text.mid(lines.at(i).start, lines.at(i).contentEnd - lines.at(i).start));
        const QString path = QDir(folder).filePath(name);
        const ImageEntry entry = MarkdownService::readEntry(name, body, now);
        const QString original = text.mid(lines.at(heading).start, lines.at(end - 1).end - lines.at(heading).start);
        Block block{Block::Kind::entry, {}, path, handWritten};
        if (!writesBack(original, path, entry, handWritten, document.lineEnd))
            block.text = original;
        // A later section of the same image replaces an earlier one.
        if (const auto earlier = entryBlocks.constFind(path); earlier != entryBlocks.cend())
            document.blocks[*earlier] = Block{};
        entryBlocks.insert(path, document.blocks.size());
        document.blocks.append(block);
        document.metadata.imageEntries.insert(path, entry);
        addText(end, next);
        heading = next;
    }
    return document;
}

void SideFileDocument::setEntry(const QString &path, const ImageEntry &entry)
{
    const bool known = metadata.imageEntries.contains(path);
    metadata.imageEntries.insert(path, entry);
    if (known) {
        // Its section is written anew, whatever it held.
        for (Block &block : blocks) {
            if (block.kind == Block::Kind::entry && block.path == path)
                block.text.clear();
        }
        return;
    }
    // The order of a fresh side file.
    const QPair<QString, QString> placed{MarkdownService::sortName(path), path};
    auto precedes = [&](const Block &block) {
        return MarkdownService::sectionPrecedes({MarkdownService::sortName(block.path), block.path}, placed);
    };
    qsizetype after = -1;
    qsizetype firstEntry = -1;
    for (qsizetype i = 0; i < blocks.size(); ++i) {
        if (blocks.at(i).kind != Block::Kind::entry)
            continue;
        if (firstEntry < 0)
            firstEntry = i;
        if (precedes(blocks.at(i)))
            after = i;
    }
    const qsizetype at = after >= 0 ? after + 1 : firstEntry >= 0 ? firstEntry : headingStart;
    // A section begins on a line of its own.
    if (at > 0) {
        Block &before = blocks[at - 1];
        if (before.kind == Block::Kind::date && before.text.isEmpty())
            before.text = lineEnd;
        else if (before.kind != Block::Kind::date && !before.text.isEmpty() && !endsWithLineEnd(before.text))
            before.text += lineEnd;
    }
    blocks.insert(at, Block{Block::Kind::entry, {}, path, {}});
}

QString
SideFileDocument::render(const std::function<QString(const QString &path, const ImageEntry &entry)> &sectionFor) const
{
    QString result;
    for (const Block &block : blocks) {
        switch (block.kind) {
        case Block::Kind::text:
            result += block.text;
            break;
        case Block::Kind::date:
            result += QStringLiteral("Last updated: ") + MarkdownService::formatDate(metadata.lastUpdated) + block.text;
            break;
        case Block::Kind::entry:
            if (!block.text.isEmpty())
                result += block.text;
            else
                result += fileSection(sectionFor(block.path, metadata.imageEntries.value(block.path)),
                                      block.handWritten, lineEnd);
            break;
        }
    }
    return result;
}
