#pragma once

#include <QColor>
#include <QString>

#include <functional>

class QAbstractButton;
class QLabel;
class BatchFileListModel;
class BatchFileListView;
class QPushButton;
class QVBoxLayout;
class QWidget;

// Pieces the three batch sheets share: the header with title, count line
// and close/stop button, the keyboard shortcuts, the list pane of files with
// their statuses, the tinted banner, the prominent button, and the outcome
// block of the completion views.
namespace BatchSheetParts {

struct Header
{
    QWidget *widget = nullptr;
    QLabel *countLine = nullptr;
    QAbstractButton *closeButton = nullptr; // "xmark.circle.fill", tooltip "Close"
    QPushButton *stopButton = nullptr;      // "Stop"
};
Header header(const QString &title);

// The sheet's keys, active anywhere inside `sheet`: Ctrl+Return (and
// Ctrl+Enter on the keypad) call `confirm`, Escape calls `escape`. Each
// callback checks for itself whether its action is offered.
void addShortcuts(QWidget *sheet, std::function<void()> confirm, std::function<void()> escape);

// The right-hand pane of files: a headline `title` with `headerExtra` (may be
// null) at the right end, a divider, and the list of `files` (painted rows,
// alternating, no selection, no frame), returned through `list`.
QWidget *fileListPane(const QString &title, int minimumWidth, QWidget *headerExtra, BatchFileListModel *files,
                      BatchFileListView **list);

// The shape of a banner: each sheet gives its banners their own corner,
// padding, gap and type sizes. The defaults are the rename sheet's.
struct BannerLook
{
    int radius = 8;
    int padding = 12;
    int spacing = 10;
    int symbolRole = -1; // a Style::TextRole whose line height sizes the symbol; -1: 16 px
    int textRole = -1;   // a Style::TextRole for the text; -1: body
};

// A rounded banner of `colour` at 10 % behind a symbol and a text.
QWidget *banner(const QString &symbol, const QColor &symbolColour, const QString &text, QLabel **textLabel = nullptr,
                const BannerLook &look = {});
// A prominent button (the bordered-prominent style): accent-filled, but not a
// default button, so plain Return does not press it.
QPushButton *prominentButton(const QString &text);
// The outcome symbol and title of a completion view: green check when
// nothing failed, orange triangle with some done, red cross with none done.
QWidget *outcomeSymbol(int done, int failed);
// A label in the given colour.
QLabel *colouredLabel(const QString &text, const QColor &colour, int role);

// Human byte count, file style ("2.4 MB").
QString fileSizeText(qint64 bytes);

} // namespace BatchSheetParts
