// The object layer distance-volume cache: one record per layer and no second build, the
// padded box, the frame bracket of a request outside a frame, a sphere's signs and
// distances, the record of a build without effect, and the records leaving with their
// layer and at Clear.
#include "../resource/LwoTestSupport.h"
#include "FwdGpuTest.h"

#include "d3d11/RenderTargetCache.h"
#include "d3d11/VolumeTexture.h"
#include "platform/gpu/Resource.h"
#include "fwd/BaseShader.h"
#include "fwd/Mesh.h"
#include "fwd/MeshGeometry.h"
#include "fwd/ObjectLayer.h"
#include "fwd/ObjectLayerSDF.h"
#include "fwd/RenderContext.h"
#include "resource/Object.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace ObjectLayerSDFTests {

namespace Fwd = Orvane::Fwd;
namespace D3D11 = Orvane::D3D11;
namespace Res = Orvane::OrvaneResource;

// Makes the renderer's layers and parts, which carry GPU data.
class LayerLoader : public Res::ObjectLoader {
public:
    Res::ObjectLayer* CreateLayer() override { return new Fwd::ObjectLayer(); }
    Res::Mesh* CreateMesh() override { return new Fwd::Mesh(); }
    Res::MeshGeometry* CreateMeshGeometry() override { return new Fwd::MeshGeometry(); }
};

// Counts the frames begun and ended through the device.
class CountingDevice : public D3D11::RenderDevice {
public:
    bool BeginFrame() override
    {
        ++m_begun;
        return RenderDevice::BeginFrame();
    }
    bool EndFrame() override
    {
        ++m_ended;
        return RenderDevice::EndFrame();
    }
    int m_begun = 0;
    int m_ended = 0;
};

// Draws and dispatches of one effect.
class WorkCounter : public Fwd::ShaderTestHook {
public:
    WorkCounter() { Fwd::BaseShader::SetTestHook(this); }
    ~WorkCounter() override { Fwd::BaseShader::SetTestHook(nullptr); }
    void OnShaderEvent(const Fwd::ShaderEvent& event) override
    {
        if (event.m_kind == Fwd::ShaderEvent::kDraw || event.m_kind == Fwd::ShaderEvent::kDispatch)
            ++m_work;
    }
    int m_work = 0;
};

