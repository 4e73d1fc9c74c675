// The deferred renderer's shadow maps: the sizes made per light kind, the jitter, bias and
// cube-face matrices, which lights get maps, the depth drawn through the caster passes
// (read back from the GPU), the min/max chain and the exponential variance map, and the
// context left as it was found.
#include "FwdGpuTest.h"

#include "Core/Math/Matrix.h"
#include "Core/Math/Vector.h"
#include "d3d11/DepthStencil.h"
#include "d3d11/RenderDevice.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/RenderTargetCache.h"
#include "d3d11/Shader.h"
#include "d3d11/StructuredBuffer.h"
#include "d3d11/ShaderParam.h"
#include "d3d11/Texture.h"
#include "d3d11/TextureArray.h"
#include "fwd/DeferredRenderer.h"
#include "fwd/LightNode.h"
#include "fwd/RenderContext.h"
#include "fwd/RenderManager.h"
#include "fwd/ShaderSharedStructures.h"
#include "platform/gpu/Context.h"
#include "platform/gpu/Device.h"
#include "platform/gpu/Format.h"
#include "platform/gpu/Resource.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <vector>

namespace DeferredRendererShadowsTests {

using namespace Orvane;

TEST(DeferredRendererShadowsTest, SizesPerLightKind)
{
    using Sizes = Fwd::DeferredRenderer::ShadowMapSizes;
    const Sizes pcf = Fwd::DeferredRenderer::GetShadowMapSizes(Fwd::kLightTypeSpot, 0, 2048);
    EXPECT_EQ(pcf.m_depthSize, 2048u);
    EXPECT_EQ(pcf.m_depthSamples, 1u);
    EXPECT_EQ(pcf.m_normalMapSize, 2048u);
    ASSERT_EQ(pcf.m_minMaxLevelCount, 4u);
    EXPECT_EQ(std::vector<uint32_t>(pcf.m_minMaxLevels, pcf.m_minMaxLevels + 4),
              (std::vector<uint32_t>{1024, 512, 256, 128}));
    EXPECT_EQ(pcf.m_varianceSize, 0u);

    const Sizes variance = Fwd::DeferredRenderer::GetShadowMapSizes(Fwd::kLightTypeSpot, 1, 2048);
    EXPECT_EQ(variance.m_depthSize, 1024u);
    EXPECT_EQ(variance.m_depthSamples, 4u);
    EXPECT_EQ(variance.m_normalMapSize, 0u);
    ASSERT_EQ(variance.m_minMaxLevelCount, 5u);
    EXPECT_EQ(std::vector<uint32_t>(variance.m_minMaxLevels, variance.m_minMaxLevels + 5),
              (std::vector<uint32_t>{1024, 512, 256, 128, 64}));
    EXPECT_EQ(variance.m_varianceSize, 1024u);
    EXPECT_EQ(variance.m_varianceMips, 5u);

    const Sizes point = Fwd::DeferredRenderer::GetShadowMapSizes(Fwd::kLightTypePoint, 0, 2048);
    EXPECT_EQ(point.m_pointSize, 1024u);
    EXPECT_TRUE(point.m_pointDepthKept);
    EXPECT_EQ(point.m_depthSize, 0u);
    const Sizes pointVariance = Fwd::DeferredRenderer::GetShadowMapSizes(Fwd::kLightTypePoint, 1, 2048);
    EXPECT_FALSE(pointVariance.m_pointDepthKept);
    EXPECT_EQ(pointVariance.m_variancePointSize, 1024u);

    for (int32_t type : {Fwd::kLightTypeDirectional, Fwd::kLightTypeArea}) {
        const Sizes none = Fwd::DeferredRenderer::GetShadowMapSizes(type, 0, 2048);
        EXPECT_EQ(none.m_depthSize + none.m_pointSize + none.m_varianceSize, 0u) << type;
    }
}

// The jitter hash written out step by step.
float ReferenceJitter(uint32_t i, uint32_t s)
{
    uint64_t h = ((i ^ 0xBC602Full) * 0x9E3779B9ull) & 0xFFFFFFFFull;
    h = (h ^ ((h << 6) & 0xFFFFFFFFull) ^ (h >> 26)) & 0xFFFFFFFFull;
    h = (h * 0x9E3779B9ull) & 0xFFFFFFFFull;
    const uint64_t v = (h + (((h << 5) & 0xFFFFFFFFull) ^ (h >> 12))) & 0xFFFFFFFFull;
    return static_cast<float>(static_cast<double>(v) * (4.0 / s) / 4294967296.0 - 2.0 / s);
}

TEST(DeferredRendererShadowsTest, JitterBiasFacesAndBackProjection)
{
    for (uint32_t i : {0u, 1u, 16u, 17u, 0xFFFFFFFFu}) {
        const float j = Fwd::DeferredRenderer::ShadowJitter(i, 1024);
        EXPECT_NEAR(j, ReferenceJitter(i, 1024), 1e-7f) << i;
        EXPECT_GE(j, -2.0f / 1024.0f);
        EXPECT_LT(j, 2.0f / 1024.0f);
    }

    // A spot at the origin looking along +z with a 30 degree cone, attenuation 10.
    Scenegraph::LightRecord light;
    light.m_position = Core::Vector3(0, 0, 0);
    light.m_direction = Core::Vector3(0, 0, 1);
    light.m_outerConeAngle = static_cast<float>(M_PI / 6.0);
    light.m_attenuation = 10.0f;
    const float c = std::cos(light.m_outerConeAngle), s = std::sin(light.m_outerConeAngle);
    EXPECT_NEAR(Fwd::DeferredRenderer::ShadowBiasFactor(light, Core::Vector3(5 * s, 0, 5 * c)), 1.0f, 1e-4f);
    EXPECT_NEAR(Fwd::DeferredRenderer::ShadowBiasFactor(light, Core::Vector3(0, 0, -10)), 5.0f, 1e-5f);
    EXPECT_NEAR(Fwd::DeferredRenderer::ShadowBiasFactor(light, Core::Vector3(0, 0, -50)), 5.0f, 1e-5f);
    // An eye at the light, or a light without an axis, stays finite.
    EXPECT_NEAR(Fwd::DeferredRenderer::ShadowBiasFactor(light, Core::Vector3(0, 0, 0)), 1.0f, 1e-6f);
    light.m_direction = Core::Vector3(0, 0, 0);
    EXPECT_TRUE(std::isfinite(Fwd::DeferredRenderer::ShadowBiasFactor(light, Core::Vector3(3, 0, 0))));

    const float expected[6][3] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    for (uint32_t face = 0; face < 6; ++face) {
        const Core::Matrix4 r = Fwd::DeferredRenderer::GetCubeFaceRotation(face);
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(r.m[2][k], expected[face][k], 1e-6f) << face << " " << k;
    }

    // The capture buffers are cut to what a storage buffer takes.
    EXPECT_EQ(Fwd::DeferredRenderer::GetSharpShadowCapacity(12582912, 128ull << 20), (128u << 20) / 28u);
    EXPECT_EQ(Fwd::DeferredRenderer::GetSharpShadowCapacity(4194304, 128ull << 20), 4194304u);

    float back[4];
    Fwd::DeferredRenderer::GetLightBackProjectProperties(100.0f, back);
    EXPECT_NEAR(back[0], 1.0001f, 1e-6f);
    EXPECT_NEAR(back[1], -0.010001f, 1e-7f);
    EXPECT_FLOAT_EQ(back[2], 0.01f);
    EXPECT_FLOAT_EQ(back[3], 100.0f);
}

// Box top at height 1 over a floor at height 0, drawn with the context's view-projection.
const char* const kCasterEffect = R"(
cbuffer Values
{
    float4x4 ViewProjection;
    float4 Rect;
    float Height;
};
float4 QuadVS(uint id : SV_VertexID) : SV_Position
{
    const uint corner[12] = {0, 1, 2, 2, 1, 3, 0, 2, 1, 2, 3, 1};
    uint c = corner[id];
    float x = (c & 1) ? Rect.z : Rect.x;
    float z = (c & 2) ? Rect.w : Rect.y;
    return mul(float4(x, Height, z, 1), ViewProjection);
}
float4 WhitePS() : SV_Target { return float4(1, 1, 1, 1); }
technique11 Shadow { pass P0 { SetVertexShader(CompileShader(vs_5_0, QuadVS())); SetPixelShader(CompileShader(ps_5_0, WhitePS())); } }
)";

