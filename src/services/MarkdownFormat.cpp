// The text of "index.md" and the rules that read it back.
#include "services/MarkdownService.h"

#include "platform/DateFormat.h"

#include <QDir>
#include <QLocale>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {
const QString twoSpaces = QStringLiteral("  ");

// Spaces and tabs only: line feeds and carriage returns stay.
QString trimSpaces(const QString &text)
{
    auto isSpace = [](QChar c) { return c == QLatin1Char('\t') || c.category() == QChar::Separator_Space; };
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && isSpace(text.at(start)))
        ++start;
    while (end > start && isSpace(text.at(end - 1)))
        --end;
    return text.mid(start, end - start);
}

// One-line fields (names, models, tags) never break the line they sit on.
QString oneLine(QString text)
{
    text.replace(QLatin1String("\r\n"), QLatin1String(" "));
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    text.replace(QLatin1Char('\r'), QLatin1Char(' '));
    return text;
}

// A description line the reader would take as structure (a heading, a tag,
// a bold field, the document date) is written behind one backslash, which
// the reader drops again; so is a line that itself begins with one.
QString escapedDescriptionLine(const QString &line)
{
    static const QStringList structural{QStringLiteral("#"),
                                        QStringLiteral("- "),
                                        QStringLiteral("**"),
                                        QStringLiteral("*Not yet analyzed*"),
                                        QStringLiteral("Last updated:"),
                                        QStringLiteral("\\")};
    const QString trimmed = trimSpaces(line);
    for (const QString &start : structural)
        if (trimmed.startsWith(start))
            return QLatin1Char('\\') + line;
    return line;
}

QString byteCountText(qint64 size)
{
    // The explorer's units, with the C locale's decimal point so the reader
    // can take the number back in any locale.
    return QLocale::c().formattedDataSize(size, 1, QLocale::DataSizeSIFormat);
}

QString removeAll(QString line, const QString &marker)
{
    line.remove(marker);
    return trimSpaces(line);
}

// An entry names a file in this folder only: one path component.
bool isSingleComponent(const QString &name)
{
    return !name.isEmpty() && !name.contains(QLatin1Char('/')) && name != QLatin1String(".") &&
           name != QLatin1String("..") && !name.contains(QChar(0));
}

std::optional<qint64> wholeNumber(const QString &text)
{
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
    return DateFormat::format(date, DateFormat::Style::medium, DateFormat::Style::shortStyle);
}

std::optional<QDateTime> MarkdownService::parseDate(const QString &text)
{
    return DateFormat::parse(text, DateFormat::Style::medium, DateFormat::Style::shortStyle);
}

