/*
 * Reads one HTTP/1.x answer incrementally from arbitrary byte pieces. feed() appends to m_pending
 * and runs a stage machine until it needs more bytes. The head stage ends in parseHead(), then in
 * chooseFraming(), which picks a fixed-length, chunked, until-close or empty body. Chunked bodies
 * cycle chunkSize, chunkData and chunkEnd until a zero size leads to the trailer. Heads, chunk
 * extensions and trailer lines share one byte budget (m_framing). m_malformed is sticky: once set,
 * pending bytes are dropped and feed() takes nothing more.
 */
#include "platform/HttpAnswerReader.h"

#include <algorithm>

namespace {

// Only '0'..'9' and at least one of them, so an empty value, a sign or a space fails.
bool isDigits(const QByteArray &text)
{
    return !text.isEmpty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The last transfer coding named, lower case ("gzip, chunked" ends in chunked).
QByteArray lastCoding(const QByteArray &value)
{
    return value.split(',').constLast().trimmed().toLower();
}

} // namespace

// Malformed wins over any stage, and every body stage reports as readingBody.
HttpAnswerReader::State HttpAnswerReader::state() const
{
    if (m_malformed)
        return State::malformed;
    switch (m_stage) {
    case Stage::head:
        return State::readingHead;
    case Stage::done:
        return State::complete;
    default:
        return State::readingBody;
    }
}

// Each stage either consumes bytes and breaks to run the loop again, or returns when it must wait
// for more input.
QByteArray HttpAnswerReader::feed(const QByteArray &bytes)
{
    if (m_stage == Stage::done || m_malformed)
        return {};
    m_pending += bytes;
    QByteArray body;
    for (;;) {
        switch (m_stage) {
        case Stage::head:
            if (!readHead())
                return body;
            break;
        case Stage::fixedLength:
            body += takeBody(m_remaining);
            if (m_remaining > 0)
                return body;
            m_stage = Stage::done;
            break;
        case Stage::untilClose:
            // The stage never leaves untilClose here; only finishAtClose() ends such a body.
            body += std::exchange(m_pending, {});
            return body;
        case Stage::chunkSize: {
            const std::optional<QByteArray> line = takeLine();
            if (!line)
                return body;
            // Chunk extensions after ';' carry nothing we use; they count
            // against the bound of what is not body.
            const QByteArray digits = line->split(';').constFirst().trimmed();
            bool ok = false;
            // At most 15 hex digits is below 2^60, so the conversion cannot overflow; longer text
            // becomes -1 and is refused.
            const qint64 size = digits.size() <= 15 ? digits.toLongLong(&ok, 16) : -1;
            // The sign check is needed because toLongLong() accepts a leading '+' or '-'.
            if (!ok || size < 0 || digits.startsWith('+') || digits.startsWith('-')) {
                setMalformed();
                return body;
            }
            // Counts only the extension and the whitespace trimmed off; "1a;x=y" counts 6 of its 8
            // bytes.
            countFraming(line->size() - digits.size());
            if (m_malformed)
                return body;
            m_remaining = size;
            // A zero-size chunk is the last one, and the trailer follows it.
            m_stage = size == 0 ? Stage::trailer : Stage::chunkData;
            break;
        }
        case Stage::chunkData:
            body += takeBody(m_remaining);
            if (m_remaining > 0)
                return body;
            m_stage = Stage::chunkEnd;
            break;
        case Stage::chunkEnd: {
            const std::optional<QByteArray> line = takeLine();
            if (!line)
                return body;
            // The chunk's data must be followed at once by a bare line end, which takeLine() turns
            // into an empty line.
            if (!line->isEmpty()) {
                setMalformed();
                return body;
            }
            m_stage = Stage::chunkSize;
            break;
        }
        case Stage::trailer: {
            qsizetype taken = 0;
            // Trailer lines count whole, line ends included, unlike chunk-size lines.
            const std::optional<QByteArray> line = takeLine(&taken);
            if (!line)
                return body;
            countFraming(taken);
            // Trailer fields are dropped; the empty line ends the answer.
            if (line->isEmpty() && !m_malformed)
                m_stage = Stage::done;
            break;
        }
        case Stage::done:
            // Bytes beyond the answer are thrown away.
            m_pending.clear();
            return body;
        }
        // Covers stages that set m_malformed and still broke out of the switch, such as a trailer
        // that exceeds the budget.
        if (m_malformed)
            return body;
    }
}

bool HttpAnswerReader::finishAtClose()
{
    // Any other unfinished stage means the answer was cut short, so it stays incomplete and this
    // returns false; an answer already done returns true.
    if (m_stage == Stage::untilClose && !m_malformed)
        m_stage = Stage::done;
    return state() == State::complete;
}

QByteArray HttpAnswerReader::takeBody(qint64 most)
{
    // Takes no more than is pending, so the count fits qsizetype even when most is a large qint64.
    const qsizetype count = qsizetype(std::min<qint64>(most, m_pending.size()));
    m_remaining -= count;
    // When everything pending is body, the buffer is moved out rather than copied.
    if (count == m_pending.size())
        return std::exchange(m_pending, {});
    QByteArray part = m_pending.left(count);
    m_pending.remove(0, count);
    return part;
}

std::optional<QByteArray> HttpAnswerReader::takeLine(qsizetype *taken)
{
    // Called only in line stages, so m_pending starts with a framing line there.
    const qsizetype end = m_pending.indexOf('\n');
    if (end < 0) {
        // With no line end yet, more than kMaxFramingLine pending bytes means this line can no
        // longer end within the limit.
        if (m_pending.size() > kMaxFramingLine)
            setMalformed();
        return std::nullopt;
    }
    // A line of exactly kMaxFramingLine bytes before its LF is still accepted.
    if (end > kMaxFramingLine) {
        setMalformed();
        return std::nullopt;
    }
    QByteArray line = m_pending.left(end);
    m_pending.remove(0, end + 1);
    // taken includes the LF and any CR.
    if (taken)
        *taken = end + 1;
    if (line.endsWith('\r'))
        line.chop(1);
    return line;
}

void HttpAnswerReader::countFraming(qsizetype bytes)
{
    // Never reset, so the bound covers the whole answer, interim heads included.
    m_framing += bytes;
    if (m_framing > kMaxHeadBytes)
        setMalformed();
}

void HttpAnswerReader::setMalformed()
{
    // Dropping pending bytes also frees a large buffered input at once.
    m_malformed = true;
    m_pending.clear();
}

bool HttpAnswerReader::readHead()
{
    // The head ends at the first empty line; a bare LF is taken as a line end.
    // The search goes on where the last one stopped, less the bytes an empty
    // line cut in two could have begun with.
    const qsizetype from = std::max<qsizetype>(0, m_headSearched - 2);
    const qsizetype bare = m_pending.indexOf("\n\n", from);
    const qsizetype crlf = m_pending.indexOf("\n\r\n", from);
    // The earlier marker wins: in "A\n\nB\n\r\n" the bare one ends the head.
    const bool bareFirst = bare >= 0 && (crlf < 0 || bare < crlf);
    const qsizetype end = bareFirst ? bare : crlf;
    const qsizetype bodyStart = end + (bareFirst ? 2 : 3);
    if (end < 0) {
        // Only read on the next call; bodyStart above is used only when an end was found.
        m_headSearched = m_pending.size();
        // Refuses a head that is still open once it would push the total past kMaxHeadBytes.
        if (m_framing + m_pending.size() > kMaxHeadBytes)
            setMalformed();
        return false;
    }
    m_headSearched = 0;
    // Every head counts, so a stream of interim answers ends too.
    countFraming(bodyStart);
    if (m_malformed)
        return false;
    // The head stops before the marker's first LF, so the last field line may keep a CR, which
    // parseHead() chops.
    const QByteArray head = m_pending.left(end);
    m_pending.remove(0, bodyStart);
    if (!parseHead(head)) {
        setMalformed();
        return false;
    }
    // An interim answer (100 Continue and the like) is followed by the real one.
    if (m_status >= 100 && m_status < 200 && m_status != 101) {
        m_status = 0;
        m_reason.clear();
        m_headers.clear();
        return true;
    }
    chooseFraming();
    return !m_malformed;
}

bool HttpAnswerReader::parseHead(const QByteArray &head)
{
    QList<QByteArray> lines = head.split('\n');
    for (QByteArray &line : lines) {
        if (line.endsWith('\r'))
            line.chop(1);
    }
    // "HTTP/1.1 200 OK": the version, a three-digit status, an optional reason.
    const QByteArray &statusLine = lines.constFirst();
    // Expects the version and a space at index 8, then the three-digit status at index 9.
    if (!statusLine.startsWith("HTTP/1.") || statusLine.size() < 12 || statusLine.at(8) != ' ')
        return false;
    const QByteArray code = statusLine.mid(9, 3);
    // After the code the line must end or continue with a space, so "HTTP/1.1 200" without a
    // reason passes.
    if (!isDigits(code) || (statusLine.size() > 12 && statusLine.at(12) != ' '))
        return false;
    m_status = code.toInt();
    // Three digits below 100, such as "099", are refused.
    if (m_status < 100)
        return false;
    m_reason = statusLine.mid(13);
    m_headers.clear();
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray &line = lines.at(i);
        // A continuation line is joined to the previous field's value with one space.
        if ((line.startsWith(' ') || line.startsWith('\t')) && !m_headers.isEmpty()) {
            // A folded line continues the field before it.
            m_headers.last().second += ' ' + line.trimmed();
            continue;
        }
        const qsizetype colon = line.indexOf(':');
        // A line with no colon, or with an empty field name, rejects the whole head.
        if (colon <= 0)
            return false;
        m_headers.append({line.left(colon).trimmed(), line.mid(colon + 1).trimmed()});
    }
    return true;
}

