// The deferred renderer's light records: the GPU record of a light, the sorting of the
// frame's lights into the light lists and the directional buffer, the area-light sample
// set, the release of the resources borrowed per light, and the light node's settings.
#include "FwdGpuTest.h"

#include "Core/Math/Matrix.h"
#include "Core/System/Log.h"
#include "d3d11/ConstantBuffer.h"
#include "d3d11/RenderDevice.h"
#include "d3d11/RenderTargetCache.h"
#include "d3d11/StructuredBuffer.h"
#include "fwd/DeferredRenderer.h"
#include "fwd/DualLevelBrickmap.h"
#include "fwd/LightNode.h"
#include "fwd/RenderContext.h"
#include "fwd/RenderManager.h"
#include "fwd/ShaderSharedStructures.h"
#include "fwd/SkyLightNode.h"
#include "platform/gpu/Context.h"
#include "platform/gpu/Format.h"
#include "platform/gpu/Resource.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace DeferredRendererLightsTests {

using namespace Orvane;

std::vector<std::string>* g_warnings = nullptr;

bool CollectWarnings(int level, const std::string& file, int, const std::string&, const std::string& text)
{
    if (g_warnings && level == 1 && file == "DeferredRenderer")
        g_warnings->push_back(text);
    return false;
}

// A frame's context with its render manager.
struct LightsFixture {
    LightsFixture() { context.m_renderManager = manager; }
    ~LightsFixture() { manager->Release(); }

    Scenegraph::LightRecord& Add(int32_t type, Fwd::RenderLayer* layer = nullptr)
    {
        Fwd::LightListEntry entry;
        entry.m_record.m_type = type;
        entry.m_lightLayer = layer;
        context.m_lights.PushBack(entry);
        return context.m_lights.At(context.m_lights.GetCount() - 1)->m_record;
    }

    Fwd::DeferredLight Pack(const Scenegraph::LightRecord& record)
    {
        Fwd::DeferredLightEntry entry;
        entry.Assign(record, nullptr);
        Fwd::DeferredLight out;
        std::memset(&out, 0xCD, sizeof(out));
        renderer.PackLight(out, entry, context);
        return out;
    }

    Fwd::RenderManager* manager = new Fwd::RenderManager();
    Fwd::RenderContext context;
    Fwd::DeferredRenderer renderer;
};

Core::BaseTexture* FakeTexture()
{
    return reinterpret_cast<Core::BaseTexture*>(uintptr_t(0x1000));
}

