#pragma once

#include <QIcon>
#include <QSize>
#include <QString>

class QLabel;
class QToolButton;
class QWidget;

// Small pieces shared by the information sheet and the metadata editors.
namespace SheetParts {

// The symbol's icon, or `fallback` where no drawing of it exists.
QIcon icon(const QString &symbol, const QIcon &fallback = {});
// A borderless icon button with a tooltip.
QToolButton *iconButton(const QIcon &icon, const QString &toolTip, QWidget *parent);
// A horizontal divider line.
QWidget *divider(QWidget *parent);
// A label in a text role and, when `secondary`, the secondary colour;
// the text is always plain.
QLabel *label(const QString &text, int role, bool secondary, QWidget *parent);
// The size a sheet takes over `parent`'s window: `wanted`, shrunk to fit the
// window with a margin, so no button is cut off on a small window.
QSize sheetSize(QWidget *parent, QSize wanted);
// The button that opens or closes a group of tags: an arrow, the group's
// name and its "(n)" count in caption type and the secondary colour.
QToolButton *groupHeader(const QString &group, int count, bool expanded, QWidget *parent);
// A small indeterminate progress indicator.
QWidget *spinner(QWidget *parent);

} // namespace SheetParts
