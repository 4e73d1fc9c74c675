// The lighting kernels of the deferred renderer driven directly over a 64 x 64 G-buffer:
// every technique exists; point, spot, directional and area lights, rim light and the
// shadowed kernels give what the program's mirror of the lighting model gives.
#include "fwd/DeferredRenderer.h"

#include "Core/Math/Half.h"
#include "Core/Math/Matrix.h"
#include "d3d11/ConstantBuffer.h"
#include "d3d11/DrawIndirectArgumentBuffer.h"
#include "d3d11/GenerateDrawCall.h"
#include "d3d11/RawBuffer.h"
#include "d3d11/RenderTargetCache.h"
#include "d3d11/ShaderParam.h"
#include "d3d11/StructuredBuffer.h"
#include "d3d11/Texture.h"
#include "fwd/BaseShader.h"
#include "fwd/DeferredLightingModel.h"
#include "fwd/DeferredTileLayout.h"
#include "fwd/RenderContext.h"
#include "fwd/RenderLayer.h"
#include "fwd/RenderManager.h"
#include "fwd/ShaderSharedStructures.h"
#include "platform/gpu/Context.h"
#include "platform/gpu/Format.h"
#include "platform/gpu/Resource.h"

#include "FwdGpuTest.h"
#include "GBufferTestWriter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace DeferredLightingKernelsTests {

namespace Fwd = Orvane::Fwd;
namespace D3D11 = Orvane::D3D11;
namespace Core = Orvane::Core;
namespace Gpu = Orvane::Gpu;

using Vec = Core::Vector3;

// ---------------------------------------------------------------------------------------
// The floor: a 64 x 64 layer seen by an orthographic camera 10 units above y = 0, looking
// down, x and z of -4..4 across the image (pixel column to x, row 0 at z = 4). Every pixel
// holds the floor: normal +y, material 0, at device depth 0.45.
// ---------------------------------------------------------------------------------------

constexpr uint32_t kSize = 64;
constexpr float kHalfWidth = 4.0f;
constexpr float kCameraHeight = 10.0f;
constexpr float kNear = 1.0f;
constexpr float kFar = 21.0f;

struct FloorMaterial {
    Vec albedo{0.8f, 0.6f, 0.4f};
    float metallicness = 0.25f;
    float roughness = 0.5f;
    float specularity = 0.5f;
};

// World position of the floor under a pixel centre.
Vec FloorPosition(uint32_t x, uint32_t y)
{
    const float u = (static_cast<float>(x) + 0.5f) / kSize;
    const float v = (static_cast<float>(y) + 0.5f) / kSize;
    return {kHalfWidth * (2.0f * u - 1.0f), 0.0f, kHalfWidth * (1.0f - 2.0f * v)};
}

// A light record with everything zero but the type, colour and flags.
Fwd::DeferredLight MakeLight(uint32_t type, Vec colour, uint32_t flags = 0)
{
    Fwd::DeferredLight light;
    std::memset(&light, 0, sizeof(light));
    light.m_lightType = type;
    light.m_colour[0] = colour.x;
    light.m_colour[1] = colour.y;
    light.m_colour[2] = colour.z;
    light.m_colour[3] = 1.0f;
    light.m_flags = flags;
    light.m_shadowAmount = 1.0f;
    for (float* m : {light.m_worldTransform, light.m_viewTransform, light.m_viewProjectionTransform})
        for (int i = 0; i < 4; ++i)
            m[i * 5] = 1.0f;
    return light;
}

void SetPosition(Fwd::DeferredLight& light, Vec p)
{
    light.m_position[0] = p.x;
    light.m_position[1] = p.y;
    light.m_position[2] = p.z;
    // The stored world matrix is transposed: the translation is its fourth column.
    light.m_worldTransform[3] = p.x;
    light.m_worldTransform[7] = p.y;
    light.m_worldTransform[11] = p.z;
}

void SetDirection(Fwd::DeferredLight& light, Vec d)
{
    d.Normalise();
    light.m_direction[0] = d.x;
    light.m_direction[1] = d.y;
    light.m_direction[2] = d.z;
}

class LightingKernelsGpuTest : public Orvane::Test::FwdGpuTest {
protected:
    void SetUp() override
    {
        Orvane::Test::FwdGpuTest::SetUp();
        m_manager = new Fwd::RenderManager();
        m_manager->m_deferredShading = 1;
        m_context.m_renderManager = m_manager;
        m_context.m_outputRect = Fwd::PixelRect{0, 0, kSize, kSize};
        m_context.m_viewportRect = m_context.m_outputRect;
        // View: right +x, up +z, forward -y, eye at (0, 10, 0); orthographic projection.
        Core::Matrix4 view;
        const float rows[4][4] = {{1, 0, 0, 0}, {0, 0, -1, 0}, {0, 1, 0, 0}, {0, 0, kCameraHeight, 1}};
        std::memcpy(view.m, rows, sizeof(rows));
        Core::Matrix4 projection;
        const float p[4][4] = {{1.0f / kHalfWidth, 0, 0, 0},
                               {0, 1.0f / kHalfWidth, 0, 0},
                               {0, 0, 1.0f / (kFar - kNear), 0},
                               {0, 0, -kNear / (kFar - kNear), 1}};
        std::memcpy(projection.m, p, sizeof(p));
        m_context.m_view = view;
        m_context.m_projection = projection;
        m_context.m_eyePosition = m_eye;
        m_context.UpdateViewProjectionMatrices();
        m_layer = new Fwd::RenderLayer();
        m_layer->m_deferred = 1;
        m_layer->m_useLighting = 1;
        m_manager->m_usedLayers.PushBack(m_layer);
        m_renderer = new Fwd::DeferredRenderer();
    }

    void TearDown() override
    {
        m_manager->m_usedLayers.Clear();
        m_layer->m_materialParametersBuffer = nullptr;
        m_layer->ReleaseTargets();
        m_layer->ReleaseGBuffer();
        delete m_layer;
        for (Core::RefCounter* r : m_owned)
            r->Release();
        D3D11::RenderDevice::CurrentContext()->ClearState();
        delete m_renderer;
        m_manager->BeginFrame();
        m_manager->Release();
        Orvane::Test::FwdGpuTest::TearDown();
    }

