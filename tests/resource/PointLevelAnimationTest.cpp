// Point-level animations: the frame pair and blend for a time, the per-frame topology built
// from polygon lists, and the record with its checks.

#include "CpuLoaderHandler.h"
#include "LogCapture.h"

#include <gtest/gtest.h>

#include <vector>

namespace Orvane::OrvaneResource {
namespace PointLevelAnimationTests {

using Test::At;
using Test::Bytes;
using Test::ReadFrom;
using Test::Written;
using Test::LogCapture;
using Test::SetAt;

TEST(PointLevelAnimationFrames, PairAndBlendForATime)
{
    struct Case {
        const char* name;
        std::vector<float> times;
        bool loop;
        bool topology;
        float t;
        uint32_t a, b;
        float blend;
    };
    const Case cases[] = {
        {"looping, period 3", {0, 1, 2}, true, false, 3.5f, 0, 1, 0.5f},
        {"no loop past the end", {0, 1, 2}, false, false, 2.5f, 2, 2, 0.0f},
        {"between frames", {0, 1, 2}, false, false, 1.25f, 1, 2, 0.25f},
        {"topology switches a quarter early", {0, 1}, false, true, 0.76f, 1, 1, 0.0f},
        {"topology before the quarter", {0, 1}, false, true, 0.74f, 0, 0, 0.0f},
        // Wrapped into the span of two frames of one time: no division by zero.
        {"zero span", {1, 1, 2}, true, false, 4.0f, 0, 1, 0.0f},
        {"before the first frame", {1, 2}, false, false, 0.5f, 0, 0, 0.0f},
        {"one frame", {4}, true, false, 10.0f, 0, 0, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PointLevelAnimation animation;
        animation.m_frameTimes = c.times;
        animation.m_frameCount = static_cast<uint32_t>(c.times.size());
        animation.m_loop = c.loop ? 1 : 0;
        animation.m_totalPolygonCount = c.topology ? 1 : 0;
        float blend = -1.0f;
        uint32_t a = 99;
        uint32_t b = 99;
        EXPECT_TRUE(animation.FindFrames(c.t, blend, a, b));
        EXPECT_EQ(a, c.a);
        EXPECT_EQ(b, c.b);
        EXPECT_FLOAT_EQ(blend, c.blend);
    }
}

// Frame 0: a triangle, a two-corner line and a quad (coordinates through indices); frame 1:
// a lone triangle without coordinates.
struct TopologySource {
    std::vector<int32_t> points0 = {10, 11, 12, 20, 21, 30, 31, 32, 33};
    std::vector<float> coords0 = {0.0f, 0.0f, 0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f};
    std::vector<uint32_t> coordIndices0 = {0, 1, 2, 3, 3, 3, 2, 1, 0};
    std::vector<uint32_t> sizes0 = {3, 2, 4};
    std::vector<int32_t> points1 = {1, 2, 3};
    std::vector<uint32_t> sizes1 = {3};

    void Build(PointLevelAnimation& animation, bool flipV)
    {
        const int32_t* points[2] = {points0.data(), points1.data()};
        const float* coords[2] = {coords0.data(), nullptr};
        const uint32_t* indices[2] = {coordIndices0.data(), nullptr};
        const uint32_t* sizes[2] = {sizes0.data(), sizes1.data()};
        const uint32_t counts[2] = {3, 1};
        animation.BuildTopology(points, coords, indices, sizes, counts, 2, flipV);
    }
};

TEST(PointLevelAnimationTopology, KeptPolygonsAreReversedAndLinesLeftOut)
{
    TopologySource source;
    PointLevelAnimation animation;
    source.Build(animation, false);
    EXPECT_EQ(animation.m_totalPolygonCount, 3u);
    EXPECT_EQ(animation.m_totalCornerCount, 10u);
    EXPECT_EQ(animation.m_maxFramePolygons, 2u);
    EXPECT_EQ(animation.m_maxFrameCorners, 7u);
    // (polygon count, first polygon, first corner) per frame.
    EXPECT_EQ(animation.m_frameTopology, (std::vector<uint32_t>{2, 0, 0, 1, 2, 7}));
    // (first corner within the frame, corner count): the line took no corners.
    EXPECT_EQ(animation.m_polygons, (std::vector<uint32_t>{0, 3, 3, 4, 0, 3}));
    // (p0, p1, p2) is stored (p2, p1, p0); the quad's source corners start after the line's.
    EXPECT_EQ(animation.m_cornerPointIndices, (std::vector<int32_t>{12, 11, 10, 33, 32, 31, 30, 3, 2, 1}));
    // Coordinates through each source corner's coordinate index; none for frame 1.
    const std::vector<float> uvs = {0.3f, 0.4f, 0.1f, 0.2f, 0.0f, 0.0f, // triangle: indices 2, 1, 0
                                    0.0f, 0.0f, 0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, // quad: 0, 1, 2, 3
                                    0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f};
    EXPECT_EQ(animation.m_cornerUVs, uvs);

    PointLevelAnimation flipped;
    source.Build(flipped, true);
    EXPECT_FLOAT_EQ(flipped.m_cornerUVs[1], 0.6f);
    EXPECT_FLOAT_EQ(flipped.m_cornerUVs[5], 1.0f);
    EXPECT_FLOAT_EQ(flipped.m_cornerUVs[13], 0.4f);
    EXPECT_EQ(flipped.m_cornerUVs[19], 0.0f); // no coordinates: (0, 0), not flipped
}

PointLevelAnimation* MakeAnimation(bool topology)
{
    auto* animation = new PointLevelAnimation();
    animation->m_pointCount = 40;
    animation->m_pointCount2 = 40;
    animation->m_frameCount = 2;
    animation->m_loop = 1;
    animation->m_frameTimes = {0.0f, 0.5f};
    animation->m_positions.resize(2 * 40 * 3);
    for (size_t i = 0; i < animation->m_positions.size(); ++i)
        animation->m_positions[i] = static_cast<float>(i) * 0.5f;
    if (topology) {
        TopologySource source;
        source.Build(*animation, false);
    }
    return animation;
}

TEST(PointLevelAnimationRecord, RoundTripsWithAndWithoutTopology)
{
    for (const bool topology : {false, true}) {
        SCOPED_TRACE(topology);
        std::unique_ptr<PointLevelAnimation> source(MakeAnimation(topology));
        Bytes bytes = Written([&](Core::Stream& s) { source->WriteRecord(s); });
        const size_t plain = 32 + 2 * 40 * 12 + 2 * 4;
        ASSERT_EQ(bytes.size(), topology ? plain + 2 * 12 + 10 * 4 + 10 * 8 + 3 * 8 : plain);
        EXPECT_EQ(At<uint32_t>(bytes, 0), 40u);
        EXPECT_EQ(At<uint32_t>(bytes, 4), 2u);
        EXPECT_EQ(At<uint32_t>(bytes, 12), topology ? 3u : 0u);
        EXPECT_EQ(At<uint32_t>(bytes, 28), topology ? 7u : 0u);

        Core::MemStream stream;
        ReadFrom(stream, bytes);
        PointLevelAnimation read;
        ASSERT_TRUE(read.ReadRecord(stream));
        EXPECT_EQ(stream.Tell(), bytes.size());
        EXPECT_EQ(read.m_positions, source->m_positions);
        EXPECT_EQ(read.m_frameTimes, source->m_frameTimes);
        EXPECT_EQ(read.m_loop, 1);
        EXPECT_EQ(read.m_pointCount2, 40u);
        EXPECT_EQ(read.m_frameTopology, source->m_frameTopology);
        EXPECT_EQ(read.m_cornerPointIndices, source->m_cornerPointIndices);
        EXPECT_EQ(read.m_cornerUVs, source->m_cornerUVs);
        EXPECT_EQ(read.m_polygons, source->m_polygons);
        EXPECT_EQ(read.m_maxFramePolygons, source->m_maxFramePolygons);
    }
}

TEST(PointLevelAnimationRecord, DamagedRecordsFailWithoutReadingOutside)
{
    std::unique_ptr<PointLevelAnimation> source(MakeAnimation(true));
    const Bytes whole = Written([&](Core::Stream& s) { source->WriteRecord(s); });
    LogCapture log;
    for (size_t length = 0; length < whole.size(); length += 7) {
        SCOPED_TRACE(length);
        Bytes bytes(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(length));
        Core::MemStream stream;
        ReadFrom(stream, bytes);
        PointLevelAnimation read;
        EXPECT_FALSE(read.ReadRecord(stream));
    }
    struct Case {
        const char* name;
        size_t offset;
        uint32_t value;
        const char* message;
    };
    const Case cases[] = {
        // Frames x points x 12 overflows 32 bits and exceeds the bytes left.
        {"huge frame and point counts", 0, 0xFFFFFFFFu, "Point-level animation record is truncated."},
        {"huge polygon count", 12, 0xFFFFFFFFu, "Point-level animation record is truncated."},
        // The first corner index of the record (after header, positions, times, table).
        {"corner past the points", 32 + 960 + 8 + 24, 40, "Point-level animation corner names a point out of range."},
        {"negative corner", 32 + 960 + 8 + 24, 0xFFFFFFFFu, "Point-level animation corner names a point out of range."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes bytes = whole;
        SetAt<uint32_t>(bytes, c.offset, c.value);
        if (c.offset == 0)
            SetAt<uint32_t>(bytes, 4, 0xFFFFFFFFu);
        Core::MemStream stream;
        ReadFrom(stream, bytes);
        PointLevelAnimation read;
        log.Clear();
        EXPECT_FALSE(read.ReadRecord(stream));
        ASSERT_EQ(log.Records().size(), 1u);
        EXPECT_EQ(log.Records()[0].level, 1);
        EXPECT_EQ(log.Records()[0].file, "PointLevelAnimation");
        EXPECT_EQ(log.Records()[0].text, c.message);
    }
}

} // namespace PointLevelAnimationTests
} // namespace Orvane::OrvaneResource
