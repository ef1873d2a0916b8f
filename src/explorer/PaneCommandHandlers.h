#pragma once

#include <QObject>

class ExplorerPaneState;
class PaneAnalysisRoad;
class PaneSelectionController;

// The menu commands a pane answers, arriving as notifications: refreshing
// (every pane), selecting all and switching grid and list (the active pane
// only), and starting an analysis of the selected images (the active pane
// only, through its analysis road). Commands that change files are answered
// elsewhere.
class PaneCommandHandlers : public QObject
{
    Q_OBJECT
public:
    PaneCommandHandlers(ExplorerPaneState &state, PaneSelectionController &selection, QObject *parent = nullptr);

    PaneAnalysisRoad &analysisRoad() const { return *m_analysisRoad; }

private:
    PaneAnalysisRoad *m_analysisRoad = nullptr;
};
