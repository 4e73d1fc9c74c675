// Mesh area and mesh point lights: when they register, the record they register, and the
// lights the built-in generator writes for a particle source (read back), capped at the
// buffer's 256 records with the counter capped too.
#include "FwdGpuTest.h"

#include "Core/Math/Matrix.h"
#include "d3d11/RenderTargetCache.h"
#include "d3d11/StructuredBuffer.h"
#include "fwd/BaseShader.h"
#include "fwd/DeferredLightEntry.h"
#include "fwd/MeshLightNodes.h"
#include "fwd/ParticleGPUNode.h"
#include "fwd/RenderContext.h"
#include "fwd/RenderManager.h"
#include "fwd/ShaderSharedStructures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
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
