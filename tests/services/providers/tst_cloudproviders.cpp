/*
 * Tests the Claude, OpenAI and Gemini providers against a FakeHttpPeer that records each request
 * and returns scripted answers. Request tests decode what was sent and check header names in exact
 * order, JSON fields and the encoded image. Answer and error tables map status codes and bodies to
 * LLMProviderError texts. Other slots cover key handling, model lists and their fallback, model
 * names in URLs, transport failures and concurrent requests. A log sink installed for the whole
 * case collects log lines under a mutex, and verifyKeyNowhere checks that no failure text or
 * logged line holds the key.
 */
#include "platform/LogSink.h"
#include "platform/NetworkSession.h"
#include "services/ImageEncoder.h"
#include "services/providers/ClaudeProvider.h"
#include "services/providers/GeminiProvider.h"
#include "services/providers/LLMProviderError.h"
#include "services/providers/OpenAIProvider.h"
#include "support/FakeHttpPeer.h"
#include "support/FutureWait.h"
#include "support/ImageFixtures.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>
#include <QTemporaryDir>
#include <QtTest>

using Answer = FakeHttpPeer::Answer;
using Kind = LLMProviderError::Kind;

namespace {
// The key ends in SECRET so its masked form can be matched: the error rows below expect four stars
// and the last four characters, "****CRET".
const QString kKey = QStringLiteral("sk-test-0123456789abcdefSECRET");

QJsonObject bodyOf(const FakeHttpPeer::Request &request)
{
    return QJsonDocument::fromJson(request.body).object();
}

// Header names the client chose itself (Qt adds transport headers of its own).
QList<QByteArray> ownHeaderNames(const FakeHttpPeer::Request &request)
{
    // Names are compared in lower case because header names are case-insensitive, but they are
    // kept in their sent spelling and order, so callers can check both.
    static const QList<QByteArray> transport{
        "host", "content-length", "connection", "accept-encoding", "accept-language", "user-agent"};
    QList<QByteArray> names;
    for (const auto &[name, value] : request.headers)
        if (!transport.contains(name.toLower()))
            names.append(name);
    return names;
}
} // namespace

