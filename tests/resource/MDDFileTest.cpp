// Point caches: dropping frames that interpolation reproduces, the optimised file written
// and read back, failed writes, and chunk animations built from a mesh, saved and loaded.

#include "resource/MDDChunkAnimation.h"
#include "resource/MDDFile.h"
#include "resource/ObjectLayer.h"

#include "Core/Math/Half.h"
#include "Core/System/FileTestSupport.h"
#include "LogCapture.h"
#include "WriteLimit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace MDDFileTests {

namespace Core = Orvane::Core;
namespace Res = Orvane::OrvaneResource;
using Orvane::Test::LogCapture;
using Orvane::Test::TempFolder;

// A cache held in memory: frame f of `frames` lists its points' x, y, z.
Res::MDDFile* MakeCache(const std::vector<float>& times, const std::vector<std::vector<float>>& frames)
{
    auto* cache = new Res::MDDFile();
    cache->m_frameCount = static_cast<int32_t>(times.size());
    cache->m_pointCount = static_cast<int32_t>(frames[0].size() / 3);
    cache->m_frameTimes = times;
    for (const auto& frame : frames)
        cache->m_positions.insert(cache->m_positions.end(), frame.begin(), frame.end());
    return cache;
}

void PutBigEndian(std::string& out, uint32_t value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out += static_cast<char>((value >> shift) & 0xFF);
}

