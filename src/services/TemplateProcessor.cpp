/*
 * Turns a renaming or folder pattern into text for one file in three stages. compile splits the
 * pattern into literal and variable segments. inputsFor works out the file's fixed values once:
 * name parts, camera tags formatted and sanitized, and a reference date. expand walks the
 * segments, joining literals with those values and a counter. The stages share nothing but their
 * arguments, so one compiled pattern and one file's inputs can be reused for many expansions.
 */
#include "services/TemplateProcessor.h"

#include "models/TemplateVariable.h"

#include <QFileInfo>

#include <cmath>
#include <utility>

namespace {

// The last extension of a file name, without the dot; empty when there is none.
QString pathExtension(const QString &name)
{
    // A dot at index 0 or at the end counts as no extension, so ".hidden" and "photo." give an
    // empty result.
    const qsizetype dot = name.lastIndexOf(u'.');
    if (dot <= 0 || dot == name.size() - 1)
        return {};
    return name.mid(dot + 1);
}

// Uses the same rule as pathExtension: "a.tar.gz" gives "a.tar", while ".hidden" and "photo." come
// back whole.
QString baseName(const QString &name)
{
    const qsizetype dot = name.lastIndexOf(u'.');
    if (dot <= 0 || dot == name.size() - 1)
        return name;
    return name.left(dot);
}

// printf's "%0*d", without its cost for the common non-negative case.
void appendPadded(QString &out, qint64 value, int width)
{
    // asprintf counts the minus sign in the width, so -5 at width 3 gives "-05".
    if (value < 0) {
        out += QString::asprintf("%0*lld", width, static_cast<long long>(value));
        return;
    }
    const QString digits = QString::number(value);
    // A value wider than `width` is kept whole: 1234 at width 3 stays "1234".
    for (qsizetype i = digits.size(); i < width; ++i)
        out += u'0';
    out += digits;
}

} // namespace

QString TemplateProcessor::sanitizedValue(const QString &value)
{
    // Only exact matches are replaced; "..." or "a.." pass through unchanged.
    if (value == QLatin1String(".") || value == QLatin1String(".."))
        return QStringLiteral("_");
    QString result = value;
    // Characters are replaced in place, so the length is unchanged: "a/b" becomes "a_b".
    for (QChar &c : result) {
        if (c == u'/' || c.category() == QChar::Other_Control)
            c = u'_';
    }
    return result;
}

TemplateProcessor::CompiledPattern TemplateProcessor::compile(const QString &pattern)
{
    CompiledPattern compiled;
    QString literal;
    qsizetype position = 0;
    while (position < pattern.size()) {
        const qsizetype open = pattern.indexOf(u'{', position);
        if (open < 0)
            break;
        // An unclosed brace ends the scan; the rest of the pattern, brace included, becomes
        // literal text after the loop.
        const qsizetype close = pattern.indexOf(u'}', open + 1);
        if (close < 0)
            break;
        const std::optional<TemplateVariable> variable =
            templateVariableFromRawValue(pattern.mid(open + 1, close - open - 1));
        // For "{{year}", the first brace's content "{year" is no variable, so one "{" is kept and
        // the scan resumes at index 1, where "{year}" matches.
        if (!variable) {
            // Not a token: keep the brace and look for one starting after it.
            literal += QStringView(pattern).mid(position, open + 1 - position);
            position = open + 1;
            continue;
        }
        literal += QStringView(pattern).mid(position, open - position);
        if (!literal.isEmpty())
            compiled.segments.append({std::exchange(literal, QString()), std::nullopt});
        compiled.segments.append({QString(), variable});
        position = close + 1;
    }
    // Picks up the text after the last token, or after an unmatched brace.
    literal += QStringView(pattern).mid(position);
    if (!literal.isEmpty())
        compiled.segments.append({literal, std::nullopt});
    return compiled;
}

