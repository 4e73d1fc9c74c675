// Mesh area and mesh point lights: when they register, the record they register, and the
// lights the built-in generator writes for a particle source (read back), capped at the
// buffer's 256 records with the counter capped too.
#include "../resource/LwoTestSupport.h"
#include "FwdGpuTest.h"
#include "GBufferTestWriter.h"

#include "Core/Math/Half.h"
#include "Core/Math/Matrix.h"
#include "d3d11/RenderTargetCache.h"
#include "d3d11/StructuredBuffer.h"
#include "fwd/BaseShader.h"
#include "fwd/DeferredLightEntry.h"
#include "d3d11/ShaderParam.h"
#include "fwd/DeferredLightingModel.h"
#include "fwd/DeferredRenderer.h"
#include "fwd/DeferredTileLayout.h"
#include "fwd/MeshLightNodes.h"
#include "fwd/RenderLayer.h"
#include "fwd/ObjectLayer.h"
#include "fwd/ObjectNode.h"
#include "fwd/ObjectRenderData.h"
#include "platform/fx/Effect.h"
#include "resource/Object.h"
#include "fwd/ParticleGPUNode.h"
#include "fwd/RenderContext.h"
#include "fwd/RenderManager.h"
#include "fwd/ShaderSharedStructures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace MeshLightNodesTests {

using namespace Orvane;

Core::Matrix4 Translation(float x, float y, float z)
{
    Core::Matrix4 m;
    m.SetTranslation(x, y, z);
    return m;
}

TEST(MeshLightNodesTest, RegistersOnlyWhenLitAndConnected)
{
    struct Case {
        const char* name;
        std::function<void(Fwd::MeshAreaLightNode&)> set;
        bool registered;
    };
    const Case cases[] = {
        {"defaults with a source", [](auto&) {}, true},
        {"black", [](auto& l) { l.m_colourR.m_value = l.m_colourG.m_value = l.m_colourB.m_value = 0.0f; }, false},
        {"brightness 0", [](auto& l) { l.m_brightness.m_value = 0.0f; }, false},
        {"brightness -1 counts by its magnitude", [](auto& l) { l.m_brightness.m_value = -1.0f; }, true},
        {"sum 0.0009", [](auto& l) { l.m_brightness.m_value = 0.0003f; }, false},
        {"disabled", [](auto& l) { l.m_enabled = 0; }, false},
        {"no source", [](auto& l) { l.GetSourceInput().DisconnectAll(); }, false},
    };
    Fwd::ParticleGPUNode source;
    for (const Case& c : cases) {
        for (bool point : {false, true}) {
            Fwd::MeshAreaLightNode area;
            Fwd::MeshPointLightNode pointLight;
            Fwd::MeshAreaLightNode& light = point ? pointLight : area;
            light.GetSourceInput().Connect(&source);
            light.m_brightness.m_value = 1.0f;
            light.m_colourR.m_value = light.m_colourG.m_value = light.m_colourB.m_value = 1.0f;
            c.set(light);
            Fwd::RenderManager* manager = new Fwd::RenderManager();
            Fwd::RenderContext context;
            context.m_renderManager = manager;
            light.Submit(context, *manager);
            EXPECT_EQ(context.m_lights.GetCount(), c.registered ? 1u : 0u) << c.name << (point ? " (point)" : "");
            manager->Release();
        }
    }
}

TEST(MeshLightNodesTest, TheRecordHasTheMeshTypeAndTheFirstSourcesWorldMatrix)
{
    Fwd::ParticleGPUNode first, second;
    first.m_world = Translation(1.0f, 2.0f, 3.0f);
    second.m_world = Translation(7.0f, 8.0f, 9.0f);
    Fwd::MeshAreaLightNode area;
    area.GetSourceInput().Connect(&first);
    area.GetSourceInput().Connect(&second);
    Fwd::MeshPointLightNode point;
    point.GetSourceInput().Connect(&second);
    EXPECT_EQ(point.GetSourceInput().GetValue(), 1);
    EXPECT_EQ(area.GetSourceInput().GetValue(), 1000);

    Fwd::RenderContext context;
    Scenegraph::LightRecord record;
    record.Init();
    area.GetLightData(context, record);
    EXPECT_EQ(record.m_type, 8);
    EXPECT_FLOAT_EQ(record.m_position.x, 1.0f);
    EXPECT_FLOAT_EQ(record.m_position.z, 3.0f);
    EXPECT_TRUE(record.m_lightMatrix == first.m_world);
    record.Init();
    point.GetLightData(context, record);
    EXPECT_EQ(record.m_type, 7);
    EXPECT_FLOAT_EQ(record.m_position.y, 8.0f);

    Core::NodeInput* buffer[32] = {};
    Scenegraph::InputList inputs(buffer, 32);
    ASSERT_GE(area.GetInputs(inputs), 2u);
    EXPECT_EQ(inputs.At(0), &area.GetSourceInput());
    EXPECT_EQ(inputs.At(1), &area.GetProjectionImageInput());
}

