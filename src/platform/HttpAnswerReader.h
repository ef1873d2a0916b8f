#pragma once

#include <QByteArray>
#include <QList>

#include <optional>
#include <utility>

// Reads one HTTP/1.1 answer as its bytes arrive: the head (status line and
// header fields; interim 1xx answers are skipped) and then the body, framed by
// its Content-Length, by chunks, or by the end of the connection. Plain value
// logic: the caller owns the connection and hands every byte it reads to feed().
class HttpAnswerReader
{
public:
    using Headers = QList<std::pair<QByteArray, QByteArray>>;

    enum class State
    {
        readingHead,
        readingBody,
        complete,
        malformed
    };

    // `bodyless`: the answer to a HEAD request, which has no body whatever its
    // head announces.
    explicit HttpAnswerReader(bool bodyless = false) : m_bodyless(bodyless) {}

    // Takes the next bytes read from the connection and returns the body bytes
    // they complete (taken out of their chunks). Bytes after a complete answer
    // are ignored.
    QByteArray feed(const QByteArray &bytes);

    // The connection has ended: a body that runs until the close is complete
    // now. False when the answer is cut short (no head, or a body shorter than
    // its framing promised).
    bool finishAtClose();

    State state() const;
    bool hasHead() const { return m_status != 0; }
    int status() const { return m_status; }
    const QByteArray &reason() const { return m_reason; }
    // The final answer's fields, in the order received, names as sent.
    const Headers &headers() const { return m_headers; }
    // The announced body length; none for a chunked body or one that runs to
    // the close.
    std::optional<qint64> contentLength() const { return m_contentLength; }

    // The most of an answer that is neither body nor the bare framing of its
    // chunks (size digits and line ends): the heads, interim ones included,
    // chunk extensions and trailer fields, all together. And the longest line
    // of a chunked body's framing. A peer that sends more is not speaking
    // HTTP.
    static constexpr qsizetype kMaxHeadBytes = 64 * 1024;
    static constexpr qsizetype kMaxFramingLine = 4 * 1024;

private:
    enum class Stage
    {
        head,
        fixedLength,
        untilClose,
        chunkSize,
        chunkData,
        chunkEnd,
        trailer,
        done
    };

    bool readHead();
    bool parseHead(const QByteArray &head);
    void chooseFraming();
    std::optional<QByteArray> takeLine(qsizetype *taken = nullptr);
    void countFraming(qsizetype bytes);
    void setMalformed();
    QByteArray takeBody(qint64 most);

    bool m_bodyless = false;
    bool m_malformed = false;
    Stage m_stage = Stage::head;
    QByteArray m_pending;
    qsizetype m_headSearched = 0; // bytes of m_pending already searched for the head's end
    qsizetype m_framing = 0;      // bytes counted against kMaxHeadBytes so far
    int m_status = 0;
    QByteArray m_reason;
    Headers m_headers;
    std::optional<qint64> m_contentLength;
    qint64 m_remaining = 0; // of the fixed-length body or of the current chunk
};
