// The text of "index.md" and the rules that read it back.
#include "services/MarkdownService.h"

#include "platform/DateFormat.h"
#include "services/SideFileDocument.h"
#include "utilities/CodePointOrder.h"

#include <QDir>
#include <QLocale>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {
// Two trailing spaces end a Markdown line with a hard line break, so the bold fields that follow a
// line stay on lines of their own when the file is rendered.
const QString twoSpaces = QStringLiteral("  ");

// One-line fields (names, models, camera facts) never break the line they sit on.
QString oneLine(QString text)
{
    // The CR-LF pair is replaced first, so a Windows line end becomes one space rather than two.
    text.replace(QLatin1String("\r\n"), QLatin1String(" "));
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    text.replace(QLatin1Char('\r'), QLatin1Char(' '));
    return text;
}

// Text that a line of the file cannot hold as it is (line ends, white space
// the reader trims, a leading backslash) is written as "\" + the text with
// "\\", "\r" and "\n" escaped + "\"; the reader undoes it.
QString escapedBody(const QString &text)
{
    // Each backslash, CR and LF becomes a two-character escape. For example, the three characters
    // a, newline, b are written as backslash, a, backslash, n, b, backslash.
    QString body;
    body.reserve(text.size() + 8);
    for (const QChar c : text) {
        if (c == QLatin1Char('\\'))
            body += QLatin1String("\\\\");
        else if (c == QLatin1Char('\r'))
            body += QLatin1String("\\r");
        else if (c == QLatin1Char('\n'))
            body += QLatin1String("\\n");
        else
            body += c;
    }
    // The outer backslashes mark the line as escaped. The reader strips them and then undoes the
    // escapes.
    return QLatin1Char('\\') + body + QLatin1Char('\\');
}

// This undoes the escapes one at a time, left to right. A backslash followed by anything other
// than a backslash, r or n, or a backslash at the very end, is kept as it is.
QString unescapedBody(const QString &body)
{
    QString text;
    text.reserve(body.size());
    for (qsizetype i = 0; i < body.size(); ++i) {
        const QChar c = body.at(i);
        if (c == QLatin1Char('\\') && i + 1 < body.size()) {
            const QChar next = body.at(i + 1);
            if (next == QLatin1Char('\\') || next == QLatin1Char('r') || next == QLatin1Char('n')) {
                text += next == QLatin1Char('r') ? QChar(u'\r') : next == QLatin1Char('n') ? QChar(u'\n') : next;
                ++i;
                continue;
            }
        }
        text += c;
    }
    return text;
}

// An escaped line (trimmed): "\...\" is undone; a line with only the leading
// backslash (as earlier versions wrote) loses just that.
QString unescapedLine(const QString &line)
{
    // The caller has already seen the leading backslash. A line of one backslash alone has no
    // closing one, so it reads as empty text. An empty text is written as two backslashes, which
    // also reads back as empty.
    if (line.size() >= 2 && line.endsWith(QLatin1Char('\\')))
        return unescapedBody(line.mid(1, line.size() - 2));
    return line.mid(1);
}

// The isEmpty test comes first, so front() and back() are never called on an empty string. Empty
// text is escaped because the reader skips blank lines in an analysis.
bool needsEscape(const QString &text)
{
    return text.isEmpty() || text.contains(QLatin1Char('\r')) || text.contains(QLatin1Char('\n')) ||
           text.front().isSpace() || text.back().isSpace() || text.startsWith(QLatin1Char('\\'));
}

// A description line the reader would drop, trim or take as structure (a
// heading, a tag, a bold field, the document date, an entry's end) is
// written escaped, so every description reads back as it was written.
QString descriptionLine(const QString &line)
{
    // Each prefix matches a branch of readEntry that would consume the line. "#" covers every
    // heading, "- " would become a tag, "**" and "*Not yet analyzed*" are skipped, and "Last
    // updated:" is dropped.
    static const QStringList structural{QStringLiteral("#"), QStringLiteral("- "), QStringLiteral("**"),
                                        QStringLiteral("*Not yet analyzed*"), QStringLiteral("Last updated:")};
    // "---" must match exactly, because only the whole line is the separator between entries.
    bool escape = needsEscape(line) || line == QLatin1String("---");
    for (const QString &start : structural)
        escape = escape || line.startsWith(start);
    return escape ? escapedBody(line) : line;
}

