/*
 * Puts the sidebar and the detail column side by side in one splitter, and rebuilds the detail
 * column's inner splitter whenever the layout mode preference changes. `applyLayout` drops the
 * previous splitter together with its panes and preview, builds new parts through the factories,
 * and then `makeShownPaneActive` moves the active pane to a side that is shown. `pane` and
 * `preview` return the pointers set by the latest `applyLayout`.
 */
#include "views/MainView.h"

#include "state/AppState.h"
#include "views/sidebar/SidebarView.h"

#include <QSplitter>
#include <QVBoxLayout>

MainView::MainView(AppState &appState, PaneFactory paneFactory, PreviewFactory previewFactory, QWidget *parent)
    : QWidget(parent), m_appState(appState), m_paneFactory(std::move(paneFactory)),
      m_previewFactory(std::move(previewFactory))
{
    setObjectName(QStringLiteral("mainView"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);

    m_columns = new QSplitter(Qt::Horizontal, this);
    m_columns->setObjectName(QStringLiteral("mainColumns"));
    m_sidebar = new SidebarView(appState, m_columns);
    m_detailColumn = new QWidget(m_columns);
    m_detailColumn->setObjectName(QStringLiteral("detailColumn"));
    auto *detailLayout = new QVBoxLayout(m_detailColumn);
    detailLayout->setContentsMargins(0, 0, 0, 0);
    m_columns->addWidget(m_sidebar);
    m_columns->addWidget(m_detailColumn);
    // The sidebar keeps its width when the window grows; it may be collapsed
    // by dragging the divider to the edge, the detail column never.
    m_columns->setStretchFactor(0, 0);
    // The detail column takes all extra width.
    m_columns->setStretchFactor(1, 1);
    m_columns->setCollapsible(0, true);
    m_columns->setCollapsible(1, false);
    layout->addWidget(m_columns);

    // The first arrangement is built here, which also sets `m_shownLayout` before the signal is
    // connected.
    applyLayout(appState.preferencesState().layoutMode());
    connect(&appState.preferencesState(), &PreferencesState::layoutModeChanged, this, [this](LayoutMode mode) {
        // Assigning the layout already shown keeps the panes as they are.
        if (mode != m_shownLayout)
            applyLayout(mode);
    });
}

bool MainView::showsPane(LayoutMode mode, PaneIdentifier pane)
{
    switch (mode) {
    case LayoutMode::dualExplorer:
        return true;
    case LayoutMode::explorerPreviewRight:
        return pane == PaneIdentifier::left;
    case LayoutMode::previewExplorerLeft:
        return pane == PaneIdentifier::right;
    }
    // Reached only for a value outside the enum; every pane then counts as shown.
    return true;
}

QWidget *MainView::pane(PaneIdentifier pane) const
{
    // Any side other than right maps to the left pane.
    return pane == PaneIdentifier::right ? m_rightPane : m_leftPane;
}

void MainView::focusActivePane()
{
    // Null while the layout hides that side, and then nothing takes focus.
    if (QWidget *shown = pane(m_appState.selectionState().activePane()))
        shown->setFocus(Qt::OtherFocusReason);
}

bool MainView::isSidebarVisible() const
{
    // Both checks are needed: dragging the divider to the edge leaves the sidebar visible with
    // width 0, and `setSidebarVisible(false)` hides it without changing the sizes.
    return m_columns->sizes().constFirst() > 0 && m_sidebar->isVisibleTo(this);
}

void MainView::setSidebarVisible(bool visible)
{
    m_sidebar->setVisible(visible);
    if (visible && m_columns->sizes().constFirst() == 0) {
        // Restoring after the user collapsed it by dragging: give it back its
        // preferred width.
        const int total = m_columns->width();
        const int sidebarWidth = m_sidebar->sizeHint().width();
        // Example: with the columns 1200 wide and a sidebar hint of 220, the sizes become 220 and
        // 980. `qMax` keeps the second size at 0 when the splitter is narrower than the hint.
        m_columns->setSizes({sidebarWidth, qMax(0, total - sidebarWidth)});
    }
}

QWidget *MainView::addPart(QWidget *part, int minimumWidth)
{
    part->setMinimumWidth(minimumWidth);
    m_layoutSplitter->addWidget(part);
    // With collapsing off, the divider stops at `minimumWidth` instead of hiding the part.
    m_layoutSplitter->setCollapsible(m_layoutSplitter->indexOf(part), false);
    return part;
}

void MainView::applyLayout(LayoutMode mode)
{
    // Every arrangement builds its own views; the old ones go with their splitter.
    if (m_layoutSplitter) {
        m_layoutSplitter->hide();
        // Detaching takes the old splitter out of the detail column's layout right away.
        // `deleteLater` waits for the event loop, so the old parts are not destroyed while a call
        // into them may still be running.
        m_layoutSplitter->setParent(nullptr);
        m_layoutSplitter->deleteLater();
    }
    // Cleared first, so a part the new mode lacks reads as null.
    m_leftPane = m_rightPane = m_preview = nullptr;
    m_shownLayout = mode;

    m_layoutSplitter = new QSplitter(Qt::Horizontal, m_detailColumn);
    m_layoutSplitter->setObjectName(QStringLiteral("layoutSplitter"));
    m_layoutSplitter->setChildrenCollapsible(false);
    switch (mode) {
    case LayoutMode::dualExplorer:
        m_leftPane = addPart(m_paneFactory(PaneIdentifier::left), explorerMinimumWidth);
        m_rightPane = addPart(m_paneFactory(PaneIdentifier::right), explorerMinimumWidth);
        break;
    case LayoutMode::explorerPreviewRight:
        m_leftPane = addPart(m_paneFactory(PaneIdentifier::left), explorerBesidePreviewMinimumWidth);
        // Without a preview factory, the left pane is the splitter's only part.
        if (m_previewFactory)
            m_preview = addPart(m_previewFactory(), previewMinimumWidth);
        break;
    case LayoutMode::previewExplorerLeft:
        if (m_previewFactory)
            m_preview = addPart(m_previewFactory(), previewMinimumWidth);
        m_rightPane = addPart(m_paneFactory(PaneIdentifier::right), explorerBesidePreviewMinimumWidth);
        break;
    }
    // The two panes start with equal shares of the width and grow alike,
    // whatever their contents would like (a long path in one pane); only the
    // user's drag of the divider makes them differ.
    for (int i = 0; mode == LayoutMode::dualExplorer && i < m_layoutSplitter->count(); ++i) {
        // Equal stretch together with an ignored horizontal hint makes the panes grow alike,
        // whatever width their contents ask for.
        m_layoutSplitter->setStretchFactor(i, 1);
        QSizePolicy policy = m_layoutSplitter->widget(i)->sizePolicy();
        policy.setHorizontalPolicy(QSizePolicy::Ignored);
        m_layoutSplitter->widget(i)->setSizePolicy(policy);
    }
    if (mode == LayoutMode::dualExplorer)
        m_layoutSplitter->setSizes({equalShare, equalShare});
    m_detailColumn->layout()->addWidget(m_layoutSplitter);
    makeShownPaneActive(mode);
}

void MainView::makeShownPaneActive(LayoutMode mode)
{
    SelectionState &selection = m_appState.selectionState();
    const PaneIdentifier active = selection.activePane();
    if (showsPane(mode, active))
        return;
    // Example: the right pane is active and `explorerPreviewRight` shows only the left one, so the
    // left pane becomes active and `changed` is emitted.
    selection.setActivePane(active == PaneIdentifier::left ? PaneIdentifier::right : PaneIdentifier::left);
    Q_EMIT m_appState.changed();
}
