#include "utilities/Uuid.h"

#include <QRandomGenerator>

#include <iterator>

QUuid makeUuid()
{
    // Made from the words directly, by a generator of the thread's own (the
    // shared one takes a lock per call): a listing makes one per entry.
    thread_local QRandomGenerator generator = [] {
        quint32 seed[8];
        QRandomGenerator::global()->fillRange(seed);
        return QRandomGenerator(seed, std::size(seed));
    }();
    quint32 words[4];
    generator.fillRange(words);
    const auto byte = [&](int index) { return uchar(words[index / 4] >> (8 * (index % 4))); };
    return QUuid(words[0], ushort(words[1]), ushort((words[1] >> 16 & 0x0FFF) | 0x4000), // version 4
                 uchar((byte(8) & 0x3F) | 0x80),                                         // RFC 4122 variant
                 byte(9), byte(10), byte(11), byte(12), byte(13), byte(14), byte(15));
}
