// Tiled volumetric lighting: the node's settings and submission, the light filter, the sizes
// of the per-layer buffers and the smoke field, the technique choice, the parameters of the
// composite, the layer slot never outliving the lighting object, and, read back from a 64 x
// 64 layer, a spot light in haze brightening only the pixels whose view rays cross its cone
// and a point light's shadow cube darkening the haze behind an occluder.
#include "FwdGpuTest.h"

#include "Core/Math/Matrix.h"
#include "d3d11/DepthStencil.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/RenderTargetCache.h"
#include "d3d11/ShaderParam.h"
#include "d3d11/StructuredBuffer.h"
#include "d3d11/Texture.h"
#include "d3d11/TextureArray.h"
#include "d3d11/VolumeTexture.h"
#include "fwd/BaseShader.h"
#include "fwd/DeferredLightEntry.h"
#include "fwd/EffectRenderElement.h"
#include "fwd/LightNode.h"
#include "fwd/RenderContext.h"
#include "fwd/RenderLayer.h"
#include "fwd/RenderManager.h"
#include "fwd/RenderPass.h"
#include "fwd/ShaderSharedStructures.h"
#include "fwd/TiledVolumetricLighting.h"
#include "fwd/TiledVolumetricLightingNode.h"
#include "platform/fx/Effect.h"
#include "platform/gpu/Context.h"
#include "platform/gpu/Format.h"
#include "platform/gpu/Resource.h"

#include "LogCapture.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace TiledVolumetricLightingTests {

using namespace Orvane;
using Volumetric = Fwd::TiledVolumetricLighting;

constexpr uint32_t kSize = 64;

TEST(TiledVolumetricLightingTest, SettingsAndSizes)
{
    for (auto [in, out] : {std::pair{0u, 1u}, {1u, 1u}, {200u, 200u}, {512u, 512u}, {1000u, 512u}})
        EXPECT_EQ(Volumetric::ClampDepthSlices(in), out) << in;
    Volumetric v;
    v.SetSampleDensity(-1.0f);
    EXPECT_EQ(v.m_sampleDensity, 0.0f);
    v.SetSampleDensity(0.5f);
    EXPECT_EQ(v.m_sampleDensity, 0.5f);

    struct Smoke {
        uint32_t w, h, views, slices;
        float density;
        std::array<uint32_t, 3> size;
    };
    const Smoke smokes[] = {
        {400, 400, 1, 200, 0.5f, {100, 100, 100}},
        {400, 400, 1, 200, 0.1f, {100, 100, 64}},
        {400, 400, 1, 200, 2.0f, {100, 100, 256}},
        {10000, 4000, 1, 64, 1.0f, {2048, 819, 64}},
        {4000, 10000, 1, 64, 1.0f, {819, 2048, 64}},
        {9000, 9000, 1, 64, 1.0f, {2048, 2048, 64}},
        {4, 4, 4, 64, 1.0f, {1, 1, 64}}, // a quarter of a 1-pixel view is still 1
        {1600, 800, 4, 64, 1.0f, {100, 200, 64}},
        {1600, 800, 5, 64, 1.0f, {100, 100, 64}},
    };
    for (const Smoke& s : smokes) {
        uint32_t size[3] = {};
        Volumetric::GetSmokeVolumeSize(s.w, s.h, s.views, s.slices, s.density, size);
        EXPECT_EQ((std::array<uint32_t, 3>{size[0], size[1], size[2]}), s.size) << s.w << " x " << s.h << ", " << s.views;
    }
    uint32_t w = 0, h = 0;
    Volumetric::GetViewSize(1600, 800, 4, w, h);
    EXPECT_EQ(w, 400u);
    EXPECT_EQ(h, 800u);
    Volumetric::GetViewSize(1600, 800, 5, w, h); // 4 x 2 views
    EXPECT_EQ(w, 400u);
    EXPECT_EQ(h, 400u);
    EXPECT_EQ(Volumetric::GetAccumulationRecordCount(3, 2), 12u * 12u);

    float back[4] = {};
    ASSERT_TRUE(Volumetric::GetBackProjectProperties(10.0f, back));
    EXPECT_FLOAT_EQ(back[0], 10.0f / 9.99f);
    EXPECT_FLOAT_EQ(back[1], -0.01f * 10.0f / 9.99f);
    EXPECT_FLOAT_EQ(back[2], 0.01f);
    EXPECT_FLOAT_EQ(back[3], 10.0f);
    EXPECT_FALSE(Volumetric::GetBackProjectProperties(0.01f, back));
}

