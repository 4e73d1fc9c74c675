#include "Core/Math/Crc32.h"
#include "Core/Math/MersenneTwister.h"
#include "Core/Math/Random.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <random>
#include <sstream>
#include <string>

using namespace Orvane;

// The shared state starts at 1 in a fresh process; the check runs in a re-executed
// child so that draws made by other tests of this executable cannot move it.
TEST(RandomDeathTest, FirstDrawOfTheProcessIs41)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(std::exit(Core::Random() == 41 ? 0 : 1), ::testing::ExitedWithCode(0), "");
}

TEST(RandomTest, SequenceFollowsTheGeneratorArithmetic)
{
    Core::RandomSeed(1);
    EXPECT_EQ(Core::Random(), 41);
    // Next states computed independently: s = s * 214013 + 2531011 (mod 2^32).
    uint32_t s = 1u * 214013u + 2531011u;
    for (int i = 0; i < 1000; ++i) {
        s = s * 214013u + 2531011u;
        ASSERT_EQ(Core::Random(), static_cast<int>((s >> 16) & 0x7FFF)) << i;
    }
    // Negative seeds are plain 32-bit states.
    Core::RandomSeed(-5);
    s = static_cast<uint32_t>(-5) * 214013u + 2531011u;
    EXPECT_EQ(Core::Random(), static_cast<int>((s >> 16) & 0x7FFF));
}

TEST(RandomTest, RangesAndTheEmptyIntegerRange)
{
    Core::RandomSeed(3);
    for (int i = 0; i < 200; ++i) {
        EXPECT_EQ(Core::RandomInt(5, 5), 5);
        const int r = Core::RandomInt(-3, 4);
        EXPECT_GE(r, -3);
        EXPECT_LE(r, 4);
        const float f = Core::RandomFloat(2.0f, 3.0f);
        EXPECT_GE(f, 2.0f);
        EXPECT_LE(f, 3.0f);
    }
    // The widest range cannot overflow.
    const int wide = Core::RandomInt(-2147483647 - 1, 2147483647);
    EXPECT_GE(wide, -2147483647 - 1);

    // b = a - 1 answers a, and still draws once so the sequence stays aligned.
    Core::RandomSeed(9);
    EXPECT_EQ(Core::RandomInt(7, 6), 7);
    const int afterEmpty = Core::Random();
    Core::RandomSeed(9);
    Core::Random();
    EXPECT_EQ(Core::Random(), afterEmpty);

    // Each of these takes exactly one draw: r / 32767 x (b - a) + a and a + r mod n.
    Core::RandomSeed(11);
    const int r1 = Core::Random();
    const int r2 = Core::Random();
    Core::RandomSeed(11);
    EXPECT_EQ(Core::RandomFloat(-1.0f, 3.0f), static_cast<float>(r1 / 32767.0 * 4.0f + -1.0f));
    EXPECT_EQ(Core::RandomInt(10, 19), 10 + r2 % 10);
}

TEST(RandomTest, GaussianAnswersTheCachedSecondValueEveryOtherCall)
{
    // Bring the pair cache to "generate on the next call": a call that draws nothing
    // answered the cached half.
    for (;;) {
        Core::RandomSeed(7);
        Core::RandomGaussian();
        const int after = Core::Random();
        Core::RandomSeed(7);
        if (after == Core::Random())
            break;
    }

    for (int32_t seed : {1, 2, 12345}) {
        SCOPED_TRACE(seed);
        // The expected pair, by the polar method on the same draws.
        Core::RandomSeed(seed);
        float a1, a2, s;
        do {
            a1 = Core::Random() / 32767.0f * 2.0f - 1.0f;
            a2 = Core::Random() / 32767.0f * 2.0f - 1.0f;
            s = a1 * a1 + a2 * a2;
        } while (s >= 1.0f);
        const float f = std::sqrt(-2.0f * std::log(s) / s);
        const int next = Core::Random();

        Core::RandomSeed(seed);
        EXPECT_EQ(Core::RandomGaussian(), a1 * f);
        EXPECT_EQ(Core::RandomGaussian(), a2 * f); // cached: no draw
        EXPECT_EQ(Core::Random(), next);
    }
}

TEST(RandomTest, Crc32)
{
    EXPECT_EQ(Core::Crc32("abc", 3), 0x2C17398Cu);
    EXPECT_EQ(Core::Crc32(std::string("abc")), 0x2C17398Cu);
    EXPECT_EQ(Core::Crc32(nullptr, 0), 0u);
    EXPECT_EQ(Core::Crc32(std::string()), 0u);
    const unsigned char one = 1;
    EXPECT_EQ(Core::Crc32(&one, 1), 0x04C11DB7u);
    // No final XOR and initial value 0: leading zero bytes do not change the CRC.
    EXPECT_EQ(Core::Crc32(std::string("\0\0abc", 5)), 0x2C17398Cu);
}

TEST(MersenneTwisterTest, SeedingAndTheStandardRecurrence)
{
    Core::MersenneTwister mt;
    mt.Seed(4);
    EXPECT_EQ(mt.m_index, 624u);
    EXPECT_EQ(mt.m_state[0], 5u); // seed | 1
    for (int i = 1; i < 624; ++i)
        ASSERT_EQ(mt.m_state[i], mt.m_state[i - 1] * 69069u);

    // The twist and tempering are MT19937's: the standard engine loaded with the same
    // state words gives the same draws, across several regenerations.
    std::stringstream state;
    for (uint32_t w : mt.m_state)
        state << w << ' ';
    std::mt19937 reference;
    state >> reference;
    for (int i = 0; i < 2000; ++i)
        ASSERT_EQ(mt.Next(), reference()) << i;
}

TEST(MersenneTwisterTest, GaussianIsReproducibleAndNormal)
{
    Core::MersenneTwister a, b;
    a.Seed(99);
    b.Seed(99);
    double sum = 0.0, sumSquares = 0.0;
    const int n = 20000;
    for (int i = 0; i < n; ++i) {
        const float v = a.Gaussian(3.0f, 2.0f);
        ASSERT_EQ(v, b.Gaussian(3.0f, 2.0f));
        ASSERT_TRUE(std::isfinite(v));
        sum += v;
        sumSquares += static_cast<double>(v) * v;
    }
    const double mean = sum / n;
    const double deviation = std::sqrt(sumSquares / n - mean * mean);
    EXPECT_NEAR(mean, 3.0, 0.05);
    EXPECT_NEAR(deviation, 2.0, 0.05);

    // A twister used before its owner seeds it still draws.
    Core::MersenneTwister unseeded;
    EXPECT_TRUE(std::isfinite(unseeded.Gaussian(0.0f, 1.0f)));
}
