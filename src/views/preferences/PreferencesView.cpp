/*
 * Assembles the settings window content as a document-mode tab widget holding the five preference
 * tabs, each with a symbol icon. The AI tab is kept in a member and given an onManageModels
 * callback that opens the model manager over this window. The widget's size is fixed once all the
 * tabs exist.
 */
#include "views/preferences/PreferencesView.h"

#include "views/ai/ModelManagerView.h"

#include "state/AppState.h"
#include "views/ai/AIAnalysisPreferencesView.h"
#include "views/preferences/AppearancePreferencesView.h"
#include "views/preferences/BehaviorPreferencesView.h"
#include "views/preferences/GeneralPreferencesView.h"
#include "views/preferences/TemplatePreferencesView.h"
#include "views/style/Symbols.h"

#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

PreferencesView::PreferencesView(AppState &appState, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("preferencesView"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_tabs = new QTabWidget(this);
    m_tabs->setDocumentMode(true);
    m_tabs->addTab(new GeneralPreferencesView(m_tabs), Style::symbolIcon(QStringLiteral("gearshape")),
                   QStringLiteral("General"));
    m_tabs->addTab(new AppearancePreferencesView(m_tabs), Style::symbolIcon(QStringLiteral("paintbrush")),
                   QStringLiteral("Appearance"));
    m_tabs->addTab(new BehaviorPreferencesView(m_tabs), Style::symbolIcon(QStringLiteral("hand.point.up.left")),
                   QStringLiteral("Behavior"));
    // The template tab and the AI tab use services reached through appState, which is held by
    // reference, so it must outlive this view.
    m_tabs->addTab(new TemplatePreferencesView(appState.templateService(), m_tabs),
                   Style::symbolIcon(QStringLiteral("list.bullet.rectangle")), QStringLiteral("Templates"));
    m_aiAnalysis = new AIAnalysisPreferencesView(appState, nullptr, m_tabs);
    // window() is looked up when the callback runs, so the manager opens over the top-level window
    // of that moment.
    m_aiAnalysis->onManageModels = [this, &appState] { ModelManagerView::open(appState, window()); };
    m_tabs->addTab(m_aiAnalysis, Style::symbolIcon(QStringLiteral("wand.and.stars")), QStringLiteral("AI Analysis"));
    // The fixed size below is computed only after all five tabs are added, so the tab bar's size
    // hint covers every title and icon.
    layout->addWidget(m_tabs);
    // 500 points wide unless the five tabs need more: none is cut off or
    // scrolled out of view.
    setFixedSize(qMax(fixedWidth, m_tabs->tabBar()->sizeHint().width()), fixedHeight);
}
