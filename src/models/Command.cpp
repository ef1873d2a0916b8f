/*
 * Ranks a palette command against a search query by comparing search keys of its name and
 * keywords, strongest kind of match first.
 */
#include "models/Command.h"

#include "utilities/SearchText.h"

int Command::relevanceScore(const QString &query) const
{
    return relevanceScoreForKey(SearchText::key(query));
}

int Command::relevanceScoreForKey(const QString &queryKey) const
{
    const QString n = SearchText::key(name);
    // Name tests run before keyword tests, so a name that merely contains the query (60) outranks
    // a keyword equal to it (70); an empty key gives every command at least 80.
    if (n == queryKey)
        return 100;
    if (n.startsWith(queryKey))
        return 80;
    if (n.contains(queryKey))
        return 60;
    // Each keyword test runs over every keyword before the next, weaker test.
    QStringList keys;
    keys.reserve(keywords.size());
    for (const QString &keyword : keywords)
        keys.append(SearchText::key(keyword));
    for (const QString &keyword : std::as_const(keys))
        if (keyword == queryKey)
            return 70;
    for (const QString &keyword : std::as_const(keys))
        if (keyword.startsWith(queryKey))
            return 50;
    for (const QString &keyword : std::as_const(keys))
        if (keyword.contains(queryKey))
            return 30;
    return 0;
}
