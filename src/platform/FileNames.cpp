#include "platform/FileNames.h"

#include <QFileInfo>
#include <QStringDecoder>

#include <algorithm>

namespace {
constexpr char16_t escapeBase = 0xDC00;

bool isEscapedByte(QChar c)
{
    return c.unicode() >= 0xDC80 && c.unicode() <= 0xDCFF;
}

// Length of the valid UTF-8 sequence at `bytes[i]`, or 0 when none starts there.
qsizetype validSequenceLength(QByteArrayView bytes, qsizetype i)
{
    const auto byte = [&](qsizetype k) { return uchar(bytes[k]); };
    const uchar lead = byte(i);
    if (lead < 0x80)
        return 1;
    qsizetype length = 0;
    char32_t minimum = 0;
    char32_t code = 0;
    if ((lead & 0xE0) == 0xC0) {
        length = 2;
        minimum = 0x80;
        code = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3;
        minimum = 0x800;
        code = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4;
        minimum = 0x10000;
        code = lead & 0x07;
    } else {
        return 0;
    }
    if (i + length > bytes.size())
        return 0;
    for (qsizetype k = 1; k < length; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80)
            return 0;
        code = (code << 6) | (byte(i + k) & 0x3F);
    }
    // Overlong forms, surrogates and values past Unicode are not valid UTF-8.
    if (code < minimum || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        return 0;
    return length;
}
} // namespace

namespace FileNames {

QString decode(QByteArrayView bytes)
{
    // Camera folders are ASCII: such a name needs no decoder at all.
    if (std::all_of(bytes.begin(), bytes.end(), [](char c) { return uchar(c) < 0x80; }))
        return QString::fromLatin1(bytes);
    // The common case, valid UTF-8, decodes in one call; a name is checked
    // byte by byte only when the decoder reports an error.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(bytes);
    if (!decoder.hasError())
        return text;
    text.clear();
    qsizetype i = 0;
    while (i < bytes.size()) {
        const qsizetype length = validSequenceLength(bytes, i);
        if (length == 0) {
            text.append(QChar(char16_t(escapeBase + uchar(bytes[i]))));
            ++i;
        } else {
            text.append(QString::fromUtf8(bytes.sliced(i, length)));
            i += length;
        }
    }
    return text;
}

bool isRepresentable(const QString &path)
{
    for (QChar c : path)
        if (isEscapedByte(c))
            return false;
    return true;
}

QString firstUnrepresentable(const QStringList &paths)
{
    for (const QString &path : paths)
        if (!isRepresentable(path))
            return path;
    return {};
}

QString printable(const QString &name)
{
    if (isRepresentable(name))
        return name;
    QString text;
    text.reserve(name.size() + 8);
    for (QChar c : name) {
        if (isEscapedByte(c))
            text +=
                QStringLiteral("\\x") + QString::number(c.unicode() - escapeBase, 16).toUpper().rightJustified(2, u'0');
        else
            text += c;
    }
    return text;
}

QString refusalText(const QString &path)
{
    return QStringLiteral("“%1” cannot be used: its name is not valid UTF-8. Rename it in the file manager.")
        .arg(printable(QFileInfo(path).fileName()));
}

} // namespace FileNames