class Casters : public Fwd::RenderManagerTestHook {
public:
    uint32_t OnBuildBufferedDrawcallList(Fwd::RenderContext&, Fwd::RenderManager&, int32_t passId) override
    {
        auto it = m_counts.find(passId);
        return it == m_counts.end() ? 0u : it->second;
    }
    void OnRenderBufferedDrawcalls(Fwd::RenderContext& context, Fwd::RenderManager&, int32_t passId) override
    {
        m_drawn.push_back(passId);
        m_seenView.push_back(context.m_view);
        m_seenMultiView.push_back(context.m_activeMultiViewSet.m_count);
        m_seenLightNode.push_back(context.m_shadowLightNode);
        if (!m_effect)
            return;
        D3D11::RenderDevice* device = D3D11::RenderDevice::GetD3D11Instance();
        Gpu::Context* gpu = device->GetDeviceContext();
        device->SetViewport(0, static_cast<float>(m_size), static_cast<float>(m_size));
        gpu->IASetInputLayout(nullptr);
        gpu->IASetPrimitiveTopology(Gpu::PRIMITIVE_TOPOLOGY_TRIANGLELIST);
        m_effect->GetParameterByName("ViewProjection")->SetMatrix(context.m_viewProjection);
        const float quads[2][5] = {{-10, -10, 10, 10, 0}, {-0.5f, -0.5f, 0.5f, 0.5f, 1}};
        for (const auto& q : quads) {
            m_effect->GetParameterByName("Rect")->SetFloat4(q[0], q[1], q[2], q[3]);
            m_effect->GetParameterByName("Height")->SetFloat(q[4]);
            m_effect->SelectTechnique(m_effect->GetTechniqueByName("Shadow"));
            m_effect->ApplyPass(0);
            gpu->Draw(12, 0); // both windings
        }
    }
    uint32_t OnRenderDrawcallsForRenderPass(Fwd::RenderContext&, Fwd::RenderManager&, int32_t) override { return 0; }

