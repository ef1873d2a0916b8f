/*
 * Exercises ModelAnswerParser, which splits a model's answer into a description and tags, and its
 * keyword extraction. A shorter minimum word length is used for the pipeline than for the other
 * service class's versions. The rows show that a trailing tag line is split at commas and trimmed,
 * that the text before it becomes the description, and that trailing line breaks are ignored. When
 * no tag line is found, the whole answer is kept as the description and the tags come from keyword
 * extraction. The last test shows that 3-letter words are kept by the pipeline but dropped by the
 * service.
 */
#include "services/ModelAnswerParser.h"
#include "services/OllamaService.h"

#include <QtTest>

using namespace ModelAnswerParser;

class ModelAnswerParserTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void parse_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("description");
        QTest::addColumn<QStringList>("tags");
        // The label before the first colon is removed, whether it is "Tags" or "Keywords" and in
        // any case.
        QTest::newRow("tags line") << "A red barn in a field.\nTags: barn, red, field"
                                   << "A red barn in a field." << QStringList{"barn", "red", "field"};
        QTest::newRow("keywords after blank line") << "A dog runs.\n\nKeywords: dog, running"
                                                   << "A dog runs." << QStringList{"dog", "running"};
        QTest::newRow("case kept") << "tags: Sunset , Beach"
                                   << "" << QStringList{"Sunset", "Beach"};
        // A bare comma list becomes tags, and the description is left empty.
        QTest::newRow("comma list alone") << "sunset, beach, palm trees"
                                          << "" << QStringList{"sunset", "beach", "palm trees"};
        QTest::newRow("empty tag line") << "A view.\nTags:"
                                        << "A view." << QStringList{};
        // Only the label before the first colon is cut off, so the inner "keywords:" stays part of
        // the first tag.
        QTest::newRow("keywords: anywhere") << "A view.\nNote: keywords: a, b"
                                            << "A view." << QStringList{"keywords: a", "b"};
        QTest::newRow("duplicates stay") << "x\nTags: a, a"
                                         << "x" << QStringList{"a", "a"};
        // CR LF inside the description is kept as it is.
        QTest::newRow("crlf line ends") << "First line.\r\nSecond.\r\nTags: one, two"
                                        << "First line.\r\nSecond." << QStringList{"one", "two"};
        // Trailing line breaks are dropped before the last line is taken.
        QTest::newRow("tag line then line feed") << "A cat.\nTags: cat, sofa\n"
                                                 << "A cat." << QStringList{"cat", "sofa"};
        QTest::newRow("tag line then blank lines") << "A cat.\nTags: cat, sofa\r\n\n\n"
                                                   << "A cat." << QStringList{"cat", "sofa"};
        QTest::newRow("empty answer") << ""
                                      << "" << QStringList{};
    }
    void parse()
    {
        QFETCH(QString, answer);
        QFETCH(QString, description);
        QFETCH(QStringList, tags);
        const Parsed parsed = parseResponse(answer, kPipelineMinimumWordLength);
        QCOMPARE(parsed.description, description);
        QCOMPARE(parsed.tags, tags);
    }

    void noTagLineFallsBackToKeywords()
    {
        // "word, " repeated 17 times is 102 characters, plus "end" makes 105. A line that long is
        // not treated as a tag line.
        const QString longLine = QStringLiteral("word, ").repeated(17) + QStringLiteral("end"); // 100+ characters
        QVERIFY(longLine.size() >= 100);
        const QString answer = QStringLiteral("Sea and sea and sand.\n") + longLine;
        const Parsed parsed = parseResponse(answer, kPipelineMinimumWordLength);
        QCOMPARE(parsed.description, answer); // the whole text, untrimmed
        // Keyword extraction ranks "word" first because it appears most often.
        QCOMPARE(parsed.tags.first(), QStringLiteral("word"));

        QStringList parts;
        for (int i = 0; i < 21; ++i)
            parts.append(QStringLiteral("t%1").arg(i));
        const Parsed many = parseResponse(QStringLiteral("Cats.\n") + parts.join(u','), kPipelineMinimumWordLength);
        QVERIFY(many.description.startsWith(QStringLiteral("Cats.")));
        // With 21 comma parts, this only requires that t0 is missing or that at most five tags
        // come back.
        QVERIFY(!many.tags.contains(QStringLiteral("t0")) || many.tags.size() <= 5);
    }

    void keywords_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("minimum");
        QTest::addColumn<QStringList>("keywords");
        // The hyphen splits words, and stop words such as "the" and "and" are dropped. Words are
        // ranked by count and then by first appearance, so "sea", which appears twice, leads.
        QTest::newRow("counts and splits")
            << "Sun-set over the sea, sea and sand" << 3 << QStringList{"sea", "sun", "set", "over", "sand"};
        QTest::newRow("digits are word characters") << "2024 2024 photo" << 3 << QStringList{"2024", "photo"};
        QTest::newRow("only stop words") << "the a an and it is" << 3 << QStringList{};
        QTest::newRow("empty") << "" << 3 << QStringList{};
        // With a minimum of 4, "sea", "sun" and "set" are dropped.
        QTest::newRow("service drops 3-letter words")
            << "Sun-set over the sea, sea and sand" << 4 << QStringList{"over", "sand"};
        // At most five keywords are kept, taken in order of appearance when every count is equal.
        QTest::newRow("limit of five") << "alpha beta gamma delta epsilon zeta eta" << 3
                                       << QStringList{"alpha", "beta", "gamma", "delta", "epsilon"};
        // Lower-casing does not depend on the locale, so "ÉCOLE" and "école" merge into one
        // keyword.
        QTest::newRow("locale-free lower case") << "ÉCOLE école" << 3 << QStringList{"école"};
    }
    void keywords()
    {
        QFETCH(QString, text);
        QFETCH(int, minimum);
        QFETCH(QStringList, keywords);
        QCOMPARE(extractKeywords(text, minimum), keywords);
    }

    void serviceFallbackKeepsLongerWords()
    {
        // Every word has 3 characters or fewer: the service keeps none, the
        // pipeline keeps them.
        const QString answer = QStringLiteral("A cat sat on the mat.");
        QVERIFY(OllamaService::extractKeywords(answer).isEmpty());
        QVERIFY(OllamaService::parseResponse(answer).tags.isEmpty());
        QCOMPARE(parseResponse(answer, kPipelineMinimumWordLength).tags, (QStringList{"cat", "sat", "mat"}));
    }
};

QTEST_GUILESS_MAIN(ModelAnswerParserTest)
#include "tst_modelanswerparser.moc"