qint64 MarkdownService::parseFileSize(const QString &text)
{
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
    const QString unit = pieces.at(1).toUpper();
    double multiplier = 1;
    if (unit == QLatin1String("KB"))
        multiplier = 1024;
    else if (unit == QLatin1String("MB"))
        multiplier = 1048576;
    else if (unit == QLatin1String("GB"))
        multiplier = 1073741824;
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
    lines << QStringLiteral("## ") + oneLine(imagePath.section(QLatin1Char('/'), -1)) << QString();
    lines << QStringLiteral("### AI Analysis");
    if (analysis) {
        lines << QStringLiteral("**Model**: ") + oneLine(analysis->model) + twoSpaces;
        lines << QStringLiteral("**Generated**: ") + formatDate(analysis->timestamp) + twoSpaces;
        lines << QString();
        lines << QStringLiteral("**Description**:") + twoSpaces;
        for (const QString &line : analysis->description.split(QLatin1Char('\n')))
            lines << escapedDescriptionLine(line);
        lines << QString();
        QStringList tags;
        for (const QString &tag : analysis->tags)
            if (!trimSpaces(oneLine(tag)).isEmpty())
                tags << trimSpaces(oneLine(tag));
        if (!tags.isEmpty()) {
            lines << QStringLiteral("**Tags**:") + twoSpaces;
            for (const QString &tag : tags)
                lines << QStringLiteral("- ") + tag;
            lines << QString();
        }
    } else {
        lines << QStringLiteral("*Not yet analyzed*") << QString();
    }

    lines << QStringLiteral("### EXIF Metadata");
    if (exif || !keptExifLines.isEmpty()) {
        const FileMetadata facts = exif.value_or(FileMetadata{});
        auto kept = [&keptExifLines](const QString &start) {
            for (const QString &line : keptExifLines)
                if (line.startsWith(start))
                    return line;
            return QString();
        };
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
    lines << QString() << QStringLiteral("---") << QString();
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

QString MarkdownService::documentHeader(const QDateTime &lastUpdated)
{
    return QStringLiteral("# Image Metadata\n\nLast updated: ") + formatDate(lastUpdated) +
           QStringLiteral("\n\n---\n\n");
}

QString MarkdownService::sortName(const QString &imagePath)
{
    return imagePath.section(QLatin1Char('/'), -1).normalized(QString::NormalizationForm_C);
}

void MarkdownService::sortSections(QList<QPair<QString, QString>> &order)
{
    std::stable_sort(order.begin(), order.end(), [](const auto &a, const auto &b) {
        return a.first != b.first ? a.first < b.first : a.second < b.second;
    });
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
        const FileItem item = fileItemFor ? fileItemFor(path) : FileItem(path);
        text += generateImageSection(path, entry.analysis, entry.exifMetadata, item, entry.keptExifLines);
    }
    return text;
}

FolderMetadata MarkdownService::parseMarkdown(const QString &text, const QString &folder)
{
    FolderMetadata result;
    const QDateTime now = QDateTime::currentDateTime();
    result.lastUpdated = now;

    std::optional<QString> currentPath;
    std::optional<AnalysisResult> analysis;
    std::optional<FileMetadata> exif;
    std::optional<FileInfo> fileInfo;
    std::optional<QString> section;
    QStringList descriptionLines;
    QStringList tags;
    QStringList keptLines;

    auto completeAnalysis = [&](bool atEnd) {
        if (!descriptionLines.isEmpty() && (!atEnd || analysis)) {
            AnalysisResult complete;
            complete.description = descriptionLines.join(QLatin1Char('\n')).trimmed();
            complete.tags = (atEnd && tags.isEmpty() && analysis) ? analysis->tags : tags;
            complete.model = analysis ? analysis->model : QStringLiteral("unknown");
            complete.timestamp = analysis ? analysis->timestamp : now;
            analysis = complete;
            descriptionLines.clear();
        }
    };
    auto storeEntry = [&] {
        if (currentPath && fileInfo)
            result.imageEntries.insert(*currentPath, ImageEntry{analysis, exif, *fileInfo, keptLines});
    };

    for (const QString &rawLine : text.split(QLatin1Char('\n'))) {
        const QString line = trimSpaces(rawLine);
        if (line.startsWith(QLatin1String("Last updated:"))) {
            if (const auto date = parseDate(removeAll(line, QStringLiteral("Last updated:"))))
                result.lastUpdated = *date;
            continue;
        }
        if (line.startsWith(QLatin1String("## "))) {
            storeEntry();
            const QString name = trimSpaces(line.mid(3));
            // A heading that names anything but a file of this folder makes
            // no entry; its lines are skipped up to the next heading.
            currentPath = isSingleComponent(name) ? std::optional<QString>(QDir(folder).filePath(name)) : std::nullopt;
            analysis.reset();
            exif.reset();
            fileInfo = currentPath ? std::optional<FileInfo>(FileInfo{name, 0, now, std::nullopt}) : std::nullopt;
            section.reset();
            descriptionLines.clear();
            tags.clear();
            keptLines.clear();
            continue;
        }
        if (line.startsWith(QLatin1String("### "))) {
            if (section == QLatin1String("AI Analysis"))
                completeAnalysis(false);
            section = trimSpaces(line.mid(4));
            continue;
        }
        if (!section)
            continue;
        if (*section == QLatin1String("AI Analysis")) {
            if (line.startsWith(QLatin1String("**Model**:"))) {
                analysis = AnalysisResult{QString(), {}, removeAll(line, QStringLiteral("**Model**:")), now};
            } else if (line.startsWith(QLatin1String("**Generated**:"))) {
                const auto date = parseDate(removeAll(line, QStringLiteral("**Generated**:")));
                if (date && analysis)
                    analysis->timestamp = *date;
            } else if (line.startsWith(QLatin1String("**Description**:"))) {
                descriptionLines.clear();
            } else if (line.startsWith(QLatin1Char('\\'))) {
                // A description line the writer protected from being read as structure.
                descriptionLines << line.mid(1);
            } else if (line.startsWith(QLatin1String("- "))) {
                tags << trimSpaces(line.mid(2));
            } else if (line.isEmpty() || line.startsWith(QLatin1String("**")) ||
                       line.startsWith(QLatin1String("*Not yet analyzed*"))) {
                continue;
            } else {
                descriptionLines << line;
            }
        } else if (*section == QLatin1String("EXIF Metadata")) {
            if (line.startsWith(QLatin1String("- **Camera**:"))) {
                const QStringList pieces = removeAll(line, QStringLiteral("- **Camera**:")).split(QLatin1Char(' '));
                if (pieces.size() < 2)
                    continue;
                if (!exif)
                    exif = FileMetadata{};
                exif->cameraMake = pieces.first();
                exif->cameraModel = pieces.mid(1).join(QLatin1Char(' '));
            } else if (line.startsWith(QLatin1String("- **Dimensions**:"))) {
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
                if (fileInfo)
                    fileInfo->dimensions = std::make_pair(*width, *height);
            } else if (line.startsWith(QLatin1String("- **Date Taken**:")) ||
                       line.startsWith(QLatin1String("- **Settings**:"))) {
                keptLines << line;
            }
        } else if (*section == QLatin1String("File Information")) {
            if (!fileInfo)
                continue;
            if (line.startsWith(QLatin1String("- **Size**:"))) {
                fileInfo->size = parseFileSize(removeAll(line, QStringLiteral("- **Size**:")));
            } else if (line.startsWith(QLatin1String("- **Modified**:"))) {
                if (const auto date = parseDate(removeAll(line, QStringLiteral("- **Modified**:"))))
                    fileInfo->modifiedDate = *date;
            }
        }
    }
    if (currentPath && fileInfo) {
        completeAnalysis(true);
        storeEntry();
    }
    return result;
}