void HttpAnswerReader::chooseFraming()
{
    m_contentLength.reset();
    // HEAD answers and status 101, 204 and 304 have no body, whatever their fields announce.
    if (m_bodyless || m_status == 101 || m_status == 204 || m_status == 304) {
        m_stage = Stage::done;
        return;
    }
    QByteArray transferEncoding;
    std::optional<qint64> length;
    for (const auto &[name, value] : std::as_const(m_headers)) {
        if (name.compare("Transfer-Encoding", Qt::CaseInsensitive) == 0) {
            // When Transfer-Encoding appears more than once, the last field's value is kept.
            transferEncoding = value;
        } else if (name.compare("Content-Length", Qt::CaseInsensitive) == 0) {
            // Several fields (or "5, 5") must all agree.
            for (const QByteArray &part : value.split(',')) {
                const QByteArray digits = part.trimmed();
                // At most 18 digits stays below 10^18, so there is no overflow. "5, 5" passes,
                // while "5, 6", "5," or a second field with another value is malformed.
                if (!isDigits(digits) || digits.size() > 18 || (length && *length != digits.toLongLong())) {
                    setMalformed();
                    return;
                }
                length = digits.toLongLong();
            }
        }
    }
    if (!transferEncoding.isEmpty()) {
        // A transfer coding wins over any length; a body not chunked last
        // runs until the connection closes.
        m_stage = lastCoding(transferEncoding) == "chunked" ? Stage::chunkSize : Stage::untilClose;
        return;
    }
    if (length) {
        m_contentLength = length;
        m_remaining = *length;
        // A zero length completes the answer at once, and contentLength() still reports 0.
        m_stage = *length == 0 ? Stage::done : Stage::fixedLength;
        return;
    }
    // With neither field present, the body runs to the end of the connection.
    m_stage = Stage::untilClose;
}
