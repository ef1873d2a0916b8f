#pragma once

#include "models/CommandAction.h"

#include <QHash>
#include <QMetaType>
#include <QStringList>
#include <QUuid>

// One entry of the palette's fixed command table. Its identity is its `id`,
// made when the command is built: two commands are equal when their ids are,
// whatever their other fields.
struct Command
{
    QUuid id;
    QString name;
    QStringList keywords; // lower case, in table order
    QString icon;         // symbol name
    CommandAction action = CommandAction::rename;

    // The command's rank for a query: the first test that holds of name
    // equals (100), starts with (80), contains (60), then some keyword equals
    // (70), starts with (50), contains (30); 0 when none holds. Both sides are
    // compared as search keys (SearchText::key), the query as typed otherwise.
    int relevanceScore(const QString &query) const;
    // The same with the query already turned into a search key.
    int relevanceScoreForKey(const QString &queryKey) const;

    bool operator==(const Command &other) const { return id == other.id; }
};

inline size_t qHash(const Command &command, size_t seed = 0)
{
    return qHash(command.id, seed);
}

Q_DECLARE_METATYPE(Command)
