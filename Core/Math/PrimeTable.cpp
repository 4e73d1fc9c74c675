#include "Core/Math/PrimeTable.h"

#include <vector>

namespace Orvane::Core {

namespace {

// The largest of the first 100,008 primes, the source list of the table.
constexpr uint32_t s_largestSourcePrime = 1299827;

uint32_t s_primes[PrimeTable::capacity];
uint32_t s_count = 0;

} // namespace

void PrimeTable::Init()
{
    if (s_count != 0)
        return;
    Fill();
}

void PrimeTable::Fill()
{
    // The source primes come from a sieve instead of a stored list of 100,008 numbers.
    std::vector<bool> composite(s_largestSourcePrime + 1, false);
    uint32_t count = 0;
    for (uint32_t p = 2; p <= s_largestSourcePrime; ++p) {
        if (composite[p])
            continue;
        for (uint64_t q = static_cast<uint64_t>(p) * p; q <= s_largestSourcePrime; q += p)
            composite[q] = true;
        if (p % 4 == 3 && count < capacity)
            s_primes[count++] = p;
    }
    s_count = count;
}

uint32_t PrimeTable::FindLargestNotAbove(uint32_t n)
{
    if (s_count == 0)
        return 0;
    const uint32_t last = s_primes[s_count - 1];
    if (n >= last)
        return last;
    uint32_t lo = 0;
    uint32_t hi = s_count - 1;
    while (lo + 4 < hi) {
        const uint32_t mid = (lo + hi) / 2;
        if (s_primes[mid] < n)
            lo = mid;
        else
            hi = mid + 1;
    }
    // n is below the last prime, so the scan stops inside the table.
    uint32_t i = lo;
    while (i + 1 < s_count && !(n < s_primes[i + 1]))
        ++i;
    return s_primes[i];
}

uint32_t PrimeTable::GetCount()
{
    return s_count;
}

const uint32_t* PrimeTable::GetPrimes()
{
    return s_primes;
}

} // namespace Orvane::Core