TEST(TiledVolumetricLightingTest, TechniqueTable)
{
    struct Case {
        Volumetric::Operation op;
        int32_t type;
        bool projected, variance;
        const char* cull;
        const char* accumulate;
    };
    const Case cases[] = {
        {Volumetric::kPlain, 1, false, false, "CullPointLight", "AccumulatePointLight"},
        {Volumetric::kPlain, 2, false, false, "CullSpotLight", "AccumulateSpotLight"},
        {Volumetric::kPlain, 2, true, false, "CullSpotLight", "AccumulateSpotLightProjectTexture"},
        {Volumetric::kPlain, 3, false, false, "CullAreaLight", "AccumulateAreaLight"},
        {Volumetric::kPlain, 3, true, false, "CullAreaLight", "AccumulateAreaLightProjectedTexture"},
        {Volumetric::kPlain, 0, false, false, nullptr, "AccumulateDirectionalLight"},
        {Volumetric::kPlain, 8, false, false, nullptr, nullptr},
        {Volumetric::kSpotShadowed, 2, false, true, "CullSpotLight", "AccumulateSpotLightVarianceShadow"},
        {Volumetric::kSpotShadowed, 2, true, true, "CullSpotLight", "AccumulateSpotLightVarianceShadowProjectTexture"},
        {Volumetric::kSpotShadowed, 2, false, false, "CullSpotLight", "AccumulateSpotLightShadow"},
        {Volumetric::kSpotShadowed, 2, true, false, "CullSpotLight", "AccumulateSpotLightShadowProjectTexture"},
        {Volumetric::kPointShadowed, 1, false, true, "CullPointLight", "AccumulatePointLightVarianceShadow"},
        {Volumetric::kPointShadowed, 1, false, false, "CullPointLight", "AccumulatePointLightShadow"},
    };
    for (const Case& c : cases) {
        const Volumetric::Techniques t = Volumetric::ChooseTechniques(c.op, c.type, c.projected, c.variance);
        EXPECT_EQ(std::string(t.m_cull ? t.m_cull : "-"), std::string(c.cull ? c.cull : "-")) << c.accumulate;
        EXPECT_EQ(std::string(t.m_accumulate ? t.m_accumulate : "-"), std::string(c.accumulate ? c.accumulate : "-"));
    }
}

TEST(TiledVolumetricLightingTest, TheNodesListsDecideWhichLightsScatter)
{
    Fwd::TiledVolumetricLightingNode node;
    Fwd::LightNode a, b;
    const Volumetric& v = node.GetVolumetricLighting();
    EXPECT_TRUE(v.AcceptsLight(&a));
    EXPECT_TRUE(v.AcceptsLight(&b));
    node.GetExcludedLightsInput().Connect(&b);
    EXPECT_TRUE(v.AcceptsLight(&a)); // "Affecting Lights" empty: every light not excluded
    EXPECT_FALSE(v.AcceptsLight(&b));
    node.GetAffectingLightsInput().Connect(&a);
    node.GetAffectingLightsInput().Connect(&b);
    EXPECT_TRUE(v.AcceptsLight(&a));
    EXPECT_FALSE(v.AcceptsLight(&b)); // in both lists: excluded
    node.GetExcludedLightsInput().DisconnectAll();
    Fwd::LightNode c;
    EXPECT_FALSE(v.AcceptsLight(&c)); // not among the affecting ones
    // The membership test the lights themselves offer agrees.
    EXPECT_FALSE(c.AffectsNode(node.GetAffectingLightsInput(), node.GetExcludedLightsInput()));
    EXPECT_TRUE(b.AffectsNode(node.GetAffectingLightsInput(), node.GetExcludedLightsInput()));
}

