// Point-based GI: the settings rules (tile size, multi-view layout, rasteriser projection,
// refine distances, debug direction), the node's inputs, envelopes and what Submit queues, and
// on the GPU a floor with a box standing on it, seen from above through a 64 x 64 G-buffer
// with a point cache of N = 32 built here: the floor beside the box ends darker than the floor
// far from it, the samples of earlier frames are reused from the second frame on (four of
// them from the fifth), and OnInactive gives the history back.
#include "FwdGpuTest.h"
#include "GBufferTestWriter.h"

#include "Core/Math/Half.h"
#include "Core/Math/Matrix.h"
#include "d3d11/RenderTargetCache.h"
#include "d3d11/ShaderParam.h"
#include "d3d11/StructuredBuffer.h"
#include "d3d11/Texture.h"
#include "d3d11/VolumeTexture.h"
#include "fwd/BaseGeometry.h"
#include "fwd/BaseShader.h"
#include "fwd/DeferredRenderer.h"
#include "fwd/EffectRenderElement.h"
#include "fwd/PointBasedGINode.h"
#include "fwd/PointCacheNode.h"
#include "fwd/RenderContext.h"
#include "fwd/RenderLayer.h"
#include "fwd/RenderManager.h"
#include "fwd/RenderPass.h"
#include "fwd/ShaderSharedStructures.h"
#include "platform/fx/Effect.h"
#include "platform/gpu/Context.h"
#include "platform/gpu/Device.h"
#include "scenegraph/Node.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace PointBasedGINodeTests {

using namespace Orvane;

TEST(PointBasedGISettingsTest, TileSizeMultiViewsProjectionAndRefineDistances)
{
    struct TileCase {
        int32_t written;
        uint32_t used;
    };
    for (const TileCase& c : {TileCase{4, 8}, TileCase{100, 64}, TileCase{32, 32}, TileCase{-3, 8}})
        EXPECT_EQ(Fwd::PointBasedGINode::ClampTileSize(c.written), c.used) << c.written;
    // Tile size 32: a 4096 x 4096 raster holding 128 x 128 sample rasters.
    EXPECT_EQ(Fwd::PointBasedGINode::ClampTileSize(32) * Fwd::PointBasedGINode::kRasterSamplesPerAxis, 4096u);
    EXPECT_EQ(Fwd::PointBasedGINode::kSamplesPerPass * Fwd::PointBasedGINode::kPassCount, 131072u);

    struct ViewCase {
        uint32_t views, x, y;
        float sx, sy;
    };
    for (const ViewCase& c : {ViewCase{0, 1, 1, 1.0f, 1.0f}, ViewCase{1, 1, 1, 1.0f, 1.0f}, ViewCase{2, 2, 1, 0.5f, 1.0f},
                              ViewCase{6, 4, 2, 0.25f, 0.5f}}) {
        uint32_t x = 0, y = 0;
        float scale[2] = {};
        Fwd::PointBasedGINode::MultiViewLayout(c.views, x, y, scale);
        EXPECT_EQ(x, c.x) << c.views;
        EXPECT_EQ(y, c.y) << c.views;
        EXPECT_FLOAT_EQ(scale[0], c.sx) << c.views;
        EXPECT_FLOAT_EQ(scale[1], c.sy) << c.views;
    }

    // "Max Sample Distance" 10: depth 0 at the near plane 0.0001 and 1 at the far plane 11.
    const Core::Matrix4 p = Fwd::PointBasedGINode::RasteriserProjection(10.0f);
    auto depth = [&](float z) { return (z * p.m[2][2] + p.m[3][2]) / (z * p.m[2][3] + p.m[3][3]); };
    EXPECT_NEAR(depth(11.0f), 1.0f, 1e-5f);
    EXPECT_NEAR(depth(0.0001f), 0.0f, 1e-5f);
    EXPECT_NEAR(p.m[0][0], 1.0f / std::tan(70.0f * 3.14159265f / 180.0f), 1e-5f);
    EXPECT_FLOAT_EQ(p.m[1][1], p.m[0][0]);
    float distances[Fwd::PointBasedGINode::kLevelCount];
    Fwd::PointBasedGINode::RefineDistances(10.0f, distances);
    const float expected[] = {8.0f, 6.4f, 5.12f, 4.096f, 3.2768f, 2.62144f};
    for (uint32_t i = 0; i < Fwd::PointBasedGINode::kLevelCount; ++i)
        EXPECT_NEAR(distances[i], expected[i], 1e-5f) << "level " << 5 - i;

    Core::Matrix4 world;
    world.m[2][0] = world.m[2][1] = world.m[2][2] = 0.0f;
    const Core::Vector3 none = Fwd::PointBasedGINode::DebugSampleDirection(world);
    EXPECT_EQ(none.x, 0.0f);
    EXPECT_EQ(none.y, 0.0f);
    EXPECT_EQ(none.z, 0.0f);
    world.m[2][1] = 3.0f;
    EXPECT_FLOAT_EQ(Fwd::PointBasedGINode::DebugSampleDirection(world).y, 1.0f);

    // The refine lists fit the largest storage buffer a device must bind.
    EXPECT_EQ(uint64_t(Fwd::PointBasedGINode::kMaxRefineCells) * Fwd::PointBasedGINode::kRefineCellStride,
              uint64_t(128) << 20);
}

