#include "platform/LargeBufferPolicy.h"

#include <QTest>

#include <malloc.h>

#include <cstdlib>
#include <cstring>

// A large block freed and asked for again must still be mapped on its own
// (and so given back to the system when freed), not served from the heap
// the allocator keeps after raising its threshold.
class LargeBufferPolicyTest : public QObject
{
    Q_OBJECT

    static size_t mappedBytes() { return mallinfo2().hblkhd; }

    // Whether a block of `size` is mapped on its own while it is held.
    static bool isMappedOnItsOwn(size_t size)
    {
        const size_t before = mappedBytes();
        // Through a volatile pointer, so the compiler keeps the block.
        char *volatile block = static_cast<char *>(std::malloc(size));
        std::memset(block, 1, size);
        const bool mapped = mappedBytes() >= before + size;
        std::free(block);
        return mapped;
    }

private Q_SLOTS:
    void largeBlocksStayMappedAfterFrees()
    {
#if defined(__SANITIZE_ADDRESS__)
        QSKIP("the address sanitizer brings an allocator of its own");
#endif
        LargeBufferPolicy::apply();
        constexpr size_t photoBand = 24 * 1024 * 1024;
        for (int round = 0; round < 3; ++round)
            QVERIFY2(isMappedOnItsOwn(photoBand), qPrintable(QStringLiteral("round %1").arg(round)));
        // Small blocks are not affected: they still come from the heap.
        QVERIFY(!isMappedOnItsOwn(64 * 1024));
    }
};

QTEST_GUILESS_MAIN(LargeBufferPolicyTest)
#include "tst_largebufferpolicy.moc"
