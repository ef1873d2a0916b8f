/*
 * Builds the modal error sheet for a batch's failed images: a header with the title, a count
 * subtitle and a close button, a scrolling column with one ErrorRow per error, and a footer with a
 * tip and Done. The dialog keeps no copy of the list; the rows are built once in the constructor,
 * so a later change to the errors does not show on an open sheet.
 */
#include "views/ai/ErrorDetailsView.h"

#include "views/ai/ErrorRow.h"
#include "views/info/SheetParts.h"
#include "views/style/Symbols.h"
#include "views/style/TextStyle.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

ErrorDetailsView::ErrorDetailsView(const QList<AnalysisImageError> &errors, QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Analysis Errors"));
    setWindowModality(Qt::WindowModal);
    resize(SheetParts::sheetSize(parent, QSize(600, 500)));

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto *header = new QHBoxLayout;
    header->setContentsMargins(16, 16, 16, 16);
    auto *titles = new QVBoxLayout;
    titles->setSpacing(4);
    QLabel *title = SheetParts::label(QStringLiteral("Analysis Errors"), int(Style::TextRole::title2), false, this);
    title->setFont(Style::font(Style::TextRole::title2, QFont::DemiBold));
    titles->addWidget(title);
    QLabel *count = SheetParts::label(subtitle(errors.size()), int(Style::TextRole::subheadline), true, this);
    count->setObjectName(QStringLiteral("errorSubtitle"));
    titles->addWidget(count);
    header->addLayout(titles);
    header->addStretch(1);
    QToolButton *close =
        SheetParts::iconButton(Style::symbolIcon(QStringLiteral("xmark.circle.fill")), QStringLiteral("Close"), this);
    close->setIconSize(QSize(20, 20));
    // Close rejects and Done accepts, so a caller can tell the two apart by the dialog result even
    // though both only dismiss the sheet.
    connect(close, &QToolButton::clicked, this, &QDialog::reject);
    header->addWidget(close, 0, Qt::AlignTop);
    column->addLayout(header);
    column->addWidget(SheetParts::divider(this));

    auto *scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The list is parented to the scroll area and then handed over by setWidget. With
    // widgetResizable on, it stretches to the viewport width, and because the horizontal bar is
    // off, long texts wrap instead of scrolling sideways.
    auto *list = new QWidget(scroll);
    list->setObjectName(QStringLiteral("errorList"));
    auto *rows = new QVBoxLayout(list);
    rows->setContentsMargins(16, 16, 16, 16);
    rows->setSpacing(16);
    for (qsizetype index = 0; index < errors.size(); ++index) {
        rows->addWidget(new ErrorRow(errors.at(index), list));
        // Dividers go only between rows. For three errors the loop adds row, line, row, line, row,
        // so no divider trails the last entry.
        if (index + 1 < errors.size()) {
            QWidget *line = SheetParts::divider(list);
            line->setContentsMargins(16, 0, 16, 0);
            rows->addWidget(line);
        }
    }
    // The trailing stretch keeps a short list at the top instead of spreading its rows over the
    // viewport.
    rows->addStretch(1);
    scroll->setWidget(list);
    column->addWidget(scroll, 1);
    column->addWidget(SheetParts::divider(this));

    auto *footer = new QHBoxLayout;
    footer->setContentsMargins(16, 16, 16, 16);
    QLabel *tip = SheetParts::label(QStringLiteral("Tip: Check your API key access level or try a different model"),
                                    int(Style::TextRole::caption), true, this);
    tip->setWordWrap(true);
    footer->addWidget(tip, 1);
    auto *done = new QPushButton(QStringLiteral("Done"), this);
    done->setDefault(true);
    connect(done, &QPushButton::clicked, this, &QDialog::accept);
    footer->addWidget(done);
    column->addLayout(footer);
}

// The plural depends on an exact match with one: 1 gives "1 image failed to analyze", while 0 and
// 2 give "0 images" and "2 images".
QString ErrorDetailsView::subtitle(qsizetype count)
{
    return QString::number(count) + QStringLiteral(" image") + (count == 1 ? QString() : QStringLiteral("s")) +
           QStringLiteral(" failed to analyze");
}