class EffectLog : public Fwd::ShaderTestHook {
public:
    EffectLog() { Fwd::BaseShader::SetTestHook(this); }
    ~EffectLog() override { Fwd::BaseShader::SetTestHook(nullptr); }
    EffectLog(const EffectLog&) = delete;
    EffectLog& operator=(const EffectLog&) = delete;

    void OnShaderEvent(const Fwd::ShaderEvent& e) override
    {
        if (e.m_kind == Fwd::ShaderEvent::kSelectTechnique && e.m_found)
            m_selected = std::string(e.m_key);
        if (e.m_kind == Fwd::ShaderEvent::kDispatchIndirect || e.m_kind == Fwd::ShaderEvent::kDispatch)
            ++m_dispatches[m_selected];
    }
    size_t Dispatches(const std::string& technique) const
    {
        auto it = m_dispatches.find(technique);
        return it == m_dispatches.end() ? 0 : it->second;
    }
    std::map<std::string, size_t> m_dispatches;
    std::string m_selected;
};

class PointBasedGIGpuTest : public Test::FwdGpuTest {
protected:
    static constexpr uint32_t kSize = 64;
    static constexpr uint32_t kGrid = 32;

    void SetUp() override
    {
        FwdGpuTest::SetUp();
        m_manager = new Fwd::RenderManager();
        m_context.m_renderManager = m_manager;
        m_context.m_outputRect = Fwd::PixelRect{0, 0, kSize, kSize};
        m_context.m_viewportRect = m_context.m_outputRect;
        m_context.m_time = m_context.m_globalTime = 1.0;
        m_layer = new Fwd::RenderLayer();
        m_layer->m_deferred = 1;
        m_layer->m_useLighting = 1;
        m_renderer = new Fwd::DeferredRenderer();
    }

    void TearDown() override
    {
        for (D3D11::StructuredBuffer* b : m_buffers)
            b->Release();
        for (D3D11::VolumeTexture* v : m_volumes)
            v->Release();
        delete m_renderer;
        m_layer->ReleaseGBuffer();
        delete m_layer;
        m_manager->Release();
        m_device->GetDeviceContext()->ClearState();
        FwdGpuTest::TearDown();
    }

    // Looking straight down at world x, y of -2..2: clip = (x / 2, y / 2, 0.5 - z / 2, 1).
    void SetCamera()
    {
        m_context.m_view = Core::Matrix4();
        Core::Matrix4 projection;
        projection.m[0][0] = 0.5f;
        projection.m[1][1] = 0.5f;
        projection.m[2][2] = -0.5f;
        projection.m[3][2] = 0.5f;
        m_context.m_projection = projection;
        m_context.UpdateViewProjectionMatrices();
        m_context.UpdateWorldMatrices();
    }

    static float WorldX(uint32_t px) { return (px + 0.5f) / kSize * 4.0f - 2.0f; }
    static float WorldY(uint32_t py) { return 2.0f - (py + 0.5f) / kSize * 4.0f; }
    static bool InBox(float x, float y) { return std::abs(x) <= 0.25f && std::abs(y) <= 0.25f; }