// A layer of polygons, each wound so that cross(b - a, c - a) of its first corners points
// away from the origin.
std::vector<uint8_t> ClosedObject(const std::vector<float>& points, std::vector<std::vector<uint32_t>> polygons)
{
    for (auto& polygon : polygons) {
        const float* a = &points[polygon[0] * 3];
        const float* b = &points[polygon[1] * 3];
        const float* c = &points[polygon[2] * 3];
        const float ab[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
        const float ac[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
        const float n[3] = {ab[1] * ac[2] - ab[2] * ac[1], ab[2] * ac[0] - ab[0] * ac[2],
                            ab[0] * ac[1] - ab[1] * ac[0]};
        float centre[3] = {0, 0, 0};
        for (uint32_t v : polygon)
            for (int k = 0; k < 3; ++k)
                centre[k] += points[v * 3 + k] / static_cast<float>(polygon.size());
        if (n[0] * centre[0] + n[1] * centre[1] + n[2] * centre[2] < 0.0f)
            std::reverse(polygon.begin(), polygon.end());
    }
    Orvane::Test::LwoBuilder b;
    b.Tags({"Skin"});
    b.Layer(1, "shape");
    b.Begin("PNTS");
    for (float v : points)
        b.F4(v);
    b.End();
    b.Begin("POLS").ID("FACE");
    for (const auto& polygon : polygons) {
        b.U2(static_cast<uint16_t>(polygon.size()));
        for (uint32_t v : polygon)
            b.VX(v);
    }
    b.End();
    b.Begin("PTAG").ID("SURF");
    for (uint32_t i = 0; i < polygons.size(); ++i)
        b.VX(i).U2(0);
    b.End();
    b.Begin("SURF").S0("Skin").S0("");
    b.Sub("COLR").F4s({0.8f, 0.8f, 0.8f}).VX(0).EndSub();
    b.End();
    return b.Bytes();
}

// A unit sphere of 16 segments and 12 rings: quads, triangle fans at the poles.
std::vector<uint8_t> SphereObject()
{
    constexpr uint32_t segments = 16, rings = 12;
    std::vector<float> points{0.0f, 1.0f, 0.0f};
    for (uint32_t r = 1; r < rings; ++r) {
        const double theta = M_PI * r / rings;
        for (uint32_t s = 0; s < segments; ++s) {
            const double phi = 2.0 * M_PI * s / segments;
            points.push_back(static_cast<float>(std::sin(theta) * std::cos(phi)));
            points.push_back(static_cast<float>(std::cos(theta)));
            points.push_back(static_cast<float>(std::sin(theta) * std::sin(phi)));
        }
    }
    points.insert(points.end(), {0.0f, -1.0f, 0.0f});
    const uint32_t south = static_cast<uint32_t>(points.size() / 3 - 1);
    auto ring = [&](uint32_t r, uint32_t s) { return 1 + (r - 1) * segments + s % segments; };
    std::vector<std::vector<uint32_t>> polygons;
    for (uint32_t s = 0; s < segments; ++s) {
        polygons.push_back({0, ring(1, s), ring(1, s + 1)});
        for (uint32_t r = 1; r + 1 < rings; ++r)
            polygons.push_back({ring(r, s), ring(r + 1, s), ring(r + 1, s + 1), ring(r, s + 1)});
        polygons.push_back({south, ring(rings - 1, s + 1), ring(rings - 1, s)});
    }
    return ClosedObject(points, polygons);
}

// The cube 0 .. 1.
std::vector<uint8_t> UnitCubeObject()
{
    return ClosedObject({0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0, 0, 0, 1, 1, 0, 1, 1, 1, 1, 0, 1, 1},
                        {{0, 1, 2, 3}, {4, 5, 6, 7}, {0, 1, 5, 4}, {3, 2, 6, 7}, {0, 3, 7, 4}, {1, 2, 6, 5}});
}

class LayerSDFTest : public Orvane::Test::FwdGpuTest {
public:
    std::unique_ptr<D3D11::RenderDevice> NewDevice() const override { return std::make_unique<CountingDevice>(); }

    void TearDown() override
    {
        Fwd::ObjectLayerSDFCache::Clear();
        for (Res::Object* object : m_objects)
            object->Release();
        m_objects.clear();
        FwdGpuTest::TearDown();
    }

    Fwd::ObjectLayer* LoadLayer(const std::vector<uint8_t>& bytes)
    {
        auto* object = new Res::Object();
        m_objects.push_back(object);
        LayerLoader loader;
        EXPECT_TRUE(object->LoadLightWaveFromMemory(bytes.data(), bytes.size(), &loader));
        EXPECT_FALSE(object->GetLayers().empty());
        return object->GetLayers().empty() ? nullptr : dynamic_cast<Fwd::ObjectLayer*>(object->GetLayers()[0]);
    }

    CountingDevice& Device() const { return static_cast<CountingDevice&>(*m_device); }

    int LockedVolumes() const
    {
        int locked = 0;
        for (const auto* entry : Cache()->GetEntries(D3D11::RenderTargetCache::kVolumeTextures))
            locked += entry->IsLocked() ? 1 : 0;
        return locked;
    }

    std::vector<Res::Object*> m_objects;
};

TEST_F(LayerSDFTest, ASphereIsNegativeInsideAndPositiveOutside)
{
    Fwd::ObjectLayer* layer = LoadLayer(SphereObject());
    ASSERT_NE(layer, nullptr);
    Fwd::ObjectLayerSDF* record = Fwd::ObjectLayerSDFCache::Get(layer);
    ASSERT_NE(record, nullptr);
    ASSERT_NE(record->m_distanceVolume, nullptr);
    EXPECT_EQ(record->m_layer, layer);
    EXPECT_EQ(record->m_width, 64u);
    // Only the record's volume stays borrowed.
    EXPECT_EQ(LockedVolumes(), 1);

    const std::vector<float> field = ReadFloats(record->m_distanceVolume->GetTexture3D());
    ASSERT_EQ(field.size(), 64u * 64u * 64u);
    // Voxel i sits at -1.2 + 2.4 i / 64 in the layer; distances are in volume units (1.2
    // layer units each).
    int checked = 0;
    for (uint32_t z = 0; z < 64; z += 3)
        for (uint32_t y = 0; y < 64; y += 3)
            for (uint32_t x = 0; x < 64; x += 3) {
                const float p[3] = {-1.2f + 2.4f * x / 64.0f, -1.2f + 2.4f * y / 64.0f, -1.2f + 2.4f * z / 64.0f};
                const float exact = (std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]) - 1.0f) / 1.2f;
                if (std::fabs(exact) < 0.1f)
                    continue;
                const float value = field[(z * 64 + y) * 64 + x];
                ASSERT_EQ(value < 0.0f, exact < 0.0f) << x << " " << y << " " << z << ": " << value;
                ++checked;
            }
    EXPECT_GT(checked, 1000);
    EXPECT_NEAR(field[(32 * 64 + 32) * 64 + 32], -1.0f / 1.2f, 0.1f);
    EXPECT_NEAR(field[(32 * 64 + 32) * 64 + 2], (1.125f - 1.0f) / 1.2f, 0.05f);
}

