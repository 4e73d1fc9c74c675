// Multi-point and mesh-area lights in the shadow-map stage: the generated light list and its
// count go into the entry, and a shadowed multi-point light with a point cloud gets the
// imperfect shadow-map atlas, whose texels the cloud's points lower from the bits of 1.0
// (read back from the GPU); the octahedral texel mapping; and everything goes back to the
// cache with the entry.
#include "FwdGpuTest.h"

#include "Core/Math/Matrix.h"
#include "Core/Math/Vector.h"
#include "d3d11/RenderDevice.h"
#include "d3d11/RenderTargetCache.h"
#include "d3d11/ShaderParam.h"
#include "d3d11/StructuredBuffer.h"
#include "d3d11/TextureArray.h"
#include "fwd/BaseShader.h"
#include "fwd/DeferredRenderer.h"
#include "fwd/LightNode.h"
#include "fwd/PointCacheNode.h"
#include "fwd/RenderContext.h"
#include "fwd/RenderManager.h"
#include "fwd/ShaderSharedStructures.h"
#include "platform/gpu/Context.h"
#include "platform/gpu/Device.h"
#include "platform/gpu/Format.h"
#include "platform/fx/Effect.h"
#include "platform/gpu/Resource.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace DeferredRendererImperfectShadowsTests {

using namespace Orvane;

TEST(DeferredRendererImperfectShadowsTest, OctahedralTexels)
{
    struct Case {
        Core::Vector3 direction;
        uint32_t x, y;
    };
    const Case cases[] = {
        {Core::Vector3(0, 0, 1), 256, 256},     // straight ahead: the centre
        {Core::Vector3(1, 0, 1), 384, 256},     // halfway to +x
        {Core::Vector3(0, -1, 0), 256, 0},      // -y: the top row
        {Core::Vector3(1, 0, 0), 511, 256},     // +x: the right edge
        {Core::Vector3(0, 0, -1), 511, 511},    // behind: folded into the corner
        {Core::Vector3(-1, -1, -2), 64, 64},    // behind, upper left: folded outwards
        {Core::Vector3(0.5f, 0, -0.5f), 511, 384},
    };
    for (const Case& c : cases) {
        uint32_t x = 0, y = 0;
        Fwd::DeferredRenderer::GetImperfectShadowTexel(c.direction, 512, x, y);
        EXPECT_EQ(x, c.x) << c.direction.x << " " << c.direction.y << " " << c.direction.z;
        EXPECT_EQ(y, c.y) << c.direction.x << " " << c.direction.y << " " << c.direction.z;
    }
}

// One generated point light: where it is and how far it reaches.
struct GeneratedLight {
    Core::Vector3 m_position;
    float m_range;
};

// A light node that generates its lights from a list: a counter buffer from the cache with
// the lights as whole light records and their count (or `m_counter`, when set) in its
// hidden counter.
class ListLightNode : public Fwd::LightNode {
public:
    D3D11::StructuredBuffer* GenerateMeshLights(Fwd::RenderContext&, Fwd::DeferredLightEntry&) override
    {
        ++m_calls;
        D3D11::RenderDevice* device = D3D11::RenderDevice::GetD3D11Instance();
        D3D11::StructuredBuffer* buffer = device->GetRenderTargetCache()->LockStructuredBuffer(
            m_capacity, sizeof(Fwd::DeferredLight), false, true);
        if (!buffer)
            return nullptr;
        std::vector<Fwd::DeferredLight> records(m_capacity);
        std::memset(records.data(), 0, records.size() * sizeof(Fwd::DeferredLight));
        for (size_t i = 0; i < m_lights.size() && i < records.size(); ++i) {
            records[i].m_lightType = Fwd::kLightTypeMultiPoint;
            records[i].m_position[0] = m_lights[i].m_position.x;
            records[i].m_position[1] = m_lights[i].m_position.y;
            records[i].m_position[2] = m_lights[i].m_position.z;
            records[i].m_attenuationOuter = m_lights[i].m_range;
        }
        buffer->UploadData(records.data());
        Gpu::UnorderedAccessView* uav = buffer->GetUAV();
        const uint32_t count = m_counter ? m_counter : static_cast<uint32_t>(m_lights.size());
        device->GetDeviceContext()->CSSetUnorderedAccessViews(0, 1, &uav, &count);
        Gpu::UnorderedAccessView* none = nullptr;
        device->GetDeviceContext()->CSSetUnorderedAccessViews(0, 1, &none, nullptr);
        return buffer;
    }

