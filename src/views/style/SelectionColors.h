#pragma once

#include <QColor>
#include <QPalette>

// Colours of the explorer's selection: a selected cell or row lies on the
// highlight colour at 20 % opacity; the rubber band is outlined in the
// highlight colour and filled with it at 10 %.
inline QColor selectionBackgroundColor(const QPalette &palette)
{
    QColor color = palette.color(QPalette::Highlight);
    color.setAlphaF(0.2f);
    return color;
}

inline QColor rubberBandFillColor(const QPalette &palette)
{
    QColor color = palette.color(QPalette::Highlight);
    color.setAlphaF(0.1f);
    return color;
}