    std::map<int32_t, uint32_t> m_counts;
    std::vector<int32_t> m_drawn;
    std::vector<Core::Matrix4> m_seenView;
    std::vector<int32_t> m_seenMultiView;
    std::vector<Scenegraph::LightNode*> m_seenLightNode;
    D3D11::Shader* m_effect = nullptr;
    uint32_t m_size = 128;
};

class DeferredRendererShadowsGpuTest : public Orvane::Test::FwdGpuTest {
protected:
    // The RGBA32F texels of one mip level of a texture.
    std::vector<float> ReadLevel(Gpu::Texture2D* texture, uint32_t level)
    {
        Gpu::Texture2DDesc desc = texture->Desc();
        desc.Width = std::max(desc.Width >> level, 1u);
        desc.Height = std::max(desc.Height >> level, 1u);
        desc.MipLevels = 1;
        desc.ArraySize = 1;
        desc.MiscFlags = 0;
        desc.Usage = Gpu::USAGE_STAGING;
        desc.BindFlags = 0;
        desc.CPUAccessFlags = Gpu::CPU_ACCESS_READ;
        std::vector<float> texels;
        Gpu::Texture2D* staging = nullptr;
        if (m_device->GetDevice()->CreateTexture2D(desc, nullptr, 0, &staging) != Gpu::S_OK)
            return texels;
        Gpu::Context* gpu = m_device->GetDeviceContext();
        gpu->CopySubresourceRegion(staging, 0, 0, 0, 0, texture, level, nullptr);
        Gpu::MappedSubresource mapped;
        if (gpu->Map(staging, 0, Gpu::MAP_READ, 0, &mapped) == Gpu::S_OK && mapped.pData) {
            texels.resize(size_t(desc.Width) * desc.Height * 4);
            for (uint32_t y = 0; y < desc.Height; ++y)
                std::memcpy(&texels[size_t(y) * desc.Width * 4], static_cast<const uint8_t*>(mapped.pData) + y * mapped.RowPitch,
                            desc.Width * 16);
            gpu->Unmap(staging, 0);
        }
        staging->Release();
        return texels;
    }

