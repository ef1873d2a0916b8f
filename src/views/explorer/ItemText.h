#pragma once

#include <QFont>
#include <QRectF>
#include <QString>

class QPainter;

// Drawing file names, which come from outside: control characters (a newline
// in a name) become spaces, the text is laid out as plain text in its own
// direction, and what does not fit is elided.
namespace ItemText {
// The name with every control character replaced by a space.
QString displayable(const QString &name);
// Lays the text out on at most `maxLines` lines of `rect`'s width, each line
// centred (or aligned as given), the last one elided.
void drawWrapped(QPainter &painter, const QRectF &rect, const QString &text, const QFont &font, int maxLines,
                 Qt::Alignment alignment);
// One line, elided at the right end (or the left end for right-to-left text).
void drawElided(QPainter &painter, const QRectF &rect, const QString &text, const QFont &font, Qt::Alignment alignment);
// The caption font: the application font two points smaller.
QFont captionFont(const QFont &base);
} // namespace ItemText