class MeshLightNodesGpuTest : public Orvane::Test::FwdGpuTest {
protected:
    void SetUp() override
    {
        Orvane::Test::FwdGpuTest::SetUp();
        m_manager = new Fwd::RenderManager();
        m_context.m_renderManager = m_manager;
    }
    void TearDown() override
    {
        for (D3D11::StructuredBuffer* b : m_owned)
            b->Release();
        m_manager->Release();
        Cache()->ReleaseUnlocked();
        Orvane::Test::FwdGpuTest::TearDown();
    }

    // A particle system with `live` particles along x (the rest dead), coloured (0.5, 1, 0, 1).
    void FillParticles(Fwd::ParticleGPUNode& system, uint32_t capacity, uint32_t live)
    {
        std::vector<float> positions(size_t(capacity) * 4, 0.0f);
        for (uint32_t i = 0; i < live; ++i) {
            positions[i * 4 + 0] = static_cast<float>(i);
            positions[i * 4 + 3] = 1.0f;
        }
        // Half floats: 0.5 = 0x3800, 1 = 0x3C00, 0 = 0.
        std::vector<uint32_t> colours(size_t(capacity) * 2);
        for (uint32_t i = 0; i < capacity; ++i) {
            colours[i * 2] = 0x3800u | (0x3C00u << 16);
            colours[i * 2 + 1] = 0x0000u | (0x3C00u << 16);
        }
        auto* position = new D3D11::StructuredBuffer();
        ASSERT_TRUE(position->Create(capacity, 16, false, false, positions.data()));
        auto* colour = new D3D11::StructuredBuffer();
        ASSERT_TRUE(colour->Create(capacity, 8, false, false, colours.data()));
        m_owned.push_back(position);
        m_owned.push_back(colour);
        system.m_preRender = std::make_unique<Fwd::ParticleGPUPreRender>();
        Fwd::ParticleGPUBufferSet& set = *system.m_preRender->GetBufferSet();
        set.m_positionBuffer = position;
        set.m_colourBuffer = colour;
        set.m_capacity = capacity;
        system.SetEndTime(1000.0);
    }

    // The record of a white light at brightness 1.
    Fwd::DeferredLightEntry Entry(Fwd::MeshAreaLightNode& light)
    {
        light.m_brightness.m_value = 1.0f;
        light.m_colourR.m_value = light.m_colourG.m_value = light.m_colourB.m_value = 1.0f;
        Scenegraph::LightRecord record;
        record.Init();
        light.GetLightData(m_context, record);
        Fwd::DeferredLightEntry entry;
        entry.Assign(record, nullptr);
        return entry;
    }

    uint32_t Count(D3D11::StructuredBuffer& lights)
    {
        D3D11::StructuredBuffer* count = Cache()->LockStructuredBuffer(4, 4, false, false);
        lights.CopyCounterTo(count);
        uint32_t value = 0;
        const std::vector<uint8_t> bytes = ReadBuffer(*count);
        std::memcpy(&value, bytes.data(), 4);
        Cache()->UnlockStructuredBuffer(count);
        return value;
    }

    Fwd::RenderManager* m_manager = nullptr;
    Fwd::RenderContext m_context;
    std::vector<D3D11::StructuredBuffer*> m_owned;
};

TEST_F(MeshLightNodesGpuTest, TheSharedGeneratorHasItsTechniquesOncePerClass)
{
    Fwd::MeshAreaLightNode a, b;
    Fwd::MeshPointLightNode p;
    ASSERT_NE(a.GetDefaultShader(), nullptr);
    EXPECT_EQ(a.GetDefaultShader(), b.GetDefaultShader());
    EXPECT_NE(a.GetDefaultShader(), p.GetDefaultShader());
    for (const char* name : {"GenerateLights", "GeneratePointLights", "GenerateParticlePointLights"})
        EXPECT_NE(a.GetDefaultShader()->GetTechniqueByName(name), nullptr) << name;
}