class CloudProvidersTest : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;
    QString m_image;
    // The sink lambda may run on whichever thread logs, so m_log is read and written only while
    // holding this mutex.
    QMutex m_logMutex;
    QStringList m_log;

    // Waits for setAPIKey to finish, so the key is stored before any request the test makes.
    template <typename Provider> std::shared_ptr<Provider> keyed(const FakeHttpPeer &peer)
    {
        auto provider = std::make_shared<Provider>(peer.baseURL());
        auto set = provider->setAPIKey(kKey);
        set.waitForFinished();
        return provider;
    }

    // Returns a copy taken under the lock, so callers can iterate without holding it.
    QStringList log()
    {
        QMutexLocker lock(&m_logMutex);
        return m_log;
    }

    // Nothing the tests captured holds the key.
    void verifyKeyNowhere(const QString &text)
    {
        QVERIFY2(!text.contains(kKey), qPrintable(text));
        for (const QString &line : log())
            QVERIFY2(!line.contains(kKey), qPrintable(line));
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_image = m_dir.filePath(QStringLiteral("photo.jpg"));
        QVERIFY(ImageFixtures::makeJpeg(m_image, 300, 200));
        // Each record is stored as its category, a space and its line; the OpenAI tests match on
        // that joined form.
        LogSink::setSink([this](const LogRecord &record) {
            QMutexLocker lock(&m_logMutex);
            m_log.append(record.category + u' ' + record.line);
        });
    }
    void init()
    {
        QMutexLocker lock(&m_logMutex);
        // Each test function starts with an empty log, so counts and emptiness checks see only its
        // own lines.
        m_log.clear();
    }
    // Removes the sink so the lambda capturing this is not called after the test object is gone.
    void cleanupTestCase() { LogSink::setSink({}); }

    void errorTexts_data()
    {
        // The kind is stored as an int, and errorTexts rebuilds the error from it with the payload
        // its row used.
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("suggestionStart");
        auto row = [](const char *name, LLMProviderError error, const QString &text, const QString &suggestion) {
            QTest::newRow(name) << int(error.kind()) << text << suggestion;
        };
        row("modelAccessDenied", LLMProviderError::modelAccessDenied(QStringLiteral("gpt-4o")),
            QStringLiteral("Access denied to model 'gpt-4o'"), QStringLiteral("Your API key doesn't have access"));
        row("unsupportedParameter", LLMProviderError::unsupportedParameter(QStringLiteral("x")),
            QStringLiteral("Unsupported parameter: x"), QStringLiteral("This model doesn't support"));
        row("networkError", LLMProviderError::networkError(QStringLiteral("Connection refused")),
            QStringLiteral("Network error: Connection refused"), QStringLiteral("Please check your internet"));
        // An empty payload still yields the "Server error: " prefix with its trailing space.
        row("serverError empty", LLMProviderError::serverError(QString()), QStringLiteral("Server error: "),
            QStringLiteral("Please try again later."));
        row("missingAPIKey", LLMProviderError::missingAPIKey(), QStringLiteral("API key not configured"),
            QStringLiteral("Please add your API key in Settings."));
        row("invalidAPIKey", LLMProviderError::invalidAPIKey(), QStringLiteral("Invalid API key"),
            QStringLiteral("Please check your API key"));
        row("rateLimitExceeded", LLMProviderError::rateLimitExceeded(), QStringLiteral("API rate limit exceeded"),
            QStringLiteral("Please try again later or switch to Ollama (local)."));
        row("insufficientCredits", LLMProviderError::insufficientCredits(), QStringLiteral("Insufficient API credits"),
            QStringLiteral("Please add credits"));
        row("invalidResponse", LLMProviderError::invalidResponse(), QStringLiteral("Invalid response from API"),
            QStringLiteral("Please try again or contact support"));
        row("modelNotSupported", LLMProviderError::modelNotSupported(), QStringLiteral("Model not supported"),
            QStringLiteral("Please select a different model."));
        row("imageTooLarge", LLMProviderError::imageTooLarge(), QStringLiteral("Image file is too large"),
            QStringLiteral("Please use a smaller image file."));
    }
    void errorTexts()
    {
        QFETCH(int, kind);
        QFETCH(QString, text);
        QFETCH(QString, suggestionStart);
        // These payloads match, in order, the arguments the data rows passed for the kinds that
        // take one.
        const QStringList payloads{QStringLiteral("gpt-4o"), QStringLiteral("x"), QStringLiteral("Connection refused"),
                                   QString()};
        // Starts as missingAPIKey, so that kind's case needs no assignment.
        LLMProviderError error = LLMProviderError::missingAPIKey();
        switch (Kind(kind)) {
        case Kind::modelAccessDenied:
            error = LLMProviderError::modelAccessDenied(payloads[0]);
            break;
        case Kind::unsupportedParameter:
            error = LLMProviderError::unsupportedParameter(payloads[1]);
            break;
        case Kind::networkError:
            error = LLMProviderError::networkError(payloads[2]);
            break;
        case Kind::serverError:
            error = LLMProviderError::serverError(payloads[3]);
            break;
        case Kind::invalidAPIKey:
            error = LLMProviderError::invalidAPIKey();
            break;
        case Kind::rateLimitExceeded:
            error = LLMProviderError::rateLimitExceeded();
            break;
        case Kind::insufficientCredits:
            error = LLMProviderError::insufficientCredits();
            break;
        case Kind::invalidResponse:
            error = LLMProviderError::invalidResponse();
            break;
        case Kind::modelNotSupported:
            error = LLMProviderError::modelNotSupported();
            break;
        case Kind::imageTooLarge:
            error = LLMProviderError::imageTooLarge();
            break;
        case Kind::missingAPIKey:
            break;
        }
        QCOMPARE(error.errorDescription(), text);
        QVERIFY(error.recoverySuggestion().startsWith(suggestionStart));
        // The error keeps its type through a future.
        QFuture<void> failed = QtFuture::makeExceptionalFuture(std::make_exception_ptr(error));
        QCOMPARE(failureOf<LLMProviderError>(failed)->errorDescription(), text);
    }

    void keysAndAvailability()
    {
        FakeHttpPeer peer;
        const std::vector<std::shared_ptr<CloudProvider>> providers{std::make_shared<ClaudeProvider>(peer.baseURL()),
                                                                    std::make_shared<OpenAIProvider>(peer.baseURL()),
                                                                    std::make_shared<GeminiProvider>(peer.baseURL())};
        for (const auto &provider : providers) {
            QVERIFY(provider->requiresAPIKey() && !provider->supportsLocalModels());
            // Without a key a provider reports itself unavailable.
            QVERIFY(!provider->isAvailable().result());
            // Setting an empty key fails the returned future with missingAPIKey and leaves the
            // provider unavailable.
            QCOMPARE(failureOf<LLMProviderError>(provider->setAPIKey(QString()))->kind(), Kind::missingAPIKey);
            QVERIFY(!provider->isAvailable().result());
            // A key with a line break would end its header line: refused.
            QCOMPARE(failureOf<LLMProviderError>(provider->setAPIKey(QStringLiteral("abc\r\nX-Evil: 1")))->kind(),
                     Kind::invalidAPIKey);
            QVERIFY(!provider->isAvailable().result());
            // An analysis without a key fails with missingAPIKey before any request is sent.
            QFuture<QString> unkeyed = provider->analyzeImage(m_image, QStringLiteral("m"), QStringLiteral("p"));
            QCOMPARE(failureOf<LLMProviderError>(unkeyed)->kind(), Kind::missingAPIKey);
            // A key with surrounding spaces is accepted and makes the provider available.
            provider->setAPIKey(QStringLiteral(" padded key ")).waitForFinished();
            QVERIFY(provider->isAvailable().result());
        }
        QCOMPARE(providers[0]->name(), QStringLiteral("Claude (Anthropic)"));
        QCOMPARE(providers[1]->name(), QStringLiteral("OpenAI"));
        QCOMPARE(providers[2]->name(), QStringLiteral("Google Gemini"));
        // None of these checks reach the network, so the peer saw no request.
        QVERIFY(peer.requests().isEmpty());
    }

    void builtInModelLists()
    {
        // The built-in lists need no network, so an empty base address is enough.
        const QList<LLMModel> claude = ClaudeProvider(QUrl()).listModels().result();
        QCOMPARE(claude.size(), 3);
        QCOMPARE(claude[0].name, QStringLiteral("claude-3-5-sonnet-20241022"));
        QCOMPARE(claude[1].displayName, QStringLiteral("Claude 3.5 Haiku"));
        QCOMPARE(claude[2].costTier, CostTier::high);
        QCOMPARE(claude[0].contextWindow, 200000);
        const QList<LLMModel> gemini = GeminiProvider(QUrl()).listModels().result();
        QCOMPARE(gemini.size(), 3);
        QCOMPARE(gemini[0].displayName, QStringLiteral("Gemini 2.0 Flash (Experimental)"));
        QCOMPARE(gemini[1].contextWindow, 2000000);
        QCOMPARE(gemini[2].id, QStringLiteral("gemini-1.5-flash"));
        // Every built-in model is vision-capable and uses the same string for id and name.
        for (const LLMModel &model : claude + gemini)
            QVERIFY(model.isVisionCapable && model.id == model.name);
    }

    void claudeRequestIsExact()
    {
        FakeHttpPeer peer;
        // Only this path is scripted, so a request elsewhere would not get the answer the test
        // expects.
        peer.script("/v1/messages", Answer::json(200, R"({"content":[{"type":"text","text":"A barn.\nTags: barn"}]})"));
        auto provider = keyed<ClaudeProvider>(peer);
        QFuture<QString> answer =
            provider->analyzeImage(m_image, QStringLiteral("claude-3-opus-20240229"), QStringLiteral("Describe"));
        QVERIFY(waitFor(answer));
        QCOMPARE(answer.result(), QStringLiteral("A barn.\nTags: barn"));
        QCOMPARE(peer.requests().size(), 1);
        const FakeHttpPeer::Request &request = peer.requests().first();
        QCOMPARE(request.method, QByteArray("POST"));
        // Exact names and order: the client adds only these three headers beyond Qt's transport
        // ones.
        QCOMPARE(ownHeaderNames(request), (QList<QByteArray>{"Content-Type", "x-api-key", "anthropic-version"}));
        QCOMPARE(request.header("x-api-key"), kKey.toUtf8());
        QCOMPARE(request.header("anthropic-version"), QByteArray("2023-06-01"));
        const QJsonObject body = bodyOf(request);
        QCOMPARE(body.value("model").toString(), QStringLiteral("claude-3-opus-20240229"));
        // Claude requests set max_tokens to 2048.
        QCOMPARE(body.value("max_tokens").toInt(), 2048);
        const QJsonObject message = body.value("messages").toArray().first().toObject();
        QCOMPARE(message.value("role").toString(), QStringLiteral("user"));
        const QJsonArray content = message.value("content").toArray();
        QCOMPARE(content.size(), 2);
        QCOMPARE(content[0].toObject().value("type").toString(), QStringLiteral("image"));
        const QJsonObject source = content[0].toObject().value("source").toObject();
        QCOMPARE(source.value("type").toString(), QStringLiteral("base64"));
        QCOMPARE(source.value("media_type").toString(), QStringLiteral("image/jpeg"));
        QImage sent;
        // Decoding the base64 data as JPEG proves a real image was sent, and its size shows the
        // 300 by 200 fixture arrived at its own dimensions.
        QVERIFY(sent.loadFromData(QByteArray::fromBase64(source.value("data").toString().toLatin1()), "JPEG"));
        QCOMPARE(sent.size(), QSize(300, 200));
        // For Claude the image block comes first and the prompt second.
        QCOMPARE(content[1].toObject().value("text").toString(), QStringLiteral("Describe"));
    }

    void claudeAnswers_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("error");
        // A 200 status with a malformed body is an invalid response, not a server error.
        QTest::newRow("empty content") << 200 << QByteArray(R"({"content":[]})")
                                       << QStringLiteral("Invalid response from API");
        QTest::newRow("content not an array")
            << 200 << QByteArray(R"({"content":"x"})") << QStringLiteral("Invalid response from API");
        QTest::newRow("block without text")
            << 200 << QByteArray(R"({"content":[{"type":"image"}]})") << QStringLiteral("Invalid response from API");
        QTest::newRow("not JSON") << 200 << QByteArray("<html>") << QStringLiteral("Invalid response from API");
        // One non-object block after a good one spoils the whole answer.
        QTest::newRow("later block not an object")
            << 200 << QByteArray(R"({"content":[{"type":"text","text":"ok"},7]})")
            << QStringLiteral("Invalid response from API");
        // Both the nested error type and a flat top-level type are recognised as authentication
        // failures.
        QTest::newRow("nested authentication_error")
            << 401 << QByteArray(R"({"type":"error","error":{"type":"authentication_error","message":"bad"}})")
            << QStringLiteral("Invalid API key");
        QTest::newRow("flat authentication_error")
            << 401 << QByteArray(R"({"type":"authentication_error"})") << QStringLiteral("Invalid API key");
        QTest::newRow("nested rate_limit_error")
            << 429 << QByteArray(R"({"type":"error","error":{"type":"rate_limit_error","message":"slow"}})")
            << QStringLiteral("API rate limit exceeded");
        // An insufficient_quota type maps to the credits error.
        QTest::newRow("insufficient_quota") << 402 << QByteArray(R"({"error":{"type":"insufficient_quota"}})")
                                            << QStringLiteral("Insufficient API credits");
        // Unrecognised error types fall back to a server error that carries the service's message.
        QTest::newRow("nested message")
            << 500 << QByteArray(R"({"type":"error","error":{"type":"api_error","message":"Overloaded"}})")
            << QStringLiteral("Server error: Overloaded");
        // Without a message, or with a body that is not JSON, the text becomes "Unknown error".
        QTest::newRow("error without message") << 500 << QByteArray(R"({"type":"error","error":{"type":"x"}})")
                                               << QStringLiteral("Server error: Unknown error");
        QTest::newRow("non-JSON error body")
            << 502 << QByteArray("Bad gateway") << QStringLiteral("Server error: Unknown error");
        // A key echoed in the service's message is masked before it reaches the error text.
        QTest::newRow("key echoed") << 400
                                    << (R"({"type":"error","error":{"type":"invalid_request_error","message":"key )" +
                                        kKey.toUtf8() + R"( rejected"}})")
                                    << QStringLiteral("Server error: key ****CRET rejected");
        // A redirect is treated as an error status, not followed.
        QTest::newRow("redirect is not followed")
            << 302 << QByteArray() << QStringLiteral("Server error: Unknown error");
    }
    void claudeAnswers()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, error);
        FakeHttpPeer peer;
        Answer answer = Answer::json(status, body);
        // The redirect points back at the same peer, so following it would show up as a second
        // recorded request.
        if (status == 302)
            answer = Answer::redirect(peer.baseURL().toEncoded() + "/elsewhere");
        peer.script("/v1/messages", answer);
        auto provider = keyed<ClaudeProvider>(peer);
        QFuture<QString> result = provider->analyzeImage(m_image, QStringLiteral("m"), QStringLiteral("p"));
        QVERIFY(waitFor(result));
        QCOMPARE(failureText(result), error);
        // Exactly one request shows that neither redirect nor error caused a retry.
        QCOMPARE(peer.requests().size(), 1);
        verifyKeyNowhere(failureText(result));
    }

    void transportFailuresPassThrough()
    {
        FakeHttpPeer peer;
        Answer cut = Answer::json(200, R"({"content":[{"type":"text","text":"a long answer that is cut off"}]})");
        // The peer closes the connection partway through the body.
        cut.closeMidBody = true;
        peer.script("/v1/messages", cut);
        auto provider = keyed<ClaudeProvider>(peer);
        QFuture<QString> result = provider->analyzeImage(m_image, QStringLiteral("m"), QStringLiteral("p"));
        QVERIFY(waitFor(result));
        // A broken transfer surfaces as TransportError, not mapped to a provider error.
        QVERIFY(failureOf<TransportError>(result).has_value());

        // Nothing listens on the seeded address.
        auto unreachable = std::make_shared<ClaudeProvider>(QUrl(QStringLiteral("http://127.0.0.1:9")));
        // A key is set so the failure comes from the connection and not from a missing key.
        unreachable->setAPIKey(kKey).waitForFinished();
        QFuture<QString> refused = unreachable->analyzeImage(m_image, QStringLiteral("m"), QStringLiteral("p"));
        QVERIFY(waitFor(refused));
        // A refused connection is also passed through as TransportError.
        QVERIFY(failureOf<TransportError>(refused).has_value());
    }

    void unreadableImageSendsNothing()
    {
        FakeHttpPeer peer;
        auto provider = keyed<GeminiProvider>(peer);
        QFuture<QString> result = provider->analyzeImage(m_dir.filePath(QStringLiteral("missing.jpg")),
                                                         QStringLiteral("m"), QStringLiteral("p"));
        QVERIFY(waitFor(result));
        // A missing image fails with a load error before anything is sent, as the empty request
        // list confirms.
        QCOMPARE(failureText(result), QStringLiteral("Failed to load image"));
        QVERIFY(peer.requests().isEmpty());
    }

    void refusedAddressIsInvalidResponse()
    {
        // A plain-http address off the loopback interface is never spoken to.
        auto provider = std::make_shared<OpenAIProvider>(QUrl());
        // A key is set, so the failure below cannot come from a missing key.
        provider->setAPIKey(kKey).waitForFinished();
        QFuture<QString> result = provider->analyzeImage(m_image, QStringLiteral("m"), QStringLiteral("p"));
        QVERIFY(waitFor(result));
        // The refused address surfaces as an invalid response, not a transport error.
        QCOMPARE(failureText(result), QStringLiteral("Invalid response from API"));
    }

    void openAIDisplayNames_data()
    {
        // Names keep a known family prefix such as GPT-4o or o1 and put a trailing snapshot date
        // or number in parentheses; other ids become capitalised words joined by spaces.
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("name");
        QTest::newRow("gpt-4-0613") << "gpt-4-0613"
                                    << "GPT-4 (0613)";
        QTest::newRow("gpt-3.5-turbo-0125") << "gpt-3.5-turbo-0125"
                                            << "GPT-3.5 Turbo (0125)";
        QTest::newRow("gpt-4o-2024-08-06") << "gpt-4o-2024-08-06"
                                           << "GPT-4o (2024-08-06)";
        QTest::newRow("gpt-4o-mini-2024-07-18") << "gpt-4o-mini-2024-07-18"
                                                << "GPT-4o Mini (2024-07-18)";
        QTest::newRow("o1-2024-12-17") << "o1-2024-12-17"
                                       << "o1 (2024-12-17)";
        QTest::newRow("dall-e-3") << "dall-e-3"
                                  << "Dall E 3";
        QTest::newRow("text-embedding-3-small") << "text-embedding-3-small"
                                                << "Text Embedding 3 Small";
        // The chatgpt prefix is written as ChatGPT and keeps its hyphen, unlike the generic
        // words-with-spaces form.
        QTest::newRow("chatgpt-4o-latest") << "chatgpt-4o-latest"
                                           << "ChatGPT-4o Latest";
        QTest::newRow("gpt-4o") << "gpt-4o"
                                << "GPT-4o";
    }
    void openAIDisplayNames()
    {
        QFETCH(QString, id);
        QFETCH(QString, name);
        QCOMPARE(OpenAIProvider::modelDisplayName(id), name);
    }

    void openAIRatings_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("tier"); // "" for none
        QTest::addColumn<int>("context");  // 0 for none
        QTest::addColumn<bool>("vision");
        // Rows with an empty tier, a zero context and no vision have no rating at all; the
        // optional results are turned into "" and 0 to compare.
        QTest::newRow("gpt-4o-mini") << "gpt-4o-mini"
                                     << "Low" << 128000 << true;
        QTest::newRow("o1-mini") << "o1-mini"
                                 << "Low" << 128000 << false;
        QTest::newRow("o1-preview") << "o1-preview"
                                    << "High" << 128000 << false;
        QTest::newRow("gpt-4") << "gpt-4"
                               << "High" << 8192 << false;
        // A dated snapshot of gpt-4 is rated like gpt-4 itself.
        QTest::newRow("gpt-4-0613") << "gpt-4-0613"
                                    << "High" << 8192 << false;
        QTest::newRow("gpt-4-turbo") << "gpt-4-turbo"
                                     << "High" << 128000 << true;
        QTest::newRow("gpt-4-turbo-preview") << "gpt-4-turbo-preview"
                                             << "High" << 128000 << true;
        QTest::newRow("gpt-3.5-turbo-0125") << "gpt-3.5-turbo-0125"
                                            << "Low" << 16385 << false;
        QTest::newRow("dall-e-3") << "dall-e-3"
                                  << "" << 0 << false;
        QTest::newRow("whisper-1") << "whisper-1"
                                   << "" << 0 << false;
        // An id containing VISION in upper case still counts as vision-capable while getting no
        // tier or context.
        QTest::newRow("any-VISION-model") << "any-VISION-model"
                                          << "" << 0 << true;
    }
    void openAIRatings()
    {
        QFETCH(QString, id);
        QFETCH(QString, tier);
        QFETCH(int, context);
        QFETCH(bool, vision);
        const std::optional<CostTier> cost = OpenAIProvider::modelCostTier(id);
        // A missing tier compares as the empty string.
        QCOMPARE(cost ? costTierText(*cost) : QString(), tier);
        QCOMPARE(OpenAIProvider::modelContextWindow(id).value_or(0), context);
        QCOMPARE(OpenAIProvider::modelIsVisionCapable(id), vision);
    }

    void openAIRequestIsExact()
    {
        FakeHttpPeer peer;
        peer.script("/v1/chat/completions",
                    Answer::json(200, R"({"choices":[{"message":{"role":"assistant","content":"Sunset."}}]})"));
        auto provider = keyed<OpenAIProvider>(peer);
        QFuture<QString> answer = provider->analyzeImage(m_image, QStringLiteral("gpt-4o"), QStringLiteral("Describe"));
        QVERIFY(waitFor(answer));
        QCOMPARE(answer.result(), QStringLiteral("Sunset."));
        const FakeHttpPeer::Request &request = peer.requests().first();
        // OpenAI carries the key only in Authorization, next to Content-Type.
        QCOMPARE(ownHeaderNames(request), (QList<QByteArray>{"Content-Type", "Authorization"}));
        QCOMPARE(request.header("Authorization"), "Bearer " + kKey.toUtf8());
        const QJsonObject body = bodyOf(request);
        // OpenAI requests limit output through max_completion_tokens, here 2048.
        QCOMPARE(body.value("max_completion_tokens").toInt(), 2048);
        const QJsonArray content = body.value("messages").toArray().first().toObject().value("content").toArray();
        // Unlike Claude, the prompt text comes first and the image second.
        QCOMPARE(content[0].toObject().value("text").toString(), QStringLiteral("Describe"));
        QCOMPARE(content[1].toObject().value("type").toString(), QStringLiteral("image_url"));
        // The image travels as a data URL; "/9j/" is how any base64-encoded JPEG begins.
        QVERIFY(content[1]
                    .toObject()
                    .value("image_url")
                    .toObject()
                    .value("url")
                    .toString()
                    .startsWith(QStringLiteral("data:image/jpeg;base64,/9j/")));
        // A successful analysis logs nothing.
        QVERIFY(log().isEmpty());
    }

    void openAIErrors_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QString>("logLine");
        // The access-denied text names the model from the request, gpt-x, not anything in the
        // body. The log line shows status, type, code and message.
        QTest::newRow("model_not_found")
            << 400 << QByteArray(R"({"error":{"type":"invalid_request_error","code":"model_not_found","message":"m"}})")
            << QStringLiteral("Access denied to model 'gpt-x'")
            << QStringLiteral(
                   "OpenAI API Error - Status: 400, Type: invalid_request_error, Code: model_not_found, Message: m");
        // A missing type is logged as nil.
        QTest::newRow("unsupported_parameter")
            << 400
            << QByteArray(R"({"error":{"code":"unsupported_parameter","message":"max_tokens is not supported"}})")
            << QStringLiteral("Unsupported parameter: max_tokens is not supported")
            << QStringLiteral("OpenAI API Error - Status: 400, Type: nil, Code: unsupported_parameter, Message: "
                              "max_tokens is not supported");
        // A 400 whose message contains Not Found is also treated as access denied to the model.
        QTest::newRow("message says Not Found")
            << 400 << QByteArray(R"({"error":{"type":"invalid_request_error","message":"Model Not Found here"}})")
            << QStringLiteral("Access denied to model 'gpt-x'") << QString();
        // Any other 400 becomes a server error with the service's message.
        QTest::newRow("other 400") << 400
                                   << QByteArray(R"({"error":{"type":"invalid_request_error","message":"bad image"}})")
                                   << QStringLiteral("Server error: bad image") << QString();
        // 401 and 404 map by status alone; the empty body does not matter.
        QTest::newRow("401") << 401 << QByteArray("{}") << QStringLiteral("Invalid API key") << QString();
        QTest::newRow("404") << 404 << QByteArray("{}") << QStringLiteral("Access denied to model 'gpt-x'")
                             << QString();
        // A 429 is a rate limit even when the body names insufficient_quota.
        QTest::newRow("429 whatever the body") << 429 << QByteArray(R"({"error":{"type":"insufficient_quota"}})")
                                               << QStringLiteral("API rate limit exceeded") << QString();
        QTest::newRow("403 insufficient_quota") << 403 << QByteArray(R"({"error":{"type":"insufficient_quota"}})")
                                                << QStringLiteral("Insufficient API credits") << QString();
        // An invalid_api_key type wins over a 500 status.
        QTest::newRow("500 invalid_api_key") << 500 << QByteArray(R"({"error":{"type":"invalid_api_key"}})")
                                             << QStringLiteral("Invalid API key") << QString();
        QTest::newRow("500 not JSON")
            << 500 << QByteArray("oops") << QStringLiteral("Server error: Unknown error")
            << QStringLiteral("OpenAI API Error - Status: 500, Type: nil, Code: nil, Message: Unknown error");
        // The echoed key is masked in the log line as well as being kept out of the error text.
        QTest::newRow("key echoed")
            << 401
            << (R"({"error":{"type":"invalid_api_key","message":"Incorrect API key provided: )" + kKey.toUtf8() +
                R"("}})")
            << QStringLiteral("Invalid API key")
            << QStringLiteral("OpenAI API Error - Status: 401, Type: invalid_api_key, Code: nil, Message: Incorrect "
                              "API key provided: ****CRET");
    }
    void openAIErrors()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, error);
        QFETCH(QString, logLine);
        FakeHttpPeer peer;
        peer.script("/v1/chat/completions", Answer::json(status, body));
        auto provider = keyed<OpenAIProvider>(peer);
        QFuture<QString> result = provider->analyzeImage(m_image, QStringLiteral("gpt-x"), QStringLiteral("p"));
        QVERIFY(waitFor(result));
        QCOMPARE(failureText(result), error);
        const QStringList lines = log();
        // Each failed OpenAI request writes exactly one log line.
        QCOMPARE(lines.size(), 1);
        // The sink joins category and line with a space, so this checks the Network category and a
        // line that opens with a bracket.
        QVERIFY(lines.first().startsWith(QStringLiteral("Network [")));
        QVERIFY(lines.first().contains(QStringLiteral("analyzeImage(url:model:prompt:): OpenAI API Error - Status: ")));
        // Rows with an empty log line leave the line's ending unchecked.
        if (!logLine.isEmpty())
            QVERIFY2(lines.first().endsWith(logLine), qPrintable(lines.first()));
        verifyKeyNowhere(failureText(result));
    }

    void openAIModelList()
    {
        FakeHttpPeer peer;
        peer.script("/v1/models", Answer::json(200, R"({"object":"list","data":[{"id":"whisper-1"},{"id":"gpt-4o-mini"},
                                 {"id":"dall-e-3"},{"id":"gpt-4o"},{"id":"gpt-4-turbo-preview"}]})"));
        auto provider = keyed<OpenAIProvider>(peer);
        QFuture<QList<LLMModel>> models = provider->listModels();
        QVERIFY(waitFor(models));
        QStringList names;
        for (const LLMModel &model : models.result())
            names.append(model.displayName);
        // Vision first, then by display name in code point order.
        QCOMPARE(names, (QStringList{"GPT-4 Turbo (preview)", "GPT-4o", "GPT-4o Mini", "Dall E 3", "Whisper 1"}));
        QCOMPARE(peer.requests().first().header("Authorization"), "Bearer " + kKey.toUtf8());
        QCOMPARE(peer.requests().first().method, QByteArray("GET"));
        // A successful list fetch logs nothing.
        QVERIFY(log().isEmpty());
    }

    void openAIModelListFallsBack_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("logEnd");
        QTest::newRow("empty data") << 200 << QByteArray(R"({"data":[]})")
                                    << QStringLiteral("fetchModelsFromAPI(): No models found in API response");
        QTest::newRow("401") << 401 << QByteArray("{}")
                             << QStringLiteral(
                                    "listModels(): Failed to fetch OpenAI models from API: Server error: HTTP "
                                    "401. Falling back to hardcoded model list");
        // Entries without an id cannot be decoded; one log line is still expected, but its wording
        // is left unchecked.
        QTest::newRow("not decodable") << 200 << QByteArray(R"({"data":[{"name":"x"}]})") << QString();
    }
    void openAIModelListFallsBack()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, logEnd);
        FakeHttpPeer peer;
        peer.script("/v1/models", Answer::json(status, body));
        auto provider = keyed<OpenAIProvider>(peer);
        QFuture<QList<LLMModel>> models = provider->listModels();
        QVERIFY(waitFor(models));
        // Each failure falls back to the fixed list rather than failing the future.
        QCOMPARE(models.result(), OpenAIProvider::fallbackModels());
        QCOMPARE(log().size(), 1);
        if (!logEnd.isEmpty())
            QVERIFY2(log().first().endsWith(logEnd), qPrintable(log().first()));
        // Without a key the list is the fallback too, and nothing is sent.
        auto unkeyed = std::make_shared<OpenAIProvider>(peer.baseURL());
        QFuture<QList<LLMModel>> fallback = unkeyed->listModels();
        QVERIFY(waitFor(fallback));
        // The fallback list has three models.
        QCOMPARE(fallback.result().size(), 3);
        // The count stays at the keyed provider's single request: the unkeyed one sent nothing.
        QCOMPARE(peer.requests().size(), 1);
    }

    void geminiKeyTravelsInAHeader()
    {
        FakeHttpPeer peer;
        peer.script("/v1beta/models/gemini-1.5-flash:generateContent",
                    Answer::json(200, R"({"candidates":[{"content":{"parts":[{"text":"Leaves."}]}}]})"));
        auto provider = keyed<GeminiProvider>(peer);
        QFuture<QString> answer =
            provider->analyzeImage(m_image, QStringLiteral("gemini-1.5-flash"), QStringLiteral("Describe"));
        QVERIFY(waitFor(answer));
        QCOMPARE(answer.result(), QStringLiteral("Leaves."));
        const FakeHttpPeer::Request &request = peer.requests().first();
        // The model is the only variable part of the path, and the target carries no query string.
        QCOMPARE(request.target, QByteArray("/v1beta/models/gemini-1.5-flash:generateContent"));
        // The key is in neither the path nor a query parameter.
        QVERIFY(!request.target.contains(kKey.toUtf8()));
        QCOMPARE(ownHeaderNames(request), (QList<QByteArray>{"Content-Type", "x-goog-api-key"}));
        QCOMPARE(request.header("x-goog-api-key"), kKey.toUtf8());
        const QJsonObject body = bodyOf(request);
        const QJsonArray parts = body.value("contents").toArray().first().toObject().value("parts").toArray();
        QCOMPARE(parts[0].toObject().value("text").toString(), QStringLiteral("Describe"));
        QCOMPARE(parts[1].toObject().value("inlineData").toObject().value("mimeType").toString(),
                 QStringLiteral("image/jpeg"));
        // Gemini requests cap output through generationConfig.maxOutputTokens, here 2048.
        QCOMPARE(body.value("generationConfig").toObject().value("maxOutputTokens").toInt(), 2048);
    }

    void geminiModelStaysInOneSegment()
    {
        GeminiProvider provider(QUrl(QStringLiteral("http://127.0.0.1:9")));
        // Slash, question mark, equals sign and hash in a model name are percent-encoded inside
        // the one path segment, so the name cannot add segments, a query or a fragment.
        const QUrl url = provider.generateContentURL(QStringLiteral("a/b?x=1#y"));
        QVERIFY(url.isValid());
        QCOMPARE(url.query(), QString());
        QCOMPARE(url.toEncoded(), QByteArray("http://127.0.0.1:9/v1beta/models/a%2Fb%3Fx%3D1%23y:generateContent"));
    }

    // "choices" must hold objects only, like the other services' lists.
    void openAIChoicesAreAllObjects()
    {
        FakeHttpPeer peer;
        // A null after a good choice makes the whole answer invalid.
        peer.script("/v1/chat/completions", Answer::json(200, R"({"choices":[{"message":{"content":"ok"}},null]})"));
        auto provider = keyed<OpenAIProvider>(peer);
        QFuture<QString> result = provider->analyzeImage(m_image, QStringLiteral("gpt-x"), QStringLiteral("p"));
        QVERIFY(waitFor(result));
        QCOMPARE(failureText(result), QStringLiteral("Invalid response from API"));
    }

    void geminiErrors_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("error");
        // Both PERMISSION_DENIED and UNAUTHENTICATED map to an invalid key.
        QTest::newRow("PERMISSION_DENIED")
            << 403 << QByteArray(R"({"error":{"status":"PERMISSION_DENIED"}})") << QStringLiteral("Invalid API key");
        QTest::newRow("UNAUTHENTICATED") << 401 << QByteArray(R"({"error":{"status":"UNAUTHENTICATED"}})")
                                         << QStringLiteral("Invalid API key");
        QTest::newRow("RESOURCE_EXHAUSTED") << 429 << QByteArray(R"({"error":{"status":"RESOURCE_EXHAUSTED"}})")
                                            << QStringLiteral("API rate limit exceeded");
        // INVALID_ARGUMENT maps to an invalid response rather than a server error.
        QTest::newRow("INVALID_ARGUMENT") << 400 << QByteArray(R"({"error":{"status":"INVALID_ARGUMENT"}})")
                                          << QStringLiteral("Invalid response from API");
        // A message without a status becomes a server error carrying that message.
        QTest::newRow("message without status") << 500 << QByteArray(R"({"error":{"message":"Backend down"}})")
                                                << QStringLiteral("Server error: Backend down");
        QTest::newRow("empty body") << 500 << QByteArray() << QStringLiteral("Server error: Unknown error");
        QTest::newRow("empty candidates")
            << 200 << QByteArray(R"({"candidates":[]})") << QStringLiteral("Invalid response from API");
        QTest::newRow("parts without text") << 200 << QByteArray(R"({"candidates":[{"content":{"parts":[{}]}}]})")
                                            << QStringLiteral("Invalid response from API");
        // As with Claude, one bad element after a good one fails the whole answer, for candidates
        // and for parts alike.
        QTest::newRow("later candidate not an object")
            << 200 << QByteArray(R"({"candidates":[{"content":{"parts":[{"text":"ok"}]}},"x"]})")
            << QStringLiteral("Invalid response from API");
        QTest::newRow("later part not an object")
            << 200 << QByteArray(R"({"candidates":[{"content":{"parts":[{"text":"ok"},1]}}]})")
            << QStringLiteral("Invalid response from API");
        // An unrecognised status with an echoed key gives a server error whose message has the key
        // masked.
        QTest::newRow("key echoed") << 400
                                    << (R"({"error":{"message":"API key )" + kKey.toUtf8() +
                                        R"( not valid","status":"FAILED"}})")
                                    << QStringLiteral("Server error: API key ****CRET not valid");
    }
    void geminiErrors()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, error);
        FakeHttpPeer peer;
        // The handler answers any path. It captures by reference, which holds because the peer and
        // the fetched values live until the test function returns.
        peer.setHandler([&](const FakeHttpPeer::Request &) { return Answer::json(status, body); });
        auto provider = keyed<GeminiProvider>(peer);
        QFuture<QString> result =
            provider->analyzeImage(m_image, QStringLiteral("gemini-1.5-pro"), QStringLiteral("p"));
        QVERIFY(waitFor(result));
        QCOMPARE(failureText(result), error);
        verifyKeyNowhere(failureText(result));
        // Unlike OpenAI, Gemini failures write no log line.
        QVERIFY(log().isEmpty());
    }

    void severalRequestsInFlight()
    {
        // Answers are held back until three requests have arrived: a waiting
        // request must not hold up the next.
        FakeHttpPeer peer;
        Answer silent;
        // A silent answer never replies, so every request stays open.
        silent.silent = true;
        peer.setHandler([&](const FakeHttpPeer::Request &) { return silent; });
        auto provider = keyed<ClaudeProvider>(peer);
        QList<QFuture<QString>> results;
        for (int i = 0; i < 3; ++i)
            results.append(provider->analyzeImage(m_image, QStringLiteral("m"), QStringLiteral("p")));
        // All three requests reaching the peer while none has been answered shows they were sent
        // concurrently; the wait allows up to 20 seconds.
        QTRY_COMPARE_WITH_TIMEOUT(peer.requests().size(), 3, 20000);
        // No result can finish, because the peer never answers.
        for (const QFuture<QString> &result : results)
            QVERIFY(!result.isFinished());
    }
};

// Only network and JSON are exercised, so no GUI application is created.
QTEST_GUILESS_MAIN(CloudProvidersTest)
#include "tst_cloudproviders.moc"
