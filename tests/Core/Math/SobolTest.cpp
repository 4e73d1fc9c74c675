#include "Core/Math/PrimeTable.h"
#include "Core/Math/Sobol.h"

#include "LogCapture.h"

#include <gtest/gtest.h>

#include <boost/random/sobol.hpp>

#include <cstdint>
#include <cstdlib>
#include <vector>

using namespace Orvane;

namespace {

using Matrices = Core::Sobol::Matrices;

const uint32_t* Columns(uint32_t dimension)
{
    return Matrices::Get() + dimension * Matrices::num_columns;
}

// Our point `index` of one dimension as 32 bits, straight from the matrices.
uint32_t Point(uint64_t index, uint32_t dimension)
{
    uint32_t v = 0;
    for (uint32_t b = 0; b < Matrices::num_columns; ++b) {
        if ((index >> b) & 1u)
            v ^= Columns(dimension)[b];
    }
    return v;
}

} // namespace

TEST(SobolTest, FirstPointsAndScramble)
{
    for (uint32_t d = 0; d < Matrices::num_dimensions; ++d) {
        ASSERT_EQ(Core::Sobol::Sample(0, d, 0), 0.0f) << d;
        // Every dimension's first column is 0x80000000.
        ASSERT_EQ(Core::Sobol::Sample(1, d, 0x80000000u), 0.0f) << d;
        ASSERT_EQ(Core::Sobol::Sample(1, d, 0), 0.5f) << d;
    }
    EXPECT_EQ(Core::Sobol::Sample(1, 0, 0), 0.5f);
    EXPECT_EQ(Core::Sobol::Sample(2, 0, 0), 0.25f);
    EXPECT_EQ(Core::Sobol::Sample(3, 0, 0), 0.75f);
    EXPECT_EQ(Core::Sobol::Sample(0, 5, 0x40000000u), 0.25f);
    // The largest values round up to 1 in single precision.
    EXPECT_EQ(Core::Sobol::Sample(0, 0, 0xFFFFFFFFu), 1.0f);
}

TEST(SobolTest, LeadingColumnsOfTheFirstDimensions)
{
    const uint32_t expected[4][8] = {
        {0x80000000, 0x40000000, 0x20000000, 0x10000000, 0x08000000, 0x04000000, 0x02000000, 0x01000000},
        {0x80000000, 0xC0000000, 0xA0000000, 0xF0000000, 0x88000000, 0xCC000000, 0xAA000000, 0xFF000000},
        {0x80000000, 0xC0000000, 0x60000000, 0x90000000, 0xE8000000, 0x5C000000, 0x8E000000, 0xC5000000},
        {0x80000000, 0xC0000000, 0x20000000, 0x50000000, 0xF8000000, 0x74000000, 0xA2000000, 0x93000000},
    };
    for (uint32_t d = 0; d < 4; ++d) {
        for (uint32_t b = 0; b < 8; ++b)
            EXPECT_EQ(Columns(d)[b], expected[d][b]) << "dimension " << d << " column " << b;
    }
    // Van der Corput runs out after 32 columns.
    for (uint32_t b = 32; b < Matrices::num_columns; ++b)
        EXPECT_EQ(Columns(0)[b], 0u);
}

TEST(SobolTest, MatchesAnIndependentGeneratorOverAllDimensionsAndColumns)
{
    // Boost's engine walks the same sequence in Gray-code order (point n is index
    // n ^ (n >> 1)) with 64-bit direction numbers, whose top 32 bits are our columns;
    // seed(z) makes point z + 1 the next one. Jumps reach the high columns.
    boost::random::sobol_engine<uint64_t, 64> reference(Matrices::num_dimensions);
    std::vector<uint64_t> starts = {0, 1, 2, 5, 1000};
    for (uint32_t bit = 12; bit < Matrices::num_columns; bit += 3)
        starts.push_back((uint64_t(1) << bit) - 2);
    starts.push_back((uint64_t(1) << 52) - 4); // up to the last index the 52 columns reach
    for (uint64_t start : starts) {
        reference.seed(start);
        for (uint64_t n = start + 1; n <= start + 3; ++n) {
            const uint64_t index = n ^ (n >> 1);
            for (uint32_t d = 0; d < Matrices::num_dimensions; ++d)
                ASSERT_EQ(Point(index, d), static_cast<uint32_t>(reference() >> 32))
                    << "point " << n << " dimension " << d;
        }
    }
}

