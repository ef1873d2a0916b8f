#pragma once

#include "views/style/ColorStyle.h"
#include "views/style/TextStyle.h"

#include <QList>
#include <QString>

class ElidedLabel;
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
// The photo's name on one line, shortened in the middle when it does not fit.
ElidedLabel *nameLabel(Style::TextRole role, const QColor &color, QWidget *parent = nullptr);

// One line of a symbolMessage: its text, look and the space above it.
struct MessageLine
{
    QString text;
    Style::TextRole role;
    QColor color;
    int spaceAbove = 0;
};
// A symbol with lines of text below it, all centred in a column.
QWidget *symbolMessage(const QString &symbolName, int pointSize, const QColor &symbolColor,
                       const QList<MessageLine> &lines, QWidget *parent = nullptr);
// A new page of `parent` showing `content` in its middle.
QWidget *centred(QWidget *content, QWidget *parent);

// The zoom as the views show it: the integer part of zoom x 100, then "%".
QString percentText(double zoom);

} // namespace PreviewWidgets
