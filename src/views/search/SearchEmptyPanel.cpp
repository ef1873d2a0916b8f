/*
 * Builds a fixed-height panel: a magnifying-glass symbol above a headline title and a secondary
 * subtitle, both centred horizontally.
 */
#include "views/search/SearchEmptyPanel.h"

#include "views/search/SearchViewStyle.h"
#include "views/style/ColorStyle.h"
#include "views/style/TextStyle.h"

#include <QLabel>
#include <QVBoxLayout>

namespace {
constexpr int symbolSize = 44;
} // namespace

SearchEmptyPanel::SearchEmptyPanel(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("searchEmptyPanel"));
    setFixedHeight(panelHeight);
    auto *layout = new QVBoxLayout(this);
    layout->setSpacing(16);
    // The stretches of factor 1 above and below share the free height equally, so the group stays
    // vertically centred in the 180 points whatever the font sizes.
    layout->addStretch(1);
    layout->addWidget(SearchViewStyle::symbolLabel(QStringLiteral("magnifyingglass"), symbolSize,
                                                   SearchViewStyle::quaternary(palette()), this),
                      0, Qt::AlignHCenter);
    // A nested layout keeps title and subtitle 4 points apart, tighter than the 16 points between
    // the symbol and the texts.
    auto *texts = new QVBoxLayout;
    texts->setSpacing(4);
    auto *title = new QLabel(QStringLiteral("No results found"), this);
    title->setFont(Style::font(Style::TextRole::headline));
    texts->addWidget(title, 0, Qt::AlignHCenter);
    auto *subtitle = new QLabel(QStringLiteral("Try a different search term"), this);
    subtitle->setFont(Style::font(Style::TextRole::subheadline));
    SearchViewStyle::setTextColor(subtitle, Style::color(Style::ColorRole::secondary, palette()));
    texts->addWidget(subtitle, 0, Qt::AlignHCenter);
    layout->addLayout(texts);
    layout->addStretch(1);
}
