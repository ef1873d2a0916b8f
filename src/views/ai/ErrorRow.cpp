/*
 * Lays out one failed image as a header line, with a fixed-size icon beside the wrapping filename,
 * over an indented block. The block holds the error text and the recovery suggestion, and each of
 * them is added only when it is non-empty.
 */
#include "views/ai/ErrorRow.h"

#include "views/info/SheetParts.h"
#include "views/style/Symbols.h"
#include "views/style/TextStyle.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

ErrorRow::ErrorRow(const AnalysisImageError &imageError, QWidget *parent) : QWidget(parent)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 4, 0, 4);
    column->setSpacing(8);

    auto *header = new QHBoxLayout;
    header->setSpacing(8);
    auto *symbol = new QLabel(this);
    symbol->setPixmap(Style::symbolIcon(QStringLiteral("photo.fill"), QColor(0xff, 0x95, 0x00)).pixmap(20, 20));
    symbol->setFixedSize(20, 20);
    header->addWidget(symbol);
    QLabel *name = SheetParts::label(imageError.filename, int(Style::TextRole::headline), false, this);
    name->setObjectName(QStringLiteral("errorFilename"));
    name->setWordWrap(true);
    header->addWidget(name, 1);
    column->addLayout(header);

    auto *texts = new QVBoxLayout;
    // The 28-pixel left inset equals the 20-pixel icon plus the 8-pixel header spacing, so the
    // texts line up under the filename.
    texts->setContentsMargins(28, 0, 0, 0);
    texts->setSpacing(4);
    // When both texts are empty the block holds no widgets, and the row shows only the icon and
    // the filename.
    if (!imageError.errorText.isEmpty()) {
        QLabel *text = SheetParts::label(imageError.errorText, int(Style::TextRole::body), false, this);
        text->setObjectName(QStringLiteral("errorText"));
        text->setWordWrap(true);
        // Only the error text can be selected with the mouse so it can be copied; the suggestion
        // label cannot.
        text->setTextInteractionFlags(Qt::TextSelectableByMouse);
        texts->addWidget(text);
    }
    if (!imageError.recoverySuggestion.isEmpty()) {
        QLabel *hint = SheetParts::label(imageError.recoverySuggestion, int(Style::TextRole::caption), true, this);
        hint->setObjectName(QStringLiteral("recoverySuggestion"));
        hint->setWordWrap(true);
        hint->setContentsMargins(0, 2, 0, 0);
        texts->addWidget(hint);
    }
    column->addLayout(texts);
}