TEST(MDDFileReduceTest, FramesOnTheLineBetweenTheirNeighboursGo)
{
    struct Case {
        const char* name;
        std::vector<float> times;
        std::vector<std::vector<float>> frames;
        float tolerance;
        bool changed;
        int32_t framesLeft;
    };
    const Case cases[] = {
        // (0.5, 1, 0) lies halfway between (0, 0, 0) and (1, 2, 0) at t 0.5.
        {"collinear middle frame", {0, 1, 2}, {{0, 0, 0}, {0.5f, 1, 0}, {1, 2, 0}}, 0.02f, true, 2},
        {"two frames stay", {0, 1}, {{0, 0, 0}, {1, 2, 0}}, 0.02f, false, 2},
        // Off the line by exactly the tolerance: removed; by more: kept.
        {"exactly the tolerance off", {0, 1, 2}, {{0, 0, 0}, {0.5f, 1.25f, 0}, {1, 2, 0}}, 0.25f, true, 2},
        {"more than the tolerance off", {0, 1, 2}, {{0, 0, 0}, {0.5f, 1.3125f, 0}, {1, 2, 0}}, 0.25f, false, 3},
        // Uneven times: the middle frame at a quarter of the span.
        {"uneven times", {0, 0.5f, 2}, {{0, 0, 0}, {0, 1, 0}, {0, 4, 0}}, 0.0f, true, 2},
        // Neighbours of one time give no line: the frame between them stays.
        {"neighbours of one time", {1, 1, 1}, {{0, 0, 0}, {5, 5, 5}, {1, 1, 1}}, 100.0f, false, 3},
        // A long straight run collapses to its two ends, passes repeating until none drops.
        {"straight run", {0, 1, 2, 3, 4}, {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {4, 0, 0}}, 0.0f, true, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Res::MDDFile* cache = MakeCache(c.times, c.frames);
        EXPECT_EQ(cache->RemoveRedundantFrames(c.tolerance), c.changed);
        EXPECT_EQ(cache->m_frameCount, c.framesLeft);
        EXPECT_EQ(cache->m_frameTimes.size(), static_cast<size_t>(c.framesLeft));
        EXPECT_EQ(cache->m_positions.size(), static_cast<size_t>(c.framesLeft) * 3);
        // The ends are never removed.
        EXPECT_EQ(cache->m_frameTimes.front(), c.times.front());
        EXPECT_EQ(cache->m_frameTimes.back(), c.times.back());
        EXPECT_EQ(cache->GetFramePositions(c.framesLeft - 1)[0], c.frames.back()[0]);
        cache->Release();
    }
}

TEST(MDDFileReduceTest, AFrameKeptByOnePointKeepsEveryPointsPositions)
{
    // Point 0 moves in a straight line, point 1 bends at frame 1.
    Res::MDDFile* cache = MakeCache({0, 1, 2, 3}, {{0, 0, 0, 0, 0, 0},
                                                  {1, 0, 0, 0, 5, 0},
                                                  {2, 0, 0, 0, 10, 0},
                                                  {3, 0, 0, 0, 10, 0}});
    EXPECT_TRUE(cache->RemoveRedundantFrames(0.02f));
    // Frame 1 lies on the line of frames 0 and 2; frame 2 is a corner for point 1.
    EXPECT_EQ(cache->m_frameTimes, (std::vector<float>{0, 2, 3}));
    EXPECT_EQ(std::vector<float>(cache->GetFramePositions(1), cache->GetFramePositions(1) + 6),
              (std::vector<float>{2, 0, 0, 0, 10, 0}));
    cache->Release();
}

// The reduction as written plainly: scan the inner frames, remove the first that
// interpolation reproduces, start again from the first inner frame.
void ReduceByRescanning(std::vector<float>& times, std::vector<float>& positions, size_t stride, float tolerance)
{
    bool removed = true;
    while (removed && times.size() >= 3) {
        removed = false;
        for (size_t i = 1; i + 1 < times.size(); ++i) {
            const float span = times[i + 1] - times[i - 1];
            if (span == 0.0f)
                continue;
            const float t = (times[i] - times[i - 1]) / span;
            bool keep = false;
            for (size_t k = 0; k < stride && !keep; ++k)
                keep = std::fabs((1.0f - t) * positions[(i - 1) * stride + k] + t * positions[(i + 1) * stride + k] -
                                 positions[i * stride + k]) > tolerance;
            if (!keep) {
                times.erase(times.begin() + static_cast<std::ptrdiff_t>(i));
                positions.erase(positions.begin() + static_cast<std::ptrdiff_t>(i * stride),
                                positions.begin() + static_cast<std::ptrdiff_t>((i + 1) * stride));
                removed = true;
                break;
            }
        }
    }
}

TEST(MDDFileReduceTest, SameFramesAsRescanningFromTheStart)
{
    uint32_t seed = 12345;
    auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<float>(seed >> 8) / 16777216.0f;
    };
    for (int round = 0; round < 50; ++round) {
        SCOPED_TRACE(round);
        const int frames = 3 + round % 20;
        const int points = 1 + round % 3;
        std::vector<float> times;
        std::vector<std::vector<float>> positions;
        float time = 0.0f;
        for (int f = 0; f < frames; ++f) {
            // Mostly straight runs off the line by up to about the tolerance (so that a
            // removal can make the frame before it removable), with bends, and now and then
            // two frames of one time.
            time += next() < 0.1f ? 0.0f : 0.25f;
            times.push_back(time);
            const bool bend = next() < 0.25f;
            std::vector<float> frame;
            for (int p = 0; p < points * 3; ++p)
                frame.push_back(bend ? next() : 0.5f * time + 0.06f * (next() - 0.5f));
            positions.push_back(frame);
        }
        Res::MDDFile* cache = MakeCache(times, positions);
        std::vector<float> expectedTimes = cache->m_frameTimes;
        std::vector<float> expectedPositions = cache->m_positions;
        ReduceByRescanning(expectedTimes, expectedPositions, static_cast<size_t>(points) * 3, 0.05f);
        EXPECT_EQ(cache->RemoveRedundantFrames(0.05f), expectedTimes.size() != times.size());
        EXPECT_EQ(cache->m_frameTimes, expectedTimes);
        EXPECT_EQ(cache->m_positions, expectedPositions);
        EXPECT_EQ(cache->m_frameCount, static_cast<int32_t>(expectedTimes.size()));
        cache->Release();
    }
}

TEST(MDDFileOptimisedTest, OptimiseSaveLoadKeepsTimesAndPositionsToHalfPrecision)
{
    std::vector<float> times;
    std::vector<std::vector<float>> frames;
    for (int f = 0; f < 6; ++f) {
        times.push_back(0.04f * static_cast<float>(f));
        // Point 0 moves straight, point 1 bends at frame 3.
        frames.push_back({0.1f * f, 1.0f, -2.0f, 3.0f, f <= 3 ? 0.3f * f : 0.9f, 1000.0f + f});
    }
    Res::MDDFile* cache = MakeCache(times, frames);
    ASSERT_TRUE(cache->RemoveRedundantFrames(0.02f));
    EXPECT_EQ(cache->m_frameTimes, (std::vector<float>{times[0], times[3], times[5]}));

    TempFolder folder;
    ASSERT_TRUE(cache->SaveOptimised(folder.Path("wave.mddopt")));
    const std::string bytes = Orvane::Test::ReadBytes(folder.Native("wave.mddopt"));
    ASSERT_EQ(bytes.size(), 8u + 4 * 3 + 6 * 3 * 2);
    EXPECT_EQ(bytes.substr(0, 8), std::string("\x03\0\0\0\x02\0\0\0", 8));

    Res::MDDFile loaded;
    ASSERT_TRUE(loaded.Load(folder.Path("wave.mddopt")));
    EXPECT_EQ(loaded.m_frameCount, 3);
    EXPECT_EQ(loaded.m_pointCount, 2);
    EXPECT_EQ(loaded.m_frameTimes, cache->m_frameTimes);
    ASSERT_EQ(loaded.m_positions.size(), cache->m_positions.size());
    for (size_t i = 0; i < loaded.m_positions.size(); ++i)
        EXPECT_EQ(loaded.m_positions[i], Core::HalfToFloat(Core::FloatToHalf(cache->m_positions[i]))) << i;
    cache->Release();
}