// A tag is escaped only when needed. The reader unescapes a tag only when it both starts and ends
// with a backslash, and escapedBody guarantees exactly that shape.
QString tagLine(const QString &tag)
{
    return QStringLiteral("- ") + (needsEscape(tag) ? escapedBody(tag) : tag);
}

// Sizes are written with one decimal place.
QString byteCountText(qint64 size)
{
    // The explorer's units, with the C locale's decimal point so the reader
    // can take the number back in any locale.
    return QLocale::c().formattedDataSize(size, 1, QLocale::DataSizeSIFormat);
}

// Every occurrence of the marker is removed, not only the leading one, and the result is trimmed.
// For example, "**Model**: gpt" gives "gpt".
QString removeAll(QString line, const QString &marker)
{
    line.remove(marker);
    return MarkdownService::trimSpaces(line);
}

// An entry names a file in this folder only: one path component.
bool isSingleComponent(const QString &name)
{
    // A NUL character is refused as well as slashes, "." and "..", since none of them can name a
    // single file in the folder.
    return !name.isEmpty() && !name.contains(QLatin1Char('/')) && name != QLatin1String(".") &&
           name != QLatin1String("..") && !name.contains(QChar(0));
}

std::optional<qint64> wholeNumber(const QString &text)
{
    // The pattern is checked before toLongLong so that surrounding white space, which toLongLong
    // would accept, is refused. A value beyond 64 bits makes ok false and gives no number. For
    // example, "12" gives 12, while "1e3" and " 12" give none.
    static const QRegularExpression pattern(QStringLiteral("^[+-]?[0-9]+$"));
    if (!pattern.match(text).hasMatch())
        return std::nullopt;
    bool ok = false;
    const qint64 value = text.toLongLong(&ok);
    return ok ? std::optional<qint64>(value) : std::nullopt;
}
} // namespace

QString MarkdownService::formatDate(const QDateTime &date)
{
    // Dates are written in the same styles that parseDate reads them with.
    return DateFormat::format(date, DateFormat::Style::medium, DateFormat::Style::shortStyle);
}

std::optional<QDateTime> MarkdownService::parseDate(const QString &text)
{
    return DateFormat::parse(text, DateFormat::Style::medium, DateFormat::Style::shortStyle);
}

qint64 MarkdownService::parseFileSize(const QString &text)
{
    // The text is split on single spaces. The number must come first and the unit second, so "1.5
    // KB" gives "1.5" and "KB". Text with no space gives 0.
    const QStringList pieces = text.split(QLatin1Char(' '));
    if (pieces.size() < 2)
        return 0;
    static const QRegularExpression number(QStringLiteral("^[+-]?([0-9]+(\\.[0-9]*)?|\\.[0-9]+)([eE][+-]?[0-9]+)?$"));
    if (!number.match(pieces.at(0)).hasMatch())
        return 0;
    bool ok = false;
    const double value = QLocale::c().toDouble(pieces.at(0), &ok);
    // A value beyond double's range reads as infinite: no size.
    if (!ok && !std::isinf(value))
        return 0;
    // The unit is matched without regard to case. An unknown unit, such as "B" or "bytes", keeps a
    // multiplier of 1.
    const QString unit = pieces.at(1).toUpper();
    double multiplier = 1;
    if (unit == QLatin1String("KB"))
        multiplier = 1024;
    else if (unit == QLatin1String("MB"))
        multiplier = 1048576;
    else if (unit == QLatin1String("GB"))
        multiplier = 1073741824;
    // The product is truncated toward zero. For example, "1.5 KB" is 1.5 × 1024 = 1536, and "0.1
    // KB" is 102.4, which becomes 102.
    const double product = std::trunc(value * multiplier);
    // Only a hand-edited file holds a size beyond 64 bits; it reads as 0.
    if (!std::isfinite(product) || product >= 9.2233720368547758e18 || product < -9.2233720368547758e18)
        return 0;
    return qint64(product);
}

