#pragma once

#include <QObject>

class ExplorerPaneState;
class PaneFileCommands;
class PaneSelectionController;

// The menu commands a pane answers, arriving as notifications. Refreshing
// reloads every pane; the others act in the active pane only, at the moment
// they arrive, so a menu command never acts twice: selecting all, switching
// grid and list, pasting and creating a folder, and (with a selection)
// deleting, copying and cutting.
class PaneCommandHandlers : public QObject
{
    Q_OBJECT
public:
    PaneCommandHandlers(ExplorerPaneState &state, PaneSelectionController &selection, PaneFileCommands &files,
                        QObject *parent = nullptr);
};