TEST(MDDFileOptimisedTest, FailedWritesAnswerFalse)
{
    std::vector<float> big(3 * 4000, 1.0f);
    Res::MDDFile* cache = MakeCache({0, 1}, {big, big});
    TempFolder folder;
    {
        Orvane::Test::WriteLimit limit(1000);
        EXPECT_FALSE(cache->SaveOptimised(folder.Path("cut.mddopt")));
    }
    EXPECT_FALSE(cache->SaveOptimised(folder.Path("no\\such\\folder\\x.mddopt")));
    Res::MDDFile empty;
    EXPECT_FALSE(empty.SaveOptimised(folder.Path("empty.mddopt")));
    cache->Release();
}

TEST(MDDFileLoadTest, FrameCountsWithTheHighBitSetAreRefused)
{
    for (const uint32_t frames : {0x80000000u, 0x80000001u, 0xFF000000u}) {
        SCOPED_TRACE(frames);
        std::string bytes;
        PutBigEndian(bytes, frames);
        PutBigEndian(bytes, 1);
        bytes.append(64, '\0');
        TempFolder folder;
        Orvane::Test::WriteBytes(folder.Native("bad.mdd"), bytes);
        Res::MDDFile cache;
        EXPECT_FALSE(cache.Load(folder.Path("bad.mdd")));
    }
}

TEST(MDDFileLoadTest, CountsWhoseByteTotalWrapsAreRefused)
{
    // 0x7FFF0001 frames of 0x2AAB0000 points: 12 x frames x points fits 64 bits, but the
    // header, times and positions together pass 2^64 by 12 bytes.
    std::string bytes;
    PutBigEndian(bytes, 0x7FFF0001u);
    PutBigEndian(bytes, 0x2AAB0000u);
    bytes.append(56, '\0');
    TempFolder folder;
    Orvane::Test::WriteBytes(folder.Native("wrap.mdd"), bytes);
    Res::MDDFile cache;
    EXPECT_FALSE(cache.Load(folder.Path("wrap.mdd")));
    EXPECT_EQ(cache.m_frameCount, 0);
}

TEST(MDDFileLoadTest, AShortFileWarnsWithItsName)
{
    std::string bytes;
    PutBigEndian(bytes, 2);
    PutBigEndian(bytes, 3);
    bytes.append(4 * 2 + 12 * 2 * 3 - 1, '\0');
    TempFolder folder;
    Orvane::Test::WriteBytes(folder.Native("short.mdd"), bytes);
    Res::MDDFile cache;
    LogCapture log;
    EXPECT_FALSE(cache.Load(folder.Path("short.mdd")));
    EXPECT_TRUE(log.Contains(folder.Path("short.mdd")));
    EXPECT_EQ(cache.m_frameCount, 0);
}

// ---------------------------------------------------------------------------------------
// Chunk animations
// ---------------------------------------------------------------------------------------

// Two separate triangles; the second moves by (10, 0, 0) per frame.
struct TwoTriangles {
    std::vector<float> rest = {0, 0, 0, 1, 0, 0, 0, 1, 0, 5, 0, 0, 6, 0, 0, 5, 2, 0};
    std::vector<std::vector<uint32_t>> polygons = {{0, 1, 2}, {3, 4, 5}};

    Res::MDDFile* Cache() const
    {
        std::vector<std::vector<float>> frames;
        for (int f = 0; f < 3; ++f) {
            std::vector<float> frame = rest;
            for (int p = 3; p < 6; ++p)
                frame[3 * p] += 10.0f * f;
            frames.push_back(frame);
        }
        return MakeCache({0, 0.5f, 1}, frames);
    }
};