    std::vector<GeneratedLight> m_lights;
    uint32_t m_capacity = 8;
    uint32_t m_counter = 0;
    uint32_t m_calls = 0;
};

// The 16-bit grid fraction of a world coordinate for a grid of half size 10 at the origin.
uint32_t GridWord(float world)
{
    return static_cast<uint32_t>(std::lround((world / 10.0f * 0.5f + 0.5f) * 65535.0f));
}

Core::Vector3 Decoded(const Fwd::PBGIPoint& p)
{
    auto coordinate = [](uint32_t v) { return (static_cast<float>(v) / 65535.0f * 2.0f - 1.0f) * 10.0f; };
    return Core::Vector3(coordinate(p.m_position[0] & 0xFFFF), coordinate(p.m_position[0] >> 16),
                         coordinate(p.m_position[1] & 0xFFFF));
}

const char* const kAreaLightEffect = R"(
Texture2DArray<float> ImperfectAtlas : AREALIGHTIMPERFECTSHADOWMAPATLAS;
RWStructuredBuffer<float> Output : register(u0);
[numthreads(1, 1, 1)] void ReadCS() { Output[0] = ImperfectAtlas.Load(int4(0, 0, 0, 0)); }
technique11 Read { pass P0 { SetComputeShader(CompileShader(cs_5_0, ReadCS())); } }
)";

const char* const kShadowsWithoutRasterise = R"(
float ShadowZBias : SHADOWZBIAS;
RWStructuredBuffer<float> Output : register(u0);
[numthreads(1, 1, 1)] void NothingCS() { Output[0] = ShadowZBias; }
technique11 Nothing { pass P0 { SetComputeShader(CompileShader(cs_5_0, NothingCS())); } }
)";

class DeferredRendererImperfectShadowsGpuTest : public Orvane::Test::FwdGpuTest {
protected:
    void SetUp() override
    {
        Orvane::Test::FwdGpuTest::SetUp();
        m_renderer = new Fwd::DeferredRenderer();
        m_context.m_renderManager = m_manager;
        m_light.m_lights = {
            {Core::Vector3(0, 0, 0), 20.0f},
            {Core::Vector3(5, 0, 0), 3.0f},
        };
        // The grid cube -1..1 spans -10..10.
        m_cloud.m_gridToWorld = Core::Matrix4::Scaling(10, 10, 10);
        m_cloud.SetEndTime(1000.0);
    }
    void TearDown() override
    {
        m_renderer->m_areaLightShader.m_active = nullptr;
        m_renderer->m_shadowsShader.m_active = nullptr;
        delete m_renderer;
        for (D3D11::Shader* shader : m_shaders)
            shader->Release();
        for (D3D11::StructuredBuffer* buffer : {m_cloud.m_pointBuffer, m_cloud.m_pointCountBuffer})
            if (buffer)
                buffer->Release();
        m_manager->Release();
        // The light count buffers carry a counter copy of their own, registered with the
        // device: let the cache free them (and the large atlas) now.
        Cache()->ReleaseUnlocked();
        Orvane::Test::FwdGpuTest::TearDown();
    }

    Fwd::BaseShader* MakeShader(const char* source)
    {
        auto* shader = new Fwd::BaseShader();
        EXPECT_TRUE(shader->CreateFromSource("test.fx", source, std::strlen(source), nullptr, nullptr, 0))
            << shader->GetErrorText();
        m_shaders.push_back(shader);
        return shader;
    }