TEST(DeferredRendererLightsTest, PackLightWritesTheRecordsFields)
{
    LightsFixture f;
    Scenegraph::LightRecord light;
    light.m_type = Fwd::kLightTypeSpot;
    light.m_lightMatrix.SetTranslation(1.0f, 2.0f, 3.0f);
    light.m_shadowView.SetTranslation(-1.0f, -2.0f, -3.0f);
    light.m_shadowProjection.m[0][0] = 4.0f;
    light.m_auxMatrix.m[3][1] = 7.0f;
    light.m_position = Core::Vector3(1.0f, 2.0f, 3.0f);
    light.m_direction = Core::Vector3(0.0f, 0.0f, 2.0f);
    light.m_scale = Core::Vector3(2.0f, 3.0f, 4.0f);
    light.m_colour[0] = 0.5f;
    light.m_reverseColour[1] = 0.25f;
    light.m_ambientColour[3] = 1.0f;
    light.m_innerConeAngle = 0.5f;
    light.m_outerConeAngle = 1.0f;
    light.m_innerAttenuation = 2.0f;
    light.m_attenuation = 9.0f;
    light.m_castsShadows = 1;
    light.m_shadowSoftness = 0.75f;
    light.m_scatteringIntensity = 0.5f;
    light.m_shadowFar = 100.0f;
    light.m_meshLightData[0] = 0x0000000200000001ull;
    light.m_meshLightData[1] = 0x0000000800000004ull;

    const Fwd::DeferredLight out = f.Pack(light);
    // Back projection for a far distance of 100, near plane 0.01.
    EXPECT_NEAR(out.m_backProjectProperties[0], 1.0001f, 1e-6f);
    EXPECT_NEAR(out.m_backProjectProperties[1], -0.010001f, 1e-8f);
    EXPECT_FLOAT_EQ(out.m_backProjectProperties[2], 0.01f);
    EXPECT_FLOAT_EQ(out.m_backProjectProperties[3], 100.0f);
    // Matrices transposed: the translation row becomes the fourth column.
    EXPECT_FLOAT_EQ(out.m_worldTransform[0 * 4 + 3], 1.0f);
    EXPECT_FLOAT_EQ(out.m_worldTransform[2 * 4 + 3], 3.0f);
    EXPECT_FLOAT_EQ(out.m_viewTransform[1 * 4 + 3], -2.0f);
    EXPECT_FLOAT_EQ(out.m_shadowTransform[1 * 4 + 3], 7.0f);
    EXPECT_FLOAT_EQ(out.m_viewProjectionTransform[0], 4.0f);
    EXPECT_FLOAT_EQ(out.m_viewProjectionTransform[0 * 4 + 3], -4.0f);
    // The spot's view-to-local: the inverse of (half turn about y) x world maps the light's
    // position to the origin.
    const float* v = out.m_viewToLocalTransform;
    for (int row = 0; row < 3; ++row)
        EXPECT_NEAR(v[row * 4 + 0] * 1.0f + v[row * 4 + 1] * 2.0f + v[row * 4 + 2] * 3.0f + v[row * 4 + 3], 0.0f, 1e-5f);
    EXPECT_NEAR(v[0], -1.0f, 1e-6f);
    EXPECT_NEAR(v[2 * 4 + 2], -1.0f, 1e-6f);

    EXPECT_FLOAT_EQ(out.m_colour[0], 0.5f);
    EXPECT_FLOAT_EQ(out.m_shadowColour[1], 0.25f);
    EXPECT_FLOAT_EQ(out.m_ambientColour[3], 1.0f);
    EXPECT_FLOAT_EQ(out.m_position[2], 3.0f);
    EXPECT_FLOAT_EQ(out.m_direction[2], 1.0f);
    EXPECT_FLOAT_EQ(out.m_attenuationInner, 2.0f);
    EXPECT_FLOAT_EQ(out.m_attenuationOuter, 9.0f);
    EXPECT_FLOAT_EQ(out.m_coneAngleCosInner, std::cos(0.25f));
    EXPECT_FLOAT_EQ(out.m_coneAngleCosOuter, std::cos(0.5f));
    EXPECT_FLOAT_EQ(out.m_tanConeAngle, std::tan(0.5f));
    EXPECT_FLOAT_EQ(out.m_shadowAmount, 1.0f);
    EXPECT_FLOAT_EQ(out.m_shadowBluriness, 0.75f);
    EXPECT_EQ(out.m_lightType, 2u);
    EXPECT_FLOAT_EQ(out.m_scatterAmount, 0.25f);
    EXPECT_FLOAT_EQ(out.m_areaLightScale[2], 4.0f);
    EXPECT_FLOAT_EQ(out.m_invProjXY, 0.25f);
    EXPECT_EQ(out.m_flags, 0u);
    // No light node: every object.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(out.m_affectedObjectsMask[i], ~0u);
    EXPECT_EQ(out.m_bakedObjectIdsMask[0], 1u);
    EXPECT_EQ(out.m_bakedObjectIdsMask[1], 2u);
    EXPECT_EQ(out.m_bakedObjectIdsMask[2], 4u);
    EXPECT_EQ(out.m_bakedObjectIdsMask[3], 8u);
}

