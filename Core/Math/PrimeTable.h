#pragma once
// A process-wide table of the primes p with p mod 4 = 3 among the first 100,008 primes
// (2 to 1,299,827): 50,055 primes from 3 to 1,299,827. Filled on first use by the nodes
// that need it and never freed; unlocked, like the other process-wide generators.

#include <cstdint>

namespace Orvane::Core {

class PrimeTable {
public:
    static constexpr uint32_t capacity = 50055;

    // Fills the table unless it already holds primes.
    static void Init();

    // Fills the table unconditionally.
    static void Fill();

    // The largest stored prime not above n: the largest stored prime when n is at or
    // beyond it, 3 when n is below 7, 0 while the table is empty.
    static uint32_t FindLargestNotAbove(uint32_t n);

    static uint32_t GetCount();
    static const uint32_t* GetPrimes();
};

} // namespace Orvane::Core
