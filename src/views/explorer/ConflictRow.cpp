/*
 * Builds one conflict row: a headline with a document symbol and the destination's file name, then
 * two columns joined by an arrow. column() adds a size line and a date line to a column only when
 * the size is present or the date valid. columnTexts() applies the same rule and the same formats
 * to give plain strings, so its texts match what the widget shows.
 */
#include "views/explorer/ConflictRow.h"

#include "views/explorer/ItemText.h"
#include "views/sidebar/ElidedLabel.h"
#include "views/style/Labels.h"

#include "platform/ByteCountFormat.h"
#include "platform/DateFormat.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {
constexpr int smallSymbolSize = 10;
constexpr int nameSymbolSize = 16;
} // namespace

// The strings follow the column's order: label, size when present, date when valid. A conflict
// with neither gives just the label.
QStringList ConflictRow::columnTexts(const QString &label, const std::optional<qint64> &size, const QDateTime &date)
{
    QStringList texts{label};
    if (size)
        texts.append(ByteCountFormat::format(*size));
    if (date.isValid())
        texts.append(DateFormat::format(date, DateFormat::Style::medium, DateFormat::Style::shortStyle));
    return texts;
}

ConflictRow::ConflictRow(const FileSystemService::ConflictInfo &conflict, QWidget *parent) : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);

    auto *nameRow = new QHBoxLayout;
    nameRow->addWidget(Style::symbolLabel(QStringLiteral("doc.fill"), nameSymbolSize,
                                          Style::color(Style::ColorRole::secondary), this));
    // Only the destination's last path component is shown. Middle elision keeps both the start of
    // a long name and its end in view.
    auto *name =
        new ElidedLabel(ItemText::displayable(QFileInfo(conflict.destinationURL).fileName()), Qt::ElideMiddle, this);
    name->setObjectName(QStringLiteral("conflictName"));
    name->setFont(Style::font(Style::TextRole::headline));
    nameRow->addWidget(name, 1);
    layout->addLayout(nameRow);

    auto *sides = new QHBoxLayout;
    // The columns sit 24 pixels in from the name row and 40 pixels apart, and the trailing stretch
    // keeps both packed to the left.
    sides->setContentsMargins(24, 0, 0, 0);
    sides->setSpacing(40);
    sides->addWidget(column(QStringLiteral("Existing"), conflict.existingFileSize, conflict.existingFileDate));
    sides->addWidget(
        Style::symbolLabel(QStringLiteral("arrow.right"), 12, Style::color(Style::ColorRole::secondary), this), 0,
        Qt::AlignVCenter);
    sides->addWidget(column(QStringLiteral("New"), conflict.sourceFileSize, conflict.sourceFileDate));
    sides->addStretch(1);
    layout->addLayout(sides);
}

QWidget *ConflictRow::column(const QString &label, const std::optional<qint64> &size, const QDateTime &date)
{
    auto *column = new QWidget(this);
    auto *layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    const QColor secondary = Style::color(Style::ColorRole::secondary);
    layout->addWidget(Style::label(label, Style::TextRole::caption, Style::ColorRole::secondary, column));
    // The lambda captures layout, column and the colour by reference, which holds because it is
    // only called within this method.
    auto addValue = [&](const QString &symbol, const QString &text) {
        auto *row = new QHBoxLayout;
        row->setSpacing(4);
        row->addWidget(Style::symbolLabel(symbol, smallSymbolSize, secondary, column));
        row->addWidget(Style::label(text, Style::TextRole::caption, Style::ColorRole::primary, column));
        row->addStretch(1);
        layout->addLayout(row);
    };
    if (size)
        addValue(QStringLiteral("archivebox.fill"), ByteCountFormat::format(*size));
    if (date.isValid())
        addValue(QStringLiteral("clock.fill"),
                 DateFormat::format(date, DateFormat::Style::medium, DateFormat::Style::shortStyle));
    return column;
}
