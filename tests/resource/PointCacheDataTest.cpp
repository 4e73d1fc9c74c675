// Point caches, chunk animations and point-level animations: reading their files, the
// frames chosen for a time, and the rigid frame of a chunk.

#include "resource/MDDChunkAnimation.h"
#include "resource/MDDFile.h"
#include "resource/PointLevelAnimation.h"

#include "Core/Math/Half.h"
#include "Core/System/FileTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace Orvane::OrvaneResource {
namespace {

using ::Orvane::Test::TempFolder;

void PutBigEndian(std::string& out, uint32_t value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out += static_cast<char>((value >> shift) & 0xFF);
}

void PutLittleEndian(std::string& out, uint32_t value)
{
    for (int shift = 0; shift < 32; shift += 8)
        out += static_cast<char>((value >> shift) & 0xFF);
}

uint32_t FloatBits(float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, 4);
    return bits;
}

// An MDD file: frames with the given times, point p of frame f at (f, p, f + p).
std::string MddBytes(int32_t frames, int32_t points, const std::vector<float>& times)
{
    std::string bytes;
    PutBigEndian(bytes, static_cast<uint32_t>(frames));
    PutBigEndian(bytes, static_cast<uint32_t>(points));
    for (const float time : times)
        PutBigEndian(bytes, FloatBits(time));
    for (int32_t f = 0; f < frames; ++f)
        for (int32_t p = 0; p < points; ++p)
            for (const float value : {float(f), float(p), float(f + p)})
                PutBigEndian(bytes, FloatBits(value));
    return bytes;
}

TEST(MDDFileTest, ReadsTheBigEndianFile)
{
    TempFolder folder;
    ::Orvane::Test::WriteBytes(folder.Native("wave.mdd"), MddBytes(3, 2, {0.0f, 0.5f, 1.25f}));
    MDDFile file;
    ASSERT_TRUE(file.Load(folder.Path("wave.mdd")));
    EXPECT_EQ(file.m_frameCount, 3);
    EXPECT_EQ(file.m_pointCount, 2);
    EXPECT_EQ(file.m_frameTimes, (std::vector<float>{0.0f, 0.5f, 1.25f}));
    EXPECT_EQ(file.m_name, folder.Path("wave.mdd"));
    const float* frame2 = file.GetFramePositions(2);
    ASSERT_NE(frame2, nullptr);
    EXPECT_EQ(std::vector<float>(frame2, frame2 + 6), (std::vector<float>{2, 0, 2, 2, 1, 3}));
    EXPECT_EQ(file.GetFramePositions(3), nullptr);
}

TEST(MDDFileTest, RefusesBadCountsAndShortFiles)
{
    struct Case {
        const char* name;
        std::string bytes;
    };
    std::string shortFile = MddBytes(2, 2, {0.0f, 1.0f});
    shortFile.resize(shortFile.size() - 1);
    std::string huge;
    PutBigEndian(huge, 0x7FFFFFFF);
    PutBigEndian(huge, 0x7FFFFFFF);
    const Case cases[] = {
        {"zero frames", MddBytes(0, 2, {})},
        {"negative frames", MddBytes(-1, 2, {})},
        {"negative points", MddBytes(1, -5, {0.0f})},
        {"cut short", shortFile},
        {"counts beyond the file", huge},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        ::Orvane::Test::WriteBytes(folder.Native("bad.mdd"), c.bytes);
        MDDFile file;
        EXPECT_FALSE(file.Load(folder.Path("bad.mdd")));
        EXPECT_EQ(file.m_frameCount, 0);
        EXPECT_TRUE(file.m_positions.empty());
    }
    MDDFile missing;
    EXPECT_FALSE(missing.Load("\\no\\such\\file.mdd"));
}

