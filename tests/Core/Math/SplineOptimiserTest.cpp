#include "Core/Math/SplineOptimiser.h"

#include "LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace Orvane;
using Optimiser = Core::SplineOptimiser;

namespace {

// n keys at 25 frames per second along a path, each flagged with its frame number.
template <typename Path>
void Sample(Optimiser::KeyList& keys, uint32_t n, Path path)
{
    for (uint32_t i = 0; i < n; ++i) {
        const float t = static_cast<float>(i) / 25.0f;
        keys.PushBack({path(t), t, i});
    }
}

Core::Vector3 Line(float t)
{
    return {1.0f + 2.0f * t, -0.5f * t, 3.0f * t};
}

Core::Vector3 Curve(float t)
{
    return {std::sin(3.0f * t), t * t, std::cos(t)};
}

bool SameKey(const Optimiser::Key& a, const Optimiser::Key& b)
{
    return a.m_position == b.m_position && a.m_time == b.m_time && a.m_flag == b.m_flag;
}

} // namespace

TEST(SplineOptimiserTest, StraightLineReducesToFewKeys)
{
    Orvane::Test::LogCapture capture;
    Optimiser optimiser;
    Sample(optimiser.GetKeys(), 100, Line);
    const Optimiser::Key first = *optimiser.GetKeys().At(0);
    const Optimiser::Key last = *optimiser.GetKeys().At(99);
    optimiser.Optimise(1000, 0.2f);

    const Optimiser::KeyList& keys = optimiser.GetKeys();
    ASSERT_LT(keys.GetCount(), 5u);
    ASSERT_GE(keys.GetCount(), 2u);
    EXPECT_TRUE(SameKey(*keys.At(0), first));
    EXPECT_TRUE(SameKey(*keys.At(keys.GetCount() - 1), last));
    for (uint32_t k = 1; k < keys.GetCount(); ++k)
        EXPECT_GT(keys.At(k)->m_time, keys.At(k - 1)->m_time);
    // The reduced spline stays within the tolerance of every original key.
    for (uint32_t i = 0; i < 100; ++i) {
        const float t = static_cast<float>(i) / 25.0f;
        const Core::Vector3 d = Optimiser::Evaluate(keys, t) - Line(t);
        EXPECT_LE(d.LengthSquared(), 0.2f * 0.2f) << i;
    }
    EXPECT_TRUE(capture.Records().empty());
}

TEST(SplineOptimiserTest, StopsWhenAnIterationRemovesNothing)
{
    Orvane::Test::LogCapture capture;
    // A curve with tolerance 0: every removed key must be put back, so the first
    // iteration removes nothing and the keys stay as they are.
    Optimiser optimiser;
    Sample(optimiser.GetKeys(), 60, Curve);
    const Optimiser::KeyList original = optimiser.GetKeys();
    optimiser.Optimise(1000, 0.0f);
    ASSERT_EQ(optimiser.GetKeys().GetCount(), 60u);
    for (uint32_t i = 0; i < 60; ++i)
        EXPECT_TRUE(SameKey(*optimiser.GetKeys().At(i), *original.At(i))) << i;

    // Each iteration at most halves the keys: one iteration with a loose tolerance
    // keeps the even keys and the last one.
    Optimiser once;
    Sample(once.GetKeys(), 100, Curve);
    once.Optimise(1, 1000.0f);
    ASSERT_EQ(once.GetKeys().GetCount(), 51u);
    for (uint32_t k = 0; k < 50; ++k)
        EXPECT_EQ(once.GetKeys().At(k)->m_flag, 2 * k);
    EXPECT_EQ(once.GetKeys().At(50)->m_flag, 99u);

    // Fewer than 5 keys are left alone.
    Optimiser four;
    Sample(four.GetKeys(), 4, Line);
    four.Optimise(1000, 1000.0f);
    EXPECT_EQ(four.GetKeys().GetCount(), 4u);

    // Zero iterations change nothing; later calls go on from the keys they find.
    Optimiser twice;
    Sample(twice.GetKeys(), 40, Curve);
    twice.Optimise(0, 1000.0f);
    EXPECT_EQ(twice.GetKeys().GetCount(), 40u);
    twice.Optimise(1, 1000.0f);
    twice.Optimise(1, 1000.0f);
    EXPECT_EQ(twice.GetKeys().GetCount(), 11u); // 40 -> 21 -> 11
    EXPECT_TRUE(capture.Records().empty());
}

