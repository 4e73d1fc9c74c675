// The sky light's imperfect shadow maps: which point cache a consumer takes, the ring of maps
// redrawn over frames, the atlas and its float view, the failures it reports, and a GPU
// check that the splatted points hide a surface from the sample directions they block.
#include "fwd/SkyLightNode.h"

#include "Core/Math/Matrix.h"
#include "d3d11/RenderDevice.h"
#include "d3d11/ShaderParam.h"
#include "d3d11/StructuredBuffer.h"
#include "d3d11/TextureArray.h"
#include "fwd/BaseShader.h"
#include "fwd/PointCacheNode.h"
#include "fwd/RenderContext.h"
#include "fwd/RenderManager.h"
#include "platform/fx/Effect.h"
#include "platform/gpu/Context.h"
#include "platform/gpu/Device.h"
#include "platform/gpu/Format.h"
#include "platform/gpu/Resource.h"
#include "platform/gpu/View.h"
#include "tests/LogCapture.h"

#include "FwdGpuTest.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace SkyLightImperfectTests {

namespace Core = Orvane::Core;
namespace D3D11 = Orvane::D3D11;
namespace Fwd = Orvane::Fwd;
namespace Gpu = Orvane::Gpu;

// The techniques the sky light's effect runs and the unsigned values it sets, in order.
class EffectLog : public Fwd::ShaderTestHook {
public:
    EffectLog() { Fwd::BaseShader::SetTestHook(this); }
    ~EffectLog() override { Fwd::BaseShader::SetTestHook(nullptr); }
    EffectLog(const EffectLog&) = delete;
    EffectLog& operator=(const EffectLog&) = delete;

    void OnShaderEvent(const Fwd::ShaderEvent& e) override
    {
        if (e.m_kind == Fwd::ShaderEvent::kSetBySemantic && e.m_found)
            m_sets.push_back({std::string(e.m_key), e.m_values[0]});
        if (e.m_kind == Fwd::ShaderEvent::kSelectTechnique && e.m_found)
            m_selected = std::string(e.m_key);
        if (e.m_kind == Fwd::ShaderEvent::kDispatch || e.m_kind == Fwd::ShaderEvent::kDispatchIndirect)
            m_dispatched.push_back(m_selected);
    }
    std::vector<uint32_t> Values(const std::string& key) const
    {
        std::vector<uint32_t> out;
        for (const auto& s : m_sets)
            if (s.first == key)
                out.push_back(s.second);
        return out;
    }
    size_t Dispatches(const std::string& technique) const
    {
        size_t n = 0;
        for (const auto& t : m_dispatched)
            n += t == technique;
        return n;
    }
    void Clear()
    {
        m_sets.clear();
        m_dispatched.clear();
    }

    std::vector<std::pair<std::string, uint32_t>> m_sets;
    std::vector<std::string> m_dispatched;
    std::string m_selected;
};

// One point of a point cache at a grid position (-1..1 per axis).
struct GridPoint {
    uint32_t words[4];
};

GridPoint EncodePoint(float x, float y, float z)
{
    const auto q = [](float v) {
        return static_cast<uint32_t>(std::lround((std::fmin(std::fmax(v, -1.0f), 1.0f) + 1.0f) * 0.5f * 65535.0f));
    };
    return GridPoint{{q(x) | q(y) << 16, q(z), 0, 0}};
}

class SkyLightImperfectTest : public Orvane::Test::FwdGpuTest {
protected:
    void SetUp() override
    {
        FwdGpuTest::SetUp();
        m_manager = new Fwd::RenderManager();
        m_context.m_renderManager = m_manager;
        m_context.m_time = m_context.m_globalTime = 1.0;
        m_cache = new Fwd::PointCacheNode();
        m_cache->SetEndTime(100.0);
    }

    void TearDown() override
    {
        m_cache->m_pointBuffer = nullptr;
        m_cache->m_pointCountCopy = nullptr;
        delete m_cache;
        for (D3D11::StructuredBuffer* b : m_buffers)
            b->Release();
        m_device->GetDeviceContext()->ClearState();
        m_manager->BeginFrame();
        m_manager->Release();
        FwdGpuTest::TearDown();
    }