    // The floor (z = 0) and the top of a 0.5-wide, 0.5-high box at the origin, lit white.
    void WriteGBuffer()
    {
        std::vector<Fwd::GBufferTestValue> values(kSize * kSize, Orvane::Test::MakeGBufferValue(0.5f, 0.5f, 0.5f, true));
        for (uint32_t py = 0; py < kSize; ++py)
            for (uint32_t px = 0; px < kSize; ++px) {
                Fwd::GBufferTestValue& v = values[py * kSize + px];
                const float z = InBox(WorldX(px), WorldY(py)) ? 0.5f : 0.0f;
                v.m_normal[0] = 0.0f;
                v.m_normal[1] = 0.0f;
                v.m_normal[2] = 1.0f;
                v.m_depth = 0.5f - 0.5f * z;
            }
        const float background[4] = {0, 0, 0, 0};
        Orvane::Test::WriteTestGBuffer(*m_device, *m_layer, kSize, 1, values, float(kSize), float(kSize), background);
        m_manager->m_usedLayers.Clear();
        m_manager->m_usedLayers.PushBack(m_layer);
        m_context.m_currentRenderLayer = m_layer;
        m_renderer->GenerateTileLists(m_context);
        ASSERT_NE(m_layer->m_tileInfoBuffer, nullptr);
        ASSERT_NE(m_layer->m_msaaLightingBuffer, nullptr);
        // Every pixel starts lit by 1.0 in each channel.
        const uint32_t one = Core::FloatToHalf(1.0f) | (uint32_t(Core::FloatToHalf(1.0f)) << 16);
        const uint32_t ones[4] = {one, one, one, one};
        m_device->GetDeviceContext()->ClearUnorderedAccessViewUint(m_layer->m_msaaLightingBuffer->GetUAV(), ones);
    }

    D3D11::StructuredBuffer* Buffer(uint32_t count, uint32_t stride, const void* data)
    {
        auto* buffer = new D3D11::StructuredBuffer();
        m_buffers.push_back(buffer);
        EXPECT_TRUE(buffer->Create(count, stride, false, false, data));
        return buffer;
    }

    static uint32_t Encode10(float x, float y, float z)
    {
        auto q = [](float v) { return static_cast<uint32_t>(std::clamp(v, 0.0f, 1.0f) * 1023.0f); };
        return q(x) | q(y) << 10 | q(z) << 20;
    }