TEST(DeferredRendererLightsTest, PackLightEdgeCases)
{
    LightsFixture f;
    // Linear-space lighting scales both falloff powers by 2.2.
    {
        Scenegraph::LightRecord light;
        light.m_type = Fwd::kLightTypePoint;
        light.m_falloffPower = 1.5f;
        light.m_penumbraFalloffPower = 2.0f;
        EXPECT_FLOAT_EQ(f.Pack(light).m_falloffPower, 1.5f);
        f.manager->m_linearSpaceLighting = 1;
        const Fwd::DeferredLight out = f.Pack(light);
        EXPECT_FLOAT_EQ(out.m_falloffPower, 3.3f);
        EXPECT_FLOAT_EQ(out.m_penumbraFalloffPower, 4.4f);
        f.manager->m_linearSpaceLighting = 0;
    }
    // A mirrored world (determinant -1) gets the translation-only matrix; a zero direction
    // stays zero.
    {
        Scenegraph::LightRecord light;
        light.m_type = Fwd::kLightTypeSpot;
        light.m_lightMatrix.m[0][0] = -1.0f;
        light.m_lightMatrix.SetTranslation(1.0f, 2.0f, 3.0f);
        light.m_direction = Core::Vector3(0.0f, 0.0f, 0.0f);
        const Fwd::DeferredLight out = f.Pack(light);
        const float expected[16] = {1, 0, 0, -1, 0, 1, 0, -2, 0, 0, 1, -3, 0, 0, 0, 1};
        for (int i = 0; i < 16; ++i)
            EXPECT_FLOAT_EQ(out.m_viewToLocalTransform[i], expected[i]) << i;
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(out.m_direction[i], 0.0f);
    }
    // Omni-ambient colour is zero; cone cosines only for spots (the tangent for every type);
    // shadow volumes carry the inverse world matrix.
    {
        Scenegraph::LightRecord light;
        light.m_type = Fwd::kLightTypeOmniAmbient;
        light.m_colour[0] = light.m_colour[3] = 1.0f;
        light.m_outerConeAngle = 1.0f;
        light.m_lightMatrix.SetTranslation(5.0f, 0.0f, 0.0f);
        Fwd::DeferredLight out = f.Pack(light);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(out.m_colour[i], 0.0f);
        EXPECT_EQ(out.m_coneAngleCosOuter, 0.0f);
        EXPECT_FLOAT_EQ(out.m_tanConeAngle, std::tan(0.5f));
        EXPECT_FLOAT_EQ(out.m_worldTransform[3], 5.0f);
        light.m_type = Fwd::kLightTypeShadowVolume;
        out = f.Pack(light);
        EXPECT_FLOAT_EQ(out.m_colour[0], 1.0f);
        EXPECT_FLOAT_EQ(out.m_worldTransform[3], -5.0f);
    }
}

TEST(DeferredRendererLightsTest, PackLightFlagBits)
{
    LightsFixture f;
    Fwd::LightNode node;
    const struct {
        const char* name;
        std::function<void(Scenegraph::LightRecord&)> set;
        uint32_t flags;
    } cases[] = {
        {"baked shadows", [](auto& l) { l.m_lightFlag = 1; }, 0x1},
        {"inverse square", [](auto& l) { l.m_falloffMode = 2; }, 0x2},
        {"physically based", [](auto& l) { l.m_lightingModel = 1; }, 0x4},
        {"varying penumbra", [&](auto& l) { l.m_node = &node; node.m_penumbraSoftnessMode = 1; }, 0x8},
        {"turbulence", [](auto& l) { l.m_reservedMode = 1; }, 0x10},
        {"IES profile", [](auto& l) { l.m_iesTexture = FakeTexture(); }, 0x20},
        {"no cone attenuation", [](auto& l) { l.m_disableConeAttenuation = 1; }, 0x40},
        {"invert shadows", [](auto& l) { l.m_invertShadows = 1; }, 0x80},
        {"single sided", [](auto& l) { l.m_singleSided = 1; }, 0x100},
        {"no diffuse", [](auto& l) { l.m_applyDiffuse = 0; }, 0x400},
        {"no specular", [](auto& l) { l.m_applySpecular = 0; }, 0x800},
        {"shadow channel 8", [](auto& l) { l.m_reserved2 = 8; }, 0x80000},
        {"shadow channel 24", [](auto& l) { l.m_reserved2 = 24; }, 0x180000},
        {"a node without varying penumbra", [&](auto& l) { l.m_node = &node; node.m_penumbraSoftnessMode = 0; }, 0x0},
    };
    for (const auto& c : cases) {
        Scenegraph::LightRecord light;
        light.m_type = Fwd::kLightTypePoint;
        c.set(light);
        EXPECT_EQ(f.Pack(light).m_flags, c.flags) << c.name;
    }
}

struct Routed {
    uint32_t shadowMapped, unshadowed, area, scattering, sky, raytraced, directional;
    bool operator==(const Routed&) const = default;
};

Routed Counts(const Fwd::DeferredRenderer& r)
{
    return {r.m_shadowMappedLights.GetCount(), r.m_unshadowedLights.GetCount(), r.m_unshadowedAreaLights.GetCount(),
            r.m_scatteringLights.GetCount(),   r.m_skyLights.GetCount(),        r.m_raytracedLights.GetCount(),
            r.m_numDirectionalLights};
}