TEST(MDDFileTest, UpperCaseOptimisedExtensionReadsHalfFloats)
{
    std::string bytes;
    PutLittleEndian(bytes, 2);
    PutLittleEndian(bytes, 1);
    PutLittleEndian(bytes, FloatBits(0.0f));
    PutLittleEndian(bytes, FloatBits(0.04f));
    for (const float value : {1.0f, -2.5f, 0.333f, 65504.0f, 0.0f, 1.0f / 1024}) {
        const uint16_t half = Core::FloatToHalf(value);
        bytes += static_cast<char>(half & 0xFF);
        bytes += static_cast<char>(half >> 8);
    }
    TempFolder folder;
    ::Orvane::Test::WriteBytes(folder.Native("wave.MDDOPT"), bytes);
    MDDFile file;
    ASSERT_TRUE(file.Load(folder.Path("wave.MDDOPT")));
    EXPECT_EQ(file.m_frameCount, 2);
    EXPECT_EQ(file.m_pointCount, 1);
    EXPECT_EQ(file.m_frameTimes[1], 0.04f);
    EXPECT_EQ(file.m_positions[1], -2.5f);
    EXPECT_EQ(file.m_positions[2], Core::HalfToFloat(Core::FloatToHalf(0.333f)));
    EXPECT_EQ(file.m_positions[3], 65504.0f);
}

