/*
 * Shows a summary of the pane's selected files. The whole body is rebuilt from
 * PaneBarTexts::selectionSummary whenever this pane's selection or the selected file's metadata
 * changes. refresh deletes the previous body widget, with all its children, and creates a new one
 * below the permanent divider, then picks one of two builders by the content's kind. Both builders
 * need the m_body and m_row that refresh has just created, because they parent every widget to
 * m_body and add to m_row. m_spinner is non-null only when a one-file body was built while
 * metadata was loading.
 */
#include "views/explorer/SelectionSummaryBar.h"

#include "views/explorer/ItemText.h"
#include "views/explorer/SummaryBadge.h"
#include "views/preview/BusySpinner.h"
#include "views/sidebar/ElidedLabel.h"
#include "views/style/Labels.h"

#include "explorer/ExplorerPaneState.h"
#include "state/AppState.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {
constexpr int spinnerSize = 12;
constexpr double spinnerScale = 0.5;
constexpr double bulletOpacity = 0.5;
} // namespace

SelectionSummaryBar::SelectionSummaryBar(ExplorerPaneState &state, QWidget *parent) : QWidget(parent), m_state(state)
{
    setObjectName(QStringLiteral("selectionSummaryBar"));
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Window);
    // The divider above belongs to the bar, so it goes when the bar hides.
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(Style::divider(this));
    connect(&state.appState().selectionState(), &SelectionState::paneSelectionChanged, this,
            [this](PaneIdentifier pane) {
                if (pane == m_state.pane())
                    refresh();
            });
    connect(&state, &ExplorerPaneState::selectedMetadataChanged, this, &SelectionSummaryBar::refresh);
    refresh();
}

void SelectionSummaryBar::refresh()
{
    // The content is cached, so content() returns exactly what is shown.
    m_content =
        PaneBarTexts::selectionSummary(m_state.selection(), m_state.selectionTotals(), m_state.selectedFileMetadata());
    // Deleting the body also deletes the spinner frame inside it, so m_spinner is reset here
    // rather than left pointing at a deleted widget.
    delete m_body;
    m_body = nullptr;
    m_spinner = nullptr;
    // Visibility is set before the early return, so a bar with nothing to show leaves no gap.
    setVisible(m_content.kind != PaneBarTexts::SelectionSummaryContent::Kind::none);
    if (m_content.kind == PaneBarTexts::SelectionSummaryContent::Kind::none)
        return;
    m_body = new QWidget(this);
    m_row = new QHBoxLayout(m_body);
    m_row->setContentsMargins(12, 8, 12, 8);
    m_row->setSpacing(16);
    // The body goes after the divider, which stays at index 0 of the vertical layout.
    layout()->addWidget(m_body);
    if (m_content.kind == PaneBarTexts::SelectionSummaryContent::Kind::oneFile)
        buildOneFile();
    else
        buildSeveralFiles();
}

void SelectionSummaryBar::buildOneFile()
{
    auto *left = new QVBoxLayout;
    left->setSpacing(2);
    auto *title = new QHBoxLayout;
    title->setSpacing(8);
    // Middle elision keeps both the start and the end of a long name readable.
    auto *name = new ElidedLabel(ItemText::displayable(m_content.name), Qt::ElideMiddle, m_body);
    name->setObjectName(QStringLiteral("summaryName"));
    name->setFont(Style::font(Style::TextRole::caption, QFont::Medium));
    // Stretch 1 gives the name the spare width, so the name is shortened before the bullet or the
    // size.
    title->addWidget(name, 1);
    QColor bulletColor = Style::color(Style::ColorRole::secondary);
    bulletColor.setAlphaF(bulletColor.alphaF() * bulletOpacity);
    title->addWidget(
        Style::label(QStringLiteral("\u2022"), Style::font(Style::TextRole::caption), bulletColor, m_body));
    title->addWidget(Style::label(m_content.size, Style::TextRole::caption, Style::ColorRole::secondary, m_body));
    // The spinner reflects the loading state at the time of the rebuild; it only goes away on the
    // next refresh.
    if (m_state.isLoadingMetadata()) {
        // A half-size spinner, centred in its own small frame.
        auto *frame = new QWidget(m_body);
        frame->setObjectName(QStringLiteral("metadataSpinner"));
        frame->setFixedSize(spinnerSize, spinnerSize);
        auto *centre = new QHBoxLayout(frame);
        centre->setContentsMargins(0, 0, 0, 0);
        centre->addWidget(new BusySpinner(spinnerScale, QColor(), frame), 0, Qt::AlignCenter);
        title->addWidget(frame);
        m_spinner = frame;
    }
    left->addLayout(title);
    // The facts row appears only once metadata exists.
    if (m_state.selectedFileMetadata()) {
        auto *facts = new QHBoxLayout;
        facts->setSpacing(8);
        for (const PaneBarTexts::Badge &badge : std::as_const(m_content.facts))
            facts->addWidget(new SummaryBadge(badge.symbol, badge.text, m_body));
        facts->addStretch(1);
        left->addLayout(facts);
    }
    m_row->addLayout(left, 1);
    // The exposure values sit on the right, outside the stretching left column.
    if (!m_content.exposure.isEmpty()) {
        auto *exposure = new QHBoxLayout;
        exposure->setSpacing(10);
        for (const PaneBarTexts::ExposureValue &value : std::as_const(m_content.exposure)) {
            auto *pair = new QHBoxLayout;
            pair->setSpacing(1);
            // A value with an empty label is shown on its own.
            if (!value.label.isEmpty())
                pair->addWidget(
                    Style::label(value.label, Style::TextRole::caption2, Style::ColorRole::secondary, m_body));
            pair->addWidget(Style::label(ItemText::displayable(value.value),
                                         Style::font(Style::TextRole::caption, QFont::Medium),
                                         Style::color(Style::ColorRole::primary), m_body));
            exposure->addLayout(pair);
        }
        m_row->addLayout(exposure);
    }
}

void SelectionSummaryBar::buildSeveralFiles()
{
    auto *count = new QHBoxLayout;
    count->setSpacing(8);
    count->addWidget(Style::symbolLabel(QStringLiteral("photo.on.rectangle.angled"), 12,
                                        Style::color(Style::ColorRole::accent), m_body));
    count->addWidget(Style::label(m_content.filesSelected, Style::font(Style::TextRole::caption, QFont::Medium),
                                  Style::color(Style::ColorRole::primary), m_body));
    m_row->addLayout(count);
    if (!m_content.typeBadges.isEmpty()) {
        auto *badges = new QHBoxLayout;
        badges->setSpacing(8);
        for (const PaneBarTexts::Badge &badge : std::as_const(m_content.typeBadges))
            badges->addWidget(new SummaryBadge(badge.symbol, badge.text, m_body));
        m_row->addLayout(badges);
    }
    // The stretch pushes the total size to the right edge.
    m_row->addStretch(1);
    m_row->addWidget(Style::label(m_content.totalSize, Style::font(Style::TextRole::caption, QFont::Medium),
                                  Style::color(Style::ColorRole::secondary), m_body));
}

QSize SelectionSummaryBar::minimumSizeHint() const
{
    // Width 0 lets the pane narrow the bar freely; the height still comes from the layout.
    return {0, QWidget::minimumSizeHint().height()};
}