QString MarkdownService::generateImageSection(const QString &imagePath, const std::optional<AnalysisResult> &analysis,
                                              const std::optional<FileMetadata> &exif, const FileItem &item,
                                              const QStringList &keptExifLines)
{
    QStringList lines;
    // The heading holds only the last path component, so the entry is keyed by file name within
    // its folder.
    lines << QStringLiteral("## ") + oneLine(imagePath.section(QLatin1Char('/'), -1)) << QString();
    lines << QStringLiteral("### AI Analysis");
    if (analysis) {
        lines << QStringLiteral("**Model**: ") + oneLine(analysis->model) + twoSpaces;
        lines << QStringLiteral("**Generated**: ") + formatDate(analysis->timestamp) + twoSpaces;
        lines << QString();
        lines << QStringLiteral("**Description**:") + twoSpaces;
        // The description is split only on LF. A CR left inside a piece makes needsEscape escape
        // that line, so it survives the read.
        for (const QString &line : analysis->description.split(QLatin1Char('\n')))
            lines << descriptionLine(line);
        lines << QString();
        // When there are no tags, the whole block, including its "**Tags**:" line, is left out.
        if (!analysis->tags.isEmpty()) {
            lines << QStringLiteral("**Tags**:") + twoSpaces;
            for (const QString &tag : analysis->tags)
                lines << tagLine(tag);
            lines << QString();
        }
    } else {
        lines << QStringLiteral("*Not yet analyzed*") << QString();
    }

    lines << QStringLiteral("### EXIF Metadata");
    // Kept lines from an earlier read let the date and settings survive even when no fresh facts
    // are given. In that case facts is empty, and only those kept lines appear.
    if (exif || !keptExifLines.isEmpty()) {
        const FileMetadata facts = exif.value_or(FileMetadata{});
        // This returns the first kept line with the given prefix, or an empty string, which the
        // callers treat as absent.
        auto kept = [&keptExifLines](const QString &start) {
            for (const QString &line : keptExifLines)
                if (line.startsWith(start))
                    return line;
            return QString();
        };
        // The camera line is written only when both make and model are known, because the reader
        // needs at least two words.
        if (facts.cameraMake && facts.cameraModel)
            lines << QStringLiteral("- **Camera**: ") + oneLine(*facts.cameraMake) + QLatin1Char(' ') +
                         oneLine(*facts.cameraModel);
        if (facts.dateTaken)
            lines << QStringLiteral("- **Date Taken**: ") + formatDate(*facts.dateTaken);
        else if (const QString line = kept(QStringLiteral("- **Date Taken**:")); !line.isEmpty())
            lines << line;
        QStringList settings;
        if (facts.iso)
            settings << QStringLiteral("ISO %1").arg(*facts.iso);
        if (facts.aperture)
            settings << QStringLiteral("f/") + QString::asprintf("%.1f", *facts.aperture);
        if (facts.shutterSpeed)
            settings << oneLine(*facts.shutterSpeed);
        if (facts.focalLength)
            settings << QString::asprintf("%.0f", *facts.focalLength) + QStringLiteral("mm");
        if (!settings.isEmpty())
            lines << QStringLiteral("- **Settings**: ") + settings.join(QStringLiteral(", "));
        else if (const QString line = kept(QStringLiteral("- **Settings**:")); !line.isEmpty())
            lines << line;
        // The multiplication sign U+00D7 is the separator that readEntry splits on.
        if (facts.width && facts.height)
            lines << QStringLiteral("- **Dimensions**: %1 × %2").arg(*facts.width).arg(*facts.height);
    } else {
        lines << QStringLiteral("*No EXIF data available*");
    }
    lines << QString();

    lines << QStringLiteral("### File Information");
    lines << QStringLiteral("- **Size**: ") + byteCountText(item.size);
    if (item.modificationDate.isValid())
        lines << QStringLiteral("- **Modified**: ") + formatDate(item.modificationDate);
    // A blank line, "---" and a blank line end every section.
    lines << QString() << QStringLiteral("---") << QString();
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

QString MarkdownService::documentHeader(const QDateTime &lastUpdated)
{
    return QStringLiteral("# Image Metadata\n\nLast updated: ") + formatDate(lastUpdated) +
           QStringLiteral("\n\n---\n\n");
}

// NFC normalization makes a name in composed form and the same name in decomposed form sort alike.
QString MarkdownService::sortName(const QString &imagePath)
{
    return imagePath.section(QLatin1Char('/'), -1).normalized(QString::NormalizationForm_C);
}

bool MarkdownService::sectionPrecedes(const QPair<QString, QString> &a, const QPair<QString, QString> &b)
{
    // Names are compared by code point. Equal names, such as two paths whose last components match
    // after normalization, are ordered by the full path, so the order never depends on the hash
    // order.
    const int byName = CodePointOrder::compare(a.first, b.first);
    return byName != 0 ? byName < 0 : CodePointOrder::less(a.second, b.second);
}

void MarkdownService::sortSections(QList<QPair<QString, QString>> &order)
{
    // stable_sort keeps the input order of any pairs that compare equal.
    std::stable_sort(order.begin(), order.end(), &MarkdownService::sectionPrecedes);
}

QString MarkdownService::generateMarkdown(const FolderMetadata &metadata,
                                          const std::function<FileItem(const QString &)> &fileItemFor)
{
    QString text = documentHeader(metadata.lastUpdated);
    QList<QPair<QString, QString>> order;
    for (auto it = metadata.imageEntries.cbegin(); it != metadata.imageEntries.cend(); ++it)
        order.append({sortName(it.key()), it.key()});
    sortSections(order);
    for (const auto &[name, path] : order) {
        const ImageEntry &entry = metadata.imageEntries.value(path);
        // Without a lookup, a bare FileItem built from the path supplies the size and modification
        // date.
        const FileItem item = fileItemFor ? fileItemFor(path) : FileItem(path);
        text += generateImageSection(path, entry.analysis, entry.exifMetadata, item, entry.keptExifLines);
    }
    return text;
}

QString MarkdownService::trimSpaces(const QString &text)
{
    // Only tab and Unicode space separators are trimmed. CR and LF are not, so an escaped body
    // keeps its trailing backslash intact.
    auto isSpace = [](QChar c) { return c == QLatin1Char('\t') || c.category() == QChar::Separator_Space; };
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && isSpace(text.at(start)))
        ++start;
    while (end > start && isSpace(text.at(end - 1)))
        --end;
    return text.mid(start, end - start);
}

