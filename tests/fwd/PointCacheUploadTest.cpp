// Morph targets and point caches on the GPU: their buffers' contents and layouts, re-uploads
// that release what they replace, and the chunk transforms written for a pose between frames.
#include "FwdGpuTest.h"

#include "LogCapture.h"
#include "d3d11/StructuredBuffer.h"
#include "fwd/MDDChunkAnimation.h"
#include "fwd/MDDFile.h"
#include "fwd/Morph.h"
#include "fwd/PointLevelAnimation.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace PointCacheUploadTests {

namespace Fwd = Orvane::Fwd;
namespace Core = Orvane::Core;
namespace D3D11 = Orvane::D3D11;
using Orvane::Test::FwdGpuTest;

using PointCacheUploadTest = FwdGpuTest;

template <typename T>
std::vector<T> Contents(const D3D11::StructuredBuffer* buffer)
{
    EXPECT_NE(buffer, nullptr);
    if (!buffer)
        return {};
    const std::vector<uint8_t> bytes = FwdGpuTest::ReadBuffer(*buffer);
    std::vector<T> values(bytes.size() / sizeof(T));
    std::memcpy(values.data(), bytes.data(), values.size() * sizeof(T));
    return values;
}

// Five frames of two chunks. Chunk c of frame f: origin (f, c, 0), first-axis point one
// unit along x turning towards y as frames go on, second-axis point along y turning
// towards -x. Frame 4 is made far away, so that any share of it shows.
Fwd::MDDChunkAnimation* MakeChunkAnimation()
{
    auto* animation = new Fwd::MDDChunkAnimation();
    animation->m_frameCount = 5;
    animation->m_chunkCount = 2;
    animation->m_pointCount = 3;
    animation->m_localPositions = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    animation->m_pointChunks = {0, 1, 1};
    animation->m_frameTimes = {0.0f, 0.04f, 0.08f, 0.12f, 0.16f};
    for (int f = 0; f < 5; ++f) {
        for (int c = 0; c < 2; ++c) {
            const float s = f == 4 ? 1000.0f : 1.0f;
            const float x = static_cast<float>(f) * s;
            const float y = static_cast<float>(c) * s;
            const float turn = 0.2f * static_cast<float>(f);
            const float points[9] = {x, y, 0, x + 1, y + turn, 0, x - turn, y + 1, 0.5f * c};
            animation->m_referencePositions.insert(animation->m_referencePositions.end(), points, points + 9);
        }
    }
    return animation;
}

// The expected record of one chunk: the rigid frame of the points t of the way from frame
// f0 to f1, transposed.
std::vector<float> ExpectedRecord(const Fwd::MDDChunkAnimation& animation, int f0, int f1, float t, int chunk)
{
    const float* a = animation.m_referencePositions.data() + (f0 * 2 + chunk) * 9;
    const float* b = animation.m_referencePositions.data() + (f1 * 2 + chunk) * 9;
    float p[9];
    for (int k = 0; k < 9; ++k)
        p[k] = (1.0f - t) * a[k] + t * b[k];
    const Core::Matrix4 frame = Orvane::OrvaneResource::ChunkFrame(
        Core::Vector3(p[0], p[1], p[2]), Core::Vector3(p[3], p[4], p[5]), Core::Vector3(p[6], p[7], p[8]));
    const Core::Matrix4 transposed = frame.Transposed();
    return std::vector<float>(transposed.Data(), transposed.Data() + 16);
}

TEST_F(PointCacheUploadTest, ChunkAnimationBuffersAndTransformsBetweenFrames)
{
    Fwd::MDDChunkAnimation* animation = MakeChunkAnimation();
    ASSERT_TRUE(animation->OnLoaded());
    EXPECT_EQ(Contents<float>(animation->GetChunkFrameBuffer()), animation->m_referencePositions);
    EXPECT_EQ(Contents<float>(animation->GetBindPoseBuffer()), animation->m_localPositions);
    EXPECT_EQ(Contents<int32_t>(animation->GetChunkIndexBuffer()), animation->m_pointChunks);
    ASSERT_NE(animation->GetChunkTransformBuffer(), nullptr);
    EXPECT_EQ(animation->GetChunkTransformBuffer()->GetElementCount(), 2u);
    EXPECT_EQ(animation->GetChunkTransformBuffer()->GetStride(), 64u);

    animation->UpdateChunkTransforms(3, 4, 0.25f);
    std::vector<float> written = Contents<float>(animation->GetChunkTransformBuffer());
    ASSERT_EQ(written.size(), 32u);
    for (int chunk = 0; chunk < 2; ++chunk) {
        SCOPED_TRACE(chunk);
        const std::vector<float> expected = ExpectedRecord(*animation, 3, 4, 0.25f, chunk);
        for (int i = 0; i < 16; ++i)
            EXPECT_NEAR(written[chunk * 16 + i], expected[i], 1e-4f) << i;
        // Transposed: the origin, a quarter of the way from frame 3 to 4, ends each row.
        EXPECT_NEAR(written[chunk * 16 + 3], 0.75f * 3.0f + 0.25f * 4000.0f, 1e-3f);
        EXPECT_NEAR(written[chunk * 16 + 7], (0.75f + 0.25f * 1000.0f) * static_cast<float>(chunk), 1e-3f);
        EXPECT_NEAR(written[chunk * 16 + 15], 1.0f, 1e-6f);
    }

    // With t = 0 the far-away frame 4 plays no part.
    animation->UpdateChunkTransforms(3, 4, 0.0f);
    written = Contents<float>(animation->GetChunkTransformBuffer());
    for (int chunk = 0; chunk < 2; ++chunk) {
        const std::vector<float> expected = ExpectedRecord(*animation, 3, 3, 0.0f, chunk);
        for (int i = 0; i < 16; ++i)
            EXPECT_NEAR(written[chunk * 16 + i], expected[i], 1e-6f) << chunk << " " << i;
    }
    animation->Release();
}

