#include "Core/Math/HashRandom.h"
#include "Core/Math/Noise.h"
#include "Core/Math/RandomRotationTable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

using namespace Orvane;
namespace HR = Core::HashRandom;

namespace {

float Length(const Core::Vector4& v)
{
    return v.Length();
}

float MinimumDistance(const std::vector<Core::Vector3>& points)
{
    float best = 1e30f;
    for (size_t i = 0; i < points.size(); ++i)
        for (size_t j = i + 1; j < points.size(); ++j)
            best = std::min(best, (points[j] - points[i]).Length());
    return best;
}

} // namespace

TEST(HashRandomTest, HashValues)
{
    // Reference values of h(k) computed apart from this code.
    EXPECT_EQ(HR::Hash(0), 0x09449553u);
    EXPECT_EQ(HR::Hash(1), 0x20B1B623u);
    EXPECT_EQ(HR::Hash(2), 0x71CABD6Fu);
    EXPECT_EQ(HR::Hash(12345), 0x16B8320Bu);
    EXPECT_EQ(HR::Hash(0xFFFFFFFFu), 0xC467C93Fu);
    EXPECT_EQ(HR::Unit(1), static_cast<float>(0x20B1B623u) * 0x1p-32f);
}

TEST(HashRandomTest, GeneratorsAdvanceTheCounterAndStayInRange)
{
    uint32_t counter = 100;
    const Core::Vector4 u = HR::Uniform4(counter, -2.0f, 6.0f);
    EXPECT_EQ(counter, 104u);
    EXPECT_EQ(u.x, static_cast<float>(HR::Hash(100)) * 8.0f * 0x1p-32f + -2.0f);
    EXPECT_EQ(u.w, static_cast<float>(HR::Hash(103)) * 8.0f * 0x1p-32f + -2.0f);

    counter = 7;
    const Core::Vector3 h = HR::HemisphereDirection(counter);
    EXPECT_EQ(counter, 9u);
    EXPECT_EQ(h.z, HR::Unit(7));

    for (uint32_t seed = 0; seed < 500; ++seed) {
        uint32_t c3 = seed * 977u;
        const uint32_t start = c3;
        const Core::Vector3 v3 = HR::UnitVector3(c3);
        ASSERT_NEAR(v3.Length(), 1.0f, 1e-6f);
        ASSERT_EQ((c3 - start) % 3, 0u);
        ASSERT_GT(c3, start);
        const Core::Vector4 v4 = HR::UnitVector4(c3);
        ASSERT_NEAR(Length(v4), 1.0f, 1e-6f);
        const Core::Vector3 d = HR::HemisphereDirection(c3);
        ASSERT_NEAR(d.Length(), 1.0f, 1e-6f);
        ASSERT_GE(d.z, 0.0f);
    }
}

TEST(HashRandomTest, ShuffleIsTheSamePermutationForEveryElementSize)
{
    int32_t ints[256];
    Core::Vector2 pairs[256];
    Core::Vector3 triples[256];
    for (int i = 0; i < 256; ++i) {
        ints[i] = i;
        pairs[i] = Core::Vector2(float(i), -float(i));
        triples[i] = Core::Vector3(float(i), 0.0f, 1.0f);
    }
    HR::Shuffle(ints, 77u);
    HR::Shuffle(pairs, 77u);
    HR::Shuffle(triples, 77u);
    std::vector<int32_t> sorted(ints, ints + 256);
    std::sort(sorted.begin(), sorted.end());
    for (int i = 0; i < 256; ++i) {
        EXPECT_EQ(sorted[i], i);
        EXPECT_EQ(pairs[i], Core::Vector2(float(ints[i]), -float(ints[i])));
        EXPECT_EQ(triples[i], Core::Vector3(float(ints[i]), 0.0f, 1.0f));
    }
    // Element 1 swaps with element h(seed) mod 2, then the others follow.
    int32_t moved = 0;
    for (int i = 0; i < 256; ++i)
        moved += ints[i] != i;
    EXPECT_GT(moved, 200);
}