TEST(TiledVolumetricLightingTest, EnvelopesAndInputsInOrder)
{
    Fwd::TiledVolumetricLightingNode node;
    Scenegraph::Envelope* envelopeBuffer[32] = {};
    Scenegraph::EnvelopeList envelopes(envelopeBuffer, 32);
    node.GetEnvelopes(envelopes);
    const char* names[] = {"Sample Density", "Uniform Scattering", "Max Depth Range", "Shadow Noise",
                           "Smokiness", "Smoke Scale", "Smoke Speed"};
    ASSERT_GE(envelopes.GetCount(), 7u);
    for (uint32_t i = 0; i < 7; ++i)
        EXPECT_STREQ(envelopes.At(i)->m_name, names[i]);
    EXPECT_FLOAT_EQ(node.m_sampleDensity.GetDefaultValue(), 0.1f);
    EXPECT_FLOAT_EQ(node.m_smokeScale.GetDefaultValue(), 1.0f);
    Core::NodeInput* inputBuffer[32] = {};
    Scenegraph::InputList inputs(inputBuffer, 32);
    node.GetInputs(inputs);
    ASSERT_GE(inputs.GetCount(), 2u);
    EXPECT_STREQ(inputs.At(0)->GetName(), "Affecting Lights");
    EXPECT_STREQ(inputs.At(1)->GetName(), "Excluded Lights");
    EXPECT_EQ(node.GetRenderJob()->GetPriority(), 20000);
}

// ---------------------------------------------------------------------------------------
// with the GPU
// ---------------------------------------------------------------------------------------

// The technique names selected while it lives.
class TechniqueLog : public Fwd::ShaderTestHook {
public:
    TechniqueLog() { Fwd::BaseShader::SetTestHook(this); }
    ~TechniqueLog() override { Fwd::BaseShader::SetTestHook(nullptr); }
    TechniqueLog(const TechniqueLog&) = delete;
    TechniqueLog& operator=(const TechniqueLog&) = delete;
    void OnShaderEvent(const Fwd::ShaderEvent& event) override
    {
        if (event.m_kind == Fwd::ShaderEvent::kSelectTechnique)
            m_names.emplace_back(event.m_key);
    }
    bool Has(const std::string& name) const
    {
        for (const std::string& n : m_names)
            if (n == name)
                return true;
        return false;
    }
    std::vector<std::string> m_names;
};

float ParamFloat(Fwd::BaseShader& effect, const char* semantic)
{
    float value = -1.0f;
    if (D3D11::ShaderParam* p = effect.GetParameterBySemantic(semantic))
        p->GetVariable()->GetRawValue(&value, 0, 4);
    return value;
}

class VolumetricGpuTest : public Orvane::Test::FwdGpuTest {
protected:
    void SetUp() override
    {
        Orvane::Test::FwdGpuTest::SetUp();
        m_manager = new Fwd::RenderManager();
        m_context.m_renderManager = m_manager;
        m_context.UpdateViewProjectionMatrices();
        m_layer = new Fwd::RenderLayer();
        m_manager->m_usedLayers.PushBack(m_layer);
        MakeTargets(kSize, kSize);
    }

    void MakeTargets(uint32_t w, uint32_t h)
    {
        m_layer->ReleaseTargets();
        const auto iw = static_cast<int32_t>(w);
        const auto ih = static_cast<int32_t>(h);
        m_layer->m_colourBuffer = Cache()->LockRenderTarget(iw, ih, Gpu::FORMAT_R8G8B8A8_UNORM, 1);
        m_layer->m_normalBuffer = Cache()->LockRenderTarget(iw, ih, Gpu::FORMAT_R16G16B16A16_FLOAT, 1);
        m_layer->m_depthStencil = Cache()->LockDepthStencil(iw, ih, Gpu::FORMAT_D32_FLOAT, 1);
        m_layer->m_compositionBuffer = Cache()->LockRenderTarget(iw, ih, Gpu::FORMAT_R32G32B32A32_FLOAT, 1);
        ASSERT_TRUE(m_layer->m_colourBuffer && m_layer->m_normalBuffer && m_layer->m_depthStencil &&
                    m_layer->m_compositionBuffer);
        Gpu::Context* gpu = D3D11::RenderDevice::CurrentContext();
        const float black[4] = {0.0f, 0.0f, 0.0f, 1.0f};
        gpu->ClearRenderTargetView(m_layer->m_compositionBuffer->GetView(), black);
        gpu->ClearDepthStencilView(m_layer->m_depthStencil->GetView(), Gpu::CLEAR_DEPTH, 1.0f, 0);
    }

    void TearDown() override
    {
        m_manager->m_usedLayers.Clear();
        m_layer->ReleaseTargets();
        delete m_layer;
        D3D11::RenderDevice::CurrentContext()->ClearState();
        m_manager->BeginFrame();
        m_manager->Release();
        Orvane::Test::FwdGpuTest::TearDown();
    }

