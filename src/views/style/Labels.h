#pragma once

#include "views/style/ColorStyle.h"
#include "views/style/TextStyle.h"

#include <QColor>
#include <QString>

class QFrame;
class QLabel;
class QWidget;

namespace Style {

// The orange of warnings (conflicts, load errors); the same in light and dark themes.
QColor warningOrange();

// A plain-text label (never read as markup) in a text role and colour.
QLabel *label(const QString &text, TextRole role, ColorRole color, QWidget *parent = nullptr);
QLabel *label(const QString &text, const QFont &font, const QColor &color, QWidget *parent = nullptr);
// Sets the label's text colour.
void setTextColor(QLabel *label, const QColor &color);
// A symbol drawn `size` pixels square in `tint`.
QLabel *symbolLabel(const QString &symbol, int size, const QColor &tint, QWidget *parent = nullptr);
// A thin horizontal line between sections.
QFrame *divider(QWidget *parent = nullptr);

} // namespace Style
