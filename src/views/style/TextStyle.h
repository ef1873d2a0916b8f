#pragma once

#include <QFont>

namespace Style {

// The text roles the views use. Each is a size relative to the body text and a
// weight; the body text is the application font, so the whole interface follows
// the desktop's font settings.
enum class TextRole
{
    largeTitle,
    title,
    title2,
    title3,
    headline,
    subheadline,
    body,
    callout,
    footnote,
    caption,
    caption2
};

// The font of a role, derived from the application font. `weight` overrides the
// role's own weight when given.
QFont font(TextRole role);
QFont font(TextRole role, QFont::Weight weight);

} // namespace Style
