#pragma once

#include <QString>
#include <QStringList>

#include <functional>

// A copy or move held back until the user has answered the conflict dialog:
// the sources in transfer order, the folder that receives them, whether they
// are moved, and the originator's steps: when the transfer starts (a paste
// takes a cut off the clipboard, so no other paste can take it again), after
// a successful transfer (a paste reloads; a drop does its own), and after one
// that stopped early, with the sources it did not transfer. A drop also
// writes a failed transfer to the log, since its sender is another program.
struct PendingOperation
{
    QStringList urls;
    QString destination;
    bool isMove = false;
    std::function<void()> onComplete;
    std::function<void()> onStart;
    std::function<void(const QStringList &untransferred)> onIncomplete;
    bool logsFailure = false;
};
