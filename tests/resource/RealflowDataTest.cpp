// RealFlow particle data: tracks gathered from frames, compaction and optimisation, the
// key search and evaluation, and the ".rfa" cache.

#include "resource/RealflowBinFrame.h"
#include "resource/RealflowData.h"

#include "Core/System/FileStream.h"
#include "Core/System/FileTestSupport.h"
#include "Core/System/MemStream.h"
#include "LogCapture.h"
#include "WriteLimit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <initializer_list>
#include <vector>

namespace Orvane::OrvaneResource {
namespace {

using ::Orvane::Test::LogCapture;

RealflowBinFrame Frame(std::initializer_list<int32_t> ids, float x = 0.0f)
{
    RealflowBinFrame frame;
    for (int32_t id : ids)
        frame.m_particles.push_back({{x + static_cast<float>(id), 1.0f, 2.0f}, {0, 0, 0}, 0.0f, id});
    frame.m_particleCount = static_cast<int32_t>(frame.m_particles.size());
    return frame;
}

TEST(RealflowDataTest, TracksFollowParticleIds)
{
    RealflowData data;
    LogCapture log;
    data.InitFromFirstFrame(Frame({0, 1, 2}), 3);
    EXPECT_EQ(data.GetTrackCount(), 3);
    EXPECT_EQ(data.GetLookupTableSize(), 3);

    // A later id grows the table to six and adds one track; id 1 is absent.
    data.AddFrame(Frame({0, 2, 5}, 10.0f), 1);
    EXPECT_EQ(data.GetTrackCount(), 4);
    EXPECT_EQ(data.GetLookupTableSize(), 6);
    EXPECT_EQ(data.GetTrackOfId(5), 3);
    EXPECT_EQ(data.GetTrackOfId(4), -1);

    // An unseen id below the largest gets a track without growing the table; a negative
    // id is skipped.
    data.AddFrame(Frame({3, -4, 0}, 20.0f), 2);
    EXPECT_EQ(data.GetTrackCount(), 5);
    EXPECT_EQ(data.GetLookupTableSize(), 6);
    EXPECT_EQ(data.GetTrackOfId(3), 4);
    EXPECT_TRUE(log.Records().empty());

    const RealflowTrack& one = data.GetTrack(data.GetTrackOfId(1));
    EXPECT_EQ(one.m_keys[0].m_valid, 1);
    EXPECT_EQ(one.m_keys[1].m_valid, 0);
    EXPECT_EQ(one.m_keys[1].m_time, RealflowData::FrameTime(1));
    const RealflowTrack& five = data.GetTrack(3);
    EXPECT_EQ(five.m_keys[0].m_valid, 0);
    EXPECT_EQ(five.m_keys[0].m_time, 0.0f);
    EXPECT_EQ(five.m_keys[1].m_valid, 1);
    EXPECT_EQ(five.m_keys[1].m_position[0], 15.0f);

    data.CompactKeys();
    EXPECT_EQ(data.GetTrack(data.GetTrackOfId(0)).m_compactKeyCount, 3);
    EXPECT_EQ(one.m_compactKeyCount, 1);
    EXPECT_EQ(five.m_compactKeyCount, 1);
    EXPECT_EQ(five.m_compactKeys[0].m_time, RealflowData::FrameTime(1));
    EXPECT_EQ(data.GetTrack(4).m_compactKeys[0].m_position[0], 23.0f);
    EXPECT_EQ(data.GetMaxKeyTime(), RealflowData::FrameTime(2));
}

TEST(RealflowDataTest, FramesAndIdsOutOfRange)
{
    RealflowData data;
    data.InitFromFirstFrame(Frame({0}), 2);
    LogCapture log;
    data.AddFrame(Frame({1}), 2);
    data.AddFrame(Frame({1}), -1);
    EXPECT_EQ(data.GetTrackCount(), 1);
    ASSERT_EQ(log.Records().size(), 2u);
    EXPECT_EQ(log.Records()[0].level, 2);
    EXPECT_EQ(log.Records()[0].expression, "frame < m_numFrames");
    EXPECT_EQ(log.Records()[0].line, 105);
    EXPECT_EQ(log.Records()[0].file, "RealflowData");

    log.Clear();
    data.AddFrame(Frame({RealflowData::kMaxParticleId, 2}), 1);
    EXPECT_EQ(data.GetTrackCount(), 2);
    EXPECT_EQ(data.GetLookupTableSize(), 3);
    EXPECT_EQ(log.Records().size(), 1u);
}

std::vector<RealflowKey> Keys(std::initializer_list<float> times)
{
    std::vector<RealflowKey> keys;
    float x = 0.0f;
    for (float t : times) {
        keys.push_back({{x, x * x, -x}, t, 1});
        x += 1.0f;
    }
    return keys;
}

TEST(RealflowDataTest, FindKey)
{
    const std::vector<RealflowKey> keys = Keys({0.0f, 1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f, 7.0f, 8.0f, 9.0f});
    const struct {
        float time;
        int32_t index;
    } cases[] = {
        {-1.0f, 0}, {0.0f, 0}, {0.5f, 0}, {4.5f, 4}, {4.0f, 4}, {6.0f, 6}, {8.5f, 8}, {9.0f, 9}, {12.0f, 9},
        {NAN, 0},
    };
    LogCapture log;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.time);
        EXPECT_EQ(RealflowData::FindKey(keys.data(), 10, c.time), c.index);
    }
    // The probed key's own time (the first probe is key 4) answers that key.
    EXPECT_EQ(RealflowData::FindKey(keys.data(), 10, keys[4].m_time), 4);
    EXPECT_EQ(RealflowData::FindKey(keys.data(), 0, 1.0f), 0);
    EXPECT_EQ(RealflowData::FindKey(nullptr, 0, 1.0f), 0);
    EXPECT_TRUE(log.Records().empty());
}