TEST_F(LayerSDFTest, ASecondRequestFindsTheRecordWithoutGPUWork)
{
    Fwd::ObjectLayer* layer = LoadLayer(UnitCubeObject());
    Fwd::ObjectLayerSDF* first = Fwd::ObjectLayerSDFCache::Get(layer);
    ASSERT_NE(first->m_distanceVolume, nullptr);
    WorkCounter counter;
    EXPECT_EQ(Fwd::ObjectLayerSDFCache::Get(layer), first);
    EXPECT_EQ(counter.m_work, 0);
    EXPECT_EQ(Fwd::ObjectLayerSDFCache::GetCount(), 1u);

    // Bounds 0 .. 1 padded by 0.2: the unit cube onto -0.2 .. 1.2.
    const auto& m = first->m_worldToSDF;
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(m.m[i][i], 1.0f / 1.4f, 1e-6f) << i;
        EXPECT_NEAR(m.m[3][i], 0.2f / 1.4f, 1e-6f) << i;
    }
}

TEST_F(LayerSDFTest, ARequestOutsideAFrameBeginsAndEndsOne)
{
    Fwd::ObjectLayer* cube = LoadLayer(UnitCubeObject());
    ASSERT_FALSE(Device().IsInFrame());
    Fwd::ObjectLayerSDFCache::Get(cube);
    EXPECT_EQ(Device().m_begun, 1);
    EXPECT_EQ(Device().m_ended, 1);
    EXPECT_FALSE(Device().IsInFrame());
    // Inside a frame the request leaves the frame alone.
    Fwd::ObjectLayer* sphere = LoadLayer(SphereObject());
    Device().BeginFrame();
    Fwd::ObjectLayerSDFCache::Get(sphere);
    EXPECT_EQ(Device().m_begun, 2);
    EXPECT_EQ(Device().m_ended, 1);
    EXPECT_TRUE(Device().IsInFrame());
    Device().EndFrame();
}

// Without the effect the build records the layer and the size, so the record is found
// again instead of a new one being appended at every request.
TEST_F(LayerSDFTest, ABuildWithoutEffectStillRecordsTheLayer)
{
    Fwd::ObjectLayer* layer = LoadLayer(UnitCubeObject());
    Fwd::ObjectLayerSDF record;
    Fwd::BaseShader* effect = record.m_effect;
    record.m_effect = nullptr;
    Fwd::RenderContext context;
    record.Build(context, layer, 0.2f);
    EXPECT_EQ(record.m_layer, layer);
    EXPECT_EQ(record.m_width, 64u);
    EXPECT_EQ(record.m_depth, 64u);
    EXPECT_EQ(record.m_distanceVolume, nullptr);
    record.m_effect = effect;
}

TEST_F(LayerSDFTest, RecordsGoWithTheirLayerAndAtClear)
{
    Fwd::ObjectLayerSDFCache::Get(LoadLayer(UnitCubeObject()));
    Fwd::ObjectLayerSDFCache::Get(LoadLayer(UnitCubeObject()));
    EXPECT_EQ(Fwd::ObjectLayerSDFCache::GetCount(), 2u);
    EXPECT_EQ(LockedVolumes(), 2);
    m_objects.back()->Release();
    m_objects.pop_back();
    EXPECT_EQ(Fwd::ObjectLayerSDFCache::GetCount(), 1u);
    EXPECT_EQ(LockedVolumes(), 1);
    Fwd::ObjectLayerSDFCache::Clear();
    EXPECT_EQ(Fwd::ObjectLayerSDFCache::GetCount(), 0u);
    EXPECT_EQ(LockedVolumes(), 0);
}

} // namespace ObjectLayerSDFTests