    // Gives the cache these points (in grid space) and, unless told otherwise, their count.
    void SetPoints(const std::vector<GridPoint>& points, bool withCount = true)
    {
        auto* buffer = new D3D11::StructuredBuffer();
        ASSERT_TRUE(buffer->Create(static_cast<uint32_t>(points.size()), 16, false, true, points.data()));
        m_buffers.push_back(buffer);
        m_cache->m_pointBuffer = buffer;
        m_cache->m_pointCountCopy = nullptr;
        if (withCount) {
            const uint32_t count[4] = {static_cast<uint32_t>(points.size()), 0, 0, 0};
            auto* counter = new D3D11::StructuredBuffer();
            ASSERT_TRUE(counter->Create(4, 4, false, true, count));
            m_buffers.push_back(counter);
            m_cache->m_pointCountCopy = counter;
        }
    }

    // The 32-bit texels of one slice of the imperfect atlas.
    std::vector<uint32_t> Slice(D3D11::TextureArray& atlas, uint32_t slice)
    {
        Gpu::Texture2DDesc desc = atlas.GetDesc();
        desc.ArraySize = 1;
        desc.MipLevels = 1;
        desc.MiscFlags = 0;
        desc.Usage = Gpu::USAGE_STAGING;
        desc.BindFlags = 0;
        desc.CPUAccessFlags = Gpu::CPU_ACCESS_READ;
        std::vector<uint32_t> texels;
        Gpu::Texture2D* staging = nullptr;
        if (m_device->GetDevice()->CreateTexture2D(desc, nullptr, 0, &staging) != Gpu::S_OK || !staging)
            return texels;
        Gpu::Context* context = m_device->GetDeviceContext();
        context->CopySubresourceRegion(staging, 0, 0, 0, 0, atlas.GetTexture2D(), slice * atlas.GetMipLevels(), nullptr);
        Gpu::MappedSubresource mapped;
        if (context->Map(staging, 0, Gpu::MAP_READ, 0, &mapped) == Gpu::S_OK && mapped.pData) {
            for (uint32_t y = 0; y < desc.Height; ++y) {
                const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(mapped.pData) +
                                                                    static_cast<size_t>(y) * mapped.RowPitch);
                texels.insert(texels.end(), row, row + desc.Width);
            }
            context->Unmap(staging, 0);
        }
        staging->Release();
        return texels;
    }

    static Gpu::ShaderResourceView* BoundAtlasView(Fwd::SkyLightNode& node)
    {
        D3D11::ShaderParam* param = node.GetActiveShader()->GetParameterBySemantic("IMPERFECTSHADOWMAPATLAS");
        return param && param->GetVariable() ? param->GetVariable()->AsShaderResource()->GetResource() : nullptr;
    }

    Fwd::RenderManager* m_manager = nullptr;
    Fwd::RenderContext m_context;
    Fwd::PointCacheNode* m_cache = nullptr;
    std::vector<D3D11::StructuredBuffer*> m_buffers;
};

TEST_F(SkyLightImperfectTest, ConsumersTakeTheLastActiveConnectedCacheElseTheLastOfTheFrame)
{
    Fwd::PointCacheNode listed;
    listed.SetEndTime(100.0);
    Fwd::PointCacheNode late;
    late.SetStartTime(50.0);
    late.SetEndTime(100.0);
    Fwd::SkyLightNode node;
    EXPECT_EQ(node.FindPointCache(m_context), nullptr);
    m_context.m_pointCaches.PushBack(&listed);
    EXPECT_EQ(node.FindPointCache(m_context), &listed);
    node.m_pointCacheInput.Connect(m_cache);
    EXPECT_EQ(node.FindPointCache(m_context), m_cache);
    // A disabled connection, or one not active yet, hands over to the frame's list.
    m_cache->m_enabled = false;
    EXPECT_EQ(node.FindPointCache(m_context), &listed);
    m_cache->m_enabled = true;
    node.m_pointCacheInput.DisconnectAll();
    node.m_pointCacheInput.Connect(&late);
    EXPECT_EQ(node.FindPointCache(m_context), &listed);
    EXPECT_EQ(Fwd::PointCacheNode::FindForConsumer(node.m_pointCacheInput, nullptr), nullptr);
    node.m_pointCacheInput.DisconnectAll();
    m_context.m_pointCaches.Clear();
}