    // A white spot light at (0, 0, 1) shining away from the eye down the central ray, 40
    // degrees wide, reaching 1.2: only view rays within about 11 degrees of the centre cross
    // its cone.
    static Fwd::DeferredLightEntry Spot()
    {
        Fwd::DeferredLightEntry entry;
        entry.m_light.Init();
        entry.m_light.m_type = 2;
        entry.m_light.m_node = nullptr;
        entry.m_light.m_position = Core::Vector3(0.0f, 0.0f, 1.0f);
        entry.m_light.m_direction = Core::Vector3(0.0f, 0.0f, 1.0f);
        entry.m_light.m_outerConeAngle = 40.0f * 3.14159265f / 180.0f;
        entry.m_light.m_innerConeAngle = 30.0f * 3.14159265f / 180.0f;
        for (float& c : entry.m_light.m_colour)
            c = 1.0f;
        entry.m_light.m_intensity = 1.0f;
        entry.m_light.m_attenuation = 1.2f;
        entry.m_light.m_innerAttenuation = 0.0f;
        entry.m_light.m_falloffMode = 0;
        entry.m_light.m_scatteringIntensity = 1.0f;
        entry.m_light.m_shadowFar = 10.0f;
        return entry;
    }

    // The frame's queued jobs let go of, as the end of a frame does, before a node dies.
    void ReleaseQueuedJobs()
    {
        for (uint32_t i = 0; i < m_manager->GetRenderPassCount(); ++i)
            Fwd::ReleaseRenderJobs(m_manager->GetRenderPassAt(i)->m_preJobs);
    }

    std::array<float, 4> Texel(uint32_t x, uint32_t y)
    {
        const std::vector<float> floats = ReadFloats(m_layer->m_compositionBuffer->GetTexture()->GetTexture2D());
        const size_t at = (static_cast<size_t>(y) * kSize + x) * 4;
        std::array<float, 4> out = {-1, -1, -1, -1};
        if (floats.size() >= at + 4)
            for (int c = 0; c < 4; ++c)
                out[c] = floats[at + c];
        return out;
    }

    Fwd::RenderManager* m_manager = nullptr;
    Fwd::RenderContext m_context;
    Fwd::RenderLayer* m_layer = nullptr;
};

TEST_F(VolumetricGpuTest, ASpotLightInHazeBrightensOnlyThePixelsLookingThroughItsCone)
{
    Volumetric v;
    ASSERT_NE(v.GetDefaultShader(), nullptr);
    v.m_maxDepth = 3.0f;
    v.SetNumDepthSlices(64);
    v.m_smokiness = 0.0f;
    v.BeginAccumulation(m_context, m_layer);
    v.AccumulateLight(m_context, Spot());
    v.EndAccumulation(m_context, m_layer);
    m_context.m_currentRenderLayer = m_layer;
    v.Composite(m_context, 4.0f);
    EXPECT_EQ(v.GetAccumBuffer(), nullptr); // given back
    const std::array<float, 4> centre = Texel(32, 32);
    EXPECT_GT(centre[0], 0.02f);
    EXPECT_NEAR(centre[0], centre[2], 1e-3f);
    EXPECT_FLOAT_EQ(centre[3], 1.0f);
    for (auto [x, y] : {std::pair{1u, 1u}, {62u, 1u}, {1u, 62u}, {62u, 62u}, {2u, 32u}, {32u, 61u}, {16u, 32u}, {32u, 48u}}) {
        const std::array<float, 4> t = Texel(x, y);
        for (int c = 0; c < 3; ++c)
            EXPECT_LE(t[c], 1.0f / 255.0f) << x << ", " << y;
    }
}