    // The points of floor and box in a grid of world -2..2, sorted by cell, with their cell
    // ranges and an all-dark hierarchy (occupied cells only), handed to the point cache.
    void BuildPointCache(Fwd::PointCacheNode& cache)
    {
        struct P {
            float x, y, z, nx, ny, nz;
        };
        std::vector<P> surface;
        for (int i = 0; i < 64; ++i)
            for (int j = 0; j < 64; ++j) {
                const float x = -2.0f + (i + 0.5f) / 16.0f, y = -2.0f + (j + 0.5f) / 16.0f;
                if (!InBox(x, y))
                    surface.push_back({x, y, 0.0f, 0, 0, 1});
            }
        for (int i = 0; i < 16; ++i)
            for (int j = 0; j < 16; ++j) {
                const float a = -0.25f + (i + 0.5f) / 32.0f, b = (j + 0.5f) / 32.0f;
                surface.push_back({a, -0.25f + b, 0.5f, 0, 0, 1});
                surface.push_back({0.25f, a, b, 1, 0, 0});
                surface.push_back({-0.25f, a, b, -1, 0, 0});
                surface.push_back({a, 0.25f, b, 0, 1, 0});
                surface.push_back({a, -0.25f, b, 0, -1, 0});
            }
        auto q16 = [](float world) { return static_cast<uint32_t>(std::clamp(world / 2.0f * 0.5f + 0.5f, 0.0f, 1.0f) * 65535.0f); };
        auto cellOf = [](uint32_t q) { return (q * kGrid) >> 16; };
        std::vector<std::pair<uint32_t, Fwd::PBGIPoint>> keyed;
        for (const P& s : surface) {
            Fwd::PBGIPoint p{};
            const uint32_t x = q16(s.x), y = q16(s.y), z = q16(s.z);
            p.m_position[0] = x | y << 16;
            p.m_position[1] = z;
            p.m_colour = Encode10(0.5f, 0.5f, 0.5f);
            p.m_normal = Encode10(s.nx * 0.5f + 0.5f, s.ny * 0.5f + 0.5f, s.nz * 0.5f + 0.5f);
            keyed.push_back({(cellOf(z) * kGrid + cellOf(y)) * kGrid + cellOf(x), p});
        }
        std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        std::vector<Fwd::PBGIPoint> points;
        std::vector<uint32_t> ranges(kGrid * kGrid * kGrid * 2, 0);
        for (uint32_t i = 0; i < keyed.size(); ++i) {
            uint32_t* r = &ranges[keyed[i].first * 2];
            if (r[1]++ == 0)
                r[0] = i;
            points.push_back(keyed[i].second);
        }
        const uint32_t count = static_cast<uint32_t>(points.size());
        const uint32_t counts[4] = {count, 0, 0, 0};
        cache.m_pointBuffer = Buffer(count, 16, points.data());
        cache.m_pointCountCopy = Buffer(4, 4, counts);
        cache.m_pointCountBuffer = cache.m_pointCountCopy;
        std::vector<uint32_t> dark(count * 2, 0);
        cache.m_lightResultBuffer = Buffer(count, 8, dark.data());

        auto* offsets = new D3D11::VolumeTexture();
        m_volumes.push_back(offsets);
        ASSERT_TRUE(offsets->Create(kGrid, kGrid, kGrid, 1, 17, ranges.data(), kGrid * 8, 17, false));
        cache.m_cellOffsetCounts = offsets;

        // Levels 32, 16, 8: occupied cells carry the occupied bit (their light is zero).
        const uint32_t levels = Fwd::PointCacheNode::HierarchyLevelCount(kGrid);
        std::vector<std::vector<uint32_t>> hierarchy(levels);
        hierarchy[0].resize(kGrid * kGrid * kGrid);
        for (uint32_t c = 0; c < kGrid * kGrid * kGrid; ++c)
            hierarchy[0][c] = ranges[c * 2 + 1] ? Fwd::kPointCacheCellOccupied : 0u;
        for (uint32_t l = 1; l < levels; ++l) {
            const uint32_t n = kGrid >> l, m = n * 2;
            hierarchy[l].assign(n * n * n, 0u);
            for (uint32_t z = 0; z < m; ++z)
                for (uint32_t y = 0; y < m; ++y)
                    for (uint32_t x = 0; x < m; ++x)
                        if (hierarchy[l - 1][(z * m + y) * m + x])
                            hierarchy[l][((z / 2) * n + y / 2) * n + x / 2] = Fwd::kPointCacheCellOccupied;
        }
        auto* levelsVolume = new D3D11::VolumeTexture();
        m_volumes.push_back(levelsVolume);
        ASSERT_TRUE(levelsVolume->Create(kGrid, kGrid, kGrid, levels, 42, hierarchy[0].data(), kGrid * 4, 42, false));
        for (uint32_t l = 1; l < levels; ++l) {
            const uint32_t n = kGrid >> l;
            m_device->GetDeviceContext()->UpdateSubresource(levelsVolume->GetTexture3D(), l, nullptr, hierarchy[l].data(),
                                                            n * 4, n * n * 4);
        }
        cache.m_hierarchyTexture = levelsVolume;
        Core::Matrix4 gridToWorld;
        gridToWorld.m[0][0] = gridToWorld.m[1][1] = gridToWorld.m[2][2] = 2.0f;
        Core::Matrix4 worldToGrid;
        worldToGrid.m[0][0] = worldToGrid.m[1][1] = worldToGrid.m[2][2] = 0.5f;
        cache.m_gridToWorld = gridToWorld;
        cache.m_worldToGrid = worldToGrid;
        cache.m_gridResolution = kGrid;
    }

    // The point cache gives nothing of this test back to the render-target cache.
    static void Detach(Fwd::PointCacheNode& cache)
    {
        cache.m_pointBuffer = cache.m_pointCountCopy = cache.m_pointCountBuffer = cache.m_lightResultBuffer = nullptr;
        cache.m_cellOffsetCounts = nullptr;
        cache.m_hierarchyTexture = nullptr;
    }

    // Red of the layer's lighting at a pixel (tile-major, 8 x 8 tiles).
    float LightingRed(const std::vector<uint8_t>& bytes, uint32_t px, uint32_t py) const
    {
        const uint32_t tilesX = (kSize + 7) / 8;
        const uint32_t element = ((py / 8) * tilesX + px / 8) * 64 + (py % 8) * 8 + px % 8;
        uint32_t word = 0;
        std::memcpy(&word, bytes.data() + size_t(element) * 8, 4);
        return Core::HalfToFloat(static_cast<uint16_t>(word & 0xFFFFu));
    }