    // Writes the floor (normals per pixel from `normalOf` when given), the material buffer
    // and the tile lists; the lighting buffer starts at 0.
    void PrepareFloor(const FloorMaterial& m, const std::function<Vec(uint32_t, uint32_t)>& normalOf = nullptr)
    {
        m_material = m;
        m_normalOf = normalOf;
        std::vector<Fwd::GBufferTestValue> values(kSize * kSize);
        for (uint32_t y = 0; y < kSize; ++y)
            for (uint32_t x = 0; x < kSize; ++x) {
                Fwd::GBufferTestValue v = Orvane::Test::MakeGBufferValue(m.albedo.x, m.albedo.y, m.albedo.z, true);
                const Vec n = Normal(x, y);
                v.m_normal[0] = n.x;
                v.m_normal[1] = n.y;
                v.m_normal[2] = n.z;
                v.m_specular[0] = m.metallicness;
                v.m_specular[1] = m.roughness;
                v.m_specular[2] = m.specularity;
                v.m_depth = (kCameraHeight - kNear) / (kFar - kNear);
                values[y * kSize + x] = v;
            }
        const float background[4] = {0, 0, 0, 0};
        Orvane::Test::WriteTestGBuffer(*m_device, *m_layer, kSize, 1, values, float(kSize), float(kSize), background);
        if (!m_layer->m_materialParametersBuffer) {
            auto* materials = new D3D11::StructuredBuffer();
            ASSERT_TRUE(materials->Create(1, sizeof(Fwd::MaterialProperties), false, false, &m_rimMaterial));
            m_owned.push_back(materials);
            m_layer->m_materialParametersBuffer = materials;
        }
        // Positions are reconstructed over the G-buffer, not over the device's viewport.
        m_device->SetViewportRect(0, 0, 4 * kSize, 3 * kSize);
        m_renderer->GenerateTileLists(m_context);
        ASSERT_NE(m_layer->m_tileInfoBuffer, nullptr);
        ASSERT_NE(m_layer->m_msaaLightingBuffer, nullptr);
    }

    Vec Normal(uint32_t x, uint32_t y) const
    {
        Vec n = m_normalOf ? m_normalOf(x, y) : Vec{0.0f, 1.0f, 0.0f};
        n.Normalise();
        return n;
    }

    // The model's surface at a pixel.
    Fwd::DeferredShadingInput Surface(uint32_t x, uint32_t y) const
    {
        Fwd::DeferredShadingInput s;
        s.m_albedo = m_material.albedo;
        s.m_metallicness = m_material.metallicness;
        s.m_roughness = m_material.roughness;
        s.m_specularity = m_material.specularity;
        s.m_normal = Normal(x, y);
        Vec v = m_eye - FloorPosition(x, y);
        v.Normalise();
        s.m_view = v;
        return s;
    }

    void ClearLighting() { m_layer->m_msaaLightingBuffer->ClearUAV(0); }

    // The light in the lighting buffer at a pixel (sample 0).
    Vec Lighting(uint32_t x, uint32_t y)
    {
        if (m_lighting.empty())
            m_lighting = ReadBuffer(*m_layer->m_msaaLightingBuffer);
        const uint32_t element = Fwd::GetLightingElement(0, Fwd::GetTilePixelIndex(x, y, kSize / 8), kSize * kSize);
        uint32_t w[2] = {};
        if (m_lighting.size() >= (element + 1) * 8u)
            std::memcpy(w, m_lighting.data() + element * 8u, 8);
        return {Core::HalfToFloat(uint16_t(w[0] & 0xFFFF)), Core::HalfToFloat(uint16_t(w[1] & 0xFFFF)),
                Core::HalfToFloat(uint16_t(w[0] >> 16))};
    }

    // Binds the layer's buffers to an effect.
    Fwd::BaseShader* Bind(Fwd::DeferredRenderer::EffectSlot& slot)
    {
        Fwd::BaseShader* shader = slot.Use();
        if (shader)
            m_layer->BindBuffers(m_context, *shader);
        return shader;
    }

    // A structured buffer of light records bound as "DeferredLightBuffer" with its count.
    void BindLightBuffer(Fwd::BaseShader& shader, const std::vector<Fwd::DeferredLight>& lights)
    {
        auto* buffer = new D3D11::StructuredBuffer();
        ASSERT_TRUE(buffer->Create(static_cast<uint32_t>(lights.size()), sizeof(Fwd::DeferredLight), false, false,
                                   lights.data()));
        m_owned.push_back(buffer);
        shader.GetParameterByName("DeferredLightBuffer")->SetStructuredBuffer(buffer);
        shader.SetBySemantic("NUMDEFERREDLIGHTS", static_cast<uint32_t>(lights.size()));
    }

    // Culls with technique `cull` of the tile effect into a job buffer, then dispatches
    // `light` of `lighting` once per job; returns the jobs written.
    // With a fold width the lighting runs as fold x 9 groups (more than the 64 tiles) with
    // "DISPATCHFOLDWIDTH" set, as a folded indirect dispatch would.
    std::vector<Fwd::LightTileJob> CullAndLight(const char* cull, Fwd::BaseShader& lighting, const char* light,
                                                uint32_t fold = 0)
    {
        m_lighting.clear();
        Fwd::BaseShader* tile = m_renderer->m_tileCullingShader.Use();
        const uint32_t tiles = (kSize / 8) * (kSize / 8);
        D3D11::StructuredBuffer* jobs = Cache()->LockStructuredBuffer(tiles, sizeof(Fwd::LightTileJob), false, true);
        D3D11::RawBuffer* count = Cache()->LockRawBuffer(16);
        EXPECT_NE(jobs, nullptr);
        EXPECT_NE(count, nullptr);
        if (!jobs || !count || !tile)
            return {};
        jobs->ResetCounter();
        tile->SetBySemantic("RWLIGHTTILEJOBBUFFER", jobs->GetUAV());
        EXPECT_TRUE(tile->SelectTechnique(tile->GetTechniqueByName(cull))) << cull;
        tile->DispatchComputeIndirect(m_context, *m_layer->GetTileDispatchArgs());
        jobs->CopyCounterToRawBuffer(count);
        m_renderer->m_dispatchArgs->UpdateCountBuffer(jobs);
        lighting.SetBySemantic("LIGHTTILEJOBBUFFER", jobs);
        if (D3D11::ShaderParam* p = lighting.GetParameterBySemantic("LIGHTTILEJOBCOUNTBUFFER"))
            p->SetRawBuffer(count);
        EXPECT_TRUE(lighting.SelectTechnique(lighting.GetTechniqueByName(light))) << light;
        if (fold) {
            lighting.SetBySemantic("DISPATCHFOLDWIDTH", fold);
            lighting.DispatchCompute(m_context, fold, 9, 1);
            lighting.SetBySemantic("DISPATCHFOLDWIDTH", static_cast<uint32_t>(Fwd::kDispatchFoldLimit));
        } else {
            lighting.DispatchComputeIndirect(m_context, *m_renderer->m_dispatchArgs);
        }
        lighting.SetBySemantic("LIGHTTILEJOBBUFFER", static_cast<D3D11::StructuredBuffer*>(nullptr));
        tile->SetBySemantic("RWLIGHTTILEJOBBUFFER", static_cast<Gpu::UnorderedAccessView*>(nullptr));

        const std::vector<uint8_t> countBytes = ReadWords(*count, 16);
        uint32_t n = 0;
        std::memcpy(&n, countBytes.data(), 4);
        std::vector<Fwd::LightTileJob> out;
        const std::vector<uint8_t> bytes = ReadBuffer(*jobs);
        for (uint32_t i = 0; i < n && (i + 1) * sizeof(Fwd::LightTileJob) <= bytes.size(); ++i) {
            Fwd::LightTileJob job;
            std::memcpy(&job, bytes.data() + i * sizeof(job), sizeof(job));
            out.push_back(job);
        }
        Cache()->UnlockStructuredBuffer(jobs);
        Cache()->UnlockRawBuffer(count);
        return out;
    }

