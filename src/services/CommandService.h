#pragma once

#include "models/Command.h"
#include "models/SearchResult.h"

#include <QList>
#include <QObject>

// The command half of the search palette: the fourteen built-in commands,
// registered once at start-up, and their search. A search keeps the commands
// whose name or one of whose keywords contains the query and ranks them by
// Command::relevanceScore, ties in table order; an empty query gives the
// whole table. Queries are taken as typed (no trimming).
//
// Threads: the UI thread; every search runs to completion inside the call.
class CommandService : public QObject
{
    Q_OBJECT
public:
    explicit CommandService(QObject *parent = nullptr);

    // Empty until registerCommands() runs.
    const QList<Command> &commands() const { return m_commands; }
    // Replaces the commands by the table, each with a new id, in one step.
    void registerCommands();

    QList<Command> searchCommands(const QString &query) const;
    // One command row per command of searchCommands(query), in its order.
    QList<SearchResult> searchResults(const QString &query) const;

    static SearchResult commandResult(const Command &command);

Q_SIGNALS:
    void commandsChanged();

private:
    QList<Command> m_commands;
};