void PrintTo(const Routed& r, std::ostream* os)
{
    *os << "{shadowMapped " << r.shadowMapped << ", unshadowed " << r.unshadowed << ", area " << r.area
        << ", scattering " << r.scattering << ", sky " << r.sky << ", raytraced " << r.raytraced << ", directional "
        << r.directional << "}";
}

TEST(DeferredRendererLightsTest, CollectLightsRoutesEachLightByTypeAndShadowing)
{
    Fwd::LightNode restricted;
    Fwd::LightNode unrestricted;
    Fwd::LightNode target;
    restricted.m_affectedNodesInput.Connect(&target);
    const struct {
        const char* name;
        int32_t type;
        bool rayTracer;
        std::function<void(Scenegraph::LightRecord&)> set;
        Routed expected;
    } cases[] = {
        {"omni-ambient on every object", 4, false, [&](auto& l) { l.m_node = &unrestricted; }, {}},
        {"omni-ambient without node", 4, false, [](auto&) {}, {}},
        {"restricted omni-ambient", 4, false, [&](auto& l) { l.m_node = &restricted; }, {0, 1, 0, 0, 0, 0, 0}},
        {"unshadowed directional", 0, false, [](auto&) {}, {0, 0, 0, 0, 0, 0, 1}},
        {"shadowed directional, no ray tracer", 0, false, [](auto& l) { l.m_castsShadows = 1; },
         {0, 0, 0, 0, 0, 0, 1}},
        {"shadowed directional, ray tracer", 0, true, [](auto& l) { l.m_castsShadows = 1; }, {0, 0, 0, 0, 0, 1, 0}},
        {"projected directional", 0, false, [](auto& l) { l.m_projectionTexture = FakeTexture(); },
         {0, 0, 0, 0, 0, 1, 0}},
        {"shadowed point, scatter 0.5", 1, false,
         [](auto& l) {
             l.m_castsShadows = 1;
             l.m_scatteringIntensity = 0.5f;
         },
         {1, 0, 0, 1, 0, 0, 0}},
        {"ray-traced point", 1, true,
         [](auto& l) {
             l.m_castsShadows = 1;
             l.m_shadowMapType = 6;
         },
         {0, 0, 0, 0, 0, 1, 0}},
        {"ray-traced type without ray tracer", 1, false,
         [](auto& l) {
             l.m_castsShadows = 1;
             l.m_shadowMapType = 6;
         },
         {1, 0, 0, 0, 0, 0, 0}},
        {"unshadowed spot, tiny scatter", 2, false, [](auto& l) { l.m_scatteringIntensity = 1e-6f; },
         {0, 1, 0, 0, 0, 0, 0}},
        {"unshadowed spot, scatter", 2, false, [](auto& l) { l.m_scatteringIntensity = 0.5f; },
         {0, 1, 0, 1, 0, 0, 0}},
        {"unshadowed area", 3, false, [](auto&) {}, {0, 0, 1, 0, 0, 0, 0}},
        {"area of type 6, ray tracer", 3, true, [](auto& l) { l.m_shadowMapType = 6; }, {0, 0, 0, 0, 0, 1, 0}},
        {"area of type 6, no ray tracer", 3, false, [](auto& l) { l.m_shadowMapType = 6; },
         {1, 0, 0, 0, 0, 0, 0}},
        {"envmap light", 5, false, [](auto&) {}, {1, 0, 0, 0, 0, 0, 0}},
        {"hemisphere light", 6, false, [](auto&) {}, {1, 0, 0, 0, 0, 0, 0}},
        {"multi-point light", 7, false, [](auto&) {}, {1, 0, 0, 0, 0, 0, 0}},
        {"mesh-area light", 8, false, [](auto&) {}, {1, 0, 0, 0, 0, 0, 0}},
        {"sky light", 9, false, [](auto&) {}, {0, 0, 0, 0, 1, 0, 0}},
        {"shadowed sky light", 9, false, [](auto& l) { l.m_castsShadows = 1; }, {1, 0, 0, 0, 0, 0, 0}},
        {"shadow volume, shadowed and scattering", 10, true,
         [](auto& l) {
             l.m_castsShadows = 1;
             l.m_shadowMapType = 6;
             l.m_scatteringIntensity = 0.5f;
         },
         {0, 1, 0, 0, 0, 0, 0}},
    };
    Fwd::DualLevelBrickmap brickMap;
    for (const auto& c : cases) {
        LightsFixture f;
        c.set(f.Add(c.type));
        f.context.m_brickMap = c.rayTracer ? &brickMap : nullptr;
        f.renderer.CollectLights(f.context);
        EXPECT_EQ(Counts(f.renderer), c.expected) << c.name;
    }
}