    static std::vector<uint8_t> ReadWords(const D3D11::RawBuffer& raw, uint32_t bytes)
    {
        std::vector<uint8_t> out(bytes, 0xEE);
        auto* staging = new D3D11::StructuredBuffer();
        if (staging->CreateStaging(bytes / 4, 4)) {
            D3D11::RenderDevice::CurrentContext()->CopyResource(staging->GetBuffer(), raw.GetBuffer());
            if (const void* data = staging->LockRead(true)) {
                std::memcpy(out.data(), data, bytes);
                staging->Unlock();
            }
        }
        staging->Release();
        return out;
    }

    // Lights every tile with one unshadowed light through the batch kernels.
    std::vector<Fwd::LightTileJob> LightWithBatch(const std::vector<Fwd::DeferredLight>& lights, uint32_t mask,
                                                  uint32_t fold = 0)
    {
        Fwd::BaseShader* tile = Bind(m_renderer->m_tileCullingShader);
        Fwd::BaseShader* lighting = Bind(m_renderer->m_deferredLightingShader);
        EXPECT_TRUE(tile && lighting);
        if (!tile || !lighting)
            return {};
        BindLightBuffer(*tile, lights);
        BindLightBuffer(*lighting, lights);
        tile->SetBySemantic("AFFECTINGTILEDLIGHTMASK", mask);
        return CullAndLight("EvaluateVisibleLightsPerTile", *lighting, "GenerateLighting", fold);
    }

    Fwd::RenderManager* m_manager = nullptr;
    Fwd::RenderContext m_context;
    Fwd::RenderLayer* m_layer = nullptr;
    Fwd::DeferredRenderer* m_renderer = nullptr;
    std::vector<Core::RefCounter*> m_owned;
    std::vector<uint8_t> m_lighting;
    FloorMaterial m_material;
    std::function<Vec(uint32_t, uint32_t)> m_normalOf;
    Fwd::MaterialProperties m_rimMaterial{};
    Vec m_eye{0.0f, kCameraHeight, 0.0f};
    uint32_t m_rimJobs = 0;
};

// Within 2% of the reference (and 2e-3 absolute, for values near 0).
void ExpectLight(const Vec& actual, const Vec& expected, float relative = 0.02f)
{
    for (int c = 0; c < 3; ++c)
        EXPECT_NEAR(actual[c], expected[c], std::max(relative * std::fabs(expected[c]), 2e-3f)) << "channel " << c;
}

TEST_F(LightingKernelsGpuTest, EveryTechniqueOfTheFourEffectsExists)
{
    struct Effect {
        Fwd::DeferredRenderer::EffectSlot* slot;
        std::vector<const char*> techniques;
    };
    const Effect effects[] = {
        {&m_renderer->m_deferredLightingShader,
         {"EvaluateSpotLightPBLTiles", "EvaluatePointLightPBLTiles", "EvaluateMultiPointLightTiles",
          "EvaluateMeshAreaLightTiles", "EvaluateAreaLightPBLTiles", "EvaluateAreaLightLTCTiles", "EvaluateLightBatchPBL",
          "GenerateLighting", "EvaluateMultiPointLightTilesShadowed", "EvaluateUnshadowedDirectionalLights"}},
        {&m_renderer->m_tileCullingShader,
         {"EvaluateVisibleTilesForLight", "EvaluateVisibleTilesForMultiPointLight",
          "EvaluateVisibleTilesForShadowSpotLight", "EvaluateVisibleTilesForMinMaxShadowSpotLight",
          "EvaluateVisibleTilesForDirectionalLight", "EvaluateVisibleTilesForMeshAreaLight",
          "EvaluateVisibleLightBatchTiles", "EvaluateVisibleLightsPerTile"}},
        {&m_renderer->m_areaLightShader, {"GenerateLightingAreaLights"}},
        {&m_renderer->m_rimLightingShader, {"AnalyseRimLightingTiles", "GenerateRimLighting"}},
    };
    for (const Effect& e : effects) {
        Fwd::BaseShader* shader = e.slot->Use();
        ASSERT_NE(shader, nullptr);
        for (const char* name : e.techniques)
            EXPECT_NE(shader->GetTechniqueByName(name), nullptr) << name << ": " << shader->GetErrorText();
    }
}


// ---------------------------------------------------------------------------------------
// Unshadowed lights: point, spot and directional lights against the model at sample
// pixels; a light whose bit the layer's mask leaves out lights nothing.
// ---------------------------------------------------------------------------------------

struct PixelCase {
    uint32_t x, y;
    const char* what;
};

