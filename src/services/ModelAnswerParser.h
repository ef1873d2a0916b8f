#pragma once

#include <QString>
#include <QStringList>

// Splits a vision model's free-text answer into a description and tags, and
// derives keywords from a description when the answer carries no tag line.
// Pure functions: no state, no I/O, no failure. The analysis pipeline keeps
// words of 3 characters or more in its keyword fallback, the local model
// service words of 4 or more.
namespace ModelAnswerParser {

struct Parsed
{
    QString description;
    QStringList tags;
    bool operator==(const Parsed &) const = default;
};

inline constexpr int kPipelineMinimumWordLength = 3;
inline constexpr int kOllamaMinimumWordLength = 4;

Parsed parseResponse(const QString &answer, int minimumWordLength);
// At most 5 lower-case words, by how often they occur (first appearance breaks
// ties), stop words and words shorter than minimumWordLength left out.
QStringList extractKeywords(const QString &text, int minimumWordLength);

} // namespace ModelAnswerParser