TEST(DeferredRendererLightsTest, CollectLightsCopiesRecordsAndKeepsTheListsStorage)
{
    LightsFixture f;
    auto* layer = reinterpret_cast<Fwd::RenderLayer*>(uintptr_t(0x2000));
    for (int i = 0; i < 20; ++i) {
        Scenegraph::LightRecord& light = f.Add(Fwd::kLightTypePoint, i == 3 ? layer : nullptr);
        light.m_falloffPower = static_cast<float>(i);
        light.m_shadowGridSize = 48;
    }
    f.renderer.CollectLights(f.context);
    ASSERT_EQ(f.renderer.m_unshadowedLights.GetCount(), 20u);
    EXPECT_EQ(f.renderer.m_unshadowedLights.GetCapacity(), 32u);
    const Fwd::DeferredLightEntry& entry = *f.renderer.m_unshadowedLights.At(3);
    EXPECT_EQ(entry.m_light.m_falloffPower, 3.0f);
    EXPECT_EQ(entry.m_lightLayer, layer);
    EXPECT_EQ(entry.m_light.m_reserved0, 48 * 48); // the secondary resolution's square
    for (uint32_t s = 0; s < Fwd::DeferredLightEntry::kResourceSlots; ++s)
        EXPECT_EQ(entry.GetResource(s), nullptr);

    // The next frame starts the lists again and keeps their storage.
    f.context.m_lights.Clear();
    f.Add(Fwd::kLightTypeSky);
    f.renderer.CollectLights(f.context);
    EXPECT_EQ(f.renderer.m_unshadowedLights.GetCount(), 0u);
    EXPECT_EQ(f.renderer.m_unshadowedLights.GetCapacity(), 32u);
    EXPECT_EQ(f.renderer.m_skyLights.GetCount(), 1u);
}

TEST(DeferredRendererLightsTest, AreaLightSamplesFillEveryCellOnceTheSameOnEveryRun)
{
    float a[256][4];
    float b[256][4];
    Fwd::DeferredRenderer::FillAreaLightSamples(a);
    Fwd::DeferredRenderer::FillAreaLightSamples(b);
    EXPECT_EQ(std::memcmp(a, b, sizeof(a)), 0);
    std::set<int> cells;
    bool shuffled = false;
    for (int s = 0; s < 256; ++s) {
        const int k = static_cast<int>(std::floor((a[s][0] + 1.0f) * 8.0f));
        const int j = static_cast<int>(std::floor((a[s][1] + 1.0f) * 8.0f));
        ASSERT_TRUE(k >= 0 && k < 16 && j >= 0 && j < 16) << s;
        EXPECT_LE(std::fabs(a[s][0] - ((k + 0.5f) * 0.125f - 1.0f)), 0.05f) << s;
        EXPECT_LE(std::fabs(a[s][1] - ((j + 0.5f) * 0.125f - 1.0f)), 0.05f) << s;
        EXPECT_EQ(a[s][2], 0.0f);
        EXPECT_EQ(a[s][3], 0.0f);
        cells.insert(j * 16 + k);
        shuffled = shuffled || j * 16 + k != s;
    }
    EXPECT_EQ(cells.size(), 256u);
    EXPECT_TRUE(shuffled);
}