TEST(MDDChunkBuildTest, SeparateTrianglesGiveOneChunkEach)
{
    TwoTriangles mesh;
    Res::MDDFile* cache = mesh.Cache();
    Res::MDDChunkAnimation* animation = new Res::MDDChunkAnimation();
    LogCapture log;
    cache->BuildChunkAnimation(*animation, mesh.rest, mesh.polygons);
    EXPECT_TRUE(log.Records().empty());
    EXPECT_EQ(animation->m_frameCount, 3);
    EXPECT_EQ(animation->m_chunkCount, 2);
    EXPECT_EQ(animation->m_pointCount, 6);
    EXPECT_EQ(animation->m_pointChunks, (std::vector<int32_t>{0, 0, 0, 1, 1, 1}));
    EXPECT_EQ(animation->m_frameTimes, (std::vector<float>{0, 0.5f, 1}));
    ASSERT_EQ(animation->m_referencePositions.size(), 3u * 2 * 9);

    // Each point's local position, put through its chunk's frame at every frame, gives the
    // cached position: the chunk is rigid.
    for (int f = 0; f < 3; ++f) {
        for (int p = 0; p < 6; ++p) {
            const int chunk = animation->m_pointChunks[p];
            const float* ref = &animation->m_referencePositions[(f * 2 + chunk) * 9];
            const Core::Matrix4 frame = Res::ChunkFrame(Core::Vector3(ref[0], ref[1], ref[2]),
                                                        Core::Vector3(ref[3], ref[4], ref[5]),
                                                        Core::Vector3(ref[6], ref[7], ref[8]));
            const float* l = &animation->m_localPositions[3 * p];
            const Core::Vector3 world = Core::TransformPoint(Core::Vector3(l[0], l[1], l[2]), frame);
            const float* expected = cache->GetFramePositions(f) + 3 * p;
            EXPECT_NEAR(world.x, expected[0], 1e-4f) << f << " " << p;
            EXPECT_NEAR(world.y, expected[1], 1e-4f) << f << " " << p;
            EXPECT_NEAR(world.z, expected[2], 1e-4f) << f << " " << p;
        }
    }
    animation->Release();
    cache->Release();
}

TEST(MDDChunkBuildTest, ReferencePointChoice)
{
    // Chunk of a fan: point 0 first, the farthest point is 2 (the second reference), and
    // point 3 lies nearest a right angle to that axis.
    const std::vector<float> rest = {0, 0, 0, 1, 0.1f, 0, 4, 0, 0, 0.5f, 2, 0};
    Res::MDDFile* cache = MakeCache({0}, {rest});
    Res::MDDChunkAnimation* animation = new Res::MDDChunkAnimation();
    cache->BuildChunkAnimation(*animation, rest, {{0, 1, 2, 3}});
    // Reference positions of frame 0 name the three points.
    EXPECT_EQ(std::vector<float>(animation->m_referencePositions.begin(), animation->m_referencePositions.end()),
              (std::vector<float>{0, 0, 0, 4, 0, 0, 0.5f, 2, 0}));
    animation->Release();

    // Three collinear points: no candidate beats the first cosine, so the third reference
    // stays the third point visited.
    const std::vector<float> line = {0, 0, 0, 1, 0, 0, 3, 0, 0};
    Res::MDDFile* lineCache = MakeCache({0}, {line});
    Res::MDDChunkAnimation* lineAnimation = new Res::MDDChunkAnimation();
    lineCache->BuildChunkAnimation(*lineAnimation, line, {{0, 1, 2}});
    EXPECT_EQ(lineAnimation->m_referencePositions, (std::vector<float>{0, 0, 0, 3, 0, 0, 3, 0, 0}));
    lineAnimation->Release();
    lineCache->Release();
    cache->Release();
}

TEST(MDDChunkBuildTest, ALonePointIsAChunkTooSmall)
{
    const std::vector<float> rest = {0, 0, 0, 1, 0, 0, 0, 1, 0, 7, 8, 9};
    Res::MDDFile* cache = MakeCache({0, 1}, {rest, rest});
    Res::MDDChunkAnimation* animation = new Res::MDDChunkAnimation();
    LogCapture log;
    cache->BuildChunkAnimation(*animation, rest, {{0, 1, 2}});
    const auto records = log.Records();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].level, 1);
    EXPECT_EQ(records[0].file, "MDDFile");
    EXPECT_EQ(records[0].line, 556);
    EXPECT_EQ(records[0].text, "Warning: chunk too small!");
    EXPECT_EQ(animation->m_chunkCount, 2);
    EXPECT_EQ(animation->m_pointChunks[3], 1);
    // The lone point keeps its rest position and stores it three times a frame.
    EXPECT_EQ(std::vector<float>(animation->m_localPositions.begin() + 9, animation->m_localPositions.end()),
              (std::vector<float>{7, 8, 9}));
    EXPECT_EQ(std::vector<float>(animation->m_referencePositions.begin() + 9, animation->m_referencePositions.begin() + 18),
              (std::vector<float>{7, 8, 9, 7, 8, 9, 7, 8, 9}));
    animation->Release();
    cache->Release();
}