TEST_F(LightingKernelsGpuTest, PointSpotAndDirectionalLightsMatchTheModel)
{
    PrepareFloor(FloorMaterial{});

    Fwd::DeferredLight point = MakeLight(Fwd::kLightTypePoint, {1.0f, 0.8f, 0.6f});
    SetPosition(point, {1.0f, 2.0f, -1.0f});
    point.m_attenuationInner = 1.0f;
    point.m_attenuationOuter = 8.0f;
    point.m_falloffPower = 2.0f;

    Fwd::DeferredLight inverseSquare = MakeLight(Fwd::kLightTypePoint, {4.0f, 4.0f, 4.0f},
                                                 Fwd::kLightFlagInverseSquareAttenuation);
    SetPosition(inverseSquare, {-1.0f, 1.5f, 0.5f});

    // A spot 3 above the centre pointing down, cone half-angles 20 and 40 degrees: inside up
    // to 1.09 from the centre, penumbra to 2.52, dark beyond.
    Fwd::DeferredLight spot = MakeLight(Fwd::kLightTypeSpot, {2.0f, 2.0f, 1.0f});
    SetPosition(spot, {0.0f, 3.0f, 0.0f});
    SetDirection(spot, {0.0f, -1.0f, 0.0f});
    spot.m_attenuationInner = 10.0f;
    spot.m_attenuationOuter = 20.0f;
    spot.m_falloffPower = 1.0f;
    spot.m_coneAngleCosInner = std::cos(20.0f * 3.14159265f / 180.0f);
    spot.m_coneAngleCosOuter = std::cos(40.0f * 3.14159265f / 180.0f);
    spot.m_penumbraFalloffPower = 1.0f;

    Fwd::DeferredLight directional = MakeLight(Fwd::kLightTypeDirectional, {0.9f, 0.9f, 0.9f});
    SetDirection(directional, {0.5f, -1.0f, 0.3f});

    Fwd::DeferredLight noSpecular = point;
    noSpecular.m_flags |= Fwd::kLightFlagNoSpecular;
    Fwd::DeferredLight noDiffuse = point;
    noDiffuse.m_flags |= Fwd::kLightFlagNoDiffuse;

    struct Case {
        const char* name;
        Fwd::DeferredLight light;
        std::vector<PixelCase> pixels;
    };
    const std::vector<PixelCase> spread = {{8, 8, "corner"}, {32, 32, "centre"}, {50, 20, "right"}, {20, 50, "low"}};
    const Case cases[] = {
        {"point", point, spread},
        {"inverse-square point", inverseSquare, spread},
        {"spot", spot, {{32, 32, "inside"}, {33, 30, "inside"}, {46, 32, "penumbra"}, {32, 20, "penumbra"}, {60, 32, "outside"}, {2, 2, "outside"}}},
        {"directional", directional, spread},
        {"point without specular", noSpecular, spread},
        {"point without diffuse", noDiffuse, spread},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClearLighting();
        LightWithBatch({c.light}, 1);
        for (const PixelCase& p : c.pixels) {
            SCOPED_TRACE(testing::Message() << p.what << " pixel " << p.x << ", " << p.y);
            const Vec expected = Fwd::DeferredEvaluatePunctualLight(c.light, Surface(p.x, p.y), FloorPosition(p.x, p.y), 1.0f);
            ExpectLight(Lighting(p.x, p.y), expected);
            if (std::string(p.what) == "outside") {
                EXPECT_EQ(expected.x, 0.0f);
            } else {
                EXPECT_GT(expected.x, 1e-3f);
            }
        }
    }

    // The penumbra is between the two: less than inside, more than nothing.
    ClearLighting();
    LightWithBatch({spot}, 1);
    EXPECT_LT(Lighting(46, 32).x, 0.9f * Lighting(32, 32).x);

    // Two lights of one batch add; a light whose bit is not in the layer's mask adds nothing.
    ClearLighting();
    LightWithBatch({point, directional}, 0x3);
    const Vec both = Fwd::DeferredEvaluatePunctualLight(point, Surface(20, 50), FloorPosition(20, 50), 1.0f) +
                     Fwd::DeferredEvaluatePunctualLight(directional, Surface(20, 50), FloorPosition(20, 50), 1.0f);
    ExpectLight(Lighting(20, 50), both);
    ClearLighting();
    LightWithBatch({point, directional}, 0x2);
    ExpectLight(Lighting(20, 50), Fwd::DeferredEvaluatePunctualLight(directional, Surface(20, 50), FloorPosition(20, 50), 1.0f));
    ClearLighting();
    LightWithBatch({point}, 0x0);
    ExpectLight(Lighting(20, 50), {0.0f, 0.0f, 0.0f});
}


// Light tile jobs: word 0 the tile's list index, 1 the mask of the lights reaching it, 2 its
// first pixel x | y << 16, 3 zero; tiles no light reaches get none. Lighting from a folded
// dispatch with more groups than jobs gives the same pixels.
TEST_F(LightingKernelsGpuTest, TileJobsNameTheListedTileItsLightsAndItsPixel)
{
    PrepareFloor(FloorMaterial{});
    std::vector<Fwd::DeferredTileInfo> tiles(64);
    const std::vector<uint8_t> bytes = ReadBuffer(*m_layer->m_tileInfoBuffer);
    ASSERT_GE(bytes.size(), tiles.size() * sizeof(Fwd::DeferredTileInfo));
    std::memcpy(tiles.data(), bytes.data(), tiles.size() * sizeof(Fwd::DeferredTileInfo));

    // Light 0 reaches only the tiles near (-3, 0, 3) (top left); light 1 every tile; light 2
    // is left out by the mask.
    Fwd::DeferredLight near = MakeLight(Fwd::kLightTypePoint, {1.0f, 1.0f, 1.0f});
    SetPosition(near, {-3.0f, 0.5f, 3.0f});
    near.m_attenuationOuter = 1.5f;
    near.m_falloffPower = 1.0f;
    Fwd::DeferredLight everywhere = MakeLight(Fwd::kLightTypeDirectional, {0.5f, 0.5f, 0.5f});
    SetDirection(everywhere, {0.0f, -1.0f, 0.0f});
    ClearLighting();
    const std::vector<Fwd::LightTileJob> jobs = LightWithBatch({near, everywhere, everywhere}, 0x3);
    ASSERT_EQ(jobs.size(), 64u);
    uint32_t withNear = 0;
    for (const Fwd::LightTileJob& job : jobs) {
        ASSERT_LT(job.m_tileIndex, 64u);
        const Fwd::DeferredTileInfo& t = tiles[job.m_tileIndex];
        EXPECT_EQ(job.m_pixelPosition, t.m_tilePixelPosition[0] | (t.m_tilePixelPosition[1] << 16));
        EXPECT_EQ(job.m_pad, 0u);
        EXPECT_TRUE(job.m_lightMask == 0x2 || job.m_lightMask == 0x3) << job.m_lightMask;
        if (job.m_lightMask & 1u) {
            ++withNear;
            EXPECT_LT(t.m_tilePixelPosition[0], 32u);
            EXPECT_LT(t.m_tilePixelPosition[1], 32u);
        }
    }
    EXPECT_GT(withNear, 0u);
    EXPECT_LT(withNear, 16u);

    // Only the near light, which misses most tiles: jobs for the tiles it reaches only.
    ClearLighting();
    EXPECT_EQ(LightWithBatch({near}, 0x1).size(), withNear);

    const Vec corner = Lighting(1, 1);
    const Vec far = Lighting(60, 60);
    EXPECT_GT(corner.x, 0.01f);
    ExpectLight(far, {0.0f, 0.0f, 0.0f});
    ClearLighting();
    EXPECT_EQ(LightWithBatch({near}, 0x1, 8).size(), withNear);
    ExpectLight(Lighting(1, 1), corner, 1e-3f);
    ExpectLight(Lighting(60, 60), {0.0f, 0.0f, 0.0f});
}

