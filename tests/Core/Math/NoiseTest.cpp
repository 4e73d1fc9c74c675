#include "Core/Math/Noise.h"
#include "Core/Math/Random.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

using namespace Orvane;

namespace {

const float s_latticePoints[] = {-4095.0f, -300.0f, -1.0f, 0.0f, 1.0f, 2.0f, 17.0f, 255.0f, 256.0f, 1000.0f};

struct HashTables {
    float t1[256];
    Core::Vector2 t2[256];
    Core::HashNoise::Gradients3 t3;
    Core::HashNoise::Gradients4 t4;

    explicit HashTables(uint32_t seed)
    {
        Core::HashNoise::Table1(t1, seed);
        Core::HashNoise::Table2(t2, seed);
        Core::HashNoise::Table3(t3, seed);
        Core::HashNoise::Table4(t4, seed);
    }
};

} // namespace

TEST(NoiseTest, EqualSeedsGiveEqualTablesAndRandomContinuesFromTheSeeding)
{
    auto a = std::make_unique<Core::Noise>();
    auto b = std::make_unique<Core::Noise>();
    a->Seed(42);
    const int afterSeeding = Core::Random();
    b->Seed(42);
    EXPECT_EQ(std::memcmp(a.get(), b.get(), sizeof(Core::Noise)), 0);
    b->Seed(43);
    EXPECT_NE(std::memcmp(a.get(), b.get(), sizeof(Core::Noise)), 0);

    // Seeding draws 256 x (1 + 2 + 3 + 4) gradient components and 255 shuffle steps.
    Core::RandomSeed(42);
    for (int i = 0; i < 256 * 10 + 255; ++i)
        Core::Random();
    EXPECT_EQ(Core::Random(), afterSeeding);
}

TEST(NoiseTest, TablesAfterSeeding)
{
    auto noise = std::make_unique<Core::Noise>();
    noise->Seed(7);
    const int32_t* p = noise->GetPermutation();
    std::vector<int32_t> sorted(p, p + 256);
    std::sort(sorted.begin(), sorted.end());
    for (int i = 0; i < 256; ++i)
        ASSERT_EQ(sorted[i], i);
    int moved = 0;
    for (int i = 0; i < 256; ++i) {
        moved += p[i] != i;
        const float g1 = noise->GetGradients1()[i];
        EXPECT_EQ(g1 * 256.0f, std::floor(g1 * 256.0f));
        EXPECT_GE(g1, -1.0f);
        EXPECT_LE(g1, 255.0f / 256.0f);
        const float* g2 = noise->GetGradients2() + 2 * i;
        const float* g3 = noise->GetGradients3() + 3 * i;
        const float* g4 = noise->GetGradients4() + 4 * i;
        EXPECT_NEAR(std::sqrt(g2[0] * g2[0] + g2[1] * g2[1]), 1.0f, 1e-6f);
        EXPECT_NEAR(std::sqrt(g3[0] * g3[0] + g3[1] * g3[1] + g3[2] * g3[2]), 1.0f, 1e-6f);
        EXPECT_NEAR(std::sqrt(g4[0] * g4[0] + g4[1] * g4[1] + g4[2] * g4[2] + g4[3] * g4[3]), 1.0f, 1e-6f);
    }
    EXPECT_GT(moved, 200);
    // The tails repeat the first 258 entries.
    for (int i = 0; i < 258; ++i) {
        EXPECT_EQ(p[256 + i], p[i]);
        EXPECT_EQ(noise->GetGradients1()[256 + i], noise->GetGradients1()[i]);
        for (int c = 0; c < 4; ++c)
            EXPECT_EQ(noise->GetGradients4()[4 * (256 + i) + c], noise->GetGradients4()[4 * i + c]);
    }
}