TEST_F(MeshLightNodesGpuTest, ParticlesBecomePointLightsInTheSystemsSpace)
{
    Fwd::ParticleGPUNode system;
    system.m_world = Translation(0.0f, 5.0f, 0.0f);
    FillParticles(system, 8, 3);
    Fwd::MeshPointLightNode light;
    light.GetSourceInput().Connect(&system);
    Fwd::DeferredLightEntry entry = Entry(light);
    D3D11::StructuredBuffer* lights = light.GenerateMeshLights(m_context, entry);
    ASSERT_NE(lights, nullptr);
    EXPECT_EQ(Count(*lights), 3u);
    const std::vector<uint8_t> bytes = ReadBuffer(*lights);
    ASSERT_GE(bytes.size(), 3 * sizeof(Fwd::DeferredLight));
    std::vector<float> xs;
    for (int i = 0; i < 3; ++i) {
        Fwd::DeferredLight record;
        std::memcpy(&record, bytes.data() + i * sizeof(record), sizeof(record));
        xs.push_back(record.m_position[0]);
        EXPECT_FLOAT_EQ(record.m_position[1], 5.0f);
        EXPECT_FLOAT_EQ(record.m_colour[0], 0.5f);
        EXPECT_FLOAT_EQ(record.m_colour[1], 1.0f);
        EXPECT_FLOAT_EQ(record.m_colour[2], 0.0f);
    }
    std::sort(xs.begin(), xs.end());
    EXPECT_EQ(xs, (std::vector<float>{0.0f, 1.0f, 2.0f}));
    Cache()->UnlockStructuredBuffer(lights);
}

TEST_F(MeshLightNodesGpuTest, MoreThan256ElementsFillTheBufferAndTheCounterStopsAt256)
{
    Fwd::ParticleGPUNode system;
    FillParticles(system, 1000, 1000);
    Fwd::MeshPointLightNode light;
    light.GetSourceInput().Connect(&system);
    Fwd::DeferredLightEntry entry = Entry(light);
    D3D11::StructuredBuffer* lights = light.GenerateMeshLights(m_context, entry);
    ASSERT_NE(lights, nullptr);
    EXPECT_EQ(lights->GetDesc().ByteWidth, 256u * 512u);
    EXPECT_EQ(Count(*lights), 256u);
    Cache()->UnlockStructuredBuffer(lights);
}

// Makes the renderer's layers, which carry GPU data.
class MeshLayerLoader : public OrvaneResource::ObjectLoader {
public:
    OrvaneResource::ObjectLayer* CreateLayer() override { return new Fwd::ObjectLayer(); }
};

// The unit square in z = 0 (layer numbered 1, surface "S") as one quad or as two triangles.
std::vector<uint8_t> SquareObject(bool triangles)
{
    Orvane::Test::LwoBuilder b;
    b.Tags({"S"});
    b.Layer(1, "mesh").Points({0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0});
    if (triangles) {
        b.Faces({{0, 1, 2}, {0, 2, 3}});
        b.PolygonTags("SURF", {{0, 0}, {1, 0}});
    } else {
        b.Faces({{0, 1, 2, 3}});
        b.PolygonTags("SURF", {{0, 0}});
    }
    b.Begin("SURF").S0("S").S0("");
    b.Sub("COLR").F4s({1.0f, 1.0f, 1.0f}).VX(0).EndSub();
    b.End();
    return b.Bytes();
}

// The technique names selected while it lives.
class SelectedTechniques : public Fwd::ShaderTestHook {
public:
    SelectedTechniques() { Fwd::BaseShader::SetTestHook(this); }
    ~SelectedTechniques() override { Fwd::BaseShader::SetTestHook(nullptr); }
    SelectedTechniques(const SelectedTechniques&) = delete;
    SelectedTechniques& operator=(const SelectedTechniques&) = delete;
    void OnShaderEvent(const Fwd::ShaderEvent& event) override
    {
        if (event.m_kind == Fwd::ShaderEvent::kSelectTechnique)
            m_names.emplace_back(event.m_key);
    }
    std::vector<std::string> m_names;
};