// The spot-shadow culls drop tiles that lie behind the farthest depth of every min/max
// texel they cover (R32G32, one texel per 16 x 16 shadow-map texels): the left half of the
// map holds occluders at depth 0.3 over the floor at 0.5.
TEST_F(LightingKernelsGpuTest, SpotShadowCullsDropTilesInFullShadow)
{
    PrepareFloor(FloorMaterial{});
    Fwd::DeferredLight spot = MakeLight(Fwd::kLightTypeSpot, {1.0f, 1.0f, 1.0f});
    SetPosition(spot, {0.0f, 4.0f, 0.0f});
    SetDirection(spot, {0.0f, -1.0f, 0.0f});
    spot.m_attenuationOuter = 20.0f;
    spot.m_attenuationInner = 10.0f;
    spot.m_coneAngleCosInner = std::cos(70.0f * 3.14159265f / 180.0f);
    spot.m_coneAngleCosOuter = std::cos(80.0f * 3.14159265f / 180.0f);
    // Light view-projection: x / 4 and z / 4 across the map, depth 0.5 - y / 8.
    const float rows[4][4] = {{0.25f, 0, 0, 0}, {0, 0, -0.125f, 0}, {0, 0.25f, 0, 0}, {0, 0, 0.5f, 1}};
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            spot.m_viewProjectionTransform[c * 4 + r] = rows[r][c];
    std::vector<float> minMax(4 * 4 * 2);
    for (uint32_t y = 0; y < 4; ++y)
        for (uint32_t x = 0; x < 4; ++x) {
            minMax[(y * 4 + x) * 2] = x < 2 ? 0.2f : 0.4f;
            minMax[(y * 4 + x) * 2 + 1] = x < 2 ? 0.3f : 1.0f;
        }
    auto* map = new D3D11::Texture();
    ASSERT_TRUE(map->Create(4, 4, 1, Gpu::FORMAT_R32G32_FLOAT, false, minMax.data(), 4 * 8, 0, false, 0));
    m_owned.push_back(map);

    Fwd::BaseShader* tile = Bind(m_renderer->m_tileCullingShader);
    Fwd::BaseShader* lighting = Bind(m_renderer->m_deferredLightingShader);
    ASSERT_TRUE(tile && lighting);
    tile->GetParameterBySemantic("CURRENTDEFERREDLIGHT")->SetRawValue(&spot, sizeof(spot));
    tile->GetParameterBySemantic("SHADOWMINMAXDEPTHBUFFER")->SetTexture(map);
    for (const char* technique : {"EvaluateVisibleTilesForMinMaxShadowSpotLight", "EvaluateVisibleTilesForShadowSpotLight"}) {
        SCOPED_TRACE(technique);
        const std::vector<Fwd::LightTileJob> jobs = CullAndLight(technique, *lighting, "EvaluateSpotLightPBLTiles");
        EXPECT_EQ(jobs.size(), 32u);
        for (const Fwd::LightTileJob& job : jobs)
            EXPECT_GE(job.m_pixelPosition & 0xFFFFu, 32u);
    }
    // The plain cull keeps them all.
    EXPECT_EQ(CullAndLight("EvaluateVisibleTilesForLight", *lighting, "EvaluateSpotLightPBLTiles").size(), 64u);
}

// The unshadowed directional lights of DirectionalLightBuffer, one group per listed tile;
// with the fold width lowered to 8 the same tiles come from an 8 x 8 dispatch.
TEST_F(LightingKernelsGpuTest, DirectionalLightBufferLightsEveryListedTile)
{
    FloorMaterial material;
    material.metallicness = 0.0f;
    material.roughness = 0.3f;
    PrepareFloor(material);
    Fwd::BaseShader* lighting = Bind(m_renderer->m_deferredLightingShader);
    ASSERT_NE(lighting, nullptr);

    Fwd::DirectionalLightBufferStruct buffer;
    std::memset(&buffer, 0, sizeof(buffer));
    const Vec colours[2] = {{0.7f, 0.7f, 0.7f}, {0.2f, 0.4f, 0.1f}};
    const Vec directions[2] = {{0.3f, -1.0f, 0.2f}, {-0.6f, -0.5f, 0.0f}};
    for (int i = 0; i < 2; ++i) {
        Fwd::DirectionalLight& d = buffer.m_directionalLights[i];
        Vec dir = directions[i];
        dir.Normalise();
        d.m_colour[0] = colours[i].x;
        d.m_colour[1] = colours[i].y;
        d.m_colour[2] = colours[i].z;
        d.m_direction[0] = dir.x;
        d.m_direction[1] = dir.y;
        d.m_direction[2] = dir.z;
    }
    buffer.m_directionalLights[1].m_flags = Fwd::kLightFlagNoSpecular;
    buffer.m_numDirectionalLights = 2;
    void* data = m_renderer->m_directionalLightBuffer->Lock();
    ASSERT_NE(data, nullptr);
    std::memcpy(data, &buffer, sizeof(buffer));
    m_renderer->m_directionalLightBuffer->Unlock();
    lighting->GetParameterByName("DirectionalLightBuffer")->SetConstantBuffer(m_renderer->m_directionalLightBuffer);
    ASSERT_TRUE(lighting->SelectTechnique(lighting->GetTechniqueByName("EvaluateUnshadowedDirectionalLights")));

    const auto expected = [&](uint32_t x, uint32_t y) {
        Vec sum{0.0f, 0.0f, 0.0f};
        for (int i = 0; i < 2; ++i) {
            const Fwd::DirectionalLight& d = buffer.m_directionalLights[i];
            sum = sum + Fwd::DeferredEvaluateBRDF(Surface(x, y), Vec{-d.m_direction[0], -d.m_direction[1], -d.m_direction[2]},
                                                  colours[i], d.m_flags, 1.0f);
        }
        return sum;
    };
    const PixelCase pixels[] = {{0, 0, "first"}, {13, 40, "inside"}, {63, 63, "last"}};
    for (uint32_t fold : {0u, 8u}) {
        SCOPED_TRACE(testing::Message() << "fold width " << fold);
        ClearLighting();
        m_lighting.clear();
        if (fold) {
            lighting->SetBySemantic("DISPATCHFOLDWIDTH", fold);
            lighting->DispatchCompute(m_context, fold, 64 / fold, 1);
        } else {
            // One group per listed tile from the tile count, as the renderer dispatches it.
            m_renderer->m_generateDrawCall->GenerateDispatchRaw(m_renderer->m_dispatchArgs, m_layer->m_tileInfoCountBuffer,
                                                               1, 4194304);
            lighting->DispatchComputeIndirect(m_context, *m_renderer->m_dispatchArgs);
        }
        for (const PixelCase& p : pixels) {
            SCOPED_TRACE(testing::Message() << p.what << " pixel " << p.x << ", " << p.y);
            ExpectLight(Lighting(p.x, p.y), expected(p.x, p.y));
        }
    }
    lighting->SetBySemantic("DISPATCHFOLDWIDTH", static_cast<uint32_t>(Fwd::kDispatchFoldLimit));
}

// ---------------------------------------------------------------------------------------
// An area light against a numeric integral of the same BRDF over its rectangle.
// ---------------------------------------------------------------------------------------

