/*
 * Builds the palette's resting panel from top to bottom: a Quick Actions heading over a row of
 * four hint items, a plain horizontal rule, then an info symbol with a caption line. Margins and
 * gaps are 20 points, and a final stretch pushes everything to the top. Only a minimum height is
 * set, so the panel can grow with the palette.
 */
#include "views/search/SearchHintPanel.h"

#include "views/search/SearchHintItem.h"
#include "views/search/SearchViewStyle.h"
#include "views/style/ColorStyle.h"
#include "views/style/TextStyle.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

SearchHintPanel::SearchHintPanel(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("searchHintPanel"));
    setMinimumHeight(minimumPanelHeight);
    const QColor secondary = Style::color(Style::ColorRole::secondary, palette());
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 20, 20, 20);
    layout->setSpacing(20);

    auto *actions = new QVBoxLayout;
    actions->setSpacing(12);
    auto *heading = new QLabel(QStringLiteral("Quick Actions"), this);
    heading->setFont(Style::font(Style::TextRole::subheadline, QFont::DemiBold));
    SearchViewStyle::setTextColor(heading, secondary);
    actions->addWidget(heading);
    auto *items = new QHBoxLayout;
    items->setSpacing(10);
    // Each pair is a symbol name and the word shown beside it; the items are labels only and carry
    // no action.
    const std::pair<const char *, const char *> quickActions[] = {
        {"pencil", "rename"}, {"folder", "move"}, {"doc.on.doc", "copy"}, {"trash", "delete"}};
    for (const auto &[symbol, text] : quickActions)
        items->addWidget(new SearchHintItem(QString::fromLatin1(symbol), QString::fromLatin1(text), this));
    // The stretch packs the fixed-size items at the left instead of spreading them across the
    // width.
    items->addStretch(1);
    actions->addLayout(items);
    layout->addLayout(actions);

    auto *divider = new QFrame(this);
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Plain);
    divider->setForegroundRole(QPalette::Mid);
    layout->addWidget(divider);

    auto *info = new QHBoxLayout;
    info->setSpacing(6);
    const QFont caption = Style::font(Style::TextRole::caption);
    info->addWidget(
        SearchViewStyle::symbolLabel(QStringLiteral("info.circle"), QFontMetrics(caption).ascent(), secondary, this));
    auto *hint = new QLabel(QStringLiteral("Search for files by name or EXIF metadata"), this);
    hint->setFont(caption);
    SearchViewStyle::setTextColor(hint, secondary);
    info->addWidget(hint);
    info->addStretch(1);
    layout->addLayout(info);
    layout->addStretch(1);
}