    void SetUp() override
    {
        Orvane::Test::FwdGpuTest::SetUp();
        m_renderer = new Fwd::DeferredRenderer();
        Fwd::RenderManager::SetTestHook(&m_casters);
        m_context.m_renderManager = m_manager;
        m_context.m_activeMultiViewSet.m_count = 2;
        m_context.m_view = Core::Matrix4::Scaling(2, 2, 2);
    }
    void TearDown() override
    {
        Fwd::RenderManager::SetTestHook(nullptr);
        delete m_renderer;
        if (m_casters.m_effect)
            m_casters.m_effect->Release();
        m_manager->Release();
        Orvane::Test::FwdGpuTest::TearDown();
    }

    // A shadow-casting spot light 5 above the origin looking straight down.
    Fwd::DeferredLightEntry SpotEntry(uint32_t size, int32_t shadowMapType = 0)
    {
        Scenegraph::LightRecord record;
        record.m_type = Fwd::kLightTypeSpot;
        record.m_castsShadows = 1;
        record.m_shadowMapType = shadowMapType;
        record.m_shadowMapSize = size;
        record.m_position = Core::Vector3(0, 5, 0);
        record.m_direction = Core::Vector3(0, -1, 0);
        record.m_outerConeAngle = 0.5f;
        record.m_attenuation = 20.0f;
        record.m_shadowFar = 20.0f;
        record.m_shadowView =
            Core::Matrix4::LookAtView(Core::Vector3(0, 0, 0), Core::Vector3(0, 5, 0), Core::Vector3(0, 0, 1));
        record.m_shadowProjection = Core::Matrix4::PerspectiveFov(1.2f, 1.0f, 0.01f, 20.0f);
        record.m_node = m_light;
        Fwd::DeferredLightEntry entry;
        entry.Assign(record, nullptr);
        return entry;
    }

    void LoadCasterEffect()
    {
        m_casters.m_effect = new D3D11::Shader();
        ASSERT_TRUE(m_casters.m_effect->CreateFromSource("casters.fx", kCasterEffect, std::strlen(kCasterEffect),
                                                         nullptr, nullptr, 0))
            << m_casters.m_effect->GetErrorText();
    }

    void ExpectContextAsFound()
    {
        EXPECT_EQ(m_context.m_activeMultiViewSet.m_count, 2);
        EXPECT_FLOAT_EQ(m_context.m_view.m[0][0], 2.0f);
        EXPECT_EQ(m_context.m_shadowLightNode, nullptr);
        EXPECT_EQ(m_context.m_pointShadowTransforms, nullptr);
        EXPECT_EQ(m_context.m_rayShadowTriangleBuffer, nullptr);
    }

    Casters m_casters;
    Fwd::RenderManager* m_manager = new Fwd::RenderManager();
    Fwd::LightNode m_lightNode;
    Fwd::LightNode* m_light = &m_lightNode;
    Fwd::RenderContext m_context;
    Fwd::DeferredRenderer* m_renderer = nullptr; // made with the device: it takes the shared effects
};