TEST(SplineOptimiserTest, RepairPutsBackKeysBesideASpike)
{
    // A straight track with one key (50) pushed aside. In one iteration every removed
    // key is measured, so the result stays within the tolerance at every original key:
    // the straight parts lose their odd keys and the keys beside the spike come back.
    Optimiser optimiser;
    Sample(optimiser.GetKeys(), 101, Line);
    optimiser.GetKeys().At(50)->m_position.y += 1.0f;
    const Optimiser::KeyList original = optimiser.GetKeys();
    optimiser.Optimise(1, 0.1f);
    const Optimiser::KeyList& keys = optimiser.GetKeys();
    EXPECT_LT(keys.GetCount(), 60u);
    bool kept[101] = {};
    for (uint32_t k = 0; k < keys.GetCount(); ++k) {
        kept[keys.At(k)->m_flag] = true;
        if (k > 0) {
            EXPECT_GT(keys.At(k)->m_time, keys.At(k - 1)->m_time);
        }
    }
    EXPECT_TRUE(kept[49]);
    EXPECT_TRUE(kept[50]);
    EXPECT_TRUE(kept[51]);
    EXPECT_FALSE(kept[11]);
    EXPECT_FALSE(kept[89]);
    for (uint32_t i = 0; i <= 100; ++i) {
        const Optimiser::Key& key = *original.At(i);
        EXPECT_LE((Optimiser::Evaluate(keys, key.m_time) - key.m_position).LengthSquared(), 0.1f * 0.1f) << i;
    }
}

TEST(SplineOptimiserTest, KeysOutOfOrderAreReportedAndCopied)
{
    Orvane::Test::LogCapture capture;
    Optimiser optimiser;
    const float times[] = {0.0f, 1.0f, 2.0f, 3.0f, 2.0f, 5.0f, 6.0f};
    for (uint32_t i = 0; i < 7; ++i)
        optimiser.GetKeys().PushBack({Core::Vector3(times[i], 0.0f, 0.0f), times[i], i});
    optimiser.Optimise(1, 1000.0f);
    ASSERT_EQ(optimiser.GetKeys().GetCount(), 4u); // keys 0, 2, 4, 6
    EXPECT_EQ(optimiser.GetKeys().At(2)->m_flag, 4u);
    const auto records = capture.Records();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].level, 2);
    EXPECT_EQ(records[0].file, "Math\\SplineOptimiser");
    EXPECT_EQ(records[0].expression, "newKeys[k].m_time > newKeys[k-1].m_time");
}

