#pragma once

#include "models/Command.h"
#include "models/FileItem.h"

#include <QMetaType>
#include <QUuid>

#include <optional>

enum class SearchResultType
{
    command,
    file
};

// One row of the palette: a command or a file of the indexed folders. It
// takes over the id of what it stands for, so the row of one command, or of
// one indexed file, keeps its identity from search to search; equality and
// hashing use the id alone.
struct SearchResult
{
    QUuid id;
    SearchResultType type = SearchResultType::command;
    QString title;
    std::optional<QString> subtitle;  // none for commands
    QString icon;                     // symbol name
    std::optional<Command> command;   // for a command row
    std::optional<FileItem> fileItem; // for a file row

    bool operator==(const SearchResult &other) const { return id == other.id; }
};

inline size_t qHash(const SearchResult &result, size_t seed = 0)
{
    return qHash(result.id, seed);
}

Q_DECLARE_METATYPE(SearchResult)