// A white point light at (0, 0, 1) reaching 1.2, casting shadows, seen in haze through its
// six-face depth maps or its six-face variance maps. With an occluder 0.2 in front of the
// light on its +x side (the whole +x face), the pixels right of the centre, whose view rays
// pass the light on that side, composite darker than without it; those left of it see the
// same light either way.
TEST_F(VolumetricGpuTest, APointLightsShadowCubeDarkensTheHazeBehindAnOccluder)
{
    Fwd::DeferredLightEntry point = Spot();
    point.m_light.m_type = 1;
    point.m_light.m_castsShadows = 1;
    // What the shadow-map stage stores for an occluder at face-axis distance z: the depth
    // (near 0.002, far 2 x reach + 10; 1 where nothing was drawn), or the exponential
    // moments of the distance over the reach.
    const float n = 0.002f, f = 2.0f * 1.2f + 10.0f;
    const auto depthAt = [&](float z) { return f / (f - n) * (1.0f - n / z); };
    const auto momentsAt = [](float t) {
        double m[4];
        Fwd::EncodeEVSMMoments(t, Fwd::kEvsmPositiveExponent, Fwd::kEvsmNegativeExponent, m);
        return std::array<float, 4>{float(m[0]), float(m[1]), float(m[2]), float(m[3])};
    };
    const auto composite = [&](bool occluder, bool variance) {
        constexpr uint32_t kFace = 16;
        const uint32_t channels = variance ? 4 : 1;
        std::vector<std::vector<float>> faces(6);
        for (uint32_t face = 0; face < 6; ++face) {
            const bool occluded = occluder && face == 0;
            std::array<float, 4> texel = {occluded ? depthAt(0.2f) : 1.0f, 0.0f, 0.0f, 0.0f};
            if (variance)
                texel = momentsAt(occluded ? 0.2f / 1.201f : 1.0f);
            for (uint32_t i = 0; i < kFace * kFace; ++i)
                faces[face].insert(faces[face].end(), texel.begin(), texel.begin() + channels);
        }
        const void* slices[6];
        for (int i = 0; i < 6; ++i)
            slices[i] = faces[i].data();
        Gpu::Texture2DDesc desc;
        desc.Width = kFace;
        desc.Height = kFace;
        desc.MipLevels = 1;
        desc.ArraySize = 6;
        desc.Format = variance ? Gpu::FORMAT_R32G32B32A32_FLOAT : Gpu::FORMAT_R32_FLOAT;
        desc.BindFlags = Gpu::BIND_SHADER_RESOURCE;
        auto* maps = new D3D11::TextureArray();
        EXPECT_TRUE(maps->CreateFromDescPerSlice(desc, slices, kFace * 4 * channels, 0));
        MakeTargets(kSize, kSize);
        Volumetric v;
        v.m_maxDepth = 3.0f;
        v.SetNumDepthSlices(64);
        v.m_smokiness = 0.0f;
        v.BeginAccumulation(m_context, m_layer);
        TechniqueLog log;
        v.AccumulatePointLightShadowed(m_context, point, variance ? nullptr : maps, variance ? maps : nullptr);
        EXPECT_TRUE(log.Has(variance ? "AccumulatePointLightVarianceShadow" : "AccumulatePointLightShadow"));
        v.EndAccumulation(m_context, m_layer);
        m_context.m_currentRenderLayer = m_layer;
        v.Composite(m_context, 4.0f);
        maps->Release();
        return std::array<float, 2>{Texel(48, 32)[0], Texel(16, 32)[0]};
    };
    for (bool variance : {false, true}) {
        SCOPED_TRACE(variance ? "variance maps" : "depth maps");
        const std::array<float, 2> open = composite(false, variance);
        const std::array<float, 2> shadowed = composite(true, variance);
        EXPECT_GT(open[0], 0.05f);
        EXPECT_GT(open[1], 0.05f);
        EXPECT_LT(shadowed[0], open[0] * 0.8f) << open[0];
        EXPECT_NEAR(shadowed[1], open[1], 1.0f / 255.0f);
    }
}

