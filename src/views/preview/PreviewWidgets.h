#pragma once

#include "views/style/ColorStyle.h"
#include "views/style/TextStyle.h"

#include <QString>

class QFrame;
class QLabel;
class QToolButton;
class QWidget;

// Small pieces the preview panel and Quick Look build alike.
namespace PreviewWidgets {

// A plain label in a text role and colour; plain text, since names come from files.
QLabel *label(const QString &text, Style::TextRole role, const QColor &color, QWidget *parent = nullptr);
// A symbol drawn at `pointSize` in `color`.
QLabel *symbol(const QString &name, int pointSize, const QColor &color, QWidget *parent = nullptr);
// A borderless button showing a symbol.
QToolButton *symbolButton(const QString &name, int pointSize, const QString &toolTip, QWidget *parent = nullptr,
                          const QColor &tint = QColor());
// A thin vertical line of the given height.
QFrame *verticalDivider(int height, QWidget *parent = nullptr);

// The zoom as the views show it: the integer part of zoom x 100, then "%".
QString percentText(double zoom);

} // namespace PreviewWidgets
