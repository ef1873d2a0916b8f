/*
 * Builds the palette's command list from a fixed table and answers searches over it.
 * registerCommands turns each table row into a Command with a fresh id and stores the whole list
 * in m_commands. That list is the only state, and every search reads it. searchCommands scores
 * each command against one normalized key, keeps the scores above zero and sorts them from best to
 * worst. searchResults wraps that ranked list into palette rows through commandResult, so nothing
 * can be found until registerCommands has run.
 */
#include "services/CommandService.h"

#include "utilities/SearchText.h"
#include "utilities/Uuid.h"

#include <algorithm>

namespace {
// A table row holds its name and icon as UTF-8 literals, which become QStrings only at
// registration.
struct CommandRow
{
    const char *name;
    const char *icon;
    QStringList keywords;
    CommandAction action;
};

// The table is built anew on each call, and its order is the order that breaks ties in a search
// and that an empty query returns.
QList<CommandRow> commandTable()
{
    using A = CommandAction;
    return {
        {"Rename", "pencil", {"rename", "ren", "rename file"}, A::rename},
        {"Mass Rename",
         "pencil.and.list.clipboard",
         {"mass rename", "batch rename", "bulk rename", "rename all"},
         A::massRename},
        {"Copy", "doc.on.doc", {"copy", "cp", "copy files", "duplicate"}, A::copy},
        {"Move", "folder", {"move", "mv", "move files", "relocate"}, A::move},
        {"Delete", "trash", {"delete", "del", "remove", "delete files", "trash"}, A::deleteFiles},
        {"Create Template", "plus.square", {"new template", "create template", "add template"}, A::createTemplate},
        {"Manage Templates",
         "list.bullet.rectangle",
         {"templates", "manage templates", "edit templates", "template manager"},
         A::manageTemplates},
        {"Organize by Template",
         "folder.badge.gearshape",
         {"organize", "apply template", "use template", "organize files"},
         A::organizeByTemplate},
        {"New Folder", "folder.badge.plus", {"new folder", "create folder", "mkdir", "add folder"}, A::newFolder},
        {"Select All", "checkmark.square", {"select all", "select", "all"}, A::selectAll},
        {"Toggle View Mode",
         "square.grid.2x2",
         {"view", "grid", "list", "toggle view", "switch view"},
         A::toggleViewMode},
        {"Show Photos Only", "photo", {"photos", "photos only", "filter photos", "images only"}, A::showPhotosOnly},
        {"Show All Files", "doc.on.doc", {"all files", "show all", "all", "no filter"}, A::showAllFiles},
        {"Show Combined (RAW+Photo)",
         "square.stack.3d.up",
         {"combined", "raw", "pairs", "raw+photo", "show pairs"},
         A::showCombined},
    };
}
} // namespace

CommandService::CommandService(QObject *parent) : QObject(parent) {}

void CommandService::registerCommands()
{
    // The list is built locally and assigned in one step, so commandsChanged is emitted only once
    // the whole list is in place. A second call gives every command a new id.
    QList<Command> commands;
    for (const CommandRow &row : commandTable())
        commands.append(
            Command{makeUuid(), QString::fromUtf8(row.name), row.keywords, QString::fromUtf8(row.icon), row.action});
    m_commands = commands;
    Q_EMIT commandsChanged();
}

QList<Command> CommandService::searchCommands(const QString &query) const
{
    // The empty query skips scoring and keeps table order. A query of only spaces is not empty, so
    // it goes through the key and the scoring.
    if (query.isEmpty())
        return m_commands;
    // A command is kept exactly when its name or a keyword contains the query,
    // which is when it scores above 0; so one score per command decides both.
    const QString key = SearchText::key(query);
    QList<std::pair<int, Command>> kept;
    for (const Command &command : m_commands)
        if (const int score = command.relevanceScoreForKey(key); score > 0)
            kept.append({score, command});
    // A stable sort with ">" puts the highest score first and keeps equal scores in table order.
    // For example, scores 3, 5, 3 come out as 5, then the first 3, then the second 3.
    std::stable_sort(kept.begin(), kept.end(), [](const auto &a, const auto &b) { return a.first > b.first; });
    QList<Command> ranked;
    ranked.reserve(kept.size());
    for (const auto &entry : std::as_const(kept))
        ranked.append(entry.second);
    return ranked;
}

QList<SearchResult> CommandService::searchResults(const QString &query) const
{
    QList<SearchResult> results;
    for (const Command &command : searchCommands(query))
        results.append(commandResult(command));
    return results;
}

// Static because it reads nothing but its argument. It copies id, name and icon into the row's
// display fields and keeps the whole command so the row can be run later.
SearchResult CommandService::commandResult(const Command &command)
{
    SearchResult result;
    result.id = command.id;
    result.type = SearchResultType::command;
    result.title = command.name;
    result.icon = command.icon;
    result.command = command;
    return result;
}