// The frame lookup of point caches, frames at 0, 1 and 2 s unless said otherwise.
TEST(MDDFileTest, FramePairs)
{
    struct Case {
        const char* name;
        std::vector<float> times;
        float position;
        bool looping;
        float loopStart;
        bool ok;
        int32_t frame0;
        int32_t frame1;
        float fraction;
    };
    const std::vector<float> three = {0.0f, 1.0f, 2.0f};
    const Case cases[] = {
        {"between frames", three, 0.5f, false, 0.0f, true, 0, 1, 0.5f},
        {"past the end holds the last span at 1", three, 5.0f, false, 0.0f, true, 1, 2, 1.0f},
        {"looping from a loop start of one second", three, 5.0f, true, 1.0f, true, 1, 2, 0.0f},
        {"looping wraps past the last frame", three, 2.5f, true, 0.0f, true, 0, 1, 0.5f},
        {"loop start at the end holds the last frame", three, 7.0f, true, 2.0f, true, 2, 0, 0.0f},
        {"negative without looping fails", three, -0.1f, false, 0.0f, false, 0, 0, 0.0f},
        {"before the first frame gives the last", {0.5f, 1.0f, 2.0f}, 0.2f, false, 0.0f, true, 2, 2, 0.0f},
        {"the wrap to frame 0 lasts 0.04 s", {-1.0f, 0.0f}, 0.02f, true, 0.0f, true, 1, 0, 0.5f},
        {"one frame", {3.0f}, 10.0f, false, 0.0f, true, 0, 0, 0.0f},
        {"no frames", {}, 1.0f, false, 0.0f, false, 0, 0, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MDDFile file;
        file.m_frameCount = static_cast<int32_t>(c.times.size());
        file.m_frameTimes = c.times;
        MDDFramePair pair;
        pair.m_frame0 = 99;
        EXPECT_EQ(file.GetFramePair(c.position, c.looping, c.loopStart, pair), c.ok);
        EXPECT_EQ(pair.m_frame0, c.frame0);
        EXPECT_EQ(pair.m_frame1, c.frame1);
        EXPECT_FLOAT_EQ(pair.m_fraction, c.fraction);
    }
}

TEST(MDDChunkAnimationTest, FramePairsNeverLoop)
{
    MDDChunkAnimation animation;
    animation.m_frameCount = 3;
    animation.m_frameTimes = {0.0f, 1.0f, 2.0f};
    MDDFramePair pair;
    ASSERT_TRUE(animation.GetFramePair(1.75f, pair));
    EXPECT_EQ(pair.m_frame0, 1);
    EXPECT_EQ(pair.m_frame1, 2);
    EXPECT_FLOAT_EQ(pair.m_fraction, 0.75f);
    EXPECT_TRUE(animation.GetFramePair(9.0f, pair));
    EXPECT_EQ(pair.m_frame0, 1);
    EXPECT_EQ(pair.m_fraction, 1.0f);
    EXPECT_FALSE(animation.GetFramePair(-1.0f, pair));
}

TEST(MDDChunkAnimationTest, ReadsTheChunkFile)
{
    // Two frames, one chunk, two points.
    std::string bytes;
    for (const uint32_t word : {2u, 1u, 2u, 1u})
        PutLittleEndian(bytes, word);
    for (int i = 0; i < 6; ++i)
        PutLittleEndian(bytes, FloatBits(static_cast<float>(i)));
    for (int i = 0; i < 18; ++i)
        PutLittleEndian(bytes, FloatBits(100.0f + i));
    PutLittleEndian(bytes, 0);
    PutLittleEndian(bytes, 0);
    PutLittleEndian(bytes, FloatBits(0.0f));
    PutLittleEndian(bytes, FloatBits(0.5f));
    TempFolder folder;
    ::Orvane::Test::WriteBytes(folder.Native("pieces.mddchk"), bytes);
    MDDChunkAnimation animation;
    ASSERT_TRUE(animation.Load(folder.Path("pieces.mddchk")));
    EXPECT_EQ(animation.m_frameCount, 2);
    EXPECT_EQ(animation.m_chunkCount, 1);
    EXPECT_EQ(animation.m_pointCount, 2);
    EXPECT_EQ(animation.m_localPositions[5], 5.0f);
    EXPECT_EQ(animation.m_referencePositions[17], 117.0f);
    EXPECT_EQ(animation.m_pointChunks, (std::vector<int32_t>{0, 0}));
    EXPECT_EQ(animation.m_frameTimes, (std::vector<float>{0.0f, 0.5f}));

    bytes.resize(bytes.size() - 2);
    ::Orvane::Test::WriteBytes(folder.Native("short.mddchk"), bytes);
    MDDChunkAnimation cut;
    EXPECT_FALSE(cut.Load(folder.Path("short.mddchk")));
    EXPECT_EQ(cut.m_frameCount, 0);
}

TEST(ChunkFrameTest, RigidFrameOfThreePoints)
{
    const Core::Vector3 origin(1.0f, 2.0f, 3.0f);
    const Core::Matrix4 frame =
        ChunkFrame(origin, origin + Core::Vector3(2.0f, 0.0f, 0.0f), origin + Core::Vector3(0.0f, 3.0f, 0.0f));
    // Rows: the direction to the second-axis point, then the cross products.
    const float expected[16] = {0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 1, 2, 3, 1};
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(frame.Data()[i], expected[i], 1e-6f) << i;

    // A first-axis point on the origin keeps the identity rotation.
    const Core::Matrix4 degenerate = ChunkFrame(origin, origin, Core::Vector3(5.0f, 5.0f, 5.0f));
    Core::Matrix4 translation;
    translation.SetTranslation(1.0f, 2.0f, 3.0f);
    EXPECT_EQ(degenerate, translation);
}

// The point-level animation's lookup, frames at 0, 1 and 2 s.
TEST(PointLevelAnimationTest, FramePairs)
{
    struct Case {
        const char* name;
        bool loop;
        bool topology;
        float time;
        uint32_t frame0;
        uint32_t frame1;
        float fraction;
    };
    const Case cases[] = {
        {"at the first frame", false, false, 0.0f, 0, 0, 0.0f},
        {"before the first frame", false, false, -1.0f, 0, 0, 0.0f},
        {"between frames", false, false, 1.25f, 1, 2, 0.25f},
        {"past the end without loop", false, false, 7.0f, 2, 2, 0.0f},
        {"looping over a period of 3", true, false, 3.5f, 0, 1, 0.5f},
        {"looping in the wrap span", true, false, 2.5f, 2, 0, 0.5f},
        {"topology: a quarter early switches", false, true, 0.76f, 1, 1, 0.0f},
        {"topology: before the quarter stays", false, true, 0.74f, 0, 0, 0.0f},
        {"topology: past the end", false, true, 9.0f, 2, 2, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PointLevelAnimation animation;
        animation.m_frameCount = 3;
        animation.m_frameTimes = {0.0f, 1.0f, 2.0f};
        animation.m_loop = c.loop ? 1 : 0;
        animation.m_totalPolygonCount = c.topology ? 1 : 0;
        float fraction = -1.0f;
        uint32_t frame0 = 99;
        uint32_t frame1 = 99;
        EXPECT_TRUE(animation.FindFrames(c.time, fraction, frame0, frame1));
        EXPECT_EQ(frame0, c.frame0);
        EXPECT_EQ(frame1, c.frame1);
        EXPECT_FLOAT_EQ(fraction, c.fraction);
    }
    PointLevelAnimation single;
    single.m_frameCount = 1;
    single.m_frameTimes = {4.0f};
    float fraction = -1.0f;
    uint32_t frame0 = 9;
    uint32_t frame1 = 9;
    EXPECT_TRUE(single.FindFrames(10.0f, fraction, frame0, frame1));
    EXPECT_EQ(frame0 + frame1, 0u);
    EXPECT_EQ(fraction, 0.0f);
}

} // namespace
} // namespace Orvane::OrvaneResource
