#pragma once

#include "models/DisplayItem.h"
#include "platform/OpenWith.h"

#include <QObject>

#include <functional>

class ExplorerPaneState;
class PaneFileCommands;
class PaneSelectionController;
class QAbstractItemView;
class QMenu;
class QWidget;

// The two context menus of a pane, built afresh each time one is asked for:
// the item menu of a cell or row, and the background menu of the empty space
// of the grid and the list and of the empty-folder view. A right click leaves
// the selection as it is. Which entries show, in which order and when they
// are enabled follows the pane's state at that moment.
class PaneContextMenus : public QObject
{
    Q_OBJECT
public:
    using ApplicationLister = std::function<QList<OpenWith::Application>(const QString &path)>;
    using ApplicationLauncher = std::function<void(const QString &id, const QString &path)>;
    // Asks for an application file; empty when cancelled.
    using ApplicationChooser = std::function<QString(QWidget *parent)>;

    // Applications beyond this many are counted, not offered.
    static constexpr int shownApplications = 10;

    PaneContextMenus(ExplorerPaneState &state, PaneSelectionController &selection, PaneFileCommands &commands,
                     std::function<void(const DisplayItem &)> showInfo, QObject *parent = nullptr);

    // Replaceable desktop services (GIO and a file dialog by default).
    void setApplicationLister(ApplicationLister lister) { m_lister = std::move(lister); }
    void setApplicationLauncher(ApplicationLauncher launcher) { m_launcher = std::move(launcher); }
    void setApplicationChooser(ApplicationChooser chooser) { m_chooser = std::move(chooser); }

    // Shows the menus on right clicks: the item's over a cell or row, the
    // background's elsewhere.
    void attachItemView(QAbstractItemView *view);
    void attachBackground(QWidget *widget);

    QMenu *backgroundMenu(QWidget *parent);
    QMenu *itemMenu(const DisplayItem &item, QWidget *parent);

    // The Open With entries for `applications`: the first ten, then
    // "<n> more apps..." when there are more, then "Other...".
    static void fillOpenWith(QMenu *menu, const QList<OpenWith::Application> &applications,
                             const std::function<void(const OpenWith::Application &)> &open,
                             const std::function<void()> &other);

private:
    void addOpenWith(QMenu *menu, const QString &path);
    QMenu *viewMenu(QMenu *parent);
    QMenu *filterMenu(QMenu *parent);

    ExplorerPaneState &m_state;
    PaneSelectionController &m_selection;
    PaneFileCommands &m_commands;
    std::function<void(const DisplayItem &)> m_showInfo;
    ApplicationLister m_lister;
    ApplicationLauncher m_launcher;
    ApplicationChooser m_chooser;
};
