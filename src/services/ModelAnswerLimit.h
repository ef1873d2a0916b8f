#pragma once

#include <QString>
#include <QtGlobal>

// The longest answer body a vision model may send: a description and its
// keywords fit in a few kilobytes, and a runaway answer must neither fill the
// memory nor reach the side file and the information sheet.
inline constexpr qint64 kMaxModelAnswerBytes = 1024 * 1024;

// Why such an answer was refused, as the end of an invalid-response error.
inline QString modelAnswerTooLargeText()
{
    return QStringLiteral("the answer is larger than 1 MiB");
}