bool MarkdownService::isEntryName(const QString &name)
{
    return isSingleComponent(name);
}

FolderMetadata MarkdownService::parseMarkdown(const QString &text, const QString &folder)
{
    return SideFileDocument::parse(text, folder).metadata;
}

// The lines are those of one entry. Sections start at "### " headings, and any line before the
// first heading is ignored. The size starts at 0 and the modification time at now, until the file
// lines say otherwise.
ImageEntry MarkdownService::readEntry(const QString &name, const QStringList &lines, const QDateTime &now)
{
    std::optional<AnalysisResult> analysis;
    std::optional<FileMetadata> exif;
    FileInfo fileInfo{name, 0, now, std::nullopt};
    std::optional<QString> section;
    QStringList descriptionLines;
    QStringList tags;
    QStringList keptLines;
    // Lines of an analysis were read since it was last completed.
    bool open = false;

    // An analysis is complete at the "### " line after it, or at the end of
    // its entry: its description and its tags, also when the description is
    // empty (only tags). Description lines without a model line make one of
    // an unknown model.
    auto completeAnalysis = [&] {
        // Nothing is built unless lines were read since the last completion and there is a model
        // line or a description.
        if (!open || (!analysis && descriptionLines.isEmpty()))
            return;
        AnalysisResult complete;
        complete.description = descriptionLines.join(QLatin1Char('\n'));
        complete.tags = tags;
        // Description lines without a model line become an analysis with the model "unknown",
        // dated now.
        complete.model = analysis ? analysis->model : QStringLiteral("unknown");
        complete.timestamp = analysis ? analysis->timestamp : now;
        analysis = complete;
        descriptionLines.clear();
        open = false;
    };

    for (const QString &rawLine : lines) {
        const QString line = trimSpaces(rawLine);
        // The document's date is read with the whole document.
        if (line.startsWith(QLatin1String("Last updated:")))
            continue;
        if (line.startsWith(QLatin1String("### "))) {
            // Only leaving the analysis section completes it. Headings between other sections do
            // not.
            if (section == QLatin1String("AI Analysis"))
                completeAnalysis();
            section = trimSpaces(line.mid(4));
            continue;
        }
        if (!section)
            continue;
        if (*section == QLatin1String("AI Analysis")) {
            if (line.startsWith(QLatin1String("**Model**:"))) {
                // A model line starts a fresh analysis with an empty description, dated now until
                // a "**Generated**:" line follows.
                analysis = AnalysisResult{QString(), {}, removeAll(line, QStringLiteral("**Model**:")), now};
                open = true;
            } else if (line.startsWith(QLatin1String("**Generated**:"))) {
                const auto date = parseDate(removeAll(line, QStringLiteral("**Generated**:")));
                // A generated date read before any model line is dropped.
                if (date && analysis)
                    analysis->timestamp = *date;
            } else if (line.startsWith(QLatin1String("**Description**:"))) {
                descriptionLines.clear();
            } else if (line.startsWith(QLatin1Char('\\'))) {
                // Escaped description lines, including empty ones, are restored to their written
                // text.
                descriptionLines << unescapedLine(line);
                open = true;
            } else if (line.startsWith(QLatin1String("- "))) {
                const QString tag = trimSpaces(line.mid(2));
                // A tag is unescaped only when it has both its opening and closing backslash.
                tags << (tag.size() >= 2 && tag.startsWith(QLatin1Char('\\')) && tag.endsWith(QLatin1Char('\\'))
                             ? unescapedBody(tag.mid(1, tag.size() - 2))
                             : tag);
                open = true;
            } else if (line.isEmpty() || line.startsWith(QLatin1String("**")) ||
                       line.startsWith(QLatin1String("*Not yet analyzed*"))) {
                continue;
            } else {
                descriptionLines << line;
                open = true;
            }
        } else if (*section == QLatin1String("EXIF Metadata")) {
            if (line.startsWith(QLatin1String("- **Camera**:"))) {
                // The first word is taken as the make and the rest as the model. For example,
                // "Canon EOS R5" gives the make "Canon" and the model "EOS R5".
                const QStringList pieces = removeAll(line, QStringLiteral("- **Camera**:")).split(QLatin1Char(' '));
                if (pieces.size() < 2)
                    continue;
                if (!exif)
                    exif = FileMetadata{};
                exif->cameraMake = pieces.first();
                exif->cameraModel = pieces.mid(1).join(QLatin1Char(' '));
            } else if (line.startsWith(QLatin1String("- **Dimensions**:"))) {
                // For example, "4000 × 3000" splits into "4000 " and " 3000", which are trimmed
                // before they are checked as whole numbers.
                const QStringList pieces = removeAll(line, QStringLiteral("- **Dimensions**:")).split(QChar(0x00D7));
                if (pieces.size() != 2)
                    continue;
                const auto width = wholeNumber(trimSpaces(pieces.at(0)));
                const auto height = wholeNumber(trimSpaces(pieces.at(1)));
                if (!width || !height)
                    continue;
                if (!exif)
                    exif = FileMetadata{};
                // Facts hold int pixel sizes; a larger value is kept only as the entry's dimensions.
                const bool fits = std::abs(*width) <= std::numeric_limits<int>::max() &&
                                  std::abs(*height) <= std::numeric_limits<int>::max();
                exif->width = fits ? std::optional<int>(int(*width)) : std::nullopt;
                exif->height = fits ? std::optional<int>(int(*height)) : std::nullopt;
                fileInfo.dimensions = std::make_pair(*width, *height);
            } else if (line.startsWith(QLatin1String("- **Date Taken**:")) ||
                       line.startsWith(QLatin1String("- **Settings**:"))) {
                // These trimmed lines are handed back to generateImageSection, which writes them
                // unchanged when it has no fresh date or settings.
                keptLines << line;
            }
        } else if (*section == QLatin1String("File Information")) {
            if (line.startsWith(QLatin1String("- **Size**:"))) {
                fileInfo.size = parseFileSize(removeAll(line, QStringLiteral("- **Size**:")));
            } else if (line.startsWith(QLatin1String("- **Modified**:"))) {
                // An unreadable date leaves the modification time at now.
                if (const auto date = parseDate(removeAll(line, QStringLiteral("- **Modified**:"))))
                    fileInfo.modifiedDate = *date;
            }
        }
    }
    // The entry's last analysis has no heading after it, so it is completed here.
    completeAnalysis();
    return ImageEntry{analysis, exif, fileInfo, keptLines};
}
