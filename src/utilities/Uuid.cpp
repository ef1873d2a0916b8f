#include "utilities/Uuid.h"

#include <QRandomGenerator>

#include <cstring>

QUuid makeUuid()
{
    quint32 words[4];
    QRandomGenerator::global()->fillRange(words);
    // The bytes are read in place: no buffer is allocated per id.
    char bytes[sizeof(words)];
    std::memcpy(bytes, words, sizeof(words));
    bytes[6] = char((bytes[6] & 0x0F) | 0x40); // version 4
    bytes[8] = char((bytes[8] & 0x3F) | 0x80); // RFC 4122 variant
    return QUuid::fromRfc4122(QByteArrayView(bytes, sizeof(bytes)));
}