TEST(RealflowDataTest, EvaluatePosition)
{
    const std::vector<RealflowKey> keys = Keys({0.0f, 1.0f, 2.0f, 3.0f, 4.0f});
    // Between the first two keys: linear.
    Core::Vector3 p = RealflowData::EvaluatePosition(keys.data(), 5, 0.5f);
    EXPECT_EQ(p, Core::Vector3(0.5f, 0.5f, -0.5f));
    // Between keys 1 and 2: Catmull-Rom through keys 0 to 3 (y = x^2 is not a line).
    const float s = 0.5f;
    const float w0 = s * s - 0.5f * s * s * s - 0.5f * s;
    const float w1 = 1.5f * s * s * s - 2.5f * s * s + 1.0f;
    const float w2 = 2.0f * s * s - 1.5f * s * s * s + 0.5f * s;
    const float w3 = 0.5f * s * s * s - 0.5f * s * s;
    p = RealflowData::EvaluatePosition(keys.data(), 5, 1.5f);
    EXPECT_FLOAT_EQ(p.x, 1.5f);
    EXPECT_FLOAT_EQ(p.y, 0.0f * w0 + 1.0f * w1 + 4.0f * w2 + 9.0f * w3);
    EXPECT_NE(p.y, 2.5f); // not the straight line
    // The last span is linear again, and the ends hold.
    EXPECT_EQ(RealflowData::EvaluatePosition(keys.data(), 5, 3.5f), Core::Vector3(3.5f, 12.5f, -3.5f));
    EXPECT_EQ(RealflowData::EvaluatePosition(keys.data(), 5, -2.0f), Core::Vector3(0.0f, 0.0f, 0.0f));
    EXPECT_EQ(RealflowData::EvaluatePosition(keys.data(), 5, 7.0f), Core::Vector3(4.0f, 16.0f, -4.0f));
    EXPECT_EQ(RealflowData::EvaluatePosition(keys.data(), 1, 7.0f), Core::Vector3(0.0f, 0.0f, 0.0f));
    EXPECT_EQ(RealflowData::EvaluatePosition(nullptr, 0, 1.0f), Core::Vector3(0.0f, 0.0f, 0.0f));
}