TEST(SplineOptimiserTest, EvaluateAndFindKey)
{
    Orvane::Test::LogCapture capture;
    Optimiser::KeyList keys;
    const float times[] = {0.0f, 0.5f, 0.75f, 2.0f, 2.1f, 3.0f, 4.5f, 5.0f, 7.0f, 8.0f};
    const uint32_t n = 10;
    for (uint32_t i = 0; i < n; ++i)
        keys.PushBack({Core::Vector3(std::sin(float(i)), float(i * i), -float(i)), times[i], 0});

    // Through every key, clamped outside.
    for (uint32_t i = 0; i < n; ++i)
        EXPECT_EQ(Optimiser::Evaluate(keys, times[i]), keys.At(i)->m_position) << i;
    EXPECT_EQ(Optimiser::Evaluate(keys, -3.0f), keys.At(0)->m_position);
    EXPECT_EQ(Optimiser::Evaluate(keys, 100.0f), keys.At(n - 1)->m_position);

    // The first and last segments are straight; inner ones follow Catmull-Rom.
    const Core::Vector3 firstMid = Optimiser::Evaluate(keys, 0.25f);
    const Core::Vector3 expectedMid = (keys.At(0)->m_position + keys.At(1)->m_position) * 0.5f;
    EXPECT_NEAR(firstMid.x, expectedMid.x, 1e-6f);
    EXPECT_NEAR(firstMid.y, expectedMid.y, 1e-6f);
    EXPECT_EQ(Optimiser::Evaluate(keys, 2.05f),
              Optimiser::CatmullRom(*keys.At(2), *keys.At(3), *keys.At(4), *keys.At(5), 2.05f));

    EXPECT_EQ(Optimiser::FindKey(keys, times[0]), 0u);
    EXPECT_EQ(Optimiser::FindKey(keys, times[n - 1]), n - 1);
    EXPECT_EQ(Optimiser::FindKey(keys, -1.0f), 0u);
    EXPECT_EQ(Optimiser::FindKey(keys, 9.0f), n - 1);
    for (float t = 0.0f; t < 8.0f; t += 0.01f) {
        uint32_t expected = 0;
        while (expected + 1 < n && times[expected + 1] <= t)
            ++expected;
        ASSERT_EQ(Optimiser::FindKey(keys, t), expected) << t;
    }
    // A time that is not a number answers 0 and never loops.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_EQ(Optimiser::FindKey(keys, nan), 0u);
    Optimiser::Evaluate(keys, nan);
    EXPECT_TRUE(capture.Records().empty());

    // Empty and single-key lists.
    Optimiser::KeyList empty;
    EXPECT_EQ(Optimiser::FindKey(empty, 1.0f), 0u);
    EXPECT_EQ(Optimiser::Evaluate(empty, 1.0f), Core::Vector3());
    Optimiser::KeyList single;
    single.PushBack({Core::Vector3(1, 2, 3), 1.0f, 0});
    EXPECT_EQ(Optimiser::Evaluate(single, 0.0f), Core::Vector3(1, 2, 3));
    EXPECT_EQ(Optimiser::Evaluate(single, nan), Core::Vector3(1, 2, 3));
}

TEST(SplineOptimiserTest, InsertAndRemoveKeys)
{
    Optimiser::KeyList keys;
    for (uint32_t i = 0; i < 20; ++i)
        keys.PushBack({Core::Vector3(), float(i), i});
    Optimiser::InsertKey(keys, {Core::Vector3(), 4.5f, 100}, 5);
    Optimiser::InsertKey(keys, {Core::Vector3(), 99.0f, 101}, 21); // at the end
    Optimiser::InsertKey(keys, *keys.At(0), 0);                    // a key of the list itself
    ASSERT_EQ(keys.GetCount(), 23u);
    EXPECT_EQ(keys.At(0)->m_flag, 0u);
    EXPECT_EQ(keys.At(1)->m_flag, 0u);
    EXPECT_EQ(keys.At(6)->m_flag, 100u);
    EXPECT_EQ(keys.At(7)->m_flag, 5u);
    EXPECT_EQ(keys.At(22)->m_flag, 101u);

    const uint32_t capacity = keys.GetCapacity();
    Optimiser::RemoveKey(keys, 0);
    Optimiser::RemoveKey(keys, 5);
    Optimiser::RemoveKey(keys, 20);
    Optimiser::RemoveKey(keys, 50); // beyond the count: nothing
    ASSERT_EQ(keys.GetCount(), 20u);
    EXPECT_EQ(keys.GetCapacity(), capacity);
    for (uint32_t i = 0; i < 20; ++i)
        EXPECT_EQ(keys.At(i)->m_flag, i);
    Optimiser::KeyList empty;
    Optimiser::RemoveKey(empty, 0);
    EXPECT_EQ(empty.GetCount(), 0u);
}