// The spot light of Spot() casting shadows through an exponential variance map that the
// test fills with one occluder distance (light-space depth over the shadow range 10): haze
// in front of an occluder at 0.6 stays lit and only the part behind it darkens, so the
// centre composites between the open map and an occluder at 0.05, which darkens nearly all.
TEST_F(VolumetricGpuTest, ASpotLightsVarianceMapShadowsOnlyTheHazeBehindTheOccluder)
{
    Fwd::DeferredLightEntry spot = Spot();
    spot.m_light.m_castsShadows = 1;
    // World to (u, v, -, light depth): u = 0.5 + 0.5 x / (z - 1), v alike, depth z - 1.
    Core::Matrix4 transform;
    std::memset(transform.m, 0, sizeof(transform.m));
    transform.m[0][0] = 0.5f;
    transform.m[2][0] = 0.5f;
    transform.m[3][0] = -0.5f;
    transform.m[1][1] = 0.5f;
    transform.m[2][1] = 0.5f;
    transform.m[3][1] = -0.5f;
    transform.m[2][3] = 1.0f;
    transform.m[3][3] = -1.0f;
    spot.m_light.m_auxMatrix = transform;
    const auto composite = [&](float occluder) {
        D3D11::RenderTarget* map = Cache()->LockRenderTarget(16, 16, Gpu::FORMAT_R32G32B32A32_FLOAT, 1);
        EXPECT_NE(map, nullptr);
        if (!map)
            return -1.0f;
        double m[4];
        Fwd::EncodeEVSMMoments(occluder / 10.0f, Fwd::kEvsmPositiveExponent, Fwd::kEvsmNegativeExponent, m);
        const float moments[4] = {float(m[0]), float(m[1]), float(m[2]), float(m[3])};
        D3D11::RenderDevice::CurrentContext()->ClearRenderTargetView(map->GetView(), moments);
        MakeTargets(kSize, kSize);
        Volumetric v;
        v.m_maxDepth = 3.0f;
        v.SetNumDepthSlices(64);
        v.m_smokiness = 0.0f;
        v.BeginAccumulation(m_context, m_layer);
        TechniqueLog log;
        v.AccumulateSpotLightShadowed(m_context, spot, nullptr, map);
        EXPECT_TRUE(log.Has("AccumulateSpotLightVarianceShadow"));
        v.EndAccumulation(m_context, m_layer);
        m_context.m_currentRenderLayer = m_layer;
        v.Composite(m_context, 4.0f);
        Cache()->UnlockRenderTarget(map);
        return Texel(32, 32)[0];
    };
    const float open = composite(10.0f);
    const float behindMost = composite(0.6f);
    const float behindAll = composite(0.05f);
    EXPECT_GT(open, 0.05f);
    EXPECT_LT(behindMost, open * 0.95f) << open;
    EXPECT_GT(behindMost, behindAll * 1.25f + 1.0f / 255.0f) << behindAll;
}

TEST_F(VolumetricGpuTest, ANegativeUniformScatteringSubtracts)
{
    Volumetric v;
    ASSERT_NE(v.GetDefaultShader(), nullptr);
    v.m_maxDepth = 100.0f;
    v.SetNumDepthSlices(200);
    v.m_smokiness = 0.0f;
    v.BeginAccumulation(m_context, m_layer);
    v.EndAccumulation(m_context, m_layer);
    m_context.m_currentRenderLayer = m_layer;
    TechniqueLog log;
    v.Composite(m_context, -0.5f);
    EXPECT_TRUE(log.Has("CompositeToScreenSubtractive"));
    EXPECT_FALSE(log.Has("CompositeToScreen"));
    EXPECT_FLOAT_EQ(ParamFloat(*v.GetDefaultShader(), "UNIFORMAMOUNT"), 0.5f * 100.0f / 200.0f);

    // Without an accumulation texture or a current layer nothing is composited.
    log.m_names.clear();
    v.Composite(m_context, 1.0f);
    EXPECT_TRUE(log.m_names.empty());
}

TEST_F(VolumetricGpuTest, BuffersOfTheLayerAndTheConstantSmokeField)
{
    MakeTargets(3, 2);
    Volumetric v;
    v.m_smokiness = 0.0005f;
    v.BeginAccumulation(m_context, m_layer);
    ASSERT_NE(v.GetAccumBuffer(), nullptr);
    EXPECT_EQ(v.GetAccumBuffer()->GetElementCount(), 12u * 12u);
    EXPECT_EQ(v.m_targetWidth, 4u);
    EXPECT_EQ(v.m_targetHeight, 4u);
    D3D11::VolumeTexture* smoke = v.GetSmokinessTexture();
    ASSERT_NE(smoke, nullptr);
    const std::vector<uint8_t> bytes = ReadBack(smoke->GetTexture3D());
    ASSERT_EQ(bytes.size(), 4u * 4u * 4u * 2u);
    for (size_t i = 0; i < bytes.size(); i += 2) {
        uint16_t half = 0;
        std::memcpy(&half, &bytes[i], 2);
        EXPECT_EQ(half, 0x3C00) << i; // 1.0
    }
    v.EndAccumulation(m_context, m_layer);

    // With smoke the field is generated at a quarter of the view, 64 slices deep.
    MakeTargets(kSize, kSize);
    v.m_smokiness = 0.5f;
    TechniqueLog log;
    v.BeginAccumulation(m_context, m_layer);
    EXPECT_TRUE(log.Has("GenerateSmokiness"));
    ASSERT_NE(v.GetSmokinessTexture(), nullptr);
    EXPECT_EQ(v.GetSmokinessTexture()->GetDesc().Width, 16u);
    EXPECT_EQ(v.GetSmokinessTexture()->GetDesc().Depth, 64u);
    v.EndAccumulation(m_context, m_layer);
}