TEST_F(DeferredRendererShadowsGpuTest, SpotDepthMapHoldsTheCastersDepth)
{
    LoadCasterEffect();
    m_casters.m_counts[-6] = 1;
    Fwd::DeferredLightEntry entry = SpotEntry(128);
    m_renderer->GenerateLightShadowMaps(entry, m_context, *m_manager);
    ExpectContextAsFound();
    ASSERT_EQ(m_casters.m_drawn, (std::vector<int32_t>{-6}));
    EXPECT_EQ(m_casters.m_seenMultiView[0], 0);
    EXPECT_EQ(m_casters.m_seenLightNode[0], m_light);
    EXPECT_EQ(entry.m_light.m_castsShadows, 1);

    auto* depth = static_cast<D3D11::DepthStencil*>(entry.GetResource(Fwd::DeferredLightEntry::kShadowDepthMapSlot));
    auto* normal = static_cast<D3D11::RenderTarget*>(entry.GetResource(Fwd::DeferredLightEntry::kShadowNormalMapSlot));
    ASSERT_NE(depth, nullptr);
    ASSERT_NE(normal, nullptr);
    EXPECT_EQ(depth->GetWidth(), 128u);
    EXPECT_EQ(depth->GetViewDesc().Format, Gpu::FORMAT_D32_FLOAT);
    EXPECT_EQ(normal->GetDesc().Format, Gpu::FORMAT_R16G16_FLOAT);
    EXPECT_EQ(entry.GetResource(Fwd::DeferredLightEntry::kOpacityShadowMapSlot), nullptr);

    const std::vector<float> texels = ReadFloats(depth->GetTexture()->GetTexture2D());
    ASSERT_EQ(texels.size(), 128u * 128u);
    const Core::Matrix4 viewProjection = entry.m_light.m_shadowView * entry.m_light.m_shadowProjection;
    auto depthOf = [&](float y) {
        const float z = 0 * viewProjection.m[0][2] + y * viewProjection.m[1][2] + viewProjection.m[3][2];
        const float w = y * viewProjection.m[1][3] + viewProjection.m[3][3];
        return z / w;
    };
    EXPECT_NEAR(texels[64 * 128 + 64], depthOf(1.0f), 1e-4f); // the box
    EXPECT_NEAR(texels[2 * 128 + 2], depthOf(0.0f), 1e-3f);   // the floor (corner, nearly straight below)
    EXPECT_LT(texels[64 * 128 + 64], texels[2 * 128 + 2]);

    // Min/max texels cover 16 x 16 depth texels: (3, 3) spans the box's edge, (0, 0) only floor.
    auto* minMax = static_cast<D3D11::RenderTarget*>(entry.GetResource(Fwd::DeferredLightEntry::kMinMaxDepthMapSlot));
    ASSERT_NE(minMax, nullptr);
    EXPECT_EQ(minMax->GetWidth(), 8u);
    EXPECT_EQ(minMax->GetDesc().Format, Gpu::FORMAT_R32G32_FLOAT);
    const std::vector<float> extremes = ReadFloats(minMax->GetTexture()->GetTexture2D());
    ASSERT_EQ(extremes.size(), 8u * 8u * 2u);
    EXPECT_NEAR(extremes[(3 * 8 + 3) * 2], depthOf(1.0f), 1e-4f);
    EXPECT_NEAR(extremes[(3 * 8 + 3) * 2 + 1], depthOf(0.0f), 2e-3f);
    float floorMin = 1.0f, floorMax = 0.0f;
    for (uint32_t y = 0; y < 16; ++y)
        for (uint32_t x = 0; x < 16; ++x) {
            floorMin = std::min(floorMin, texels[y * 128 + x]);
            floorMax = std::max(floorMax, texels[y * 128 + x]);
        }
    EXPECT_FLOAT_EQ(extremes[0], floorMin);
    EXPECT_FLOAT_EQ(extremes[1], floorMax);

    // The exponential variance map of this (single-sampled) depth map.
    D3D11::RenderTarget* companion = nullptr;
    D3D11::Texture* variance = m_renderer->GenerateVarianceShadowMap(&companion, m_context, depth, entry);
    ASSERT_NE(variance, nullptr);
    ASSERT_NE(companion, nullptr);
    // The box top lies 4 from the light, far distance 20: x = 2 * 0.2 - 1.
    const std::vector<float> moments = ReadLevel(variance->GetTexture2D(), 0);
    ASSERT_EQ(moments.size(), 128u * 128u * 4u);
    const double warped = 2.0 * 4.0 / 20.0 - 1.0;
    const double expected[4] = {std::exp(10.0 * warped), std::exp(20.0 * warped), -std::exp(-4.0 * warped),
                                std::exp(-8.0 * warped)};
    for (int c = 0; c < 4; ++c)
        EXPECT_NEAR(moments[(64 * 128 + 64) * 4 + c], expected[c], std::fabs(expected[c]) * 1e-3) << c;
    // Inside the box every level holds the same moments: each is the mean of the one above.
    for (uint32_t level = 1; level < 5; ++level) {
        const std::vector<float> mip = ReadLevel(variance->GetTexture2D(), level);
        const uint32_t w = 128u >> level, c = w / 2;
        ASSERT_EQ(mip.size(), size_t(w) * w * 4) << level;
        if (level <= 2) {
            EXPECT_NEAR(mip[(c * w + c) * 4], moments[(64 * 128 + 64) * 4], std::fabs(expected[0]) * 1e-3) << level;
        }
        // The corner texel lies on the floor, further than the box.
        EXPECT_GT(mip[0], moments[(64 * 128 + 64) * 4] * 1.5f) << level;
    }
    const std::vector<float> viewDepth = ReadFloats(companion->GetTexture()->GetTexture2D());
    ASSERT_EQ(viewDepth.size(), 128u * 128u * 2u);
    EXPECT_NEAR(viewDepth[(64 * 128 + 64) * 2], 0.2f, 1e-4f);
    Cache()->UnlockTexture(variance);
    Cache()->UnlockRenderTarget(companion);

    // The shadow matrix takes the box top's centre to the map's centre texel at its depth.
    const Core::Matrix4& m = entry.m_light.m_auxMatrix;
    const float x = m.m[1][0] + m.m[3][0], y = m.m[1][1] + m.m[3][1], w = m.m[1][3] + m.m[3][3];
    EXPECT_NEAR(x / w, 0.5f + 0.5f / 128.0f, 1e-5f);
    EXPECT_NEAR(y / w, 0.5f - 0.5f / 128.0f, 1e-5f);
    entry.ReleaseResources(Cache());
}