    // Points in the cloud's buffer (world positions) and the count its count buffer holds.
    void FillCloud(const std::vector<Core::Vector3>& points, uint32_t count)
    {
        m_points.clear();
        for (const Core::Vector3& p : points) {
            Fwd::PBGIPoint record{};
            record.m_position[0] = GridWord(p.x) | (GridWord(p.y) << 16);
            record.m_position[1] = GridWord(p.z) | (7u << 16);
            m_points.push_back(record);
        }
        m_cloud.m_pointBuffer = new D3D11::StructuredBuffer();
        ASSERT_TRUE(m_cloud.m_pointBuffer->Create(static_cast<uint32_t>(m_points.size()), sizeof(Fwd::PBGIPoint),
                                                  false, false, m_points.data()));
        const uint32_t counts[4] = {count, 0, 0, 0};
        m_cloud.m_pointCountBuffer = new D3D11::StructuredBuffer();
        ASSERT_TRUE(m_cloud.m_pointCountBuffer->Create(4, 4, false, false, counts));
    }

    Fwd::DeferredLightEntry Entry(int32_t type, bool castsShadows, Fwd::LightNode* node)
    {
        Scenegraph::LightRecord record;
        record.m_type = type;
        record.m_castsShadows = castsShadows ? 1 : 0;
        record.m_node = node;
        Fwd::DeferredLightEntry entry;
        entry.Assign(record, nullptr);
        return entry;
    }

    // The words of one slice of the atlas.
    std::vector<uint32_t> ReadSlice(D3D11::TextureArray& atlas, uint32_t slice)
    {
        Gpu::Texture2DDesc desc = atlas.GetDesc();
        desc.ArraySize = 1;
        desc.MipLevels = 1;
        desc.Format = Gpu::FORMAT_R32_UINT;
        desc.Usage = Gpu::USAGE_STAGING;
        desc.BindFlags = 0;
        desc.MiscFlags = 0;
        desc.CPUAccessFlags = Gpu::CPU_ACCESS_READ;
        std::vector<uint32_t> words;
        Gpu::Texture2D* staging = nullptr;
        if (m_device->GetDevice()->CreateTexture2D(desc, nullptr, 0, &staging) != Gpu::S_OK)
            return words;
        Gpu::Context* gpu = m_device->GetDeviceContext();
        gpu->CopySubresourceRegion(staging, 0, 0, 0, 0, atlas.GetTexture2D(), slice, nullptr);
        Gpu::MappedSubresource mapped;
        if (gpu->Map(staging, 0, Gpu::MAP_READ, 0, &mapped) == Gpu::S_OK && mapped.pData) {
            words.resize(size_t(desc.Width) * desc.Height);
            for (uint32_t y = 0; y < desc.Height; ++y)
                std::memcpy(&words[size_t(y) * desc.Width],
                            static_cast<const uint8_t*>(mapped.pData) + y * mapped.RowPitch, desc.Width * 4);
            gpu->Unmap(staging, 0);
        }
        staging->Release();
        return words;
    }

    Fwd::RenderManager* m_manager = new Fwd::RenderManager();
    Fwd::RenderContext m_context;
    Fwd::DeferredRenderer* m_renderer = nullptr; // made with the device: it takes the shared effects
    ListLightNode m_light;
    Fwd::PointCacheNode m_cloud;
    std::vector<Fwd::PBGIPoint> m_points;
    std::vector<D3D11::Shader*> m_shaders;
};

