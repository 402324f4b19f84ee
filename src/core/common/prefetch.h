#pragma once

namespace pelu {

// Asks for the memory at address to come into the cache ahead of its use, for walks in an order
// the processor cannot guess. Written so that the compiler keeps it: GCC drops a __builtin_prefetch
// that is the only work of a loop, taking the loop for one that does nothing.
inline void prefetchForRead(const void *address)
{
#if defined(__x86_64__) || defined(__i386__)
    asm volatile("prefetcht0 %0" : : "m"(*static_cast<const char *>(address)));
#else
    __builtin_prefetch(address);
#endif
}

} // namespace pelu
