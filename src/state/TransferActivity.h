#pragma once

#include "state/AppEnums.h"

#include <QObject>
#include <QString>

#include <optional>

// Which panes have file work under way (a copy, move, trashing or duplicate
// they started, or an undo or redo, which may touch either pane's folder) and
// how far it has got. While a pane is busy its commands that change files are
// off; the status bar shows the work, and Undo and Redo wait until no pane is
// busy. It lives with the application state, not with a pane, so a pane
// rebuilt by a layout change still knows of the work its predecessor started.
// Used on the UI thread only.
class TransferActivity : public QObject
{
    Q_OBJECT
public:
    enum class Kind
    {
        copy,
        move,
        trash,
        duplicate,
        undo,
        redo
    };

    struct Progress
    {
        Kind kind = Kind::copy;
        int done = 0;
        // 0 when the work is not counted in items.
        int total = 0;
    };

    explicit TransferActivity(QObject *parent = nullptr);

    bool isBusy(PaneIdentifier pane) const { return progress(pane).has_value(); }
    bool isAnyBusy() const { return m_left || m_right; }
    const std::optional<Progress> &progress(PaneIdentifier pane) const
    {
        return pane == PaneIdentifier::right ? m_right : m_left;
    }

    // Marks the pane busy; false (and nothing changes) when it already is.
    bool begin(PaneIdentifier pane, Kind kind, int total);
    // `done` items of the pane's work are finished; ignored once it has ended.
    void advance(PaneIdentifier pane, int done);
    void end(PaneIdentifier pane);

    // What the status bar says, e.g. "Copying… 2 of 5 done".
    static QString text(const Progress &progress);

Q_SIGNALS:
    void changed(PaneIdentifier pane);

private:
    std::optional<Progress> &slot(PaneIdentifier pane) { return pane == PaneIdentifier::right ? m_right : m_left; }

    std::optional<Progress> m_left;
    std::optional<Progress> m_right;
};
