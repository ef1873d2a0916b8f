/*
 * Lays out one row of the template list: the name, DemiBold when selected, above a line of icon
 * badges, one per step the template takes, or a tertiary "Empty" caption when it takes none.
 * badges() is static, so the row and any other caller derive the same words in the same order.
 */
#include "views/templates/TemplateRow.h"

#include "views/templates/TemplateWidgets.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

using namespace TemplateWidgets;

// The order of the checks fixes the badge order: a template that renames and resizes gives
// "Rename", "Resize".
QStringList TemplateRow::badges(const Template &templateValue)
{
    QStringList words;
    if (templateValue.renames())
        words.append(QStringLiteral("Rename"));
    if (templateValue.organizes())
        words.append(QStringLiteral("Organize"));
    if (templateValue.resizes())
        words.append(QStringLiteral("Resize"));
    if (templateValue.hasMetadataAdjustments())
        words.append(QStringLiteral("Metadata"));
    return words;
}

TemplateRow::TemplateRow(const Template &templateValue, bool isSelected, QWidget *parent) : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 4, 6, 4);
    layout->setSpacing(6);
    layout->addWidget(label(templateValue.name,
                            Style::font(Style::TextRole::subheadline, isSelected ? QFont::DemiBold : QFont::Normal),
                            Style::ColorRole::primary));
    auto *row = new QHBoxLayout;
    row->setSpacing(6);
    // The keys must match the words badges() returns, since each icon is looked up by that word.
    static const QHash<QString, QString> symbols{
        {QStringLiteral("Rename"), QStringLiteral("pencil")},
        {QStringLiteral("Organize"), QStringLiteral("folder")},
        {QStringLiteral("Resize"), QStringLiteral("arrow.down.right.and.arrow.up.left")},
        {QStringLiteral("Metadata"), QStringLiteral("tag")}};
    const QStringList words = badges(templateValue);
    for (const QString &word : words)
        row->addWidget(
            symbolLabel(symbols.value(word), word, Style::TextRole::caption2, Style::ColorRole::secondary, 3));
    // Only a template with none of the four steps gets the "Empty" caption instead of badges.
    if (words.isEmpty())
        row->addWidget(label(QStringLiteral("Empty"), Style::TextRole::caption2, Style::ColorRole::tertiary));
    row->addStretch();
    layout->addLayout(row);
}