TEST_F(DeferredRendererShadowsGpuTest, VarianceSpotMakesHalfSizeMultisampledMaps)
{
    LoadCasterEffect();
    m_casters.m_counts[-6] = 1;
    m_casters.m_size = 64;
    Fwd::DeferredLightEntry entry = SpotEntry(128, 1);
    m_renderer->GenerateLightShadowMaps(entry, m_context, *m_manager);
    ExpectContextAsFound();

    auto* depth = static_cast<D3D11::DepthStencil*>(entry.GetResource(Fwd::DeferredLightEntry::kShadowDepthMapSlot));
    ASSERT_NE(depth, nullptr);
    EXPECT_EQ(depth->GetWidth(), 64u);
    EXPECT_EQ(depth->GetDesc().SampleDesc.Count, 4u);
    EXPECT_EQ(entry.GetResource(Fwd::DeferredLightEntry::kShadowNormalMapSlot), nullptr);
    auto* minMax = static_cast<D3D11::RenderTarget*>(entry.GetResource(Fwd::DeferredLightEntry::kMinMaxDepthMapSlot));
    ASSERT_NE(minMax, nullptr);
    EXPECT_EQ(minMax->GetWidth(), 4u); // 64, then 32, 16, 8, 4
    auto* variance = static_cast<D3D11::Texture*>(entry.GetResource(Fwd::DeferredLightEntry::kVarianceShadowMapSlot));
    auto* companion =
        static_cast<D3D11::RenderTarget*>(entry.GetResource(Fwd::DeferredLightEntry::kShadowViewDepthMapSlot));
    ASSERT_NE(variance, nullptr);
    ASSERT_NE(companion, nullptr);
    EXPECT_EQ(variance->GetDesc().Width, 64u);
    EXPECT_EQ(variance->GetDesc().MipLevels, 5u);
    EXPECT_EQ(variance->GetDesc().Format, Gpu::FORMAT_R32G32B32A32_FLOAT);
    EXPECT_EQ(companion->GetWidth(), 64u);

    // The samples read back through the multisample view: the box top lies 4 below the
    // light and the floor 5, far distance 20, and the light looks straight down, so every
    // floor texel has the light-space depth 0.25 and the box's texels 0.2.
    auto moments = [](double linearDepth) {
        const double x = 2.0 * linearDepth - 1.0;
        return std::vector<double>{std::exp(10.0 * x), std::exp(20.0 * x), -std::exp(-4.0 * x), std::exp(-8.0 * x)};
    };
    const std::vector<float> level0 = ReadLevel(variance->GetTexture2D(), 0);
    ASSERT_EQ(level0.size(), 64u * 64u * 4u);
    const std::vector<double> box = moments(0.2), floor = moments(0.25);
    for (int c = 0; c < 4; ++c) {
        EXPECT_NEAR(level0[(32 * 64 + 32) * 4 + c], box[c], std::fabs(box[c]) * 1e-3) << c;
        EXPECT_NEAR(level0[(2 * 64 + 2) * 4 + c], floor[c], std::fabs(floor[c]) * 1e-3) << c;
    }
    for (uint32_t level = 1; level < 4; ++level) {
        const std::vector<float> mip = ReadLevel(variance->GetTexture2D(), level);
        ASSERT_FALSE(mip.empty()) << level;
        EXPECT_NEAR(mip[0], floor[0], floor[0] * 1e-3) << level;
    }
    const std::vector<float> viewDepth = ReadFloats(companion->GetTexture()->GetTexture2D());
    ASSERT_EQ(viewDepth.size(), 64u * 64u * 2u);
    EXPECT_NEAR(viewDepth[(32 * 64 + 32) * 2], 0.2f, 1e-4f);
    EXPECT_NEAR(viewDepth[(2 * 64 + 2) * 2], 0.25f, 1e-4f);

    // Min/max texel (1, 1) covers depth texels 16..31, across the box's edge (near 26).
    const Core::Matrix4 viewProjection = entry.m_light.m_shadowView * entry.m_light.m_shadowProjection;
    const float boxDepth =
        (viewProjection.m[1][2] + viewProjection.m[3][2]) / (viewProjection.m[1][3] + viewProjection.m[3][3]);
    const float floorDepth = viewProjection.m[3][2] / viewProjection.m[3][3];
    const std::vector<float> extremes = ReadFloats(minMax->GetTexture()->GetTexture2D());
    ASSERT_EQ(extremes.size(), 4u * 4u * 2u);
    EXPECT_NEAR(extremes[(1 * 4 + 1) * 2], boxDepth, 1e-5f);
    EXPECT_NEAR(extremes[(1 * 4 + 1) * 2 + 1], floorDepth, 1e-5f);
    EXPECT_NEAR(extremes[0], floorDepth, 1e-5f);
    EXPECT_NEAR(extremes[1], floorDepth, 1e-5f);

    entry.ReleaseResources(Cache());
}