TEST(RealflowDataTest, OptimiseKeepsTheCurve)
{
    // A straight flight of 50 frames needs only a few keys; a particle that vanishes in
    // the middle keeps its valid keys only.
    RealflowData data;
    const int frames = 50;
    RealflowBinFrame first = Frame({0, 1});
    data.InitFromFirstFrame(first, frames);
    for (int f = 1; f < frames; ++f) {
        RealflowBinFrame frame = f > 20 && f < 30 ? Frame({0}) : Frame({0, 1});
        frame.m_particles[0].m_position[0] = 2.0f * static_cast<float>(f);
        data.AddFrame(frame, f);
    }
    data.OptimiseKeys();
    const RealflowTrack& straight = data.GetTrack(0);
    EXPECT_LT(straight.m_compactKeyCount, 10);
    EXPECT_GE(straight.m_compactKeyCount, 2);
    for (float t : {0.3f, 1.0f, 1.57f}) {
        const Core::Vector3 p = RealflowData::EvaluatePosition(straight.m_compactKeys, straight.m_compactKeyCount, t);
        EXPECT_NEAR(p.x, 2.0f * t / RealflowData::kFrameTime, 0.2f) << t;
    }
    EXPECT_EQ(straight.m_compactKeys[0].m_valid, 1);
    EXPECT_FLOAT_EQ(data.GetMaxKeyTime(), RealflowData::FrameTime(frames - 1));
    const RealflowTrack& gap = data.GetTrack(1);
    for (int k = 0; k < gap.m_compactKeyCount; ++k) {
        const float t = gap.m_compactKeys[k].m_time;
        EXPECT_FALSE(t > RealflowData::FrameTime(20) + 1e-4f && t < RealflowData::FrameTime(30) - 1e-4f) << t;
    }
}

TEST(RealflowDataTest, CacheRoundTrip)
{
    RealflowData data;
    data.InitFromFirstFrame(Frame({0, 1, 2}), 4);
    data.AddFrame(Frame({0, 2}, 1.0f), 1);
    data.AddFrame(Frame({0, 1, 2, 3}, 2.0f), 2);
    data.AddFrame(Frame({3}, 3.0f), 3);
    data.CompactKeys();

    ::Orvane::Test::TempFolder folder;
    ASSERT_TRUE(data.SaveCache(folder.Path("seq.rfa")));
    EXPECT_FALSE(data.SaveCache(folder.Path("missing\\seq.rfa")));
    {
        ::Orvane::Test::WriteLimit limit(40);
        EXPECT_FALSE(data.SaveCache(folder.Path("cut.rfa")));
    }

    Core::FileStream stream;
    ASSERT_TRUE(stream.Open(folder.Path("seq.rfa")));
    RealflowData back;
    ASSERT_TRUE(back.LoadCache(stream));
    ASSERT_EQ(back.GetTrackCount(), data.GetTrackCount());
    EXPECT_EQ(back.GetFrameCount(), 4);
    EXPECT_EQ(back.GetMaxKeyTime(), data.GetMaxKeyTime());
    for (int32_t t = 0; t < data.GetTrackCount(); ++t) {
        SCOPED_TRACE(t);
        const RealflowTrack& a = data.GetTrack(t);
        const RealflowTrack& b = back.GetTrack(t);
        ASSERT_EQ(a.m_compactKeyCount, b.m_compactKeyCount);
        EXPECT_EQ(std::memcmp(a.m_compactKeys, b.m_compactKeys, sizeof(RealflowKey) * a.m_compactKeyCount), 0);
        EXPECT_EQ(b.m_keys, nullptr);
    }
}

std::vector<uint8_t> CacheBytes(std::initializer_list<uint32_t> words)
{
    std::vector<uint8_t> bytes(words.size() * 4);
    std::memcpy(bytes.data(), words.begin(), bytes.size());
    return bytes;
}

TEST(RealflowDataTest, CachesThatAreRejected)
{
    const struct {
        const char* name;
        std::vector<uint8_t> bytes;
        bool logs;
    } cases[] = {
        {"version 2", CacheBytes({0x000F131D, 2, 0, 1}), false},
        {"wrong magic", CacheBytes({0x000F131E, 1, 0, 1}), false},
        {"short header", CacheBytes({0x000F131D, 1}), false},
        {"track count beyond the file", CacheBytes({0x000F131D, 1, 3, 1, 0, 0}), true},
        {"negative track count", CacheBytes({0x000F131D, 1, 0xFFFFFFFF, 1}), true},
        {"key count beyond the file", CacheBytes({0x000F131D, 1, 1, 1, 2, 0, 0, 0, 0, 0}), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> bytes = c.bytes;
        Core::MemStream stream;
        stream.Attach(bytes.data(), bytes.size(), 0);
        RealflowData data;
        LogCapture log;
        EXPECT_FALSE(data.LoadCache(stream));
        EXPECT_EQ(data.GetTrackCount(), 0);
        EXPECT_EQ(!log.Records().empty(), c.logs);
    }
}

} // namespace
} // namespace Orvane::OrvaneResource