TEST_F(VolumetricGpuTest, SmokeTimeFollowsTheMode)
{
    Volumetric v;
    v.m_smokeSpeed = 2.0f;
    m_context.m_time = 10.0;
    m_context.m_deltaTime = 0.25;
    v.m_smokeTimeMode = 0;
    v.BeginAccumulation(m_context, m_layer);
    v.BeginAccumulation(m_context, m_layer);
    EXPECT_FLOAT_EQ(v.GetSmokeTime(m_context), 2.0f * 0.25f * 2.0f * 0.5f); // accumulated deltas
    EXPECT_FLOAT_EQ(ParamFloat(*v.GetDefaultShader(), "SMOKETIME"), 0.5f);
    v.m_smokeTimeMode = 1;
    EXPECT_FLOAT_EQ(v.GetSmokeTime(m_context), 2.0f * 10.0f * 0.5f); // locked to the document time
    v.EndAccumulation(m_context, m_layer);
}

TEST_F(VolumetricGpuTest, TechniquesThroughTheEffectAndTheShadowRange)
{
    Volumetric v;
    v.BeginAccumulation(m_context, m_layer);
    struct Case {
        int32_t type;
        bool shadowed;
        std::vector<std::string> selected;
    };
    const Case cases[] = {
        {1, false, {"CullPointLight", "AccumulatePointLight"}},
        {2, false, {"CullSpotLight", "AccumulateSpotLight"}},
        {3, false, {"CullAreaLight", "AccumulateAreaLight"}},
        {0, false, {}}, // directional: the effect has no such technique
        {2, true, {"CullSpotLight", "AccumulateSpotLightShadow"}},
    };
    D3D11::RenderTarget* shadowTarget = Cache()->LockRenderTarget(16, 16, Gpu::FORMAT_R32_FLOAT, 1);
    ASSERT_NE(shadowTarget, nullptr);
    for (const Case& c : cases) {
        Fwd::DeferredLightEntry light = Spot();
        light.m_light.m_type = c.type;
        TechniqueLog log;
        if (c.shadowed)
            v.AccumulateSpotLightShadowed(m_context, light, shadowTarget->GetTexture(), nullptr);
        else
            v.AccumulateLight(m_context, light);
        std::vector<std::string> selected;
        for (const std::string& n : log.m_names)
            if (n.rfind("Generate", 0) != 0) // the dispatch-argument generator's own
                selected.push_back(n);
        EXPECT_EQ(selected, c.selected) << c.type << (c.shadowed ? " shadowed" : "");
    }
    // No shadow maps: nothing. A shadow range at the near plane: nothing, logged once.
    {
        TechniqueLog log;
        v.AccumulateSpotLightShadowed(m_context, Spot(), nullptr, nullptr);
        EXPECT_TRUE(log.m_names.empty());
    }
    Orvane::Test::LogCapture capture;
    for (int i = 0; i < 2; ++i) {
        Fwd::DeferredLightEntry light = Spot();
        light.m_light.m_shadowFar = 0.01f;
        TechniqueLog log;
        v.AccumulateSpotLightShadowed(m_context, light, shadowTarget->GetTexture(), nullptr);
        EXPECT_FALSE(log.Has("AccumulateSpotLightShadow"));
    }
    EXPECT_EQ(v.GetDegenerateRangeCount(), 2u);
    size_t warnings = 0;
    for (const auto& record : capture.Records())
        warnings += record.text.find("shadow near plane") != std::string::npos ? 1 : 0;
    EXPECT_EQ(warnings, 1u);
    // The back projection of r = 10 reached the effect.
    Fwd::DeferredLightEntry light = Spot();
    v.AccumulateSpotLightShadowed(m_context, light, shadowTarget->GetTexture(), nullptr);
    float back[4] = {};
    v.GetDefaultShader()->GetParameterBySemantic("LIGHTBACKPROJECTPROPERTIES")->GetVariable()->GetRawValue(back, 0, 16);
    EXPECT_FLOAT_EQ(back[0], 10.0f / 9.99f);
    EXPECT_FLOAT_EQ(back[3], 10.0f);
    int32_t ortho = -1;
    v.GetDefaultShader()->GetParameterBySemantic("LIGHTISORTHOPROJECTION")->GetVariable()->GetRawValue(&ortho, 0, 4);
    EXPECT_EQ(ortho, 1); // the default projection's fourth diagonal element is 1
    light.m_light.m_shadowProjection.m[3][3] = 0.0f; // a perspective projection
    v.AccumulateSpotLightShadowed(m_context, light, shadowTarget->GetTexture(), nullptr);
    v.GetDefaultShader()->GetParameterBySemantic("LIGHTISORTHOPROJECTION")->GetVariable()->GetRawValue(&ortho, 0, 4);
    EXPECT_EQ(ortho, 0);
    v.EndAccumulation(m_context, m_layer);
    Cache()->UnlockRenderTarget(shadowTarget);
}

