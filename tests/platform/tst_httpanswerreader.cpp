/*
 * Checks HttpAnswerReader, which parses an HTTP answer as its bytes arrive, against a table of raw
 * answers. Each row gives the bytes, whether the request expects no body, and the state, status,
 * body and finishAtClose() result expected once every byte has been fed. The body is whatever
 * feed() returns, gathered across calls, so the outcome must not depend on how the bytes are
 * split. Malformed rows cover bad framing and the kMaxHeadBytes and kMaxFramingLine bounds.
 * keepsTheFinalHead checks that only the final head's status, reason and headers are kept.
 */
#include "platform/HttpAnswerReader.h"

#include <QTest>

using State = HttpAnswerReader::State;

class HttpAnswerReaderTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Every answer is read twice: handed over whole, and one byte at a time
    // (as a slow connection delivers it), with the same outcome.
    void readsAnswers_data()
    {
        // The raw answer, fed either in one call or one byte per call.
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("bodyless");
        QTest::addColumn<int>("state");         // after the bytes
        QTest::addColumn<bool>("wholeAtClose"); // finishAtClose()
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");

        // bodyless defaults to false, so only the HEAD row has to pass it.
        auto row = [](const char *name, const QByteArray &bytes, State state, bool wholeAtClose, int status,
                      const QByteArray &body, bool bodyless = false) {
            QTest::newRow(name) << bytes << bodyless << int(state) << wholeAtClose << status << body;
        };
        // feed() returns only the five bytes that Content-Length allows, so "EXTRA" must not
        // appear in the body.
        row("length, bytes after it ignored", "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nhelloEXTRA", State::complete,
            true, 200, "hello");
        row("chunks with extension and trailer",
            "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5;x=y\r\nhello\r\n6\r\n world\r\n0\r\n"
            "X-Trailer: 1\r\n\r\n",
            State::complete, true, 200, "hello world");
        row("upper-case chunk size",
            "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nA\r\n0123456789\r\n0\r\n\r\n", State::complete, true,
            200, "0123456789");
        // Content-Length 100 is ignored here; if it were honoured, the reader would wait for bytes
        // that never come instead of completing.
        row("chunking wins over a length",
            "HTTP/1.1 200 OK\r\nContent-Length: 100\r\nTransfer-Encoding: chunked\r\n\r\n2\r\nok\r\n0\r\n\r\n",
            State::complete, true, 200, "ok");
        row("interim answer skipped",
            "HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 201 Created\r\nContent-Length: 2\r\n\r\nok", State::complete, true,
            201, "ok");
        // With neither a length nor chunking, the body runs until the connection closes, so the
        // state stays readingBody while finishAtClose() already reports the answer as whole.
        row("body until the close", "HTTP/1.0 200 OK\r\nContent-Type: text/plain\r\n\r\nrest of it", State::readingBody,
            true, 200, "rest of it");
        row("bare line feeds", "HTTP/1.1 404 Not Found\nContent-Length: 2\n\nno", State::complete, true, 404, "no");
        row("no reason phrase", "HTTP/1.1 200\r\nContent-Length: 0\r\n\r\n", State::complete, true, 200, "");
        // A 204 carries no body even though it declares Content-Length 3.
        row("204 has no body", "HTTP/1.1 204 No Content\r\nContent-Length: 3\r\n\r\n", State::complete, true, 204, "");
        // bodyless is set, as for a HEAD request, so the declared 100 bytes are never awaited.
        row("answer to HEAD has no body", "HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n", State::complete, true, 200,
            "", true);
        row("cut short: length", "HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nshort", State::readingBody, false, 200,
            "short");
        row("cut short: chunks", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhel", State::readingBody,
            false, 200, "hel");
        // Status stays 0 while the status line has not finished.
        row("cut short: head", "HTTP/1.1 200 OK\r\nContent-Len", State::readingHead, false, 0, "");
        // Disagreeing lengths make the answer malformed before any body is handed out.
        row("lengths that disagree", "HTTP/1.1 200 OK\r\nContent-Length: 5\r\nContent-Length: 6\r\n\r\nhello",
            State::malformed, false, 200, "");
        row("signed length", "HTTP/1.1 200 OK\r\nContent-Length: -1\r\n\r\n", State::malformed, false, 200, "");
        row("status not three digits", "HTTP/1.1 2OO OK\r\n\r\n", State::malformed, false, 0, "");
        row("not HTTP at all", "SSH-2.0-OpenSSH_9.2\r\n\r\n", State::malformed, false, 0, "");
        row("chunk size not hex", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\n", State::malformed,
            false, 200, "");
        // The two data bytes are handed out before the missing CRLF after them is noticed, so "ok"
        // still reaches the caller.
        row("chunk without its line end", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n2\r\nokXX0\r\n\r\n",
            State::malformed, false, 200, "ok");
        // One header line longer than kMaxHeadBytes, so the head can never end within the bound.
        row("endless head", "HTTP/1.1 200 OK\r\nX-Long: " + QByteArray(HttpAnswerReader::kMaxHeadBytes + 10, 'a'),
            State::malformed, false, 0, "");

        // Whatever is not body counts against one bound, however it is spread.
        const qsizetype bound = HttpAnswerReader::kMaxHeadBytes;
        const QByteArray chunked = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n";
        // Each interim answer is 25 bytes, so bound / 25 + 1 of them exceed the bound before the
        // final head is reached.
        row("interim answers past the bound",
            QByteArray("HTTP/1.1 100 Continue\r\n\r\n").repeated(bound / 25 + 1) +
                "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok",
            State::malformed, false, 0, "");
        // Each trailer line is 11 + 1000 + 2 = 1013 bytes, so bound / 1000 of them pass the bound,
        // while the chunk "ok" has already been delivered.
        row("trailer past the bound",
            chunked + "2\r\nok\r\n0\r\n" + ("X-Trailer: " + QByteArray(1000, 't') + "\r\n").repeated(bound / 1000) +
                "\r\n",
            State::malformed, false, 200, "ok");
        // Each one-byte chunk below carries an extension that counts 1024
        // bytes (';' and the rest), after the head's own bytes.
        const QByteArray extended = "1;" + QByteArray(1023, 'e') + "\r\nx\r\n";
        // The head is 47 bytes, so only (bound - 47) / 1024 one-byte chunks fit before the
        // extensions cross the bound, and exactly that many 'x' bytes reach the body.
        row("chunk extensions past the bound", chunked + extended.repeated(bound / 1024 + 1) + "0\r\n\r\n",
            State::malformed, false, 200, QByteArray((bound - chunked.size()) / 1024, 'x'));
        // The first chunk's size line alone exceeds kMaxFramingLine, so no data is handed out even
        // though the whole answer arrives in one feed.
        row("framing line too long, arriving whole",
            chunked + "5;" + QByteArray(HttpAnswerReader::kMaxFramingLine, 'e') + "\r\nhello\r\n0\r\n\r\n",
            State::malformed, false, 200, "");
        // 100 interim answers of 25 bytes plus a 38-byte final head, about 2,538 bytes, stay
        // inside the bound.
        row("interim answers within the bound",
            QByteArray("HTTP/1.1 100 Continue\r\n\r\n").repeated(100) +
                "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok",
            State::complete, true, 200, "ok");
    }

    void readsAnswers()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, bodyless);
        QFETCH(int, state);
        QFETCH(bool, wholeAtClose);
        QFETCH(int, status);
        QFETCH(QByteArray, body);

        // Each pass uses a fresh reader, so the byte-by-byte run starts from the same state as the
        // whole run.
        for (const bool byteByByte : {false, true}) {
            HttpAnswerReader reader(bodyless);
            QByteArray received;
            if (byteByByte) {
                for (qsizetype i = 0; i < bytes.size(); ++i)
                    received += reader.feed(bytes.mid(i, 1));
            } else {
                received = reader.feed(bytes);
            }
            const QByteArray how = byteByByte ? "byte by byte" : "whole";
            QVERIFY2(int(reader.state()) == state, how);
            // For malformed rows the status is not compared, whatever value the row lists.
            QVERIFY2(reader.status() == status || state == int(State::malformed), how);
            QVERIFY2(received == body, how + ": " + received);
            QVERIFY2(reader.finishAtClose() == wholeAtClose, how);
        }
    }

    void keepsTheFinalHead()
    {
        HttpAnswerReader reader;
        // The interim head's X-Interim must be dropped, and the folded X-Folded line must be
        // joined to its first part.
        reader.feed("HTTP/1.1 100 Continue\r\nX-Interim: 1\r\n\r\n"
                    "HTTP/1.1 503 Service Unavailable\r\nContent-Type: application/json\r\nX-Folded: one\r\n two\r\n"
                    "Content-Length: 2\r\n\r\n{}");
        QCOMPARE(reader.status(), 503);
        QCOMPARE(reader.reason(), QByteArray("Service Unavailable"));
        QCOMPARE(reader.contentLength(), std::optional<qint64>(2));
        const HttpAnswerReader::Headers expected{
            {"Content-Type", "application/json"}, {"X-Folded", "one two"}, {"Content-Length", "2"}};
        // The headers keep the order they had in the final head, and the continuation line is
        // joined with a single space.
        QCOMPARE(reader.headers(), expected);
    }
};

QTEST_GUILESS_MAIN(HttpAnswerReaderTest)
#include "tst_httpanswerreader.moc"