TEST_F(SkyLightImperfectTest, TheFirstRunDrawsEveryMapThenTheRingGoesRoundRendersPerFrameAtATime)
{
    SetPoints({EncodePoint(0, 0, 0)});
    {
        Fwd::SkyLightNode node;
        node.SetSampleCount(16);
        node.m_shadowMapSize = 8;
        node.m_rendersPerFrame = 6;
        node.m_pointCacheInput.Connect(m_cache);
        EffectLog log;
        node.UpdateShadowMaps(m_context, *m_manager);
        D3D11::TextureArray* atlas = node.m_imperfectShadowMapAtlas;
        ASSERT_NE(atlas, nullptr);
        EXPECT_EQ(atlas->GetDesc().ArraySize, 16u);
        EXPECT_EQ(atlas->GetWidth(), 8u);
        EXPECT_EQ(atlas->GetDesc().Height, 8u);
        EXPECT_EQ(node.GetPointCacheNode(), m_cache);
        EXPECT_EQ(node.GetShadowAtlasColumns(), 0u) << "no rasterised atlas beside it";
        EXPECT_EQ(log.Values("SHADOWMAPINDEXOFFSET"), (std::vector<uint32_t>{0}));
        EXPECT_EQ(log.Dispatches("GenerateImperfectShadowMapTransforms"), 1u);
        EXPECT_EQ(log.Dispatches("ClearImperfectShadowMap"), 0u);
        EXPECT_EQ(log.Dispatches("RasteriseImperfectShadowMap"), 1u);

        // The lighting's view: R32_FLOAT over all sixteen slices, on the effect's variable.
        Gpu::ShaderResourceView* view = node.GetImperfectShadowMapAtlasView();
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(view->Desc().Format, static_cast<uint32_t>(Gpu::FORMAT_R32_FLOAT));
        EXPECT_EQ(view->Desc().Texture2DArray.ArraySize, 16u);
        EXPECT_EQ(BoundAtlasView(node), view);

        log.Clear();
        for (int run = 0; run < 4; ++run)
            node.UpdateShadowMaps(m_context, *m_manager);
        EXPECT_EQ(log.Values("SHADOWMAPINDEXOFFSET"), (std::vector<uint32_t>{0, 6, 12, 2}));
        EXPECT_EQ(log.Dispatches("ClearImperfectShadowMap"), 4u);
        EXPECT_EQ(log.Dispatches("RasteriseImperfectShadowMap"), 4u);
        EXPECT_EQ(node.GetImperfectShadowMapOffset(), 8u);
        EXPECT_EQ(node.m_imperfectShadowMapAtlas, atlas);
        EXPECT_EQ(BoundAtlasView(node), node.GetImperfectShadowMapAtlasView());

        // Another sample count makes another atlas, drawn whole again.
        log.Clear();
        node.SetSampleCount(20);
        node.UpdateShadowMaps(m_context, *m_manager);
        ASSERT_NE(node.m_imperfectShadowMapAtlas, nullptr);
        EXPECT_EQ(node.m_imperfectShadowMapAtlas->GetDesc().ArraySize, 20u);
        EXPECT_EQ(log.Values("SHADOWMAPINDEXOFFSET"), (std::vector<uint32_t>{0}));
        EXPECT_EQ(log.Dispatches("ClearImperfectShadowMap"), 0u);

        // Without dynamic every run draws every map.
        node.m_dynamic = 0;
        log.Clear();
        node.UpdateShadowMaps(m_context, *m_manager);
        EXPECT_EQ(log.Values("SHADOWMAPINDEXOFFSET"), (std::vector<uint32_t>{0}));

        // Inactive: the atlas goes back and the node forgets the cache.
        node.OnInactive();
        EXPECT_EQ(node.m_imperfectShadowMapAtlas, nullptr);
        EXPECT_EQ(node.GetImperfectShadowMapAtlasView(), nullptr);
        EXPECT_EQ(node.GetPointCacheNode(), nullptr);
        EXPECT_EQ(BoundAtlasView(node), nullptr);
        node.m_pointCacheInput.DisconnectAll();
    }
}