TEST_F(DeferredRendererImperfectShadowsGpuTest, PointsLowerTheTexelsOfTheLightsTheyAreInRangeOf)
{
    // The fourth point lies past the count the count buffer gives.
    FillCloud({Core::Vector3(0, 0, 5), Core::Vector3(0, -4, 0), Core::Vector3(6, 0, 0), Core::Vector3(0, 3, 0)}, 3);
    m_light.m_pointCache.Connect(&m_cloud);
    Fwd::BaseShader* area = MakeShader(kAreaLightEffect);
    m_renderer->m_areaLightShader.m_active = area;
    const uint64_t lockedBefore = Cache()->GetLockedMemorySizeKB();

    Fwd::DeferredLightEntry entry = Entry(Fwd::kLightTypeMultiPoint, true, &m_light);
    m_renderer->GenerateLightShadowMaps(entry, m_context, *m_manager);

    auto* lights =
        static_cast<D3D11::StructuredBuffer*>(entry.GetResource(Fwd::DeferredLightEntry::kGpuLightBufferSlot));
    auto* count = static_cast<D3D11::StructuredBuffer*>(entry.GetResource(Fwd::DeferredLightEntry::kGpuLightCountSlot));
    auto* atlas =
        static_cast<D3D11::TextureArray*>(entry.GetResource(Fwd::DeferredLightEntry::kImperfectShadowAtlasSlot));
    ASSERT_NE(lights, nullptr);
    ASSERT_NE(count, nullptr);
    ASSERT_NE(atlas, nullptr);
    EXPECT_EQ(count->GetElementCount(), 4u);
    EXPECT_EQ(count->GetStride(), 4u);
    std::vector<uint8_t> countBytes = ReadBuffer(*count);
    uint32_t lightCount = 0;
    std::memcpy(&lightCount, countBytes.data(), 4);
    EXPECT_EQ(lightCount, 2u);
    EXPECT_EQ(atlas->GetWidth(), 512u);
    EXPECT_EQ(atlas->GetDesc().ArraySize, 256u);
    EXPECT_EQ(atlas->GetDesc().MipLevels, 1u);
    EXPECT_EQ(atlas->GetDesc().Format, uint32_t(Gpu::FORMAT_R32_TYPELESS));

    // The area-light effect reads the atlas through the view the entry keeps.
    auto* view = static_cast<Gpu::ShaderResourceView*>(
        entry.GetResource(Fwd::DeferredLightEntry::kImperfectShadowAtlasViewSlot));
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(area->GetParameterBySemantic("AREALIGHTIMPERFECTSHADOWMAPATLAS")
                  ->GetVariable()
                  ->AsShaderResource()
                  ->GetResource(),
              view);

    // Per light, the texel of each point within range holds its distance over the range.
    struct Expected {
        uint32_t slice, x, y;
        float value;
    };
    std::vector<Expected> expected;
    for (uint32_t l = 0; l < 2; ++l)
        for (uint32_t p = 0; p < 3; ++p) {
            const GeneratedLight& light = m_light.m_lights[l];
            const Core::Vector3 world = Decoded(m_points[p]);
            const Core::Vector3 d(world.x - light.m_position.x, world.y - light.m_position.y,
                                  world.z - light.m_position.z);
            const float distance = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
            if (distance >= light.m_range)
                continue;
            Expected e{l, 0, 0, distance / light.m_range};
            Fwd::DeferredRenderer::GetImperfectShadowTexel(d, 512, e.x, e.y);
            expected.push_back(e);
        }
    ASSERT_EQ(expected.size(), 4u); // three for the first light, the point at x = 6 for the second
    for (uint32_t slice : {0u, 1u, 2u, 255u}) {
        SCOPED_TRACE(slice);
        const std::vector<uint32_t> words = ReadSlice(*atlas, slice);
        ASSERT_EQ(words.size(), 512u * 512u);
        uint32_t lowered = 0;
        for (uint32_t word : words)
            lowered += word != Fwd::kImperfectShadowMapClear ? 1 : 0;
        uint32_t expectedHere = 0;
        for (const Expected& e : expected) {
            if (e.slice != slice)
                continue;
            ++expectedHere;
            float value = 0.0f;
            std::memcpy(&value, &words[e.y * 512 + e.x], 4);
            EXPECT_NEAR(value, e.value, 1e-5f) << e.x << " " << e.y;
        }
        EXPECT_EQ(lowered, expectedHere);
    }

    // Everything goes back with the entry: the cache's tallies are as before.
    EXPECT_EQ(entry.ReleaseResources(Cache()), 4u);
    EXPECT_EQ(Cache()->GetLockedMemorySizeKB(), lockedBefore);
    area->GetParameterBySemantic("AREALIGHTIMPERFECTSHADOWMAPATLAS")->SetShaderResourceView(nullptr);
}