TEST_F(PointCacheUploadTest, ChunkFrameIndicesOutsideTheFramesAreClamped)
{
    Fwd::MDDChunkAnimation* animation = MakeChunkAnimation();
    ASSERT_TRUE(animation->OnLoaded());
    Orvane::Test::LogCapture log;
    animation->UpdateChunkTransforms(-3, 9, 0.5f);
    const std::vector<float> written = Contents<float>(animation->GetChunkTransformBuffer());
    for (int chunk = 0; chunk < 2; ++chunk) {
        const std::vector<float> expected = ExpectedRecord(*animation, 0, 4, 0.5f, chunk);
        for (int i = 0; i < 16; ++i)
            EXPECT_NEAR(written[chunk * 16 + i], expected[i], 1e-3f) << chunk << " " << i;
    }
    EXPECT_TRUE(log.Records().empty());
    animation->Release();
}

TEST_F(PointCacheUploadTest, SecondMDDUploadReleasesTheFirstPointBuffer)
{
    auto* file = new Fwd::MDDFile();
    file->m_frameCount = 2;
    file->m_pointCount = 2;
    file->m_frameTimes = {0.0f, 1.0f};
    file->m_positions = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
    ASSERT_TRUE(file->OnLoaded());
    D3D11::StructuredBuffer* first = file->GetPointBuffer();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->GetStride(), 12u);
    EXPECT_EQ(first->GetElementCount(), 4u);
    first->AddRef(); // keeps it alive to see the file let go of it

    file->m_positions[11] = 99.0f;
    ASSERT_TRUE(file->OnLoaded());
    EXPECT_NE(file->GetPointBuffer(), first);
    EXPECT_EQ(first->Release(), 0u); // the file held no reference any more
    EXPECT_EQ(Contents<float>(file->GetPointBuffer()), file->m_positions);
    file->Release();
}

TEST_F(PointCacheUploadTest, PointLevelAnimationWithAndWithoutTopology)
{
    Fwd::PointLevelAnimation plain;
    plain.m_pointCount = 2;
    plain.m_frameCount = 2;
    plain.m_frameTimes = {0.0f, 1.0f};
    plain.m_positions = {0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 1, 0};
    plain.Prepare();
    EXPECT_EQ(Contents<float>(plain.GetPointBuffer()), plain.m_positions);
    EXPECT_EQ(plain.GetCornerIndexBuffer(), nullptr);
    EXPECT_EQ(plain.GetCornerUVBuffer(), nullptr);
    EXPECT_EQ(plain.GetPolygonBuffer(), nullptr);

    Fwd::PointLevelAnimation shaped;
    shaped.m_pointCount = 3;
    shaped.m_frameCount = 1;
    shaped.m_frameTimes = {0.0f};
    shaped.m_positions = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    shaped.m_frameTopology = {1, 0, 0};
    shaped.m_cornerPointIndices = {2, 1, 0};
    shaped.m_cornerUVs = {0, 0, 1, 0, 0, 1};
    shaped.m_polygons = {0, 3};
    shaped.m_totalPolygonCount = 1;
    shaped.m_totalCornerCount = 3;
    shaped.Prepare();
    shaped.Prepare(); // again: each buffer is replaced, none left behind
    EXPECT_EQ(Contents<int32_t>(shaped.GetCornerIndexBuffer()), shaped.m_cornerPointIndices);
    EXPECT_EQ(Contents<float>(shaped.GetCornerUVBuffer()), shaped.m_cornerUVs);
    EXPECT_EQ(Contents<uint32_t>(shaped.GetPolygonBuffer()), shaped.m_polygons);
    EXPECT_EQ(shaped.GetCornerUVBuffer()->GetStride(), 8u);
    EXPECT_EQ(shaped.GetPolygonBuffer()->GetStride(), 8u);

    // Without positions there is no point buffer, and nothing is logged for it.
    Fwd::PointLevelAnimation empty;
    Orvane::Test::LogCapture log;
    empty.Prepare();
    EXPECT_EQ(empty.GetPointBuffer(), nullptr);
    EXPECT_TRUE(log.Records().empty());
}

TEST_F(PointCacheUploadTest, MorphRecordsUploadUnchanged)
{
    Fwd::Morph morph;
    morph.m_name = "Smile";
    morph.m_pointCount = 2;
    morph.m_points = {0.5f, 0, 0, 1, 0, -0.25f, 0, 1};
    morph.Prepare();
    ASSERT_NE(morph.GetMorphBuffer(), nullptr);
    EXPECT_EQ(morph.GetMorphBuffer()->GetStride(), 16u);
    EXPECT_EQ(Contents<float>(morph.GetMorphBuffer()), morph.m_points);

    // No records: the buffer reports the empty creation and the morph has none.
    Fwd::Morph empty;
    Orvane::Test::LogCapture log;
    empty.Prepare();
    EXPECT_EQ(empty.GetMorphBuffer(), nullptr);
    EXPECT_TRUE(log.Contains("StructuredBuffer.Create: 0-element buffer."));
}

} // namespace PointCacheUploadTests
