#pragma once

#include <QString>
#include <QStringList>

#include <functional>

// A copy or move held back until the user has answered the conflict dialog:
// the sources in transfer order, the folder that receives them, whether they
// are moved, and the originator's step after a successful transfer (a paste
// empties a cut clipboard and reloads; a drop does its own).
struct PendingOperation
{
    QStringList urls;
    QString destination;
    bool isMove = false;
    std::function<void()> onComplete;
};
