/*
 * Tracks at most one running transfer per pane as an optional progress record. begin fills an
 * empty slot, advance raises its done count, and end clears it; each emits changed for that pane
 * only when something changed. text turns a record into its status line.
 */
#include "state/TransferActivity.h"

TransferActivity::TransferActivity(QObject *parent) : QObject(parent) {}

bool TransferActivity::begin(PaneIdentifier pane, Kind kind, int total)
{
    std::optional<Progress> &current = slot(pane);
    // A second transfer in the same pane is refused while one is running: the caller gets false
    // and nothing changes.
    if (current)
        return false;
    current = Progress{kind, 0, total};
    Q_EMIT changed(pane);
    return true;
}

void TransferActivity::advance(PaneIdentifier pane, int done)
{
    std::optional<Progress> &current = slot(pane);
    // A count that arrives late, or out of order, never moves the bar back.
    if (!current || done <= current->done)
        return;
    // The count is clamped to the total, so done 12 with total 10 shows 10 of 10.
    current->done = qMin(done, current->total);
    Q_EMIT changed(pane);
}

void TransferActivity::end(PaneIdentifier pane)
{
    std::optional<Progress> &current = slot(pane);
    if (!current)
        return;
    current.reset();
    Q_EMIT changed(pane);
}

QString TransferActivity::text(const Progress &progress)
{
    QString verb;
    switch (progress.kind) {
    case Kind::copy:
        verb = QStringLiteral("Copying");
        break;
    case Kind::move:
        verb = QStringLiteral("Moving");
        break;
    case Kind::trash:
        verb = QStringLiteral("Moving to Trash");
        break;
    case Kind::duplicate:
        verb = QStringLiteral("Duplicating");
        break;
    case Kind::undo:
        verb = QStringLiteral("Undoing");
        break;
    case Kind::redo:
        verb = QStringLiteral("Redoing");
        break;
    }
    // A total of zero or less means the count is unknown, so the text is just the verb and an
    // ellipsis, such as "Copying…". Otherwise it reads like "Copying… 3 of 10 done".
    if (progress.total <= 0)
        return verb + QStringLiteral("…");
    return QStringLiteral("%1… %2 of %3 done").arg(verb).arg(progress.done).arg(progress.total);
}