TEST(DeferredRendererLightsTest, LightNodeSettingsAndMembership)
{
    Fwd::LightNode light;
    Fwd::LightNode other;
    EXPECT_EQ(light.FindEnvelope("Light Z Bias"), &light.m_lightZBias);
    EXPECT_FALSE(light.m_postFilter);
    EXPECT_EQ(light.m_penumbraSoftnessMode, 0);
    EXPECT_EQ(light.m_shadowMapType, 0);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(light.GetBakedObjectMask()[i], 0u);
    EXPECT_TRUE(light.IsKindOf(Fwd::LightNode::m_nodeTypeId));
    Fwd::SkyLightNode sky;
    EXPECT_TRUE(sky.IsKindOf(Fwd::SkyLightNode::m_nodeTypeId));
    EXPECT_FALSE(sky.IsKindOf(Fwd::LightNode::m_nodeTypeId));
    Fwd::RenderContext context;
    Fwd::DeferredLightEntry entry;
    EXPECT_EQ(light.GenerateMeshLights(context, entry), nullptr);
    EXPECT_EQ(light.GetPointCacheNode(context), nullptr);

    // Membership in a node's affected and excluded light lists.
    const struct {
        const char* name;
        std::vector<Fwd::LightNode*> affected, excluded;
        bool accepts;
    } cases[] = {
        {"both empty", {}, {}, true},
        {"excluded", {}, {&light}, false},
        {"affected", {&other, &light}, {}, true},
        {"others affected", {&other}, {}, false},
        {"affected and excluded", {&light}, {&light}, false},
        {"others excluded", {}, {&other}, true},
    };
    for (const auto& c : cases) {
        Core::NodeInput affected("Affected Lights", 1000);
        Core::NodeInput excluded("Excluded Lights", 1000);
        for (Fwd::LightNode* n : c.affected)
            affected.Connect(n);
        for (Fwd::LightNode* n : c.excluded)
            excluded.Connect(n);
        EXPECT_EQ(light.AffectsNode(affected, excluded), c.accepts) << c.name;
    }
}

using DeferredRendererLightsGpuTest = Test::FwdGpuTest;

std::vector<uint8_t> ReadConstantBuffer(D3D11::ConstantBuffer& buffer)
{
    const uint32_t size = static_cast<uint32_t>(buffer.GetSize());
    std::vector<uint8_t> bytes(size);
    auto* staging = new D3D11::StructuredBuffer();
    if (staging->CreateStaging(size / 16, 16)) {
        D3D11::RenderDevice::CurrentContext()->CopyResource(staging->GetBuffer(), buffer.GetBuffer());
        if (const void* data = staging->LockRead(true)) {
            std::memcpy(bytes.data(), data, size);
            staging->Unlock();
        }
    }
    staging->Release();
    return bytes;
}

TEST_F(DeferredRendererLightsGpuTest, DirectionalLightsFillTheBufferUpTo128WithOneWarning)
{
    LightsFixture f;
    if (!f.renderer.m_directionalLightBuffer) {
        f.renderer.m_directionalLightBuffer = new D3D11::ConstantBuffer();
        ASSERT_TRUE(f.renderer.m_directionalLightBuffer->Create(sizeof(Fwd::DirectionalLightBufferStruct)));
    }
    Fwd::LightNode node;
    node.m_bakedObjectMask[2] = 0x40;
    for (int i = 0; i < 130; ++i) {
        Scenegraph::LightRecord& light = f.Add(Fwd::kLightTypeDirectional);
        light.m_colour[0] = static_cast<float>(i);
        light.m_reverseColour[2] = 0.5f;
        light.m_direction = Core::Vector3(0.0f, -3.0f, 4.0f);
        light.m_applySpecular = i != 1;
        light.m_applyDiffuse = i != 2;
        light.m_node = i == 3 ? &node : nullptr;
    }
    std::vector<std::string> warnings;
    g_warnings = &warnings;
    Core::AddLogListener(CollectWarnings);
    f.renderer.CollectLights(f.context);
    Core::RemoveLogListener(CollectWarnings);
    g_warnings = nullptr;
    EXPECT_EQ(f.renderer.m_numDirectionalLights, 128u);
    EXPECT_EQ(warnings.size(), 1u);

    const std::vector<uint8_t> bytes = ReadConstantBuffer(*f.renderer.m_directionalLightBuffer);
    ASSERT_GE(bytes.size(), sizeof(Fwd::DirectionalLightBufferStruct));
    Fwd::DirectionalLightBufferStruct b;
    std::memcpy(&b, bytes.data(), sizeof(b));
    EXPECT_EQ(b.m_numDirectionalLights, 128u);
    EXPECT_FLOAT_EQ(b.m_directionalLights[127].m_colour[0], 127.0f);
    EXPECT_FLOAT_EQ(b.m_directionalLights[0].m_shadowColour[2], 0.5f);
    EXPECT_FLOAT_EQ(b.m_directionalLights[0].m_direction[1], -0.6f);
    EXPECT_FLOAT_EQ(b.m_directionalLights[0].m_direction[2], 0.8f);
    EXPECT_EQ(b.m_directionalLights[0].m_shadowFadeAmount, 0.0f);
    EXPECT_EQ(b.m_directionalLights[0].m_flags, 0u);
    EXPECT_EQ(b.m_directionalLights[1].m_flags, Fwd::kLightFlagNoSpecular);
    EXPECT_EQ(b.m_directionalLights[2].m_flags, Fwd::kLightFlagNoDiffuse);
    EXPECT_EQ(b.m_directionalLights[0].m_affectedObjectsMask[1], ~0u);
    EXPECT_EQ(b.m_directionalLights[0].m_bakedObjectIdsMask[2], 0u);
    EXPECT_EQ(b.m_directionalLights[3].m_bakedObjectIdsMask[2], 0x40u);
    f.renderer.m_directionalLightBuffer->Release();
    f.renderer.m_directionalLightBuffer = nullptr;
}