TEST_F(DeferredRendererShadowsGpuTest, WhichLightsGetMaps)
{
    // No casters: the flag goes, nothing is borrowed.
    Fwd::DeferredLightEntry spot = SpotEntry(64);
    m_renderer->GenerateLightShadowMaps(spot, m_context, *m_manager);
    EXPECT_EQ(spot.m_light.m_castsShadows, 0);
    for (uint32_t i = 0; i < Fwd::DeferredLightEntry::kResourceSlots; ++i)
        EXPECT_EQ(spot.GetResource(i), nullptr) << i;
    ExpectContextAsFound();

    // Translucent casters alone: a cleared depth map and the opacity map.
    m_casters.m_counts[-7] = 1;
    Fwd::DeferredLightEntry translucent = SpotEntry(64);
    m_renderer->GenerateLightShadowMaps(translucent, m_context, *m_manager);
    EXPECT_EQ(m_casters.m_drawn, (std::vector<int32_t>{-7}));
    auto* depth =
        static_cast<D3D11::DepthStencil*>(translucent.GetResource(Fwd::DeferredLightEntry::kShadowDepthMapSlot));
    ASSERT_NE(depth, nullptr);
    EXPECT_NE(translucent.GetResource(Fwd::DeferredLightEntry::kOpacityShadowMapSlot), nullptr);
    EXPECT_EQ(translucent.GetResource(Fwd::DeferredLightEntry::kShadowNormalMapSlot), nullptr);
    const std::vector<float> cleared = ReadFloats(depth->GetTexture()->GetTexture2D());
    ASSERT_FALSE(cleared.empty());
    EXPECT_EQ(cleared[0], 1.0f);
    translucent.ReleaseResources(Cache());

    // Directional and area lights in the shadow-mapped list get nothing.
    m_casters.m_counts[-6] = 1;
    m_casters.m_counts[-17] = 1;
    m_casters.m_drawn.clear();
    for (int32_t type : {Fwd::kLightTypeDirectional, Fwd::kLightTypeArea}) {
        Fwd::DeferredLightEntry other = SpotEntry(64);
        other.m_light.m_type = type;
        m_renderer->GenerateLightShadowMaps(other, m_context, *m_manager);
        for (uint32_t i = 0; i < Fwd::DeferredLightEntry::kResourceSlots; ++i)
            EXPECT_EQ(other.GetResource(i), nullptr) << type << " " << i;
    }
    EXPECT_TRUE(m_casters.m_drawn.empty());

    // Ray-traced lights get a map only when they scatter.
    m_context.m_brickMap = reinterpret_cast<Fwd::DualLevelBrickmap*>(uintptr_t(0x1000));
    for (float scatter : {0.0f, 0.2f}) {
        m_context.m_lights.Clear();
        Fwd::LightListEntry source;
        source.m_record = SpotEntry(64, 6).m_light;
        source.m_record.m_scatteringIntensity = scatter;
        m_context.m_lights.PushBack(source);
        m_casters.m_drawn.clear();
        m_renderer->GenerateShadowMaps(m_context, *m_manager);
        ASSERT_EQ(m_renderer->m_raytracedLights.GetCount(), 1u);
        const bool mapped =
            m_renderer->m_raytracedLights.At(0)->GetResource(Fwd::DeferredLightEntry::kShadowDepthMapSlot) != nullptr;
        EXPECT_EQ(mapped, scatter > 0.0f) << scatter;
    }
    m_context.m_brickMap = nullptr;
    m_renderer->ReleaseLightResources();
}