    uint32_t LockedCount(D3D11::RenderTargetCache::Kind kind) const
    {
        uint32_t n = 0;
        for (const auto* e : Cache()->GetEntries(kind))
            n += e->IsLocked() ? 1u : 0u;
        return n;
    }

    Fwd::RenderManager* m_manager = nullptr;
    Fwd::RenderContext m_context;
    Fwd::RenderLayer* m_layer = nullptr;
    Fwd::DeferredRenderer* m_renderer = nullptr;
    std::vector<D3D11::StructuredBuffer*> m_buffers;
    std::vector<D3D11::VolumeTexture*> m_volumes;
};

TEST_F(PointBasedGIGpuTest, InputsEnvelopesAndWhatSubmitQueues)
{
    Fwd::PointBasedGINode node;
    ASSERT_NE(node.GetShader(), nullptr) << "the point-based GI effect compiles";
    for (const char* technique :
         {"EvaluateAmbientOcclusion", "AnalyseTiles", "RasteriseCells0", "RasteriseCells", "RasteriseCellPoints",
          "GenerateAmbientOcclusionSamples", "GenerateDebugSamples", "ReduceAoSamples", "DilateAoSamples",
          "ReprojectAmbientOcclusion", "ProjectSamples", "VisualisePoints", "VisualiseOctree", "RenderRasterTexture"})
        EXPECT_NE(node.GetShader()->GetTechniqueByName(technique), nullptr) << technique;
    EXPECT_EQ(node.m_tileSize, 32);
    EXPECT_EQ(node.m_gridResolution, 256u);
    EXPECT_TRUE(node.GetPointCacheInput().AcceptsType(Fwd::PointCacheNode::kPrime));

    Core::NodeInput* inputBuffer[32] = {};
    Scenegraph::InputList inputs(inputBuffer, 32);
    node.GetInputs(inputs);
    const char* inputNames[] = {"Point Cache", "Objects", "Bounding Box", "Debug Sample Node"};
    ASSERT_GE(inputs.GetCount(), 4u);
    for (uint32_t i = 0; i < 4; ++i)
        EXPECT_STREQ(inputs.At(i)->GetName(), inputNames[i]);
    Scenegraph::Envelope* envelopeBuffer[64] = {};
    Scenegraph::EnvelopeList envelopes(envelopeBuffer, 64);
    node.GetEnvelopes(envelopes);
    const char* envelopeNames[] = {"Max Sample Distance", "Point Density", "Emissive Surface Intensity Scale",
                                   "Direct Illumination Scale", "Indirect Illumination Scale"};
    ASSERT_GE(envelopes.GetCount(), 5u);
    const uint32_t first = envelopes.GetCount() - 5;
    for (uint32_t i = 0; i < 5; ++i)
        EXPECT_STREQ(envelopes.At(first + i)->m_name, envelopeNames[i]);

    // Without "Objects" nothing is queued.
    m_manager->BeginFrame();
    m_manager->GetRenderPass(Fwd::RenderPass::kDeferredGBuffer);
    node.Submit(m_context, *m_manager);
    EXPECT_EQ(m_manager->FindRenderPass(Fwd::RenderPass::kDeferredGBuffer)->m_postJobs.GetCount(), 0u);

    Scenegraph::Node object;
    Scenegraph::Node debugSample;
    node.GetObjectsInput().Connect(&object);
    node.GetDebugSampleInput().Connect(&debugSample);
    node.m_gridResolution = 8;
    node.m_showDebug = 1;
    node.m_debugRenderLevel = 2;
    node.Submit(m_context, *m_manager);
    EXPECT_EQ(node.m_gridResolution, 16u);
    Fwd::RenderPass* pass = m_manager->FindRenderPass(Fwd::RenderPass::kDeferredGBuffer);
    ASSERT_EQ(pass->m_postJobs.GetCount(), 1u);
    EXPECT_EQ((*pass->m_postJobs.At(0))->GetPriority(), 25000);
    EXPECT_EQ(node.GetOctreeGeometry()->m_vertexCount, 8u * 8 * 8 * 36);
    ASSERT_EQ(m_manager->GetEffectDrawcallCount(), 2u);
    EXPECT_STREQ(m_manager->GetEffectDrawcallAt(0)->m_techniqueName, "VisualiseOctree");
    EXPECT_EQ(m_manager->GetEffectDrawcallAt(0)->m_parameters.At(0)->m_int, 1);
    EXPECT_STREQ(m_manager->GetEffectDrawcallAt(1)->m_techniqueName, "RenderRasterTexture");

    // Without pass -5 there is no job.
    m_manager->BeginFrame();
    node.m_showDebug = 0;
    debugSample.m_enabled = 0;
    node.Submit(m_context, *m_manager);
    EXPECT_EQ(m_manager->FindRenderPass(Fwd::RenderPass::kDeferredGBuffer), nullptr);
    EXPECT_EQ(m_manager->GetEffectDrawcallCount(), 0u);
    m_manager->BeginFrame();
}

