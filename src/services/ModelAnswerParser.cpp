/*
 * Splits a model's answer into a description and tags by looking at its last line. If that line
 * has a tags, labels or keywords prefix, or is a short comma-separated list, it becomes the tags
 * and the lines above it become the description; otherwise the whole answer is the description.
 * When that yields no tags, extractKeywords picks the most frequent non-stop words of the
 * description. Trimming and word splitting work on Unicode code points and categories, and lengths
 * count graphemes, so non-Latin text is measured by character rather than by UTF-16 unit.
 */
#include "services/ModelAnswerParser.h"

#include <QSet>
#include <QTextBoundaryFinder>

#include <algorithm>

namespace ModelAnswerParser {

namespace {

// White space and line breaks: category Z, U+0009-U+000D and U+0085.
bool isSpaceOrBreak(char32_t c)
{
    if ((c >= 0x09 && c <= 0x0D) || c == 0x85)
        return true;
    const QChar::Category category = QChar::category(c);
    return category == QChar::Separator_Space || category == QChar::Separator_Line ||
           category == QChar::Separator_Paragraph;
}

// White space without line breaks: category Zs and U+0009.
bool isBlank(char32_t c)
{
    return c == 0x09 || QChar::category(c) == QChar::Separator_Space;
}

bool isAlphanumeric(char32_t c)
{
    switch (QChar::category(c)) {
    case QChar::Letter_Uppercase:
    case QChar::Letter_Lowercase:
    case QChar::Letter_Titlecase:
    case QChar::Letter_Modifier:
    case QChar::Letter_Other:
    case QChar::Mark_NonSpacing:
    case QChar::Mark_SpacingCombining:
    case QChar::Mark_Enclosing:
    case QChar::Number_DecimalDigit:
    case QChar::Number_Letter:
    case QChar::Number_Other:
        return true;
    default:
        return false;
    }
}

template <typename Predicate> QString trimmed(const QString &text, Predicate drop)
{
    // Working on code points keeps a surrogate pair whole: a character outside the BMP is either
    // dropped or kept entire.
    const QList<uint> points = text.toUcs4();
    qsizetype begin = 0;
    qsizetype end = points.size();
    while (begin < end && drop(points[begin]))
        ++begin;
    while (end > begin && drop(points[end - 1]))
        --end;
    return QString::fromUcs4(reinterpret_cast<const char32_t *>(points.constData() + begin), end - begin);
}

QString trimAll(const QString &text)
{
    return trimmed(text, isSpaceOrBreak);
}

// Lengths are user-perceived characters.
qsizetype graphemeCount(const QString &text)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype count = 0;
    // Each boundary after position 0 closes one grapheme. At the end the finder returns -1 and the
    // loop stops, so empty text counts 0.
    while (finder.toNextBoundary() > 0)
        ++count;
    return count;
}

const QSet<QString> &stopWords()
{
    // Built once, on first use, in lower case to match the lowered words extractKeywords looks up.
    static const QSet<QString> words = [] {
        QSet<QString> set;
        for (const char *word :
             {"the",  "a",    "an",    "and",   "or",     "but",  "in",    "on",   "at",   "to",   "for",   "of",
              "with", "is",   "are",   "was",   "were",   "been", "be",    "have", "has",  "had",  "do",    "does",
              "did",  "will", "would", "could", "should", "may",  "might", "can",  "this", "that", "these", "those"})
            set.insert(QString::fromLatin1(word));
        return set;
    }();
    return words;
}

} // namespace

Parsed parseResponse(const QString &answer, int minimumWordLength)
{
    // Trailing line breaks are dropped before the last line is taken, so a
    // tag line followed by a line feed is still read as the tags.
    QString text = answer;
    while (text.endsWith(u'\n') || text.endsWith(u'\r'))
        text.chop(1);

    // After chopping, "A red barn.\nTags: barn, red\n" splits into two lines, and the trimmed last
    // one is the candidate tag line.
    const QStringList lines = text.split(u'\n');
    const QString lastLine = trimAll(lines.last());
    QStringList tags;
    QString description;
    bool found = false;

    auto descriptionFromOtherLines = [&] { return trimAll(lines.mid(0, lines.size() - 1).join(u'\n')); };

    if (!lastLine.isEmpty()) {
        const QString lower = lastLine.toLower();
        const bool tagLine = lower.startsWith(QLatin1String("tags:")) || lower.startsWith(QLatin1String("labels:")) ||
                             lower.startsWith(QLatin1String("keywords:")) ||
                             lower.startsWith(QLatin1String("search keywords:")) ||
                             lower.contains(QLatin1String("keywords:"));
        if (tagLine) {
            // The tags are everything after the first colon, split at commas: " barn, red" gives
            // "barn" and "red". A one-line answer leaves the description empty.
            const QString tagText = lastLine.mid(lastLine.indexOf(u':') + 1);
            for (const QString &part : tagText.split(u','))
                tags.append(trimAll(part));
            description = descriptionFromOtherLines();
            found = true;
        } else if (lastLine.contains(u',') && graphemeCount(lastLine) <= 99) {
            const QStringList parts = lastLine.split(u',');
            if (parts.size() >= 2 && parts.size() <= 20) {
                for (const QString &part : parts)
                    tags.append(trimAll(part));
                description = descriptionFromOtherLines();
                found = true;
            }
        }
    }
    if (!found) {
        // The original answer, untrimmed and with its trailing line breaks, becomes the
        // description.
        description = answer;
        tags.clear();
    }
    if (tags.isEmpty())
        tags = extractKeywords(description, minimumWordLength);

    QStringList result;
    // Empty tags, such as those from "a,,b" or a trailing comma, are dropped here.
    for (const QString &tag : tags) {
        const QString clean = trimmed(tag, isBlank);
        if (!clean.isEmpty())
            result.append(clean);
    }
    return {description, result};
}

QStringList extractKeywords(const QString &text, int minimumWordLength)
{
    const QList<uint> points = text.toLower().toUcs4();
    QStringList order;
    QHash<QString, int> counts;
    QList<char32_t> word;
    auto flush = [&] {
        if (word.isEmpty())
            return;
        const QString candidate = QString::fromUcs4(word.constData(), word.size());
        word.clear();
        if (stopWords().contains(candidate) || graphemeCount(candidate) < minimumWordLength)
            return;
        if (!counts.contains(candidate))
            order.append(candidate);
        ++counts[candidate];
    };
    // Any code point that is not a letter, mark or number ends a word. So "don't" yields "don" and
    // "t", and "t" is too short for either minimum.
    for (const uint c : points) {
        if (isAlphanumeric(c))
            word.append(c);
        else
            flush();
    }
    flush();
    // Sorts by count, highest first; the sort is stable, so ties keep first appearance. For "the
    // cat sat, the cat ran" with minimum 3, "the" is a stop word and the order is cat (2), sat,
    // ran.
    std::stable_sort(order.begin(), order.end(),
                     [&](const QString &a, const QString &b) { return counts.value(a) > counts.value(b); });
    return order.mid(0, 5);
}

} // namespace ModelAnswerParser