TEST_F(DeferredRendererLightsGpuTest, AreaLightSampleBufferHoldsTheSamples)
{
    D3D11::ConstantBuffer* buffer = Fwd::DeferredRenderer::CreateAreaLightSampleBuffer();
    ASSERT_NE(buffer, nullptr);
    const std::vector<uint8_t> bytes = ReadConstantBuffer(*buffer);
    float samples[256][4];
    Fwd::DeferredRenderer::FillAreaLightSamples(samples);
    ASSERT_GE(bytes.size(), sizeof(samples));
    EXPECT_EQ(std::memcmp(bytes.data(), samples, sizeof(samples)), 0);
    buffer->Release();
}

TEST_F(DeferredRendererLightsGpuTest, ReleaseLightResourcesGivesEverySlotBack)
{
    D3D11::RenderTargetCache* cache = Cache();
    ASSERT_NE(cache, nullptr);
    LightsFixture f;
    f.Add(Fwd::kLightTypePoint).m_castsShadows = 1;
    f.Add(Fwd::kLightTypeArea).m_castsShadows = 1;
    f.Add(Fwd::kLightTypeSpot);
    f.renderer.CollectLights(f.context);
    ASSERT_EQ(f.renderer.m_shadowMappedLights.GetCount(), 2u);

    // The shadow stages' borrowing, across slots and kinds.
    Fwd::DeferredLightEntry& first = *f.renderer.m_shadowMappedLights.At(0);
    Fwd::DeferredLightEntry& second = *f.renderer.m_shadowMappedLights.At(1);
    first.SetResource(0, cache->LockRenderTarget(64, 64, Gpu::FORMAT_R32G32_FLOAT, 1));
    first.SetResource(7, cache->LockTextureArray(64, 64, 6, Gpu::FORMAT_R32_FLOAT, Gpu::FORMAT_R32_FLOAT, true, 1,
                                                 false, 0, 0));
    first.SetResource(19, cache->LockStructuredBuffer(16, 16, false, true));
    second.SetResource(3, cache->LockTexture(64, 64, Gpu::FORMAT_R32G32_FLOAT, Gpu::FORMAT_R32G32_FLOAT, 1, true,
                                            Gpu::FORMAT_R32G32_FLOAT));
    second.SetResource(4, cache->LockDepthStencil(64, 64, Gpu::FORMAT_D24_UNORM_S8_UINT, 1));
    const auto lockedCount = [&] {
        int locked = 0;
        for (uint32_t kind = 0; kind < D3D11::RenderTargetCache::kKindCount; ++kind)
            for (const D3D11::RenderTargetCache::CacheEntry* e :
                 cache->GetEntries(static_cast<D3D11::RenderTargetCache::Kind>(kind)))
                locked += e->lockCount;
        return locked;
    };
    EXPECT_EQ(lockedCount(), 5);
    f.renderer.ReleaseLightResources();
    EXPECT_EQ(lockedCount(), 0);
    for (uint32_t s = 0; s < Fwd::DeferredLightEntry::kResourceSlots; ++s) {
        EXPECT_EQ(first.GetResource(s), nullptr);
        EXPECT_EQ(second.GetResource(s), nullptr);
    }

    // The next CollectLights gives back what the frame still held.
    f.renderer.m_shadowMappedLights.At(0)->SetResource(2, cache->LockRenderTarget(64, 64, Gpu::FORMAT_R32G32_FLOAT, 1));
    EXPECT_EQ(lockedCount(), 1);
    f.renderer.CollectLights(f.context);
    EXPECT_EQ(lockedCount(), 0);
}

} // namespace DeferredRendererLightsTests