TEST_F(SkyLightImperfectTest, AMissingCountIsReportedAFailedBorrowEndsTheRunAndAmbientOcclusionDrawsNothing)
{
    SetPoints({EncodePoint(0, 0, 0)}, false);
    Fwd::SkyLightNode node;
    node.SetSampleCount(16);
    node.m_shadowMapSize = 8;
    node.m_pointCacheInput.Connect(m_cache);
    {
        Orvane::Test::LogCapture capture;
        EffectLog log;
        node.UpdateShadowMaps(m_context, *m_manager);
        bool asserted = false;
        for (const auto& record : capture.Records())
            asserted = asserted || (record.level == 2 && record.expression == "m_pointCountBuffer != 0");
        EXPECT_TRUE(asserted);
        // The run goes on: the maps exist, cleared, with nothing splatted.
        EXPECT_EQ(node.GetPointCountBuffer(), nullptr);
        ASSERT_NE(node.m_imperfectShadowMapAtlas, nullptr);
        EXPECT_EQ(log.Dispatches("GenerateImperfectShadowMapTransforms"), 1u);
        EXPECT_EQ(log.Dispatches("RasteriseImperfectShadowMap"), 0u);
        const std::vector<uint32_t> texels = Slice(*node.m_imperfectShadowMapAtlas, 3);
        ASSERT_EQ(texels.size(), 64u);
        for (uint32_t t : texels)
            ASSERT_EQ(t, 0x3F800000u);
    }
    node.OnInactive();
    {
        // More samples than the device has array layers: the atlas cannot be borrowed and
        // the run ends without maps.
        Orvane::Test::LogCapture capture;
        EffectLog log;
        node.SetSampleCount(4096);
        node.UpdateShadowMaps(m_context, *m_manager);
        EXPECT_EQ(node.m_imperfectShadowMapAtlas, nullptr);
        EXPECT_EQ(node.GetImperfectShadowMapAtlasView(), nullptr);
        EXPECT_EQ(log.Dispatches("GenerateImperfectShadowMapTransforms"), 0u);
        EXPECT_EQ(log.Dispatches("RasteriseImperfectShadowMap"), 0u);
        node.SetSampleCount(16);
    }
    node.m_ambientOcclusion = 1;
    {
        EffectLog log;
        node.UpdateShadowMaps(m_context, *m_manager);
        EXPECT_EQ(log.m_dispatched, std::vector<std::string>{});
        EXPECT_EQ(node.m_imperfectShadowMapAtlas, nullptr);
    }
    node.m_pointCacheInput.DisconnectAll();
}

