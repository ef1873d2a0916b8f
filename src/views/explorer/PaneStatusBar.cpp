/*
 * Builds a pane's bottom status row and redraws it from two sources: the pane's folder statistics
 * and the app-wide transfer activity, filtered to this pane. The constructor creates all labels
 * once. After that, refresh only changes texts and visibility and never adds or removes widgets.
 * Transfer progress takes precedence: while it exists, every statistics part stays hidden. Each
 * refresh first hides the parts listed in m_parts and then shows only those with content.
 */
#include "views/explorer/PaneStatusBar.h"

#include "views/preview/BusySpinner.h"
#include "views/style/Labels.h"

#include "explorer/ExplorerPaneState.h"
#include "explorer/PaneBarTexts.h"
#include "state/AppState.h"

#include <QHBoxLayout>
#include <QLabel>

namespace {
constexpr int symbolSize = 12;
constexpr double bulletOpacity = 0.5;
} // namespace

PaneStatusBar::PaneStatusBar(ExplorerPaneState &state, QWidget *parent) : QWidget(parent), m_state(state)
{
    setObjectName(QStringLiteral("statusBar"));
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Window);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(12, 6, 12, 6);
    layout->setSpacing(16);
    const QColor secondary = Style::color(Style::ColorRole::secondary);
    QColor bulletColor = secondary;
    // Bullets use half the secondary colour's alpha; for example, an opaque secondary (alpha 1.0)
    // gives bullets of alpha 0.5.
    bulletColor.setAlphaF(bulletColor.alphaF() * bulletOpacity);
    auto text = [this](const QColor &color) {
        return Style::label(QString(), Style::font(Style::TextRole::caption), color, this);
    };
    // Groups an icon and its label in a tight 4 px sub-row inside the 16 px-spaced main row.
    auto pair = [layout](QWidget *icon, QLabel *label) {
        auto *row = new QHBoxLayout;
        row->setSpacing(4);
        row->addWidget(icon);
        row->addWidget(label);
        layout->addLayout(row);
    };
    // The scale maps the spinner's normal size onto 12 px, i.e. 12 / kNormalSize.
    m_spinner = new BusySpinner(double(symbolSize) / BusySpinner::kNormalSize, secondary, this);
    m_transfer = text(secondary);
    m_transfer->setObjectName(QStringLiteral("transferProgress"));
    pair(m_spinner, m_transfer);
    m_itemIcon = Style::symbolLabel(QStringLiteral("doc.on.doc"), symbolSize, secondary, this);
    m_items = text(secondary);
    pair(m_itemIcon, m_items);
    m_firstBullet = text(bulletColor);
    m_firstBullet->setText(QStringLiteral("\u2022"));
    layout->addWidget(m_firstBullet);
    m_counts = text(secondary);
    layout->addWidget(m_counts);
    m_secondBullet = text(bulletColor);
    m_secondBullet->setText(QStringLiteral("\u2022"));
    layout->addWidget(m_secondBullet);
    m_sizeIcon = Style::symbolLabel(QStringLiteral("internaldrive"), symbolSize, secondary, this);
    m_size = text(secondary);
    pair(m_sizeIcon, m_size);
    // The stretch pushes the free-space pair to the right edge.
    layout->addStretch(1);
    m_availableIcon = Style::symbolLabel(QStringLiteral("opticaldiscdrive"), symbolSize, secondary, this);
    m_available = text(secondary);
    pair(m_availableIcon, m_available);
    // Listed in layout order, so shownTexts reads left to right; the spinner and transfer label
    // are left out because refresh handles them separately.
    m_parts = {m_itemIcon, m_items, m_firstBullet,   m_counts,   m_secondBullet,
               m_sizeIcon, m_size,  m_availableIcon, m_available};
    // The bar keeps its height when it has nothing to say.
    setMinimumHeight(layout->contentsMargins().top() + layout->contentsMargins().bottom() +
                     QFontMetrics(Style::font(Style::TextRole::caption)).height());

    connect(&state, &ExplorerPaneState::folderStatsChanged, this, &PaneStatusBar::refresh);
    // The signal carries a pane identifier; changes for other panes are ignored.
    connect(&state.appState().transferActivity(), &TransferActivity::changed, this, [this](PaneIdentifier pane) {
        if (pane == m_state.pane())
            refresh();
    });
    refresh();
}

void PaneStatusBar::refresh()
{
    const std::optional<FolderStats> &stats = m_state.folderStats();
    // Everything is hidden first, so parts from earlier statistics do not stay visible when the
    // new content lacks them.
    for (QWidget *part : std::as_const(m_parts))
        part->setVisible(false);
    const std::optional<TransferActivity::Progress> &work =
        m_state.appState().transferActivity().progress(m_state.pane());
    m_spinner->setVisible(work.has_value());
    m_transfer->setVisible(work.has_value());
    if (work) {
        // The folder's figures are about to change; the work says what is going on.
        m_transfer->setText(TransferActivity::text(*work));
        return;
    }
    // Clears the old progress text once the transfer is over.
    m_transfer->clear();
    if (!stats)
        return;
    const PaneBarTexts::StatusBarContent content = PaneBarTexts::statusBar(*stats);
    m_items->setText(content.itemCount);
    m_itemIcon->setVisible(true);
    m_items->setVisible(true);
    // Each optional part brings its own separator: the first bullet comes with the counts, the
    // second with the total size, even if the counts are absent.
    if (content.fileCount) {
        m_counts->setText(*content.fileCount);
        m_firstBullet->setVisible(true);
        m_counts->setVisible(true);
    }
    if (content.totalSize) {
        m_size->setText(*content.totalSize);
        m_secondBullet->setVisible(true);
        m_sizeIcon->setVisible(true);
        m_size->setVisible(true);
    }
    if (content.available) {
        m_available->setText(*content.available);
        m_availableIcon->setVisible(true);
        m_available->setVisible(true);
    }
}

QStringList PaneStatusBar::shownTexts() const
{
    QStringList texts;
    // isHidden checks only the widget's own flag, unlike isVisible, which is false while any
    // ancestor is hidden, so this works before the bar is shown.
    if (!m_transfer->isHidden() && !m_transfer->text().isEmpty())
        texts.append(m_transfer->text());
    // Only labels with non-empty text count, so the bullets are included.
    for (QWidget *part : m_parts) {
        auto *label = qobject_cast<QLabel *>(part);
        if (label && !label->isHidden() && !label->text().isEmpty())
            texts.append(label->text());
    }
    return texts;
}

QSize PaneStatusBar::minimumSizeHint() const
{
    // Width 0 lets the pane narrow the bar freely; the height still comes from the layout.
    return {0, QWidget::minimumSizeHint().height()};
}
