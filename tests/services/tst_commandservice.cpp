/*
 * Tests CommandService's command table and its search. One call to registerCommands fills a table
 * of 14 commands, each with its own id, and emits commandsChanged once. searchCommands then keeps
 * the commands that match a query and orders them by Command::relevanceScore for that query, and
 * searchResults turns the same hits into command-type SearchResult values. The data rows fix the
 * exact scores. They also fix the order among equal scores, and the rules that make commands and
 * results equal.
 */
#include "services/CommandService.h"

#include <QSignalSpy>
#include <QtTest>

// The palette's command table and its search: which commands a query finds,
// in which order and with which scores.
class CommandServiceTest : public QObject
{
    Q_OBJECT
private:
    using Ranked = QList<std::pair<QString, int>>;

    // Pairs each hit from searchCommands with its score for the same query, so one QCOMPARE checks
    // which commands are found, their order and their scores together.
    static Ranked ranked(const CommandService &service, const QString &query)
    {
        Ranked result;
        for (const Command &command : service.searchCommands(query))
            result.append({command.name, command.relevanceScore(query)});
        return result;
    }

private Q_SLOTS:
    void registersTheTableOnce()
    {
        CommandService service;
        QVERIFY(service.commands().isEmpty());
        QSignalSpy changes(&service, &CommandService::commandsChanged);
        // A single registration emits commandsChanged exactly once. The id set built below has 14
        // entries for 14 commands, so no two commands share an id.
        service.registerCommands();
        QCOMPARE(changes.size(), 1);
        const QList<Command> &commands = service.commands();
        QCOMPARE(commands.size(), 14);
        QCOMPARE(commands.first().name, QStringLiteral("Rename"));
        QCOMPARE(commands.first().icon, QStringLiteral("pencil"));
        QCOMPARE(commands.at(4).action, CommandAction::deleteFiles);
        QCOMPARE(commands.at(4).keywords, (QStringList{"delete", "del", "remove", "delete files", "trash"}));
        QCOMPARE(commands.last().name, QStringLiteral("Show Combined (RAW+Photo)"));
        QCOMPARE(commands.last().action, CommandAction::showCombined);
        QSet<QUuid> ids;
        for (const Command &command : commands)
            ids.insert(command.id);
        QCOMPARE(ids.size(), 14);
    }