TEST_F(PointBasedGIGpuTest, TheFloorBesideABoxIsDarkerAndEarlierFramesAreReused)
{
    SetCamera();
    WriteGBuffer();
    Fwd::PointCacheNode cache;
    BuildPointCache(cache);
    Fwd::PointBasedGINode node;
    ASSERT_NE(node.GetShader(), nullptr);
    Scenegraph::Node object;
    node.GetObjectsInput().Connect(&object);
    node.GetPointCacheInput().Connect(&cache);
    node.m_gridResolution = kGrid;
    node.m_tileSize = 8;

    const uint32_t buffersBefore = LockedCount(D3D11::RenderTargetCache::kStructuredBuffers);
    const uint32_t texturesBefore = LockedCount(D3D11::RenderTargetCache::kTextures);
    EffectLog log;
    node.EvaluateEnvelopes(m_context, 1.0, 0);
    node.EvaluateGlobalIllumination(m_context, *m_manager);
    EXPECT_EQ(node.m_frameIndex, 1u);
    EXPECT_EQ(log.Dispatches("ReprojectAmbientOcclusion"), 0u) << "the first frame does not reproject";
    EXPECT_EQ(log.Dispatches("ProjectSamples"), 0u) << "nor reuse";
    EXPECT_EQ(log.Dispatches("ReduceAoSamples"), 8u);
    EXPECT_EQ(log.Dispatches("RasteriseCellPoints"), 8u);
    // The last level refined at 0.8^6 of the sample distance (1.0).
    float refine = -1.0f;
    node.GetShader()->GetParameterBySemantic("REFINEDISTANCE")->GetVariable()->AsScalar()->GetFloat(&refine);
    EXPECT_NEAR(refine, 0.262144f, 1e-5f);

    const std::vector<uint8_t> lighting = ReadBuffer(*m_layer->m_msaaLightingBuffer);
    // Row 32 runs through the box (pixels 28..35); 38 is the floor just beside it, 58 the floor
    // more than the sample distance away, 31 the box top.
    const float beside = LightingRed(lighting, 38, 32);
    const float far = LightingRed(lighting, 58, 32);
    const float top = LightingRed(lighting, 31, 32);
    EXPECT_LT(beside, far - 0.1f) << "beside " << beside << ", far " << far;
    EXPECT_GT(far, 0.95f);
    EXPECT_GT(top, 0.95f);
    EXPECT_GT(beside, 0.0f);

    // Frames 2 to 5: reprojection each time, then 1, 2, 3 and 4 earlier frames reused.
    for (uint32_t frame = 2; frame <= 5; ++frame) {
        WriteGBuffer();
        log.m_dispatches.clear();
        node.EvaluateGlobalIllumination(m_context, *m_manager);
        EXPECT_EQ(log.Dispatches("ReprojectAmbientOcclusion"), 1u) << frame;
        EXPECT_EQ(log.Dispatches("ProjectSamples"), std::min(frame - 1, 4u)) << frame;
    }
    EXPECT_EQ(node.m_frameIndex, 5u);
    for (uint32_t slot = 0; slot < 4; ++slot)
        EXPECT_NE(node.GetHistoryData(slot), nullptr) << slot;
    EXPECT_EQ(node.GetHistoryData(4), nullptr);
    EXPECT_EQ(LockedCount(D3D11::RenderTargetCache::kStructuredBuffers), buffersBefore + 8);
    EXPECT_EQ(LockedCount(D3D11::RenderTargetCache::kTextures), texturesBefore + 3);

    // Inactive: history, result and positions go back; the debug raster stays.
    node.OnInactive();
    EXPECT_EQ(node.m_frameIndex, 0u);
    EXPECT_EQ(node.m_aoResultTexture, nullptr);
    EXPECT_EQ(node.m_prevPositionTexture, nullptr);
    EXPECT_NE(node.m_debugRasterTexture, nullptr);
    EXPECT_EQ(LockedCount(D3D11::RenderTargetCache::kStructuredBuffers), buffersBefore);
    EXPECT_EQ(LockedCount(D3D11::RenderTargetCache::kTextures), texturesBefore + 1);

    // Without a point cache the evaluation does nothing and keeps the frame count.
    node.GetPointCacheInput().Disconnect(&cache);
    node.EvaluateGlobalIllumination(m_context, *m_manager);
    EXPECT_EQ(node.m_frameIndex, 0u);
    Detach(cache);
}