TEST(SobolTest, EveryDimensionStratifiesItsFirstPoints)
{
    // The first 2^k points of any dimension fall one in each interval of width 2^-k.
    constexpr uint32_t k = 9;
    for (uint32_t d = 0; d < Matrices::num_dimensions; ++d) {
        std::vector<bool> seen(1u << k, false);
        for (uint32_t i = 0; i < (1u << k); ++i) {
            const uint32_t cell = static_cast<uint32_t>(Core::Sobol::Sample(i, d, 0) * (1u << k));
            ASSERT_FALSE(seen[cell]) << "dimension " << d;
            seen[cell] = true;
        }
    }
}

TEST(SobolTest, DimensionOutOfRangeIsReportedAndAnswers0)
{
    for (uint32_t d : {1024u, 5000u, 0xFFFFFFFFu}) {
        Orvane::Test::LogCapture capture;
        EXPECT_EQ(Core::Sobol::Sample(3, d, 0x12345678u), 0.0f);
        const auto records = capture.Records();
        ASSERT_EQ(records.size(), 1u);
        EXPECT_EQ(records[0].level, 2);
        EXPECT_EQ(records[0].file, "Sobol");
        EXPECT_EQ(records[0].expression, "dimension < Sobol::Matrices::num_dimensions");
    }
    Orvane::Test::LogCapture capture;
    Core::Sobol::Sample(3, 1023, 0);
    EXPECT_TRUE(capture.Records().empty());
}

// The table is empty in a fresh process; the check runs in a re-executed child.
TEST(PrimeTableDeathTest, EmptyTableAnswers0)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(std::exit(Core::PrimeTable::GetCount() == 0 && Core::PrimeTable::FindLargestNotAbove(100) == 0 ? 0 : 1),
                ::testing::ExitedWithCode(0), "");
}

TEST(PrimeTableTest, HoldsThePrimesThreeModuloFour)
{
    Core::PrimeTable::Init();
    Core::PrimeTable::Init(); // a second call keeps the table
    ASSERT_EQ(Core::PrimeTable::GetCount(), 50055u);
    const uint32_t* primes = Core::PrimeTable::GetPrimes();
    EXPECT_EQ(primes[0], 3u);
    EXPECT_EQ(primes[1], 7u);
    EXPECT_EQ(primes[2], 11u);
    EXPECT_EQ(primes[50054], 1299827u);
    for (uint32_t i = 0; i < 50055; ++i) {
        ASSERT_EQ(primes[i] % 4, 3u);
        if (i > 0) {
            ASSERT_LT(primes[i - 1], primes[i]);
        }
    }
    // Spot checks of primality around the top.
    for (uint32_t p : {primes[50053], primes[50054]}) {
        for (uint32_t q = 2; q * q <= p; ++q)
            ASSERT_NE(p % q, 0u) << p;
    }

    Core::PrimeTable::Fill(); // unconditional refill gives the same content
    EXPECT_EQ(Core::PrimeTable::GetCount(), 50055u);
    EXPECT_EQ(primes[50054], 1299827u);
}

TEST(PrimeTableTest, FindLargestNotAbove)
{
    Core::PrimeTable::Init();
    const struct {
        uint32_t n, expected;
    } cases[] = {
        {100, 83},   {83, 83},   {2000000, 1299827}, {1, 3},          {0, 3},
        {6, 3},      {7, 7},     {1299827, 1299827}, {0xFFFFFFFF, 1299827},
        {1299826, 1299811},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Core::PrimeTable::FindLargestNotAbove(c.n), c.expected) << c.n;

    // Against a plain scan over a range of n.
    const uint32_t* primes = Core::PrimeTable::GetPrimes();
    uint32_t i = 0;
    for (uint32_t n = 3; n < 200000; ++n) {
        while (i + 1 < Core::PrimeTable::GetCount() && primes[i + 1] <= n)
            ++i;
        ASSERT_EQ(Core::PrimeTable::FindLargestNotAbove(n), primes[i]) << n;
    }
}
