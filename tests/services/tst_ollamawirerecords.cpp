/*
 * Round-trips each wire record of the local model server through toJson and fromJson and compares
 * the result with the original using the records' equality operators. A few checks also pin the
 * exact bytes written, showing that members left at std::nullopt are dropped rather than written
 * out. A data-driven test feeds malformed generate requests and expects fromJson to throw
 * JsonDecodingError rather than return a record.
 */
#include "services/JsonDecodingError.h"
#include "services/OllamaWireRecords.h"

#include <QtTest>

using namespace OllamaWire;

// Every record of the local server's interface is written and read back
// under the server's own member names, absent optional members left out.
class OllamaWireRecordsTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void everyRecordRoundTrips()
    {
        // The prompt holds a quote and a newline, so the round trip also covers JSON string
        // escaping; options start absent.
        GenerateRequest generate{QStringLiteral("llava:7b"),
                                 QStringLiteral("Describe \"this\"\n"),
                                 {QStringLiteral("AAAA"), QStringLiteral("BBBB")},
                                 false,
                                 std::nullopt};
        QCOMPARE(GenerateRequest::fromJson(generate.toJson()), generate);
        // Each options shape is checked: both members set here, then only the token limit.
        generate.options = GenerateOptions{0.25, 512};
        QCOMPARE(GenerateRequest::fromJson(generate.toJson()), generate);
        generate.options = GenerateOptions{std::nullopt, 7};
        // With temperature absent, options is written as the single num_predict member, and it is
        // the last member of the request object.
        QVERIFY(generate.toJson().endsWith(R"(,"options":{"num_predict":7}})"));
        QCOMPARE(GenerateRequest::fromJson(generate.toJson()), generate);

        // The list's last value exceeds 2^53, beyond what a double holds exactly, so equality
        // shows that large integers survive the round trip.
        GenerateResponse answer{QStringLiteral("llava"),
                                QStringLiteral("2024-01-01T00:00:00Z"),
                                QStringLiteral("A cat.\nTags: cat"),
                                true,
                                QList<qint64>{1, -2, 9007199254740993},
                                5,
                                std::nullopt,
                                7,
                                std::nullopt,
                                42};
        QCOMPARE(GenerateResponse::fromJson(answer.toJson()), answer);
        // A member left at std::nullopt is left out entirely, as the missing load_duration key
        // shows.
        QVERIFY(!answer.toJson().contains("load_duration"));

        TagsResponse tags;
        tags.models.append({QStringLiteral("llava:latest"), QStringLiteral("llava:latest"),
                            QStringLiteral("2024-05-01T10:00:00.1+02:00"), 4733363377, QStringLiteral("8dd3"),
                            ModelDetails{std::nullopt, QStringLiteral("gguf"), QStringLiteral("llama"),
                                         QStringList{QStringLiteral("llama"), QStringLiteral("clip")},
                                         QStringLiteral("7B"), QStringLiteral("Q4_0")}});
        // The second model leaves its optional members absent, so one list mixes filled and empty
        // records.
        tags.models.append(
            {QStringLiteral("bare"), std::nullopt, QStringLiteral("x"), 0, QStringLiteral("d"), std::nullopt});
        QCOMPARE(TagsResponse::fromJson(tags.toJson()), tags);
        // An empty model list must also read back equal.
        QCOMPARE(TagsResponse::fromJson(TagsResponse{}.toJson()), TagsResponse{});

        const PullRequest pull{QStringLiteral("moondream"), true};
        QCOMPARE(pull.toJson(), QByteArray(R"({"name":"moondream","stream":true})"));
        QCOMPARE(PullRequest::fromJson(pull.toJson()), pull);
        const PullResponse progress{QStringLiteral("downloading"), QStringLiteral("sha256:1"), 100, 50};
        QCOMPARE(PullResponse::fromJson(progress.toJson()), progress);
        const PullResponse success{QStringLiteral("success"), std::nullopt, std::nullopt, std::nullopt};
        // Unset progress members are left out, leaving only the status.
        QCOMPARE(success.toJson(), QByteArray(R"({"status":"success"})"));

        const DeleteRequest remove{QStringLiteral("llava:7b")};
        QCOMPARE(DeleteRequest::fromJson(remove.toJson()), remove);
    }

    // Each row breaks one rule: an image of the wrong type, the stream member missing (so it is
    // required), or a temperature given as text.
    void requestsReadStrictly_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::newRow("image not text") << QByteArray(R"({"model":"m","prompt":"p","images":[1],"stream":false})");
        QTest::newRow("no stream") << QByteArray(R"({"model":"m","prompt":"p","images":[]})");
        QTest::newRow("temperature text")
            << QByteArray(R"({"model":"m","prompt":"p","images":[],"stream":true,"options":{"temperature":"hot"}})");
    }
    void requestsReadStrictly()
    {
        QFETCH(QByteArray, json);
        QVERIFY_THROWS_EXCEPTION(JsonDecodingError, GenerateRequest::fromJson(json));
    }
};

QTEST_GUILESS_MAIN(OllamaWireRecordsTest)
#include "tst_ollamawirerecords.moc"