TEST_F(PointBasedGIGpuTest, ADebugSampleRastersTheBoxBesideIt)
{
    SetCamera();
    WriteGBuffer();
    Fwd::PointCacheNode cache;
    BuildPointCache(cache);
    Fwd::PointBasedGINode node;
    Scenegraph::Node object;
    Scenegraph::Node debugSample;
    // On the floor just right of the box, looking along -x at its side.
    debugSample.m_world = Core::Matrix4();
    debugSample.m_world.m[2][0] = -1.0f;
    debugSample.m_world.m[2][2] = 0.0f;
    debugSample.m_world.m[3][0] = 0.4f;
    debugSample.m_world.m[3][2] = 0.2f;
    node.GetObjectsInput().Connect(&object);
    node.GetPointCacheInput().Connect(&cache);
    node.GetDebugSampleInput().Connect(&debugSample);
    node.m_gridResolution = kGrid;
    node.m_tileSize = 8;
    node.EvaluateEnvelopes(m_context, 1.0, 0);
    node.EvaluateGlobalIllumination(m_context, *m_manager);
    ASSERT_NE(node.m_debugRasterTexture, nullptr);
    EXPECT_EQ(node.m_debugRasterTexture->GetDesc().Width, 8u);
    const std::vector<uint8_t> bytes = ReadBack(node.m_debugRasterTexture->GetTexture2D());
    ASSERT_EQ(bytes.size(), 8u * 8 * 4);
    uint32_t centre = 0;
    std::memcpy(&centre, bytes.data() + (4 * 8 + 4) * 4, 4);
    // The side 0.15 away covers the middle of the raster: distance 0.15 / 1.1 of the range.
    EXPECT_LT(centre, 0xFF0000u);
    EXPECT_NEAR(double((centre >> 16) & 0xFFu), 0.15 / 1.1 * 254.0, 4.0);
    Detach(cache);
}

// The point cache's screen step: the lighting of pixels inside its grid takes the visibility
// of their cell, pixels outside keep theirs.
TEST_F(PointBasedGIGpuTest, PointCacheOcclusionDarkensTheLightingInsideItsGrid)
{
    SetCamera();
    WriteGBuffer();
    Fwd::PointCacheNode cache;
    ASSERT_NE(cache.GetShader(), nullptr);
    cache.m_gridResolution = kGrid;
    const uint32_t b = kGrid / 2;
    cache.m_aoLightInteractions = Cache()->LockVolumeTexture(b, b, b, 41, 41, 1, true);
    ASSERT_NE(cache.m_aoLightInteractions, nullptr);
    const std::vector<float> half(b * b * b, 0.5f);
    m_device->GetDeviceContext()->UpdateSubresource(cache.m_aoLightInteractions->GetTexture3D(), 0, nullptr, half.data(),
                                                    b * 4, b * b * 4);
    cache.m_targetLayer = m_layer;

    // Without the flag nothing happens.
    cache.ApplyAOResults(m_context, *m_manager);
    std::vector<uint8_t> lighting = ReadBuffer(*m_layer->m_msaaLightingBuffer);
    EXPECT_EQ(LightingRed(lighting, 40, 32), 1.0f);

    cache.m_renderAO = 1;
    cache.ApplyAOResults(m_context, *m_manager);
    lighting = ReadBuffer(*m_layer->m_msaaLightingBuffer);
    // The grid is world -1..1: pixels 16..47 of each axis lie inside.
    EXPECT_NEAR(LightingRed(lighting, 40, 20), 0.5f, 1e-3f);
    EXPECT_NEAR(LightingRed(lighting, 31, 32), 0.5f, 1e-3f) << "the box top";
    EXPECT_EQ(LightingRed(lighting, 4, 32), 1.0f);
    EXPECT_EQ(LightingRed(lighting, 60, 60), 1.0f);
}

} // namespace PointBasedGINodeTests