// Exposes the generation steps, to drive them with a record made by hand.
class AreaLightProbe : public Fwd::MeshAreaLightNode {
public:
    using Fwd::MeshAreaLightNode::BindMesh;
    D3D11::StructuredBuffer* Generate(Fwd::RenderContext& context, Fwd::DeferredLightEntry& entry,
                                      const Fwd::ObjectRenderData& data)
    {
        Fwd::BaseShader* effect = GetEffect();
        D3D11::StructuredBuffer* buffer = BeginGeneration(context, entry, *effect);
        const uint32_t polygons = BindMesh(*effect, data);
        effect->SelectTechnique(effect->GetTechniqueByName("GenerateLights"));
        effect->DispatchCompute(context, (polygons + kGroupSize - 1) / kGroupSize, 1, 1);
        return EndGeneration(buffer, true);
    }
};

class MeshSourceGpuTest : public MeshLightNodesGpuTest {
protected:
    void TearDown() override
    {
        for (OrvaneResource::Object* object : m_objects)
            object->Release();
        MeshLightNodesGpuTest::TearDown();
    }

    // An active object node showing the mesh.
    std::unique_ptr<Fwd::ObjectNode> MeshNode(bool triangles)
    {
        auto* object = new OrvaneResource::Object();
        m_objects.push_back(object);
        MeshLayerLoader loader;
        const std::vector<uint8_t> bytes = SquareObject(triangles);
        EXPECT_TRUE(object->LoadLightWaveFromMemory(bytes.data(), bytes.size(), &loader));
        auto node = std::make_unique<Fwd::ObjectNode>();
        node->m_flags |= Core::BaseNode::kFlagActive;
        node->SetEndTime(100.0);
        node->SetObject(object);
        node->SetLayerIndex(2); // the layer numbered 1
        return node;
    }

    std::vector<Fwd::DeferredLight> Records(D3D11::StructuredBuffer& lights, uint32_t count)
    {
        const std::vector<uint8_t> bytes = ReadBuffer(lights);
        std::vector<Fwd::DeferredLight> out(count);
        if (bytes.size() >= count * sizeof(Fwd::DeferredLight))
            std::memcpy(out.data(), bytes.data(), count * sizeof(Fwd::DeferredLight));
        return out;
    }

    D3D11::StructuredBuffer* Words(const std::vector<uint32_t>& words)
    {
        auto* buffer = new D3D11::StructuredBuffer();
        EXPECT_TRUE(buffer->Create(static_cast<uint32_t>(words.size()), 4, false, false, words.data()));
        m_owned.push_back(buffer);
        return buffer;
    }

    D3D11::StructuredBuffer* Floats(const std::vector<float>& floats, uint32_t stride)
    {
        auto* buffer = new D3D11::StructuredBuffer();
        EXPECT_TRUE(buffer->Create(static_cast<uint32_t>(floats.size() * 4 / stride), stride, false, false, floats.data()));
        m_owned.push_back(buffer);
        return buffer;
    }

    std::vector<OrvaneResource::Object*> m_objects;
};