TEST_F(SkyLightImperfectTest, PointsBetweenTheSkyAndASurfaceHideItInTheMapsOfTheDirectionsTheyBlock)
{
    // A 6 x 6 patch of points two units above the origin, 0.04 apart (grid to world: x 10).
    constexpr float kHeight = 2.0f;
    constexpr float kHalf = 3.0f;
    std::vector<GridPoint> points;
    for (int i = 0; i <= 150; ++i)
        for (int j = 0; j <= 150; ++j)
            points.push_back(EncodePoint((-kHalf + 0.04f * i) / 10.0f, kHeight / 10.0f, (-kHalf + 0.04f * j) / 10.0f));
    SetPoints(points);
    m_cache->m_gridToWorld = Core::Matrix4::Scaling(10.0f, 10.0f, 10.0f);

    Fwd::SkyLightNode node;
    // Maps of 64 texels over 5 x 5 units (dome radius 10), depth 0.1 to 20.
    constexpr uint32_t kSize = 64;
    constexpr float kRadius = 10.0f;
    node.SetSampleCount(16);
    node.m_shadowMapSize = kSize;
    node.m_pointCacheInput.Connect(m_cache);
    node.EvaluateEnvelopes(m_context, 1.0, 0);
    node.m_skyDomeRadius.m_value = kRadius;
    // The sky turned about Y and moved a little: its directions and views are in its own
    // space.
    Core::Matrix4 world = Core::Matrix4::RotationY(0.5f);
    world.SetTranslation(0.5f, 0.0f, -0.3f);
    node.m_world = world;
    node.UpdateShadowMaps(m_context, *m_manager);
    ASSERT_NE(node.m_imperfectShadowMapAtlas, nullptr);
    ASSERT_NE(node.GetSampleTransformBuffer(), nullptr);

    std::vector<float> directions(16 * 4), transforms(16 * 16);
    std::vector<uint8_t> bytes = ReadBuffer(*node.GetSamplePositionBuffer());
    ASSERT_EQ(bytes.size(), directions.size() * 4);
    std::memcpy(directions.data(), bytes.data(), bytes.size());
    bytes = ReadBuffer(*node.GetSampleTransformBuffer());
    ASSERT_EQ(bytes.size(), transforms.size() * 4);
    std::memcpy(transforms.data(), bytes.data(), bytes.size());

    uint32_t hidden = 0, open = 0;
    for (uint32_t i = 0; i < 16; ++i) {
        SCOPED_TRACE(i);
        const Core::Vector3 d(directions[i * 4], directions[i * 4 + 1], directions[i * 4 + 2]);
        // The transform against the rasterised maps' view x projection x texture matrix,
        // stored column by column.
        const Core::Matrix4 m = Fwd::SkyLightNode::SampleView(d, kRadius, world) *
                                Fwd::SkyLightNode::ShadowProjection(kRadius) *
                                Fwd::SkyLightNode::ShadowTextureTransform(kSize);
        for (int column = 0; column < 4; ++column)
            for (int row = 0; row < 4; ++row)
                ASSERT_NEAR(transforms[i * 16 + column * 4 + row], m.m[row][column],
                            1e-4f * (1.0f + std::fabs(m.m[row][column])))
                    << "column " << column << " row " << row;

        // The sample's world direction, and how far outside the patch its ray from the
        // origin crosses the patch's height (negative inside).
        const float wx = d.x * world.m[0][0] + d.y * world.m[1][0] + d.z * world.m[2][0];
        const float wy = d.x * world.m[0][1] + d.y * world.m[1][1] + d.z * world.m[2][1];
        const float wz = d.x * world.m[0][2] + d.y * world.m[1][2] + d.z * world.m[2][2];
        ASSERT_GT(wy, 0.0f);
        const float gap = std::fmax(std::fabs(wx), std::fabs(wz)) * kHeight / wy - kHalf;
        // The origin in this sample's map.
        const float u = m.m[3][0], v = m.m[3][1], depth = m.m[3][2];
        ASSERT_TRUE(u > 0.0f && u < 1.0f && v > 0.0f && v < 1.0f);
        const std::vector<uint32_t> texels = Slice(*node.m_imperfectShadowMapAtlas, i);
        ASSERT_EQ(texels.size(), size_t(kSize) * kSize);
        float nearest = 0.0f;
        std::memcpy(&nearest, &texels[uint32_t(v * kSize) * kSize + uint32_t(u * kSize)], 4);
        if (gap < -0.3f) {
            // Blocked: a point nearer the sky than the origin by the patch's distance along
            // the ray (at least its height) over the depth range.
            EXPECT_LT(nearest, depth - 0.5f * kHeight / (2.0f * kRadius - 0.1f));
            ++hidden;
        } else if (gap * wy > 0.2f) {
            // The patch passes at least 0.2 units (over two texels) beside the ray.
            EXPECT_EQ(nearest, 1.0f) << "no point on the way to the sky";
            ++open;
        }
    }
    EXPECT_GT(hidden, 0u);
    EXPECT_GT(open, 0u);
    node.m_pointCacheInput.DisconnectAll();
}

} // namespace SkyLightImperfectTests