TEST(NoiseTest, EveryGradientNoiseIsZeroAtLatticePoints)
{
    auto noise = std::make_unique<Core::Noise>();
    noise->Seed(1234);
    auto tables = std::make_unique<HashTables>(99u);
    for (float x : s_latticePoints) {
        EXPECT_EQ(noise->Noise1(x), 0.0f) << x;
        EXPECT_EQ(Core::HashNoise::Noise1(tables->t1, x), 0.0f) << x;
        for (float y : s_latticePoints) {
            EXPECT_EQ(noise->Noise2(x, y), 0.0f);
            EXPECT_EQ(Core::HashNoise::Noise2(tables->t2, x, y), 0.0f);
            for (float z : {-7.0f, 0.0f, 3.0f, 300.0f}) {
                ASSERT_EQ(noise->Noise3(x, y, z), 0.0f) << x << " " << y << " " << z;
                ASSERT_EQ(Core::HashNoise::Noise3(tables->t3, x, y, z), 0.0f);
                for (float w : {-2.0f, 5.0f}) {
                    ASSERT_EQ(noise->Noise4(x, y, z, w), 0.0f);
                    ASSERT_EQ(Core::HashNoise::Noise4(tables->t4, x, y, z, w), 0.0f);
                }
            }
        }
    }
    // ... and not zero in between, within a sensible range.
    int nonZero = 0;
    for (int i = 0; i < 200; ++i) {
        const float t = 0.37f + 0.61f * i;
        const float values[] = {noise->Noise1(t),
                                noise->Noise2(t, 0.5f * t),
                                noise->Noise3(t, 0.5f, -t),
                                noise->Noise4(t, 0.3f, 0.7f, 0.25f * t),
                                Core::HashNoise::Noise1(tables->t1, t),
                                Core::HashNoise::Noise2(tables->t2, t, 0.5f * t),
                                Core::HashNoise::Noise3(tables->t3, t, 0.5f, -t),
                                Core::HashNoise::Noise4(tables->t4, t, 0.3f, 0.7f, 0.25f * t)};
        for (float v : values) {
            nonZero += v != 0.0f;
            ASSERT_LT(std::fabs(v), 1.5f);
        }
    }
    EXPECT_GT(nonZero, 1500);
}

TEST(NoiseTest, OctavesAndFractalSums)
{
    auto noise = std::make_unique<Core::Noise>();
    noise->Seed(5);
    EXPECT_EQ(noise->GetOctaves(), 8u);
    EXPECT_EQ(noise->GetAmplitudeDivisor(), 2.0f);
    EXPECT_EQ(noise->GetFrequencyMultiplier(), 2.0f);
    noise->SetOctaves(0);
    EXPECT_EQ(noise->GetOctaves(), 8u);
    noise->SetOctaves(33);
    EXPECT_EQ(noise->GetOctaves(), 8u);
    noise->SetOctaves(32);
    EXPECT_EQ(noise->GetOctaves(), 32u);

    noise->SetOctaves(1);
    for (float t : {0.3f, 1.7f, -2.45f, 100.1f}) {
        EXPECT_EQ(noise->Fractal1(t), noise->Noise1(t));
        EXPECT_EQ(noise->Fractal2(t, 0.2f), noise->Noise2(t, 0.2f));
        EXPECT_EQ(noise->Fractal3(t, 0.2f, 0.9f), noise->Noise3(t, 0.2f, 0.9f));
        EXPECT_EQ(noise->Fractal4(t, 0.2f, 0.9f, 0.4f), noise->Noise4(t, 0.2f, 0.9f, 0.4f));
    }
    noise->SetOctaves(3);
    noise->SetFrequencyMultiplier(3.0f);
    noise->SetAmplitudeDivisor(4.0f);
    const float x = 0.7f, y = -1.3f, z = 2.1f;
    const float expected = noise->Noise3(x, y, z) + noise->Noise3(3 * x, 3 * y, 3 * z) / 4.0f +
                           noise->Noise3(9 * x, 9 * y, 9 * z) / 16.0f;
    EXPECT_EQ(noise->Fractal3(x, y, z), expected);
}

TEST(NoiseTest, HashTables)
{
    auto tables = std::make_unique<HashTables>(31u);
    std::vector<float> t1(tables->t1, tables->t1 + 256);
    std::vector<float> cosines;
    for (int k = 0; k < 256; ++k)
        cosines.push_back(std::cos(static_cast<float>(k) * 6.2831855f / 256.0f));
    std::sort(t1.begin(), t1.end());
    std::sort(cosines.begin(), cosines.end());
    EXPECT_EQ(t1, cosines);
    std::vector<int32_t> permutation(tables->t4.m_permutation, tables->t4.m_permutation + 256);
    std::sort(permutation.begin(), permutation.end());
    for (int i = 0; i < 256; ++i) {
        EXPECT_NEAR(tables->t2[i].Length(), 1.0f, 1e-6f);
        EXPECT_NEAR(tables->t3.m_vectors[i].Length(), 1.0f, 1e-6f);
        EXPECT_EQ(tables->t3.m_permutation[i], i);
        EXPECT_NEAR(tables->t4.m_vectors[i].Length(), 1.0f, 1e-6f);
        EXPECT_EQ(permutation[i], i);
    }
    // Equal seeds, equal tables.
    auto again = std::make_unique<HashTables>(31u);
    EXPECT_EQ(std::memcmp(tables.get(), again.get(), sizeof(HashTables)), 0);
}