// The light an area light of radiance `colour` sends towards the eye from a surface point:
// the rectangle cut into n x n patches, each seen under its solid angle.
Vec IntegrateAreaLight(const Fwd::DeferredLight& light, const Fwd::DeferredShadingInput& s, const Vec& position, int n)
{
    Vec corners[4];
    Fwd::DeferredAreaLightCorners(light, corners);
    const Vec e1 = corners[1] - corners[0];
    const Vec e2 = corners[3] - corners[0];
    Vec normal = Core::Cross(e1, e2);
    const float area = normal.Length();
    normal.Normalise();
    const float patch = area / float(n * n);
    const Vec colour{light.m_colour[0], light.m_colour[1], light.m_colour[2]};
    Vec sum{0.0f, 0.0f, 0.0f};
    if (!Fwd::DeferredAreaLightFacesPoint(light, position))
        return sum;
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            const Vec q = corners[0] + e1 * ((i + 0.5f) / n) + e2 * ((j + 0.5f) / n);
            Vec l = q - position;
            const float d2 = l.LengthSquared();
            l.Normalise();
            const float solidAngle = patch * std::fabs(Core::Dot(l, normal)) / d2;
            // The model's BRDF term is pi f cos; the integral of f cos dw is its sum / pi.
            sum = sum + Fwd::DeferredEvaluateBRDF(s, l, colour, light.m_flags, 1.0f) * (solidAngle / 3.14159265f);
        }
    return sum;
}