    void searchesAndRanks_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<Ranked>("expected");
        // With a one-space query, every name that holds a space scores 60. The single-word names
        // (Rename, Copy, Move, Delete) score only 30, which on the ladder shown in
        // nameTestsComeBeforeKeywordTests is a keyword that contains the blank.
        const Ranked everyBlank{{"Rename", 30},
                                {"Mass Rename", 60},
                                {"Copy", 30},
                                {"Move", 30},
                                {"Delete", 30},
                                {"Create Template", 60},
                                {"Manage Templates", 60},
                                {"Organize by Template", 60},
                                {"New Folder", 60},
                                {"Select All", 60},
                                {"Toggle View Mode", 60},
                                {"Show Photos Only", 60},
                                {"Show All Files", 60},
                                {"Show Combined (RAW+Photo)", 60}};
        // Stable by score: the 60s in table order, then the 30s.
        Ranked blank;
        for (const auto &entry : everyBlank)
            if (entry.second == 60)
                blank.append(entry);
        for (const auto &entry : everyBlank)
            if (entry.second == 30)
                blank.append(entry);
        QTest::newRow("blank") << " " << blank;
        QTest::newRow("copy") << "copy" << Ranked{{"Copy", 100}};
        // "ren" starts the name Rename (80) but only occurs inside Mass Rename (60), so the prefix
        // test ranks above a plain substring of the name.
        QTest::newRow("ren") << "ren" << Ranked{{"Rename", 80}, {"Mass Rename", 60}};
        QTest::newRow("all") << "all" << Ranked{{"Select All", 60}, {"Show All Files", 60}, {"Mass Rename", 30}};
        QTest::newRow("mv") << "mv" << Ranked{{"Move", 70}};
        QTest::newRow("dup") << "dup" << Ranked{{"Copy", 50}};
        QTest::newRow("RAW") << "RAW" << Ranked{{"Show Combined (RAW+Photo)", 60}};
        QTest::newRow("raw") << "raw" << Ranked{{"Show Combined (RAW+Photo)", 60}};
        QTest::newRow("photo") << "photo" << Ranked{{"Show Photos Only", 60}, {"Show Combined (RAW+Photo)", 60}};
        QTest::newRow("no match") << "xyzzy" << Ranked{};
        // Taken as typed: the blank counts, so only "copy files" holds it.
        QTest::newRow("not trimmed") << "copy " << Ranked{{"Copy", 50}};
        // Case is ignored for the whole name: "MaSs ReNaMe" is an exact match, 100.
        QTest::newRow("mixed case") << "MaSs ReNaMe" << Ranked{{"Mass Rename", 100}};
    }

    void searchesAndRanks()
    {
        QFETCH(QString, query);
        QFETCH(Ranked, expected);
        CommandService service;
        service.registerCommands();
        QCOMPARE(ranked(service, query), expected);
        // searchResults must give the same commands in the same order. Each result has the command
        // type, no subtitle and no file, and copies its id and icon from the command it wraps.
        const QList<SearchResult> results = service.searchResults(query);
        QCOMPARE(results.size(), expected.size());
        for (qsizetype i = 0; i < results.size(); ++i) {
            QCOMPARE(results.at(i).title, expected.at(i).first);
            QCOMPARE(results.at(i).type, SearchResultType::command);
            QVERIFY(!results.at(i).subtitle);
            QVERIFY(!results.at(i).fileItem);
            QCOMPARE(results.at(i).id, results.at(i).command->id);
            QCOMPARE(results.at(i).icon, results.at(i).command->icon);
        }
    }

    void emptyQueryGivesTheWholeTable()
    {
        CommandService service;
        service.registerCommands();
        // An empty query returns the whole table in table order. The "blank" row shows that a
        // single space is not treated as empty.
        QCOMPARE(service.searchCommands(QString()), service.commands());
        QStringList names;
        for (const Command &command : service.searchCommands(QString()))
            names.append(command.name);
        QCOMPARE(names.size(), 14);
        QCOMPARE(names.at(1), QStringLiteral("Mass Rename"));
        QCOMPARE(names.at(12), QStringLiteral("Show All Files"));
    }

    void nameTestsComeBeforeKeywordTests()
    {
        Command command{
            QUuid::createUuid(), QStringLiteral("Show Raw Pairs"), {"raw"}, "x", CommandAction::showCombined};
        // The keyword equals the query, which scores 70 once the name no longer holds "raw", but
        // here the name's substring test answers first with 60. The name is checked before any
        // keyword, and the score is not the larger of the two.
        QCOMPARE(command.relevanceScore(QStringLiteral("raw")), 60);
        command.name = QStringLiteral("Pairs");
        // With the name "Pairs", only the keyword "raw" can match. Equal to it, ignoring case,
        // gives 70. A keyword prefix ("ra") gives 50, an inner part ("aw") gives 30, and no match
        // gives 0.
        QCOMPARE(command.relevanceScore(QStringLiteral("RAW")), 70);
        QCOMPARE(command.relevanceScore(QStringLiteral("ra")), 50);
        QCOMPARE(command.relevanceScore(QStringLiteral("aw")), 30);
        QCOMPARE(command.relevanceScore(QStringLiteral("q")), 0);
    }

    void decomposedTextMatchesComposed()
    {
        Command command{QUuid::createUuid(), QStringLiteral("Caf\u00e9"), {}, "x", CommandAction::copy};
        // The query is capital E followed by a combining accent, and the name uses the precomposed
        // letter. It still scores as an exact name match, so the comparison folds case and Unicode
        // normalization.
        QCOMPARE(command.relevanceScore(QStringLiteral("CAFE\u0301")), 100);
    }

    void equalityIsByIdAlone()
    {
        CommandService service;
        service.registerCommands();
        Command renamed = service.commands().first();
        renamed.name = QStringLiteral("Something else");
        renamed.action = CommandAction::move;
        // A copy with a different name and action still equals the original and hashes the same,
        // so Command equality and qHash look at the id only.
        QCOMPARE(renamed, service.commands().first());
        QCOMPARE(qHash(renamed), qHash(service.commands().first()));
        QVERIFY(!(service.commands().at(0) == service.commands().at(1)));

        SearchResult result = CommandService::commandResult(service.commands().first());
        SearchResult other;
        other.id = service.commands().first().id;
        other.type = SearchResultType::file;
        other.title = QStringLiteral("x");
        // SearchResult equality also rests on the id: a file-type result with another title equals
        // the command's result.
        QCOMPARE(result, other);

        // A second registration makes every command anew.
        const QUuid before = service.commands().first().id;
        // A second registration rebuilds the table and gives each command a fresh id, so ids are
        // not stable across registrations.
        service.registerCommands();
        QVERIFY(service.commands().first().id != before);
    }
};

QTEST_GUILESS_MAIN(CommandServiceTest)
#include "tst_commandservice.moc"