TEST(NoiseTest, ValueNoise)
{
    // Reference values of the lattice hash computed apart from this code.
    EXPECT_EQ(Core::IntNoise(0), 1376312589.0f);
    EXPECT_EQ(Core::IntNoise(1), 1316808037.0f);
    EXPECT_EQ(Core::IntNoise(-1), 107238581.0f);
    EXPECT_EQ(Core::IntNoise(57), 854329141.0f);

    const struct {
        int x, y, z, seed;
    } points[] = {{0, 0, 0, 0}, {1, 2, 3, 0}, {-4, 7, -9, 11}, {100, -100, 50, -3}};
    for (const auto& p : points) {
        const int32_t n = p.x + 57 * p.y + 113 * p.z + p.seed;
        EXPECT_EQ(Core::ValueNoise3(float(p.x), float(p.y), float(p.z), p.seed),
                  1.0f - Core::IntNoise(n) / 1073741824.0f);
    }
    for (int i = 0; i < 500; ++i) {
        const float t = -50.0f + 0.213f * i;
        const float v = Core::ValueNoise3(t, 0.3f * t, 1.1f, 0);
        EXPECT_GT(v, -1.0f);
        EXPECT_LE(v, 1.0f);
        const float f = Core::ValueNoise3Fractal(t, 0.3f * t, 1.1f);
        EXPECT_EQ(f, 0.5f * Core::ValueNoise3(t, 0.3f * t, 1.1f, 0) +
                         0.25f * Core::ValueNoise3(2 * t, 2 * (0.3f * t), 2 * 1.1f, 0) +
                         0.125f * Core::ValueNoise3(4 * t, 4 * (0.3f * t), 4 * 1.1f, 0) +
                         0.0625f * Core::ValueNoise3(8 * t, 8 * (0.3f * t), 8 * 1.1f, 0));
    }
}

TEST(NoiseTest, HelpersAndExtremeInputs)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    EXPECT_EQ(Core::FloorToInt(1.5f), 1);
    EXPECT_EQ(Core::FloorToInt(-1.5f), -2);
    EXPECT_EQ(Core::FloorToInt(-3.0f), -3);
    EXPECT_EQ(Core::FloorToInt(1e30f), INT_MAX);
    EXPECT_EQ(Core::FloorToInt(-1e30f), INT_MIN);
    EXPECT_EQ(Core::FloorToInt(inf), INT_MAX);
    EXPECT_EQ(Core::FloorToInt(nan), 0);
    EXPECT_EQ(Core::Lerp(0.25f, 2.0f, 6.0f), 3.0f);
    EXPECT_EQ(Core::SmoothStep(0.5f), 0.5f);
    EXPECT_EQ(Core::SmoothStep(1.0f), 1.0f);

    // Below -4096 the classic noise still answers a finite value.
    auto noise = std::make_unique<Core::Noise>();
    noise->Seed(3);
    EXPECT_TRUE(std::isfinite(noise->Noise3(-5000.5f, -9000.25f, -4097.75f)));
    EXPECT_TRUE(std::isfinite(noise->Fractal2(-123456.7f, 3.0f)));

    // Huge and not-a-number inputs must not reach outside the tables (the sanitizers
    // watch); their values are not checked.
    auto tables = std::make_unique<HashTables>(8u);
    float sink = 0.0f;
    for (float v : {1e30f, -1e30f, nan, inf, -inf}) {
        sink += noise->Noise1(v) + noise->Noise2(v, 1.0f) + noise->Noise3(1.0f, v, 2.0f) +
                noise->Noise4(v, v, v, v) + noise->Fractal3(v, 0.5f, v);
        sink += Core::HashNoise::Noise1(tables->t1, v) + Core::HashNoise::Noise2(tables->t2, v, v) +
                Core::HashNoise::Noise3(tables->t3, v, 1.0f, v) + Core::HashNoise::Noise4(tables->t4, v, 0.0f, v, v);
        sink += Core::ValueNoise3(v, v, 1.0f, 0) + Core::ValueNoise3Fractal(v, 0.0f, v);
    }
    (void)sink;
}