TEST_F(LightingKernelsGpuTest, AreaLightMatchesANumericIntegralOfTheBRDF)
{
    FloorMaterial material;
    material.metallicness = 0.0f;
    material.roughness = 0.6f;
    material.specularity = 0.5f;
    PrepareFloor(material);

    // A 2 x 1 rectangle 1.5 above (0.5, 0, -0.5), facing down; single-sided.
    Fwd::DeferredLight area = MakeLight(Fwd::kLightTypeArea, {3.0f, 2.5f, 2.0f}, Fwd::kLightFlagAreaLightSingleSided);
    // Engine world rows: x axis (1, 0, 0), y axis (0, 0, 1), z axis (0, -1, 0); stored transposed.
    const float rows[4][4] = {{1, 0, 0, 0}, {0, 0, 1, 0}, {0, -1, 0, 0}, {0.5f, 1.5f, -0.5f, 1}};
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            area.m_worldTransform[c * 4 + r] = rows[r][c];
    SetPosition(area, {0.5f, 1.5f, -0.5f});
    SetDirection(area, {0.0f, -1.0f, 0.0f});
    area.m_areaLightScale[0] = 2.0f;
    area.m_areaLightScale[1] = 1.0f;
    area.m_attenuationOuter = 10.0f;

    Fwd::BaseShader* tile = Bind(m_renderer->m_tileCullingShader);
    Fwd::BaseShader* areaShader = Bind(m_renderer->m_areaLightShader);
    ASSERT_TRUE(tile && areaShader);
    areaShader->GetParameterBySemantic("LTCTRANSFORMTABLE")->SetTexture(m_renderer->m_ltcTransformTable);
    areaShader->GetParameterBySemantic("LTCMAGNITUDETABLE")->SetTexture(m_renderer->m_ltcMagnitudeTable);

    struct Case {
        const char* name;
        float y; // height of the light
        std::vector<PixelCase> pixels;
    };
    const Case cases[] = {
        {"above", 1.5f, {{36, 36, "under the centre"}, {40, 30, "under a corner"}, {20, 40, "to the side"}}},
        {"below the floor, facing away", -1.0f, {{36, 36, "under the centre"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fwd::DeferredLight light = area;
        light.m_worldTransform[7] = c.y;
        light.m_position[1] = c.y;
        if (c.y < 0.0f) {
            SetDirection(light, {0.0f, -1.0f, 0.0f}); // emits downwards, away from the floor
        }
        ClearLighting();
        BindLightBuffer(*tile, {light});
        BindLightBuffer(*areaShader, {light});
        tile->SetBySemantic("AFFECTINGTILEDLIGHTMASK", 1u);
        CullAndLight("EvaluateVisibleLightsPerTile", *areaShader, "GenerateLightingAreaLights");
        for (const PixelCase& p : c.pixels) {
            SCOPED_TRACE(testing::Message() << p.what << " pixel " << p.x << ", " << p.y);
            const Vec expected = IntegrateAreaLight(light, Surface(p.x, p.y), FloorPosition(p.x, p.y), 400);
            ExpectLight(Lighting(p.x, p.y), expected, 0.05f);
            if (c.y > 0.0f) {
                EXPECT_GT(expected.x, 0.1f);
            }
        }
    }
}

// ---------------------------------------------------------------------------------------
// Rim light: rim colour x intensity x (1 - N.V)^falloff on materials with the rim flag,
// strongest at grazing normals, none at specular scale 0.
// ---------------------------------------------------------------------------------------

TEST_F(LightingKernelsGpuTest, RimLightShowsAtGrazingNormalsAndNeverAtSpecularScaleZero)
{
    m_rimMaterial.m_flag = Fwd::kMaterialLit | Fwd::kMaterialRimLighting;
    m_rimMaterial.m_rimColour[0] = 1.0f;
    m_rimMaterial.m_rimColour[1] = 0.5f;
    m_rimMaterial.m_rimColour[2] = 0.25f;
    m_rimMaterial.m_rimLightingIntensity = 2.0f;
    m_rimMaterial.m_rimLightingFalloff = 3.0f;
    // Columns 0..31 face up, columns 32..63 lean over to near grazing.
    PrepareFloor(FloorMaterial{}, [](uint32_t x, uint32_t) {
        return x < 32 ? Vec{0.0f, 1.0f, 0.0f} : Vec{1.0f, 0.08f, 0.0f};
    });
    Fwd::BaseShader* rim = Bind(m_renderer->m_rimLightingShader);
    ASSERT_NE(rim, nullptr);

    const auto run = [&]() {
        m_lighting.clear();
        Fwd::BaseShader* shader = Bind(m_renderer->m_rimLightingShader);
        const uint32_t tiles = (kSize / 8) * (kSize / 8);
        D3D11::StructuredBuffer* jobs = Cache()->LockStructuredBuffer(tiles, sizeof(Fwd::LightTileJob), false, true);
        D3D11::RawBuffer* count = Cache()->LockRawBuffer(16);
        ASSERT_TRUE(jobs && count);
        jobs->ResetCounter();
        shader->SetBySemantic("RWLIGHTTILEJOBBUFFER", jobs->GetUAV());
        ASSERT_TRUE(shader->SelectTechnique(shader->GetTechniqueByName("AnalyseRimLightingTiles")));
        shader->DispatchComputeIndirect(m_context, *m_layer->GetTileDispatchArgs());
        shader->SetBySemantic("RWLIGHTTILEJOBBUFFER", static_cast<Gpu::UnorderedAccessView*>(nullptr));
        jobs->CopyCounterToRawBuffer(count);
        m_renderer->m_dispatchArgs->UpdateCountBuffer(jobs);
        shader->SetBySemantic("LIGHTTILEJOBBUFFER", jobs);
        shader->GetParameterBySemantic("LIGHTTILEJOBCOUNTBUFFER")->SetRawBuffer(count);
        ASSERT_TRUE(shader->SelectTechnique(shader->GetTechniqueByName("GenerateRimLighting")));
        shader->DispatchComputeIndirect(m_context, *m_renderer->m_dispatchArgs);
        shader->SetBySemantic("LIGHTTILEJOBBUFFER", static_cast<D3D11::StructuredBuffer*>(nullptr));
        uint32_t n = 0;
        std::memcpy(&n, ReadWords(*count, 16).data(), 4);
        m_rimJobs = n;
        Cache()->UnlockStructuredBuffer(jobs);
        Cache()->UnlockRawBuffer(count);
    };

    ClearLighting();
    run();
    EXPECT_EQ(m_rimJobs, 64u);
    const Vec rimColour{1.0f, 0.5f, 0.25f};
    for (const PixelCase& p : {PixelCase{10, 10, "facing"}, PixelCase{40, 20, "grazing"}, PixelCase{60, 60, "grazing"}}) {
        SCOPED_TRACE(testing::Message() << p.what << " pixel " << p.x << ", " << p.y);
        const Fwd::DeferredShadingInput s = Surface(p.x, p.y);
        ExpectLight(Lighting(p.x, p.y), Fwd::DeferredRimLight(rimColour, 2.0f, 3.0f, s.m_normal, s.m_view));
    }
    EXPECT_GT(Lighting(40, 20).x, 0.5f);
    EXPECT_LT(Lighting(10, 10).x, 0.01f);

    // At specular scale 0 no tile is listed and nothing is added.
    m_layer->m_specularScale = 0.0f;
    ClearLighting();
    run();
    EXPECT_EQ(m_rimJobs, 0u);
    ExpectLight(Lighting(40, 20), {0.0f, 0.0f, 0.0f});
    ExpectLight(Lighting(60, 60), {0.0f, 0.0f, 0.0f});
}

// ---------------------------------------------------------------------------------------
// Shadowed kernels over a hand-filled tile shadow texture: rows 0..15 hold bytes
// (255, 0, 128, 255), rows 16..31 (0, 255, 255, 128), rows 32..63 (128, 128, 0, 0).
// ---------------------------------------------------------------------------------------

uint32_t ShadowTexel(uint32_t y)
{
    if (y < 16)
        return 0xFF8000FFu;
    if (y < 32)
        return 0x80FFFF00u;
    return 0x00008080u;
}

TEST_F(LightingKernelsGpuTest, ShadowedKernelsScaleEachLightByItsByteOfTheTileShadowBuffer)
{
    PrepareFloor(FloorMaterial{});
    std::vector<uint32_t> texels(kSize * kSize);
    for (uint32_t y = 0; y < kSize; ++y)
        for (uint32_t x = 0; x < kSize; ++x)
            texels[y * kSize + x] = ShadowTexel(y);
    auto* shadows = new D3D11::Texture();
    ASSERT_TRUE(shadows->Create(kSize, kSize, 1, Gpu::FORMAT_R8G8B8A8_UNORM, false, texels.data(), kSize * 4, 0, false, 0));
    m_owned.push_back(shadows);

    Fwd::BaseShader* tile = Bind(m_renderer->m_tileCullingShader);
    Fwd::BaseShader* lighting = Bind(m_renderer->m_deferredLightingShader);
    ASSERT_TRUE(tile && lighting);
    lighting->GetParameterBySemantic("TILESHADOWBUFFER")->SetTexture(shadows);

    // Four point lights around the centre; the batch lights the first n.
    Fwd::DeferredLight lights[4];
    const Vec positions[4] = {{1.0f, 2.0f, 1.0f}, {-1.5f, 1.0f, 0.5f}, {0.0f, 3.0f, -2.0f}, {2.0f, 1.5f, -1.0f}};
    const Vec colours[4] = {{1.0f, 0.5f, 0.5f}, {0.5f, 1.0f, 0.5f}, {0.5f, 0.5f, 1.0f}, {1.0f, 1.0f, 0.2f}};
    for (int k = 0; k < 4; ++k) {
        lights[k] = MakeLight(Fwd::kLightTypePoint, colours[k]);
        SetPosition(lights[k], positions[k]);
        lights[k].m_attenuationInner = 2.0f;
        lights[k].m_attenuationOuter = 12.0f;
        lights[k].m_falloffPower = 1.0f;
    }
    const PixelCase pixels[] = {{10, 5, "rows 0..15"}, {40, 20, "rows 16..31"}, {30, 50, "rows 32..63"}};
    const auto expected = [&](uint32_t n, uint32_t x, uint32_t y) {
        Vec sum{0.0f, 0.0f, 0.0f};
        for (uint32_t k = 0; k < n; ++k)
            sum = sum + Fwd::DeferredEvaluatePunctualLight(lights[k], Surface(x, y), FloorPosition(x, y), 1.0f) *
                            Fwd::DeferredTileShadow(ShadowTexel(y), k, lights[k]);
        return sum;
    };

    for (uint32_t n : {4u, 1u}) {
        SCOPED_TRACE(testing::Message() << "batch of " << n);
        // Records past n are zero (colour 0), the batch size stays 4.
        Fwd::DeferredLight batch[4];
        std::memset(batch, 0, sizeof(batch));
        for (uint32_t k = 0; k < n; ++k)
            batch[k] = lights[k];
        for (Fwd::BaseShader* shader : {tile, lighting})
            shader->GetParameterBySemantic("DEFERREDLIGHTBATCH")->SetRawValue(batch, sizeof(batch));
        tile->SetBySemantic("NUMLIGHTSINBATCH", n);
        lighting->SetBySemantic("DEFERREDLIGHTBATCHSIZE", 4u);
        ClearLighting();
        const std::vector<Fwd::LightTileJob> jobs = CullAndLight("EvaluateVisibleLightBatchTiles", *lighting, "EvaluateLightBatchPBL");
        ASSERT_EQ(jobs.size(), 64u);
        EXPECT_EQ(jobs[0].m_lightMask, (1u << n) - 1);
        for (const PixelCase& p : pixels) {
            SCOPED_TRACE(testing::Message() << p.what << " pixel " << p.x << ", " << p.y);
            ExpectLight(Lighting(p.x, p.y), expected(n, p.x, p.y), 1.0f / 255.0f + 0.01f);
        }
    }
    // Byte 255 is the unshadowed light, 0 none, 128 half.
    {
        const Vec unshadowed = Fwd::DeferredEvaluatePunctualLight(lights[0], Surface(30, 50), FloorPosition(30, 50), 1.0f);
        const Vec half = Lighting(30, 50);
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(half[c] / unshadowed[c], 128.0f / 255.0f, 1.0f / 255.0f + 2e-3f);
        ExpectLight(Lighting(10, 5), unshadowed * 0.0f + Fwd::DeferredEvaluatePunctualLight(lights[0], Surface(10, 5), FloorPosition(10, 5), 1.0f));
        ExpectLight(Lighting(40, 20), {0.0f, 0.0f, 0.0f});
    }

    // A single shadowed spot of channel 2 (shift 16): byte 128 of rows 0..15, 255 of rows
    // 16..31 and 0 below.
    Fwd::DeferredLight spot = MakeLight(Fwd::kLightTypeSpot, {2.0f, 2.0f, 2.0f});
    SetPosition(spot, {0.0f, 4.0f, 0.0f});
    SetDirection(spot, {0.0f, -1.0f, 0.0f});
    spot.m_attenuationOuter = 20.0f;
    spot.m_attenuationInner = 10.0f;
    spot.m_coneAngleCosInner = std::cos(50.0f * 3.14159265f / 180.0f);
    spot.m_coneAngleCosOuter = std::cos(60.0f * 3.14159265f / 180.0f);
    spot.m_flags |= 16u << Fwd::kLightFlagShadowChannelShift;
    for (Fwd::BaseShader* shader : {tile, lighting})
        shader->GetParameterBySemantic("CURRENTDEFERREDLIGHT")->SetRawValue(&spot, sizeof(spot));
    ClearLighting();
    CullAndLight("EvaluateVisibleTilesForShadowSpotLight", *lighting, "EvaluateSpotLightPBLTiles");
    for (const PixelCase& p : pixels) {
        SCOPED_TRACE(testing::Message() << "spot, " << p.what << " pixel " << p.x << ", " << p.y);
        const Vec e = Fwd::DeferredEvaluatePunctualLight(spot, Surface(p.x, p.y), FloorPosition(p.x, p.y), 1.0f) *
                      Fwd::DeferredTileShadow(ShadowTexel(p.y), 2, spot);
        ExpectLight(Lighting(p.x, p.y), e, 1.0f / 255.0f + 0.01f);
    }
    EXPECT_GT(Lighting(40, 20).x, 0.1f);
    ExpectLight(Lighting(30, 50), {0.0f, 0.0f, 0.0f});

    // With a light profile of 0.25 at every angle the spot gives a quarter.
    const Vec full = Lighting(40, 20);
    const std::vector<float> profile(1024, 0.25f);
    auto* ies = new D3D11::Texture();
    ASSERT_TRUE(ies->Create(1024, 1, 1, Gpu::FORMAT_R32_FLOAT, false, profile.data(), 1024 * 4, 0, false, 0));
    m_owned.push_back(ies);
    lighting->GetParameterBySemantic("IESLOOKUPTEXTURE")->SetTexture(ies);
    spot.m_flags |= Fwd::kLightFlagIESProfile;
    for (Fwd::BaseShader* shader : {tile, lighting})
        shader->GetParameterBySemantic("CURRENTDEFERREDLIGHT")->SetRawValue(&spot, sizeof(spot));
    ClearLighting();
    CullAndLight("EvaluateVisibleTilesForShadowSpotLight", *lighting, "EvaluateSpotLightPBLTiles");
    ExpectLight(Lighting(40, 20), full * 0.25f);
}

// The generated lights of a mesh point or mesh area light (GPULIGHTBUFFER with its count):
// whole light records, each a point light of its own colour ending at its attenuation
// distance, shaped by its falloff; lights past the count add nothing.
TEST_F(LightingKernelsGpuTest, MultiPointLightsSumTheirGeneratedLights)
{
    PrepareFloor(FloorMaterial{});
    Fwd::DeferredLight generated[3];
    const Vec positions[3] = {{-1.0f, 1.0f, 1.0f}, {2.0f, 0.5f, -1.0f}, {0.0f, 1.0f, 0.0f}};
    const Vec colours[3] = {{1.0f, 0.2f, 0.2f}, {0.2f, 1.0f, 0.4f}, {50.0f, 50.0f, 50.0f}};
    for (int i = 0; i < 3; ++i) {
        generated[i] = MakeLight(Fwd::kLightTypeMultiPoint, colours[i]);
        SetPosition(generated[i], positions[i]);
        generated[i].m_attenuationOuter = 4.0f;
        generated[i].m_falloffPower = 2.0f;
    }
    auto* lights = new D3D11::StructuredBuffer();
    ASSERT_TRUE(lights->Create(3, sizeof(Fwd::DeferredLight), false, false, generated));
    m_owned.push_back(lights);
    const uint32_t counts[4] = {2, 0, 0, 0}; // the third light is past the count
    auto* count = new D3D11::StructuredBuffer();
    ASSERT_TRUE(count->Create(4, 4, false, false, counts));
    m_owned.push_back(count);

    Fwd::DeferredLight parent = MakeLight(Fwd::kLightTypeMultiPoint, {1.0f, 1.0f, 1.0f});
    parent.m_falloffPower = 2.0f;
    Fwd::BaseShader* tile = Bind(m_renderer->m_tileCullingShader);
    Fwd::BaseShader* lighting = Bind(m_renderer->m_deferredLightingShader);
    ASSERT_TRUE(tile && lighting);
    for (Fwd::BaseShader* shader : {tile, lighting})
        shader->GetParameterBySemantic("CURRENTDEFERREDLIGHT")->SetRawValue(&parent, sizeof(parent));
    lighting->SetBySemantic("GPULIGHTBUFFER", lights);
    lighting->SetBySemantic("GPULIGHTCOUNTBUFFER", count);
    for (const char* technique : {"EvaluateMultiPointLightTiles", "EvaluateMeshAreaLightTiles"}) {
        SCOPED_TRACE(technique);
        ClearLighting();
        EXPECT_EQ(CullAndLight("EvaluateVisibleTilesForMultiPointLight", *lighting, technique).size(), 64u);
        for (const PixelCase& p : {PixelCase{20, 20, "near the first"}, PixelCase{50, 40, "near the second"},
                                   PixelCase{32, 32, "under the third"}}) {
            SCOPED_TRACE(testing::Message() << p.what << " pixel " << p.x << ", " << p.y);
            Vec expected{0.0f, 0.0f, 0.0f};
            const Vec position = FloorPosition(p.x, p.y);
            for (int i = 0; i < 2; ++i) {
                Vec l = positions[i] - position;
                const float d = l.Length();
                l.Normalise();
                const float a = Fwd::DeferredLightDistanceAttenuation(0, 0.0f, 4.0f, 2.0f, d);
                expected = expected + Fwd::DeferredEvaluateBRDF(Surface(p.x, p.y), l, colours[i] * a, 0, 1.0f);
            }
            ExpectLight(Lighting(p.x, p.y), expected);
        }
    }
}

} // namespace DeferredLightingKernelsTests
