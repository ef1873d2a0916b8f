#pragma once

#include <QObject>

class ExplorerPaneState;
class PaneSelectionController;

// The menu commands a pane answers, arriving as notifications: refreshing
// (every pane), selecting all and switching grid and list (the active pane
// only). Commands that change files are answered elsewhere.
class PaneCommandHandlers : public QObject
{
    Q_OBJECT
public:
    PaneCommandHandlers(ExplorerPaneState &state, PaneSelectionController &selection, QObject *parent = nullptr);
};