// The unit square in z = 0 as two triangles, and as one quad: one area light per polygon, at
// the polygon's centre, sized by its area; the quad is read through the polygon list's
// (first corner, corner count) records, not as a triangle.
TEST_F(MeshSourceGpuTest, EveryPolygonOfAMeshBecomesAnAreaLight)
{
    struct Case {
        const char* name;
        bool triangles;
        std::vector<std::array<float, 3>> centres; // x, y, side
    };
    const Case cases[] = {
        {"two triangles", true, {{2.0f / 3, 1.0f / 3, 0.70710678f}, {1.0f / 3, 2.0f / 3, 0.70710678f}}},
        {"one quad", false, {{0.5f, 0.5f, 1.0f}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<Fwd::ObjectNode> mesh = MeshNode(c.triangles);
        mesh->m_world = Translation(0.0f, 0.0f, 3.0f);
        Fwd::MeshAreaLightNode light;
        light.GetSourceInput().Connect(mesh.get());
        Fwd::DeferredLightEntry entry = Entry(light);
        EXPECT_EQ(entry.m_light.m_type, 8);
        D3D11::StructuredBuffer* lights = light.GenerateMeshLights(m_context, entry);
        ASSERT_NE(lights, nullptr);
        const uint32_t count = Count(*lights);
        ASSERT_EQ(count, c.centres.size());
        std::vector<Fwd::DeferredLight> records = Records(*lights, count);
        std::sort(records.begin(), records.end(),
                  [](const auto& a, const auto& b) { return a.m_position[0] > b.m_position[0]; });
        for (uint32_t i = 0; i < count; ++i) {
            EXPECT_NEAR(records[i].m_position[0], c.centres[i][0], 1e-5f) << i;
            EXPECT_NEAR(records[i].m_position[1], c.centres[i][1], 1e-5f) << i;
            EXPECT_NEAR(records[i].m_position[2], 3.0f, 1e-5f) << i; // in the object's world space
            EXPECT_NEAR(records[i].m_areaLightScale[0], c.centres[i][2], 1e-5f) << i;
            EXPECT_NEAR(std::fabs(records[i].m_direction[2]), 1.0f, 1e-5f) << i; // facing along the normal
        }
        Cache()->UnlockStructuredBuffer(lights);
    }
}

TEST_F(MeshSourceGpuTest, EveryVertexOfAMeshBecomesAPointLight)
{
    std::unique_ptr<Fwd::ObjectNode> mesh = MeshNode(false);
    Fwd::ParticleGPUNode system;
    FillParticles(system, 8, 3);
    Fwd::MeshPointLightNode light;
    light.GetSourceInput().Connect(&system);
    Fwd::DeferredLightEntry entry = Entry(light);
    EXPECT_EQ(entry.m_light.m_type, 7);
    {
        SelectedTechniques selected;
        D3D11::StructuredBuffer* lights = light.GenerateMeshLights(m_context, entry);
        ASSERT_NE(lights, nullptr);
        EXPECT_EQ(selected.m_names, (std::vector<std::string>{"GenerateParticlePointLights"}));
        Cache()->UnlockStructuredBuffer(lights);
    }
    // Switched to the mesh: one light per vertex, through the vertex technique.
    light.GetSourceInput().DisconnectAll();
    light.GetSourceInput().Connect(mesh.get());
    SelectedTechniques selected;
    D3D11::StructuredBuffer* lights = light.GenerateMeshLights(m_context, entry);
    ASSERT_NE(lights, nullptr);
    EXPECT_EQ(selected.m_names, (std::vector<std::string>{"GeneratePointLights"}));
    ASSERT_EQ(Count(*lights), 4u);
    std::vector<std::pair<float, float>> corners;
    for (const Fwd::DeferredLight& r : Records(*lights, 4))
        corners.push_back({r.m_position[0], r.m_position[1]});
    std::sort(corners.begin(), corners.end());
    EXPECT_EQ(corners, (std::vector<std::pair<float, float>>{{0.0f, 0.0f}, {0.0f, 1.0f}, {1.0f, 0.0f}, {1.0f, 1.0f}}));
    Cache()->UnlockStructuredBuffer(lights);
}

// A record without a polygon list: its triangles from the index buffer, counted by its
// triangle count; 1,000 of them fill the 256 records and the count handed over stops there;
// no colour texture gives the texture weight 0.
TEST_F(MeshSourceGpuTest, AMeshWithoutAPolygonListUsesItsTriangles)
{
    AreaLightProbe light;
    ASSERT_NE(light.GetEffect(), nullptr);
    Fwd::DeferredLightEntry entry = Entry(light);
    Fwd::ObjectRenderData data;
    data.m_positionBuffer = Floats({0, 0, 0, 1, 1, 0, 0, 1, 0, 1, 0, 1, 9, 9, 9, 1}, 16);
    data.m_vertexUVBuffer = Floats({0, 0, 0, 0, 0, 0, 0, 0}, 8);
    data.m_vertexCount = 4;
    data.m_polygonCount = 7; // not used without a polygon list
    for (uint32_t triangles : {2u, 1000u}) {
        SCOPED_TRACE(triangles);
        std::vector<uint32_t> indices;
        for (uint32_t t = 0; t < triangles; ++t)
            indices.insert(indices.end(), {0, 1, 2});
        data.m_indexBuffer = Words(indices);
        data.m_triangleCount = triangles;
        EXPECT_EQ(light.BindMesh(*light.GetEffect(), data), triangles);
        float weight = -1.0f;
        light.GetEffect()->GetParameterBySemantic("MESHCOLOURTEXTUREWEIGHT")->GetVariable()->GetRawValue(&weight, 0, 4);
        EXPECT_EQ(weight, 0.0f);
        D3D11::StructuredBuffer* lights = light.Generate(m_context, entry, data);
        ASSERT_NE(lights, nullptr);
        EXPECT_EQ(Count(*lights), std::min(triangles, 256u));
        const Fwd::DeferredLight first = Records(*lights, 1)[0];
        EXPECT_NEAR(first.m_position[0], 1.0f / 3.0f, 1e-5f);
        EXPECT_NEAR(first.m_position[1], 1.0f / 3.0f, 1e-5f);
        Cache()->UnlockStructuredBuffer(lights);
    }
}

// A floor (the identity camera's depth-0.5 plane, facing +z) lit through the deferred
// renderer's generated-light path, and ray hits lit through its ray-hit path.
class MeshLightFloorGpuTest : public MeshSourceGpuTest {
protected:
    static constexpr uint32_t kSize = 64;

    Fwd::DeferredRenderer* Renderer()
    {
        Fwd::DeferredRenderer* renderer = m_manager->GetDeferredRenderer();
        EXPECT_NE(renderer, nullptr);
        return renderer;
    }

    // Lights a 64 x 64 white floor with the generated lights the entry holds (given back
    // afterwards); answers the red of the layer's lighting per pixel, row by row.
    std::vector<float> LightFloor(const Fwd::DeferredLightEntry& entry)
    {
        std::vector<float> reds(kSize * kSize, -1.0f);
        m_context.m_outputRect = Fwd::PixelRect{0, 0, kSize, kSize};
        m_context.m_viewportRect = m_context.m_outputRect;
        Fwd::DeferredRenderer* renderer = Renderer();
        if (!renderer)
            return reds;
        for (Fwd::DeferredRenderer::EffectSlot* slot :
             {&renderer->m_deferredLightingShader, &renderer->m_tileCullingShader, &renderer->m_areaLightShader,
              &renderer->m_rimLightingShader}) {
            slot->m_active = nullptr;
            EXPECT_NE(slot->Use(), nullptr); // the built-in effects
        }
        auto layer = std::make_unique<Fwd::RenderLayer>();
        layer->m_deferred = 1;
        m_manager->m_usedLayers.PushBack(layer.get());
        std::vector<Fwd::GBufferTestValue> floor(kSize * kSize, Orvane::Test::MakeGBufferValue(1, 1, 1, true));
        const float background[4] = {0, 0, 0, 0};
        Orvane::Test::WriteTestGBuffer(*m_device, *layer, kSize, 1, floor, float(kSize), float(kSize), background);
        Fwd::MaterialProperties material;
        std::memset(&material, 0, sizeof(material));
        material.m_roughness = 0.5f;
        material.m_specularity = 0.5f;
        auto* materials = new D3D11::StructuredBuffer();
        EXPECT_TRUE(materials->Create(1, sizeof(material), false, false, &material));
        m_owned.push_back(materials);
        layer->m_materialParametersBuffer = materials;
        layer->m_specularScale = 0.0f;
        renderer->GenerateTileLists(m_context);

        renderer->m_shadowMappedLights.PushBack(entry);
        renderer->RenderLighting(m_context, *m_manager, *layer);
        if (layer->m_msaaLightingBuffer) {
            const std::vector<uint8_t> bytes = ReadBuffer(*layer->m_msaaLightingBuffer);
            for (uint32_t y = 0; y < kSize; ++y)
                for (uint32_t x = 0; x < kSize; ++x) {
                    const uint32_t element = Fwd::GetLightingElement(0, Fwd::GetTilePixelIndex(x, y, kSize / 8), kSize * kSize);
                    uint32_t word = 0;
                    if (bytes.size() >= (element + 1) * 8u)
                        std::memcpy(&word, bytes.data() + element * 8u, 4);
                    const uint32_t h = word & 0xFFFFu; // a positive half float
                    const int32_t exponent = static_cast<int32_t>((h >> 10) & 0x1F);
                    reds[y * kSize + x] =
                        exponent == 0 ? 0.0f : std::ldexp(1.0f + static_cast<float>(h & 0x3FF) / 1024.0f, exponent - 15);
                }
        }
        renderer->m_shadowMappedLights.At(0)->ReleaseResources(Cache());
        renderer->m_shadowMappedLights.Clear();
        m_manager->m_usedLayers.Clear();
        layer->m_materialParametersBuffer = nullptr;
        layer->ReleaseTargets();
        return reds;
    }
};

// Through the deferred renderer's generated-light path: a two-triangle area light hanging
// over the floor's left half lights it brighter under the light than at the far right.
TEST_F(MeshLightFloorGpuTest, AFloorUnderATwoTriangleAreaLightReadsBrighterBelowIt)
{
    // The unit square, halved, centred at (-0.5, 0) a little in front of the floor.
    std::unique_ptr<Fwd::ObjectNode> mesh = MeshNode(true);
    mesh->m_world = Core::Matrix4::Scaling(0.5f, 0.5f, 1.0f);
    mesh->m_world.SetTranslation(-0.75f, -0.25f, 0.7f);
    Fwd::MeshAreaLightNode light;
    light.GetSourceInput().Connect(mesh.get());
    Fwd::DeferredLightEntry entry = Entry(light);
    entry.m_light.m_attenuation = 0.6f;
    D3D11::StructuredBuffer* lights = light.GenerateMeshLights(m_context, entry);
    ASSERT_NE(lights, nullptr);
    ASSERT_EQ(Count(*lights), 2u);
    D3D11::StructuredBuffer* count = Cache()->LockStructuredBuffer(4, 4, false, false);
    lights->CopyCounterTo(count);
    entry.SetResource(Fwd::DeferredLightEntry::kGpuLightBufferSlot, lights);
    entry.SetResource(Fwd::DeferredLightEntry::kGpuLightCountSlot, count);
    const std::vector<float> reds = LightFloor(entry);
    const float under = reds[32 * kSize + 16];
    const float far = reds[32 * kSize + 60];
    EXPECT_GT(under, 0.01f);
    EXPECT_GT(under, far * 4.0f) << far;
}

// The four corners of a small square 0.2 in front of the floor's left half become four point
// lights, generated and counted through the shadow-map stage: the floor reads alike bright
// under each corner, brighter still at the square's centre that all four reach, and dark at
// the far right beyond their reach.
TEST_F(MeshLightFloorGpuTest, AFloorUnderAFourVertexMeshPointLightReadsBrighterNearThePoints)
{
    std::unique_ptr<Fwd::ObjectNode> mesh = MeshNode(false);
    mesh->m_world = Core::Matrix4::Scaling(0.5f, 0.5f, 1.0f);
    mesh->m_world.SetTranslation(-0.75f, -0.25f, 0.7f); // corners at x -0.75, -0.25 and y -0.25, 0.25
    Fwd::MeshPointLightNode light;
    light.GetSourceInput().Connect(mesh.get());
    Fwd::DeferredLightEntry entry = Entry(light);
    EXPECT_EQ(entry.m_light.m_type, 7);
    entry.m_light.m_attenuation = 0.6f;
    entry.m_light.m_castsShadows = 0;
    Fwd::DeferredRenderer* renderer = Renderer();
    ASSERT_NE(renderer, nullptr);
    renderer->GenerateLightShadowMaps(entry, m_context, *m_manager);
    auto* lights = static_cast<D3D11::StructuredBuffer*>(entry.GetResource(Fwd::DeferredLightEntry::kGpuLightBufferSlot));
    ASSERT_NE(lights, nullptr);
    EXPECT_EQ(lights->GetStride(), sizeof(Fwd::DeferredLight));
    EXPECT_EQ(Count(*lights), 4u);
    const std::vector<float> reds = LightFloor(entry);
    // Pixel (x, y) shows the floor at (x / 32 - 1, 1 - y / 32): the corners are near the
    // pixels (8, 24), (24, 24), (8, 40) and (24, 40).
    const float corners[4] = {reds[24 * kSize + 8], reds[24 * kSize + 24], reds[40 * kSize + 8], reds[40 * kSize + 24]};
    const float centre = reds[32 * kSize + 16];
    const float far = reds[32 * kSize + 60];
    for (float corner : corners) {
        EXPECT_GT(corner, 0.05f);
        EXPECT_NEAR(corner, corners[0], 0.05f * corners[0]);
        EXPECT_GT(centre, corner);
    }
    EXPECT_LE(far, 1e-3f);
}

// A ray hit just below one generated point light is lit by the generated records as the
// lighting model lights them, one far from every light stays dark.
TEST_F(MeshLightFloorGpuTest, TheRayHitPathLightsAHitNearAGeneratedPointLight)
{
    std::unique_ptr<Fwd::ObjectNode> mesh = MeshNode(false);
    mesh->m_world = Translation(0.0f, 0.0f, 2.0f); // corners at (0|1, 0|1, 2)
    Fwd::MeshPointLightNode light;
    light.GetSourceInput().Connect(mesh.get());
    Fwd::DeferredLightEntry entry = Entry(light);
    entry.m_light.m_attenuation = 0.8f;
    entry.m_light.m_castsShadows = 0;
    Fwd::DeferredRenderer* renderer = Renderer();
    ASSERT_NE(renderer, nullptr);
    renderer->GenerateLightShadowMaps(entry, m_context, *m_manager);
    auto* lights = static_cast<D3D11::StructuredBuffer*>(entry.GetResource(Fwd::DeferredLightEntry::kGpuLightBufferSlot));
    ASSERT_NE(lights, nullptr);
    const std::vector<Fwd::DeferredLight> records = Records(*lights, Count(*lights));
    ASSERT_EQ(records.size(), 4u);

    // Two hits facing +z: 0.3 below the corner at the origin, and far away.
    const Core::Vector3 positions[2] = {Core::Vector3(0.0f, 0.0f, 1.7f), Core::Vector3(5.0f, 5.0f, 1.7f)};
    std::vector<Fwd::DeferredGBufferSample> samples(2);
    std::memset(samples.data(), 0, samples.size() * sizeof(Fwd::DeferredGBufferSample));
    Fwd::DeferredShadingInput surface;
    surface.m_albedo = Core::Vector3(1.0f, 1.0f, 1.0f);
    surface.m_metallicness = 0.0f;
    surface.m_roughness = 0.5f;
    surface.m_specularity = 0.5f;
    surface.m_normal = Core::Vector3(0.0f, 0.0f, 1.0f);
    surface.m_view = Core::Vector3(0.0f, 0.0f, 1.0f);
    const uint32_t one = Core::FloatToHalf(1.0f);
    for (size_t i = 0; i < samples.size(); ++i) {
        Fwd::DeferredGBufferSample& g = samples[i];
        g.m_worldPosition[0] = positions[i].x;
        g.m_worldPosition[1] = positions[i].y;
        g.m_worldPosition[2] = positions[i].z;
        g.m_worldNormal[2] = 1.0f;
        g.m_viewDirection[2] = 1.0f;
        g.m_diffuseColour[0] = g.m_diffuseColour[1] = one | one << 16;
        g.m_specularColour[0] = one | one << 16;
        g.m_specularColour[1] = one | uint32_t(Core::FloatToHalf(0.5f)) << 16;
        g.m_roughness = 0.5f;
        g.m_faceNormal = Fwd::Pack10BitUnorm3(0.5f, 0.5f, 1.0f);
    }
    auto* sampleBuffer = new D3D11::StructuredBuffer();
    ASSERT_TRUE(sampleBuffer->Create(2, sizeof(Fwd::DeferredGBufferSample), false, false, samples.data()));
    m_owned.push_back(sampleBuffer);
    D3D11::StructuredBuffer* sampleCount = Words({2, 0, 0, 0});
    auto* output = new D3D11::StructuredBuffer();
    ASSERT_TRUE(output->Create(2, 8, false, true, nullptr));
    m_owned.push_back(output);

    Fwd::RenderLayer layer;
    renderer->m_shadowMappedLights.PushBack(entry);
    renderer->LightRayResults(output, m_context, *m_manager, sampleBuffer, sampleCount, layer, 0);
    renderer->m_shadowMappedLights.At(0)->ReleaseResources(Cache());
    renderer->m_shadowMappedLights.Clear();

    const std::vector<uint8_t> bytes = ReadBuffer(*output);
    ASSERT_EQ(bytes.size(), 16u);
    float reds[2];
    for (int i = 0; i < 2; ++i) {
        uint32_t word = 0;
        std::memcpy(&word, bytes.data() + i * 8, 4);
        reds[i] = Core::HalfToFloat(uint16_t(word & 0xFFFF));
    }
    Core::Vector3 want(0.0f, 0.0f, 0.0f);
    for (const Fwd::DeferredLight& record : records)
        want = want + Fwd::DeferredEvaluatePunctualLight(record, surface, positions[0], 1.0f);
    EXPECT_GT(want.x, 0.05f);
    EXPECT_NEAR(reds[0], want.x, 0.02f * want.x + 2e-3f);
    EXPECT_EQ(reds[1], 0.0f);
}

TEST_F(MeshLightNodesGpuTest, NoUsableSourceGivesNoBuffer)
{
    Fwd::ParticleGPUNode empty; // no simulation buffers yet
    Fwd::MeshPointLightNode point;
    point.GetSourceInput().Connect(&empty);
    Fwd::DeferredLightEntry entry = Entry(point);
    EXPECT_EQ(point.GenerateMeshLights(m_context, entry), nullptr);
    Fwd::MeshAreaLightNode area;
    area.GetSourceInput().Connect(&empty);
    EXPECT_EQ(area.GenerateMeshLights(m_context, entry), nullptr);
    for (const auto* e : Cache()->GetEntries(D3D11::RenderTargetCache::kStructuredBuffers))
        EXPECT_FALSE(e->IsLocked());
}

} // namespace MeshLightNodesTests