TEST_F(VolumetricGpuTest, TheNodeSubmitsItsSettingsAndTheLayerSlotNeverOutlivesIt)
{
    auto node = std::make_unique<Fwd::TiledVolumetricLightingNode>();
    m_manager->GetRenderPass(Fwd::RenderPass::kDeferredGBuffer);
    m_context.m_currentRenderLayer = m_layer;

    // Without the alpha pass nothing happens.
    node->Submit(m_context, *m_manager);
    EXPECT_EQ(m_layer->m_volumetricLighting, nullptr);
    Fwd::RenderPass* alpha = m_manager->GetRenderPass(Fwd::RenderPass::kAlpha);

    node->m_numDepthSlices = 0;
    node->m_sampleDensity.m_value = -1.0f;
    node->m_smokeTimeMode = 1;
    node->Submit(m_context, *m_manager);
    Volumetric& v = node->GetVolumetricLighting();
    EXPECT_EQ(v.m_numDepthSlices, 1u);
    EXPECT_EQ(v.m_sampleDensity, 0.0f);
    EXPECT_EQ(v.m_smokeTimeMode, 1);
    EXPECT_EQ(m_layer->m_volumetricLighting, &v);
    EXPECT_EQ(alpha->m_preJobs.GetCount(), 1u);
    ASSERT_EQ(m_manager->GetEffectDrawcallCount(), 1u);
    Fwd::EffectDrawcall* drawcall = m_manager->GetEffectDrawcallAt(0);
    EXPECT_EQ(drawcall->m_geometry, nullptr);
    EXPECT_EQ(drawcall->m_effect, nullptr);
    EXPECT_NE(drawcall->m_callback, nullptr);
    node->m_numDepthSlices = 1000;
    node->Submit(m_context, *m_manager);
    EXPECT_EQ(v.m_numDepthSlices, 512u);

    // The frame's start empties the slot; the node hangs it again when it submits.
    ++m_layer->m_usageRefCount; // as the frame that used it counted
    m_manager->BeginFrame();
    EXPECT_EQ(m_layer->m_volumetricLighting, nullptr);
    m_manager->AddUsedRenderLayer(m_layer);
    m_manager->GetRenderPass(Fwd::RenderPass::kDeferredGBuffer);
    m_manager->GetRenderPass(Fwd::RenderPass::kAlpha);
    node->Submit(m_context, *m_manager);
    EXPECT_EQ(m_layer->m_volumetricLighting, &v);

    // Destroying the node empties every slot that holds its object.
    Fwd::RenderLayer other;
    m_context.m_currentRenderLayer = &other;
    node->Submit(m_context, *m_manager);
    EXPECT_EQ(other.m_volumetricLighting, &v);
    ReleaseQueuedJobs();
    node.reset();
    EXPECT_EQ(m_layer->m_volumetricLighting, nullptr);
    EXPECT_EQ(other.m_volumetricLighting, nullptr);
}

TEST_F(VolumetricGpuTest, ALayerDestroyedFirstIsForgotten)
{
    auto node = std::make_unique<Fwd::TiledVolumetricLightingNode>();
    m_manager->GetRenderPass(Fwd::RenderPass::kDeferredGBuffer);
    m_manager->GetRenderPass(Fwd::RenderPass::kAlpha);
    auto layer = std::make_unique<Fwd::RenderLayer>();
    m_context.m_currentRenderLayer = layer.get();
    node->Submit(m_context, *m_manager);
    EXPECT_EQ(layer->m_volumetricLighting, &node->GetVolumetricLighting());
    layer.reset();
    m_context.m_currentRenderLayer = nullptr;
    ReleaseQueuedJobs();
    node.reset(); // must not touch the freed layer (sanitizer run)
}

} // namespace TiledVolumetricLightingTests
