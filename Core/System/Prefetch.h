#pragma once
// Cache prefetch hints for walks that would otherwise wait on memory node after node.

namespace Orvane::Core {

// Starts fetching the cache line that holds the address into the cache; reads nothing,
// changes nothing and never faults, whatever the address. The empty volatile statement
// keeps the compiler from judging a function made only of prefetches to be without effect
// and dropping its calls.
inline void PrefetchLine(const void* address)
{
    __builtin_prefetch(address);
    asm volatile("");
}

} // namespace Orvane::Core
