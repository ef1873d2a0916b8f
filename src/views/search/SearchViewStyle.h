#pragma once

#include <QColor>
#include <QIcon>
#include <QPalette>

class QLabel;

// Small helpers shared by the palette's widgets.
namespace SearchViewStyle {

// The background of controls (the key hint, the quick-action labels).
QColor controlBackground(const QPalette &palette);
// The faintest text style, for the large empty-result symbol.
QColor quaternary(const QPalette &palette);
// Gives a label's text a colour, translucency included.
void setTextColor(QLabel *label, const QColor &color);
// A label showing a symbol at `size` points in `color`.
QLabel *symbolLabel(const QString &symbol, int size, const QColor &color, QWidget *parent);

} // namespace SearchViewStyle