TemplateProcessor::FileInputs TemplateProcessor::inputsFor(const FileItem &fileItem,
                                                           const std::optional<FileMetadata> &metadata)
{
    FileInputs inputs;
    const QString fileName = QFileInfo(fileItem.path).fileName();
    inputs.original = sanitizedValue(baseName(fileName));
    // The extension is lower-cased before sanitizing, so "IMG.JPG" gives "jpg".
    inputs.extension = sanitizedValue(pathExtension(fileName).toLower());

    const QString unknown = QStringLiteral("Unknown");
    // Spaces become underscores before sanitizing.
    inputs.camera = metadata && metadata->cameraModel
                        ? sanitizedValue(QString(*metadata->cameraModel).replace(u' ', u'_'))
                        : unknown;
    inputs.iso = metadata && metadata->iso ? QString::number(*metadata->iso) : unknown;
    inputs.aperture =
        metadata && metadata->aperture ? sanitizedValue(QString::asprintf("f%.1f", *metadata->aperture)) : unknown;
    // NaN, infinities and magnitudes at or beyond about 9.2e18 give Unknown, which keeps the
    // truncated value within qint64. Otherwise 35.7 gives "35mm" and -35.7 gives "-35mm".
    if (!metadata || !metadata->focalLength || !std::isfinite(*metadata->focalLength) ||
        std::abs(*metadata->focalLength) >= 9.2e18)
        inputs.focalLength = unknown;
    else
        inputs.focalLength = QString::number(qint64(std::trunc(*metadata->focalLength))) + QStringLiteral("mm");

    // The capture time, else the file's modification time; with neither,
    // the time of each expansion.
    QDateTime reference;
    if (metadata && metadata->dateTaken && metadata->dateTaken->isValid())
        reference = *metadata->dateTaken;
    else if (fileItem.modificationDate.isValid())
        reference = fileItem.modificationDate;
    if (reference.isValid()) {
        inputs.hasReference = true;
        inputs.date = reference.toLocalTime().date();
        // A time 1500 ms before the epoch gives -1, not -2.
        inputs.referenceSeconds = reference.toMSecsSinceEpoch() / 1000; // the fraction dropped toward zero
    }
    return inputs;
}

QString TemplateProcessor::expand(const CompiledPattern &pattern, const FileInputs &inputs, int counter,
                                  bool appendExtension)
{
    QDate date = inputs.date;
    qint64 seconds = inputs.referenceSeconds;
    // With no reference time, each call reads the clock again, so two expansions for the same file
    // can differ.
    if (!inputs.hasReference) {
        const QDateTime now = QDateTime::currentDateTime();
        date = now.toLocalTime().date();
        seconds = now.toMSecsSinceEpoch() / 1000;
    }

    QString result;
    result.reserve(64);
    for (const CompiledPattern::Segment &segment : pattern.segments) {
        if (!segment.variable) {
            result += segment.literal;
            continue;
        }
        switch (*segment.variable) {
        case TemplateVariable::year:
            // Year 987 is written "0987"; a negative year goes through the asprintf path.
            appendPadded(result, date.year(), 4);
            break;
        case TemplateVariable::month:
            appendPadded(result, date.month(), 2);
            break;
        case TemplateVariable::day:
            appendPadded(result, date.day(), 2);
            break;
        case TemplateVariable::date:
            appendPadded(result, date.year(), 4);
            result += u'-';
            appendPadded(result, date.month(), 2);
            result += u'-';
            appendPadded(result, date.day(), 2);
            break;
        case TemplateVariable::timestamp:
            // The timestamp is written unpadded and can be negative.
            result += QString::number(seconds);
            break;
        case TemplateVariable::original:
            result += inputs.original;
            break;
        case TemplateVariable::counter:
            // Counter 7 gives "007".
            appendPadded(result, counter, 3);
            break;
        case TemplateVariable::extension:
            result += inputs.extension;
            break;
        case TemplateVariable::camera:
            result += inputs.camera;
            break;
        case TemplateVariable::iso:
            result += inputs.iso;
            break;
        case TemplateVariable::aperture:
            result += inputs.aperture;
            break;
        case TemplateVariable::focalLength:
            result += inputs.focalLength;
            break;
        }
    }
    // Any dot in the result blocks the appended extension, including one from a value:
    // "{aperture}" expands to "f2.8" and gets no ".jpg".
    if (appendExtension && !inputs.extension.isEmpty() && !result.contains(u'.'))
        result += u'.' + inputs.extension;
    return result;
}

TemplateProcessor::FileInputs TemplateProcessor::inputsFor(const FileItem &fileItem,
                                                           const QHash<QString, FileMetadata> &metadataByPath)
{
    const auto found = metadataByPath.constFind(fileItem.path);
    // When the path is missing from the hash, every tag value becomes Unknown and the date falls
    // back to the modification time.
    return inputsFor(fileItem, found == metadataByPath.constEnd() ? std::nullopt : std::optional<FileMetadata>(*found));
}

QString TemplateProcessor::process(const QString &pattern, const FileItem &fileItem,
                                   const std::optional<FileMetadata> &metadata, int counter, bool appendExtension) const
{
    return expand(compile(pattern), inputsFor(fileItem, metadata), counter, appendExtension);
}
