#include "platform/LargeBufferPolicy.h"

#include <malloc.h>

namespace LargeBufferPolicy {
void apply()
{
    // Setting the threshold also turns off its automatic raising.
    constexpr int largeBlock = 4 * 1024 * 1024;
    mallopt(M_MMAP_THRESHOLD, largeBlock);
}
} // namespace LargeBufferPolicy