TEST_F(DeferredRendererImperfectShadowsGpuTest, WhatEachLightGets)
{
    FillCloud({Core::Vector3(0, 0, 5)}, 1);
    struct Case {
        const char* name;
        int32_t type;
        bool castsShadows;
        bool cloud;
        bool lights;
        bool atlas;
    };
    const Case cases[] = {
        {"multi-point without shadows", Fwd::kLightTypeMultiPoint, false, true, true, false},
        {"multi-point without a cloud", Fwd::kLightTypeMultiPoint, true, false, true, false},
        {"mesh area", Fwd::kLightTypeMeshArea, true, true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_light.m_pointCache.DisconnectAll();
        if (c.cloud)
            m_light.m_pointCache.Connect(&m_cloud);
        Fwd::DeferredLightEntry entry = Entry(c.type, c.castsShadows, &m_light);
        m_renderer->GenerateLightShadowMaps(entry, m_context, *m_manager);
        EXPECT_EQ(entry.GetResource(Fwd::DeferredLightEntry::kGpuLightBufferSlot) != nullptr, c.lights);
        EXPECT_EQ(entry.GetResource(Fwd::DeferredLightEntry::kGpuLightCountSlot) != nullptr, c.lights);
        EXPECT_EQ(entry.GetResource(Fwd::DeferredLightEntry::kImperfectShadowAtlasSlot) != nullptr, c.atlas);
        EXPECT_EQ(entry.GetResource(Fwd::DeferredLightEntry::kImperfectShadowAtlasViewSlot), nullptr);
        entry.ReleaseResources(Cache());
    }

    // A light node that generates no lights: nothing at all.
    Fwd::LightNode plain;
    plain.m_pointCache.Connect(&m_cloud);
    Fwd::DeferredLightEntry none = Entry(Fwd::kLightTypeMultiPoint, true, &plain);
    m_renderer->GenerateLightShadowMaps(none, m_context, *m_manager);
    for (uint32_t i = 0; i < Fwd::DeferredLightEntry::kResourceSlots; ++i)
        EXPECT_EQ(none.GetResource(i), nullptr) << i;

    // A shadows effect without the rasterising technique still stores the cleared atlas.
    m_renderer->m_shadowsShader.m_active = MakeShader(kShadowsWithoutRasterise);
    m_light.m_pointCache.Connect(&m_cloud);
    Fwd::DeferredLightEntry cleared = Entry(Fwd::kLightTypeMultiPoint, true, &m_light);
    m_renderer->GenerateLightShadowMaps(cleared, m_context, *m_manager);
    auto* atlas =
        static_cast<D3D11::TextureArray*>(cleared.GetResource(Fwd::DeferredLightEntry::kImperfectShadowAtlasSlot));
    ASSERT_NE(atlas, nullptr);
    const std::vector<uint32_t> words = ReadSlice(*atlas, 0);
    ASSERT_EQ(words.size(), 512u * 512u);
    for (uint32_t word : words)
        ASSERT_EQ(word, Fwd::kImperfectShadowMapClear);
    cleared.ReleaseResources(Cache());
}

// The count handed to the lighting passes never passes the records the buffer holds, nor
// 256, whatever the generator's counter says (clamped on the GPU, read back).
TEST_F(DeferredRendererImperfectShadowsGpuTest, TheCopiedCountStopsAtTheBuffersRecords)
{
    struct Case {
        uint32_t capacity, counter, expected;
    };
    for (const Case& c : {Case{8, 0, 2}, Case{8, 1000, 8}, Case{300, 1000, 256}, Case{256, 256, 256}}) {
        SCOPED_TRACE(testing::Message() << c.capacity << " records, counter " << c.counter);
        m_light.m_capacity = c.capacity;
        m_light.m_counter = c.counter;
        Fwd::DeferredLightEntry entry = Entry(Fwd::kLightTypeMeshArea, false, &m_light);
        m_renderer->GenerateLightShadowMaps(entry, m_context, *m_manager);
        auto* count =
            static_cast<D3D11::StructuredBuffer*>(entry.GetResource(Fwd::DeferredLightEntry::kGpuLightCountSlot));
        ASSERT_NE(count, nullptr);
        const std::vector<uint8_t> bytes = ReadBuffer(*count);
        uint32_t value = 0;
        ASSERT_GE(bytes.size(), 4u);
        std::memcpy(&value, bytes.data(), 4);
        EXPECT_EQ(value, c.expected);
        entry.ReleaseResources(Cache());
    }
}

} // namespace DeferredRendererImperfectShadowsTests