TEST_F(DeferredRendererShadowsGpuTest, SharpSpotCapturesThroughItsOwnPassUnjittered)
{
    m_casters.m_counts[-6] = 1;
    m_context.SubSampling() = 1;
    Fwd::DeferredLightEntry sharp = SpotEntry(64, 3);
    m_renderer->GenerateLightShadowMaps(sharp, m_context, *m_manager);
    ExpectContextAsFound();
    EXPECT_EQ(m_casters.m_drawn, (std::vector<int32_t>{-28}));
    auto* triangles =
        static_cast<D3D11::StructuredBuffer*>(sharp.GetResource(Fwd::DeferredLightEntry::kSharpShadowTriangleSlot));
    ASSERT_NE(triangles, nullptr);
    EXPECT_EQ(triangles->GetElementCount(), Fwd::DeferredRenderer::kSharpSpotTriangles);
    EXPECT_NE(sharp.GetResource(Fwd::DeferredLightEntry::kSharpShadowTexelSlot), nullptr);
    // Sub-sampling jitters the other maps' matrices but not the sharp one's.
    Fwd::DeferredLightEntry plain = SpotEntry(64, 0);
    m_renderer->GenerateLightShadowMaps(plain, m_context, *m_manager);
    m_context.SubSampling() = 0;
    Fwd::DeferredLightEntry still = SpotEntry(64, 0);
    m_renderer->GenerateLightShadowMaps(still, m_context, *m_manager);
    EXPECT_FLOAT_EQ(sharp.m_light.m_auxMatrix.m[1][0], still.m_light.m_auxMatrix.m[1][0]);
    EXPECT_NE(plain.m_light.m_auxMatrix.m[1][0], still.m_light.m_auxMatrix.m[1][0]);
    for (Fwd::DeferredLightEntry* e : {&sharp, &plain, &still})
        e->ReleaseResources(Cache());
}

TEST_F(DeferredRendererShadowsGpuTest, PointLightDrawsSixFacesIntoOneArray)
{
    m_casters.m_counts[-17] = 1;
    Fwd::DeferredLightEntry entry = SpotEntry(128);
    entry.m_light.m_type = Fwd::kLightTypePoint;
    m_renderer->GenerateLightShadowMaps(entry, m_context, *m_manager);
    ExpectContextAsFound();
    EXPECT_EQ(m_casters.m_drawn, (std::vector<int32_t>{-17}));
    auto* array =
        static_cast<D3D11::TextureArray*>(entry.GetResource(Fwd::DeferredLightEntry::kPointShadowDepthArraySlot));
    ASSERT_NE(array, nullptr);
    EXPECT_EQ(array->GetWidth(), 64u);
    EXPECT_EQ(array->GetDesc().ArraySize, 6u);
    // Face 3 looks down: the origin, 5 below the light, lies on its axis.
    const Core::Matrix4& face3 = m_renderer->m_pointShadowFaceMatrices[3];
    const float x = face3.m[3][0], y = face3.m[3][1], w = face3.m[3][3];
    EXPECT_NEAR(x / w, 0.0f, 1e-5f);
    EXPECT_NEAR(y / w, 0.0f, 1e-5f);
    EXPECT_NEAR(w, 5.0f, 1e-4f);

    // Variance maps give the depth array back at once.
    Fwd::DeferredLightEntry variance = SpotEntry(128, 1);
    variance.m_light.m_type = Fwd::kLightTypePoint;
    m_renderer->GenerateLightShadowMaps(variance, m_context, *m_manager);
    EXPECT_EQ(variance.GetResource(Fwd::DeferredLightEntry::kPointShadowDepthArraySlot), nullptr);
    entry.ReleaseResources(Cache());
}

} // namespace DeferredRendererShadowsTests
