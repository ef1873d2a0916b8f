#pragma once

// Decoded photos are tens of megabytes each, made and freed by several
// threads at once. Left to itself, glibc's allocator raises its threshold for
// serving such blocks from the heap after the first few are freed, and each
// thread's heap then keeps the freed space: a batch over hundreds of photos
// ends with hundreds of megabytes the process no longer uses. With a fixed
// threshold every block of 4 MiB or more is mapped on its own and goes back
// to the system as soon as it is freed.
namespace LargeBufferPolicy {
// Call once at start, before the worker threads make their first images.
void apply();
} // namespace LargeBufferPolicy
