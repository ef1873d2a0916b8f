/*
 * Holds builder functions for the widgets the batch sheets share. header, fileListPane, banner and
 * prominentButton create their top widget without a parent, for the caller's layout to take.
 * header returns its widget together with the labels and buttons a sheet wires up. fileListPane
 * and banner hand inner widgets back through pointer out-parameters. The button helpers colour
 * titles and fills through the palette for the active and inactive groups.
 */
#include "views/batch/BatchSheetParts.h"

#include "views/batch/BatchFileListView.h"
#include "views/style/ColorStyle.h"
#include "views/style/Symbols.h"
#include "views/style/TextStyle.h"
#include "views/templates/TemplateWidgets.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QShortcut>
#include <QToolButton>
#include <QVBoxLayout>

using namespace TemplateWidgets;

namespace {

void markDestructive(QPushButton *button)
{
    // A destructive action reads as such by its red title.
    button->setProperty("destructive", true);
    // The red title is set for the active and inactive groups only, so it stays red when the
    // window loses focus, while the disabled look is left to the style.
    QPalette palette = button->palette();
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive})
        palette.setColor(group, QPalette::ButtonText, red());
    button->setPalette(palette);
}

} // namespace

namespace BatchSheetParts {

Header header(const QString &title)
{
    Header result;
    result.widget = new QWidget;
    auto *row = new QHBoxLayout(result.widget);
    row->setContentsMargins(20, 16, 20, 16);
    row->setSpacing(12);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(label(title, Style::font(Style::TextRole::title2, QFont::DemiBold), Style::ColorRole::primary));
    result.countLine = label(QString(), Style::TextRole::subheadline, Style::ColorRole::secondary);
    texts->addWidget(result.countLine);
    row->addLayout(texts);
    row->addStretch();
    result.stopButton = new QPushButton(QStringLiteral("Stop"));
    markDestructive(result.stopButton);
    // Stop starts hidden. The metadata sheet shows it only while a run goes on.
    result.stopButton->hide();
    row->addWidget(result.stopButton);
    auto *close = new QToolButton;
    close->setAutoRaise(true);
    close->setToolTip(QStringLiteral("Close"));
    close->setAccessibleName(QStringLiteral("Close"));
    // The close symbol is sized to one line of the title2 font, so it matches the title's height.
    const int size = QFontMetrics(Style::font(Style::TextRole::title2)).height();
    close->setIcon(Style::symbolIcon(QStringLiteral("xmark.circle.fill"), Style::color(Style::ColorRole::secondary)));
    close->setIconSize(QSize(size, size));
    result.closeButton = close;
    row->addWidget(close);
    return result;
}

void addShortcuts(QWidget *sheet, std::function<void()> confirm, std::function<void()> escape)
{
    // Both keys are bound because Qt reports the keypad's Enter as a different key from Return.
    for (const QKeySequence &keys : {QKeySequence(Qt::CTRL | Qt::Key_Return), QKeySequence(Qt::CTRL | Qt::Key_Enter)}) {
        auto *shortcut = new QShortcut(keys, sheet);
        // WidgetWithChildrenShortcut makes the keys fire only while focus is inside this sheet, so
        // other windows keep their own Escape and Ctrl+Return.
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        // confirm is copied into each of the two connections, while escape, connected once, is
        // moved. With sheet as the context, the connections end when the sheet is destroyed.
        QObject::connect(shortcut, &QShortcut::activated, sheet, confirm);
    }
    auto *shortcut = new QShortcut(QKeySequence(Qt::Key_Escape), sheet);
    shortcut->setContext(Qt::WidgetWithChildrenShortcut);
    QObject::connect(shortcut, &QShortcut::activated, sheet, std::move(escape));
}

QWidget *fileListPane(const QString &title, int minimumWidth, QWidget *headerExtra, BatchFileListModel *files,
                      BatchFileListView **list)
{
    auto *pane = new QWidget;
    pane->setMinimumWidth(minimumWidth);
    auto *column = new QVBoxLayout(pane);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *header = new QHBoxLayout;
    header->setContentsMargins(16, 12, 16, 12);
    header->addWidget(label(title, Style::TextRole::headline));
    header->addStretch();
    if (headerExtra)
        header->addWidget(headerExtra);
    column->addLayout(header);
    column->addWidget(divider());
    *list = new BatchFileListView(files);
    column->addWidget(*list, 1);
    return pane;
}

QWidget *banner(const QString &symbolName, const QColor &symbolColour, const QString &text, QLabel **textLabel,
                const BannerLook &look)
{
    auto *box = new QFrame;
    box->setObjectName(QStringLiteral("batchBanner"));
    QColor fill = symbolColour;
    // The tint sets alpha to 0.1 whatever the colour's own alpha was, and is written as #AARRGGBB.
    // The object-name selector keeps child widgets from taking the background and radius.
    fill.setAlphaF(0.1);
    box->setStyleSheet(QStringLiteral("QFrame#batchBanner { background: %1; border-radius: %2px; }")
                           .arg(fill.name(QColor::HexArgb))
                           .arg(look.radius));
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(look.padding, look.padding, look.padding, look.padding);
    row->setSpacing(look.spacing);
    const int symbolSize =
        look.symbolRole < 0 ? 16 : QFontMetrics(Style::font(Style::TextRole(look.symbolRole))).height();
    row->addWidget(symbol(symbolName, symbolSize, symbolColour));
    // A negative textRole leaves the label at label()'s default role.
    QLabel *message = look.textRole < 0 ? label(text) : label(text, Style::TextRole(look.textRole));
    message->setWordWrap(true);
    row->addWidget(message, 1);
    // textLabel may be null when the caller never changes the text later.
    if (textLabel)
        *textLabel = message;
    return box;
}

QPushButton *prominentButton(const QString &text)
{
    auto *button = new QPushButton(text);
    // Prominent by its colour only: a default button would take plain Return.
    button->setAutoDefault(false);
    button->setMinimumHeight(30);
    QFont font = button->font();
    font.setWeight(QFont::DemiBold);
    button->setFont(font);
    QPalette palette = button->palette();
    // Fill and title colours are set for the active and inactive groups, so the button keeps its
    // accent look when the window is not focused.
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        palette.setColor(group, QPalette::Button, Style::color(Style::ColorRole::accent));
        palette.setColor(group, QPalette::ButtonText, Qt::white);
    }
    button->setPalette(palette);
    return button;
}

QWidget *outcomeSymbol(int done, int failed)
{
    // A run with no failures is green even when nothing was done. Failures with at least one
    // success are orange, and failures alone are red. For example, done 0 and failed 0 gives the
    // check, done 3 and failed 1 the triangle, and done 0 and failed 2 the cross.
    if (failed == 0)
        return symbol(QStringLiteral("checkmark.circle.fill"), 56, green());
    if (done > 0)
        return symbol(QStringLiteral("exclamationmark.triangle.fill"), 56, orange());
    return symbol(QStringLiteral("xmark.circle.fill"), 56, red());
}

QLabel *colouredLabel(const QString &text, const QColor &colour, int role)
{
    QLabel *result = label(text, Style::TextRole(role));
    QPalette palette = result->palette();
    // WindowText is the palette role a QLabel draws its text in.
    palette.setColor(QPalette::WindowText, colour);
    result->setPalette(palette);
    return result;
}

QString fileSizeText(qint64 bytes)
{
    // SI format counts in powers of 1000 with one decimal, so 2 400 000 bytes gives "2.4 MB". The
    // default locale picks the decimal separator.
    return QLocale().formattedDataSize(bytes, 1, QLocale::DataSizeSIFormat);
}

} // namespace BatchSheetParts