TEST(MDDChunkBuildTest, FromAnObjectLayer)
{
    TwoTriangles mesh;
    Res::ObjectLayer layer;
    layer.m_numVertices = 6;
    layer.m_pointCount = 6;
    layer.m_vertices.resize(6);
    for (int p = 0; p < 6; ++p)
        std::memcpy(layer.m_vertices[p].m_position, &mesh.rest[3 * p], 12);
    for (const auto& polygon : mesh.polygons) {
        const uint32_t index = layer.m_polygons.AddPolygon(3, -1);
        std::memcpy(layer.m_polygons.GetIndices(index), polygon.data(), 12);
    }
    Res::MDDFile* cache = mesh.Cache();
    Res::MDDChunkAnimation* fromLayer = new Res::MDDChunkAnimation();
    Res::MDDChunkAnimation* fromData = new Res::MDDChunkAnimation();
    cache->BuildChunkAnimation(*fromLayer, layer);
    cache->BuildChunkAnimation(*fromData, mesh.rest, mesh.polygons);
    EXPECT_EQ(fromLayer->m_pointChunks, fromData->m_pointChunks);
    EXPECT_EQ(fromLayer->m_localPositions, fromData->m_localPositions);
    EXPECT_EQ(fromLayer->m_referencePositions, fromData->m_referencePositions);
    fromLayer->Release();
    fromData->Release();
    cache->Release();
}

TEST(MDDChunkFileTest, SaveAndLoadRoundTrip)
{
    TwoTriangles mesh;
    Res::MDDFile* cache = mesh.Cache();
    Res::MDDChunkAnimation* animation = new Res::MDDChunkAnimation();
    cache->BuildChunkAnimation(*animation, mesh.rest, mesh.polygons);
    TempFolder folder;
    ASSERT_TRUE(animation->Save(folder.Path("pieces.mddchk")));
    const std::string bytes = Orvane::Test::ReadBytes(folder.Native("pieces.mddchk"));
    ASSERT_EQ(bytes.size(), 16u + 12 * 6 + 36 * 3 * 2 + 4 * 6 + 4 * 3);
    EXPECT_EQ(bytes.substr(0, 16), std::string("\x03\0\0\0\x02\0\0\0\x06\0\0\0\x01\0\0\0", 16));

    Res::MDDChunkAnimation loaded;
    ASSERT_TRUE(loaded.Load(folder.Path("pieces.mddchk")));
    EXPECT_EQ(loaded.m_frameCount, 3);
    EXPECT_EQ(loaded.m_chunkCount, 2);
    EXPECT_EQ(loaded.m_pointCount, 6);
    EXPECT_EQ(loaded.m_localPositions, animation->m_localPositions);
    EXPECT_EQ(loaded.m_referencePositions, animation->m_referencePositions);
    EXPECT_EQ(loaded.m_pointChunks, animation->m_pointChunks);
    EXPECT_EQ(loaded.m_frameTimes, animation->m_frameTimes);

    // A point's chunk number at or above the chunk count is refused.
    std::string damaged = bytes;
    damaged[16 + 12 * 6 + 36 * 3 * 2 + 4 * 5] = 2;
    Orvane::Test::WriteBytes(folder.Native("damaged.mddchk"), damaged);
    Res::MDDChunkAnimation refused;
    LogCapture log;
    EXPECT_FALSE(refused.Load(folder.Path("damaged.mddchk")));
    EXPECT_EQ(refused.m_pointCount, 0);
    EXPECT_TRUE(log.Contains(folder.Path("damaged.mddchk")));

    // Failed writes answer false.
    {
        Orvane::Test::WriteLimit limit(100);
        EXPECT_FALSE(animation->Save(folder.Path("cut.mddchk")));
    }
    EXPECT_FALSE(animation->Save(folder.Path("no\\such\\folder\\x.mddchk")));
    animation->Release();
    cache->Release();
}

} // namespace MDDFileTests