TEST(HashRandomTest, StratifiedPairsPermuteTheMultiplesOfOneOverN)
{
    {
        Core::Vector3 one(9.0f, 9.0f, 9.0f);
        uint32_t counter = 3;
        HR::StratifiedPairs(1, &one, counter);
        EXPECT_EQ(one, Core::Vector3(0.0f, 0.0f, 9.0f));
        EXPECT_EQ(counter, 5u);
    }
    for (uint32_t n : {2u, 3u, 7u, 16u, 100u, 1000u}) {
        SCOPED_TRACE(n);
        std::vector<Core::Vector3> entries(n, Core::Vector3(0.0f, 0.0f, -4.0f));
        uint32_t counter = 12;
        HR::StratifiedPairs(n, entries.data(), counter);
        EXPECT_EQ(counter, 12u + 2u * n);
        // The running value that fills both axes before the swaps.
        std::vector<float> expected(n);
        float c = 0.0f;
        for (uint32_t i = 0; i < n; ++i, c += 1.0f / static_cast<float>(n))
            expected[i] = c;
        std::vector<float> xs, ys;
        for (const Core::Vector3& e : entries) {
            xs.push_back(e.x);
            ys.push_back(e.y);
            EXPECT_EQ(e.z, -4.0f);
        }
        std::sort(xs.begin(), xs.end());
        std::sort(ys.begin(), ys.end());
        EXPECT_EQ(xs, expected);
        EXPECT_EQ(ys, expected);
        for (uint32_t i = 0; i < n; ++i)
            EXPECT_NEAR(expected[i], static_cast<float>(i) / n, 1e-4f);
    }

    std::vector<Core::Vector3> cosine(64), sphere(64);
    HR::CosineHemisphere(cosine.data(), 64, 9);
    HR::UniformSphere(sphere.data(), 64, 9);
    for (int i = 0; i < 64; ++i) {
        EXPECT_NEAR(cosine[i].Length(), 1.0f, 1e-5f);
        EXPECT_GE(cosine[i].z, 0.0f);
        EXPECT_NEAR(sphere[i].Length(), 1.0f, 1e-5f);
    }
}

TEST(HashRandomTest, RelaxationSpreadsUnitPoints)
{
    const uint32_t n = 24;
    std::vector<Core::Vector3> before(n), after(n);
    EXPECT_EQ(HR::RelaxSphere(before.data(), n, 0), 0.0f);
    const float moved = HR::RelaxSphere(after.data(), n, 300);
    EXPECT_GT(moved, 0.0f);
    for (const Core::Vector3& p : after)
        EXPECT_NEAR(p.Length(), 1.0f, 1e-5f);
    EXPECT_GT(MinimumDistance(after), MinimumDistance(before));

    std::vector<Core::Vector3> hemisphere(n);
    EXPECT_GT(HR::RelaxHemisphere(hemisphere.data(), n, 300), 0.0f);
    for (const Core::Vector3& p : hemisphere) {
        EXPECT_NEAR(p.Length(), 1.0f, 1e-5f);
        EXPECT_GE(p.z, 0.0f);
    }
    // One point has no pair to move.
    Core::Vector3 single;
    EXPECT_EQ(HR::RelaxSphere(&single, 1, 10), 0.0f);
    EXPECT_NEAR(single.Length(), 1.0f, 1e-6f);
}

TEST(RandomRotationTableTest, EqualSeedsGiveEqualTablesAtEqualTimes)
{
    auto a = std::make_unique<Core::RandomRotationTable>();
    auto b = std::make_unique<Core::RandomRotationTable>();
    a->Init(21, 0.5f);
    b->Init(21, 0.5f);
    for (int i = 0; i < 256; ++i) {
        EXPECT_EQ(a->m_permutation[i], i);
        EXPECT_EQ(a->m_current[i], a->m_base[i]);
        EXPECT_NEAR(a->m_axis[i].Length(), 1.0f, 1e-6f);
        EXPECT_GE(a->m_speed[i], 0.75f * 6.2831855f * (1 - 1e-6f));
        EXPECT_LE(a->m_speed[i], 1.25f * 6.2831855f * (1 + 1e-6f));
    }
    for (float t : {0.0f, 0.37f, 12.5f}) {
        a->Update(t);
        b->Update(t);
        EXPECT_EQ(std::memcmp(a.get(), b.get(), sizeof(Core::RandomRotationTable)), 0) << t;
        for (int i = 0; i < 256; ++i) {
            // Turning about the axis keeps the length and the component along the axis.
            EXPECT_NEAR(a->m_current[i].Length(), 1.0f, 1e-5f);
            EXPECT_NEAR(Core::Dot(a->m_current[i], a->m_axis[i]), Core::Dot(a->m_base[i], a->m_axis[i]), 1e-5f);
        }
    }
    // The head of the table is the hashed 3D noise gradient table of the same seed.
    Core::HashNoise::Gradients3 gradients;
    Core::HashNoise::Table3(gradients, 21);
    b->Init(21, 0.5f);
    EXPECT_EQ(std::memcmp(&gradients, b->m_current, sizeof(gradients)), 0);

    auto c = std::make_unique<Core::RandomRotationTable2D>();
    auto d = std::make_unique<Core::RandomRotationTable2D>();
    c->Init(21, 0.0f);
    d->Init(21, 0.0f);
    for (float t : {0.0f, 0.25f, 3.0f}) {
        c->Update(t);
        d->Update(t);
        EXPECT_EQ(std::memcmp(c.get(), d.get(), sizeof(Core::RandomRotationTable2D)), 0) << t;
    }
    // Without variation every vector turns once per unit of time.
    c->Update(0.25f);
    for (int i = 0; i < 256; ++i) {
        EXPECT_EQ(c->m_speed[i], 6.2831855f);
        EXPECT_NEAR(c->m_base[i].Length(), 1.0f, 1e-6f);
        EXPECT_NEAR(c->m_current[i].x, c->m_base[i].y, 1e-5f);
        EXPECT_NEAR(c->m_current[i].y, -c->m_base[i].x, 1e-5f);
    }
}
