// The object layer's per-frame operations: the deform-record slots they fill or replace,
// the passes they dispatch (seen through the shader test hook) and what those passes write,
// compared with CPU versions; a cube layer drawn into the G-buffer pass.
#include "FwdGpuTest.h"
#include "LogCapture.h"

#include "Core/Math/Half.h"
#include "fwd/BaseGeometry.h"
#include "Core/Math/Matrix.h"
#include "d3d11/RenderTarget.h"
#include "fwd/BaseGeometry.h"
#include "d3d11/RenderTargetCache.h"
#include "d3d11/StructuredBuffer.h"
#include "d3d11/Texture.h"
#include "fwd/BaseShader.h"
#include "fwd/BuiltInEffect.h"
#include "fwd/DefaultShaderInstance.h"
#include "fwd/EffectRenderElement.h"
#include "fwd/Mesh.h"
#include "fwd/MeshGeometry.h"
#include "fwd/ObjectLayer.h"
#include "fwd/ObjectLoaderHandler.h"
#include "fwd/RenderContext.h"
#include "fwd/RenderManager.h"
#include "fwd/Shader.h"
#include "fwd/ShaderSharedStructures.h"
#include "platform/gpu/Context.h"
#include "platform/gpu/Resource.h"
#include "resource/Object.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace ObjectLayerPassesTests {

namespace Fwd = Orvane::Fwd;
namespace D3D11 = Orvane::D3D11;
namespace Core = Orvane::Core;
namespace Res = Orvane::OrvaneResource;
using Layer = Fwd::ObjectLayer;
using F4 = Layer::Float4;
using U2 = Layer::UInt2;
using GpuBuffer = D3D11::StructuredBuffer;

// ---- what the effects are asked to do ----------------------------------------------------------

struct Recorder : Fwd::ShaderTestHook {
    struct Event {
        Fwd::ShaderEvent::Kind kind;
        std::string key;
        uint32_t value;
    };
    Recorder() { Fwd::BaseShader::SetTestHook(this); }
    ~Recorder() override { Fwd::BaseShader::SetTestHook(nullptr); }
    void OnShaderEvent(const Fwd::ShaderEvent& event) override
    {
        if (event.m_kind == Fwd::ShaderEvent::kSelectTechnique)
            technique = std::string(event.m_key);
        if (event.m_kind == Fwd::ShaderEvent::kDispatch)
            dispatches.push_back({event.m_kind, technique, event.m_values[0]});
        if (event.m_kind == Fwd::ShaderEvent::kDispatchIndirect)
            dispatches.push_back({event.m_kind, technique, 0});
        if (event.m_kind == Fwd::ShaderEvent::kDraw)
            ++draws;
        if (event.m_kind == Fwd::ShaderEvent::kSetBySemantic)
            sets.push_back({event.m_kind, std::string(event.m_key), event.m_values[0]});
    }
    std::vector<std::string> Dispatched() const
    {
        std::vector<std::string> names;
        for (const Event& e : dispatches)
            names.push_back(e.key);
        return names;
    }
    std::vector<uint32_t> Values(const std::string& semantic) const
    {
        std::vector<uint32_t> values;
        for (const Event& e : sets)
            if (e.key == semantic)
                values.push_back(e.value);
        return values;
    }
    std::string technique;
    int draws = 0;
    std::vector<Event> dispatches;
    std::vector<Event> sets;
};

template <typename T>
std::vector<T> Read(const GpuBuffer* buffer)
{
    if (!buffer)
        return {};
    const std::vector<uint8_t> bytes = Orvane::Test::FwdGpuTest::ReadBuffer(*buffer);
    std::vector<T> out(bytes.size() / sizeof(T));
    std::memcpy(out.data(), bytes.data(), out.size() * sizeof(T));
    return out;
}

D3D11::RenderTargetCache* Cache() { return D3D11::RenderDevice::GetD3D11Instance()->GetRenderTargetCache(); }

template <typename T>
GpuBuffer* Upload(const std::vector<T>& data)
{
    GpuBuffer* buffer = Cache()->LockStructuredBuffer(static_cast<uint32_t>(data.size()), sizeof(T), false, false);
    EXPECT_NE(buffer, nullptr);
    if (buffer)
        buffer->UploadData(data.data());
    return buffer;
}

struct V3 {
    float x = 0, y = 0, z = 0;
};
V3 operator-(V3 a, V3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
V3 Cross(V3 a, V3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
float Length(V3 a) { return std::sqrt(a.x * a.x + a.y * a.y + a.z * a.z); }
V3 Normalize(V3 a)
{
    const float l = Length(a);
    return {a.x / l, a.y / l, a.z / l};
}
V3 XYZ(const F4& f) { return {f.m_x, f.m_y, f.m_z}; }

// A topology generator that computes on the CPU, from the layer's own tables, what the GPU
// generator would hand out.
class CpuTopology : public Layer::TopologyGenerator {
public:
    CpuTopology(Layer& layer, std::vector<F4> positions) : m_positions(std::move(positions))
    {
        EXPECT_TRUE(layer.ComputeTopology(m_topology));
    }

    bool Subdivide(Fwd::RenderContext&, const SubdivisionMesh& input, uint32_t polygons, uint32_t vertices,
                   SubdivisionMesh& output) override
    {
        ++m_subdivisions;
        m_subdivisionCounts = {polygons, vertices};
        EXPECT_NE(input.m_polygonList, nullptr);
        // Stand-in buffers: the test checks where they go, not what they hold.
        for (GpuBuffer** slot : {&output.m_positions, &output.m_colours, &output.m_vertexUVs, &output.m_polygonList,
                                 &output.m_polygonIndices, &output.m_polygonUVs, &output.m_polygonCount,
                                 &output.m_vertexCount})
            *slot = Upload(std::vector<F4>(4));
        return true;
    }
    bool GenerateSmoothingConnections(Fwd::RenderContext&, const Polygons&, uint32_t, VertexLists& output) override
    {
        ++m_smoothingCalls;
        output.m_lists = Upload(m_topology.m_vertexNeighbours);
        output.m_entries = Upload(m_topology.m_neighbourEntries);
        return true;
    }
    bool GenerateVertexPolygons(Fwd::RenderContext&, const Polygons&, GpuBuffer*, uint32_t vertexCount,
                                GpuBuffer*, VertexLists& output) override
    {
        std::vector<U2> lists(vertexCount, U2{0, 0});
        std::vector<uint32_t> entries;
        for (uint32_t v = 0; v < vertexCount; ++v) {
            lists[v].m_first = static_cast<uint32_t>(entries.size());
            for (uint32_t p = 0; p < m_topology.m_polygons.size(); ++p) {
                const U2 polygon = m_topology.m_polygons[p];
                for (uint32_t k = 0; k < polygon.m_second; ++k)
                    if (m_topology.m_polygonCorners[polygon.m_first + k] == v) {
                        entries.push_back(p);
                        break;
                    }
            }
            lists[v].m_second = static_cast<uint32_t>(entries.size()) - lists[v].m_first;
        }
        entries.push_back(0);
        m_vertexPolygons = entries;
        m_vertexLists = lists;
        output.m_lists = Upload(lists);
        output.m_entries = Upload(entries);
        return true;
    }
    GpuBuffer* GeneratePolygonNormals(Fwd::RenderContext&, const Polygons&, GpuBuffer*) override
    {
        return Upload(PolygonNormals());
    }
    GpuBuffer* GeneratePolygonTangentsBinormals(Fwd::RenderContext&, const Polygons&, GpuBuffer*) override
    {
        std::vector<float> values;
        for (size_t p = 0; p < m_topology.m_polygons.size(); ++p)
            values.insert(values.end(), {1, 0, 0, 0, 1, 0});
        return Upload(values);
    }

    std::vector<F4> PolygonNormals() const
    {
        std::vector<F4> normals;
        for (const U2 polygon : m_topology.m_polygons) {
            const uint32_t* c = &m_topology.m_polygonCorners[polygon.m_first];
            const V3 a = XYZ(m_positions[c[0]]), b = XYZ(m_positions[c[1]]), d = XYZ(m_positions[c[2]]);
            const V3 n = Normalize(Cross(b - a, d - a));
            normals.push_back({n.x, n.y, n.z, 1.0f});
        }
        return normals;
    }

    std::vector<F4> m_positions;
    Layer::Topology m_topology;
    std::vector<U2> m_vertexLists;
    std::vector<uint32_t> m_vertexPolygons;
    int m_subdivisions = 0;
    int m_smoothingCalls = 0;
    std::array<uint32_t, 2> m_subdivisionCounts = {0, 0};
};

// ---- fixture ----------------------------------------------------------------------------------

// A cube of half size 0.4 around (0, 0, 0.5), six outward quads.
const std::vector<std::array<float, 3>> kCubePoints = {{-0.4f, -0.4f, 0.1f}, {0.4f, -0.4f, 0.1f}, {0.4f, 0.4f, 0.1f},
                                                       {-0.4f, 0.4f, 0.1f},  {-0.4f, -0.4f, 0.9f}, {0.4f, -0.4f, 0.9f},
                                                       {0.4f, 0.4f, 0.9f},   {-0.4f, 0.4f, 0.9f}};
const std::vector<std::vector<uint32_t>> kCubeQuads = {{0, 3, 2, 1}, {4, 5, 6, 7}, {0, 1, 5, 4},
                                                       {2, 3, 7, 6}, {1, 2, 6, 5}, {0, 4, 7, 3}};

class ObjectLayerPassesTest : public Orvane::Test::FwdGpuTest {
protected:
    void SetUp() override
    {
        FwdGpuTest::SetUp();
        m_handler = Fwd::ObjectLoaderHandler::Acquire();
        m_effect = new Fwd::BaseShader();
        ASSERT_TRUE(Fwd::CreateBuiltInEffect("ObjectDeformShader", *m_effect));
        m_manager = new Fwd::RenderManager();
        m_context.m_renderManager = m_manager;
        m_manager->BeginFrame();
    }
    void TearDown() override
    {
        Fwd::BaseShader::SetTestHook(nullptr);
        m_device->GetDeviceContext()->ClearState();
        for (Layer* layer : m_layers)
            delete layer;
        m_manager->Release();
        m_effect->Release();
        if (m_uberShader)
            m_uberShader->Release();
        for (D3D11::RenderTarget* target : m_targets)
            target->Release();
        m_handler->Release();
        m_device->ClearRenderTargetCache();
        FwdGpuTest::TearDown();
    }

    Fwd::Shader* UberShader()
    {
        if (!m_uberShader) {
            uint32_t length = 0;
            const char* source = Fwd::DefaultShaderInstance::GetSource(&length);
            m_uberShader = new Fwd::Shader(source, length);
            m_uberShader->SetUseCache(1);
        }
        return m_uberShader;
    }

    // A finished layer of the points and polygons in one part with the material (may be null).
    Layer* MakeLayer(const std::vector<std::array<float, 3>>& points, const std::vector<std::vector<uint32_t>>& polygons,
                     Res::Material* material = nullptr)
    {
        auto* layer = new Layer();
        m_layers.push_back(layer);
        layer->m_name = "passes";
        layer->m_numVertices = static_cast<uint32_t>(points.size());
        for (const std::array<float, 3>& point : points) {
            Res::ObjectVertex vertex;
            std::copy(point.begin(), point.end(), vertex.m_position);
            vertex.m_subpatchWeight = 0;
            layer->m_vertices.push_back(vertex);
        }
        Res::PolygonContainer& container = layer->m_polygons;
        container.AddUVSet(0);
        auto* mesh = m_handler->CreateMesh();
        Fwd::MeshGeometry* geometry = m_handler->CreateMeshGeometry();
        mesh->m_layer = layer;
        mesh->m_meshGeometry = geometry;
        mesh->m_material = material;
        for (int axis = 0; axis < 3; ++axis) {
            mesh->m_boundsMin[axis] = -1.0f;
            mesh->m_boundsMax[axis] = 1.0f;
        }
        for (uint32_t v = 0; v < points.size(); ++v)
            geometry->m_vertexMap.push_back(v);
        for (const std::vector<uint32_t>& corners : polygons) {
            const auto n = static_cast<uint32_t>(corners.size());
            const uint32_t index = container.AddPolygon(n, 0);
            for (uint32_t k = 0; k < n; ++k) {
                container.GetIndices(index)[k] = corners[k];
                container.GetNormals(index)[k * 3 + 2] = -1.0f;
                container.GetTangents(index)[k * 4] = 1.0f;
            }
            geometry->m_polygonSizes.push_back(n);
            geometry->m_polygonIndices.insert(geometry->m_polygonIndices.end(), corners.begin(), corners.end());
            for (uint32_t k = 2; k < n; ++k)
                geometry->m_triangleIndices.insert(geometry->m_triangleIndices.end(),
                                                   {corners[0], corners[k - 1], corners[k]});
        }
        geometry->m_numPolygons = static_cast<uint32_t>(polygons.size());
        geometry->m_numPolygonIndices = static_cast<uint32_t>(geometry->m_polygonIndices.size());
        geometry->m_numVertices = static_cast<uint32_t>(points.size());
        geometry->m_numTriangles = static_cast<uint32_t>(geometry->m_triangleIndices.size() / 3);
        layer->m_meshes.push_back(mesh);
        layer->Finalise();
        return layer;
    }

    Layer* Cube(Res::Material* material = nullptr) { return MakeLayer(kCubePoints, kCubeQuads, material); }

    Fwd::ObjectLoaderHandler* m_handler = nullptr;
    Fwd::BaseShader* m_effect = nullptr;
    Fwd::Shader* m_uberShader = nullptr;
    Fwd::RenderManager* m_manager = nullptr;
    Fwd::RenderContext m_context;
    std::vector<Layer*> m_layers;
    std::vector<D3D11::RenderTarget*> m_targets;
};

// ---- filters ----------------------------------------------------------------------------------

TEST(ObjectLayerPassFilter, OpaqueAndBlendedMaterialsDrawInTheirPasses)
{
    struct Case {
        int32_t blendMode, pass;
        bool drawn;
    };
    const Case cases[] = {{0, 0, true},   {0, 1, false},   {0, -5, true},  {0, -15, true},
                          {2, 1, true},   {2, 0, false},   {2, -15, false}, {2, -5, true},
                          {5, -5, true},  {5, 1, true}};
    for (const Case& c : cases)
        EXPECT_EQ(Layer::DrawsInPass(c.blendMode, c.pass), c.drawn) << c.blendMode << " in " << c.pass;

    const float range[2] = {0.2f, 0.8f};
    EXPECT_FALSE(Layer::IsFertilizing(0.1f, 0.0f, range));
    EXPECT_TRUE(Layer::IsFertilizing(0.5f, 0.0f, range));
    EXPECT_FALSE(Layer::IsFertilizing(0.9f, 0.0f, range));
    EXPECT_TRUE(Layer::IsFertilizing(0.9f, 0.5f, range)); // growing back
}

// ---- slots ------------------------------------------------------------------------------------

TEST_F(ObjectLayerPassesTest, SubmitFillsOnlyEmptySlots)
{
    Layer* layer = Cube();
    Fwd::ObjectDeformContext& deform = m_context.m_objectDeformContext;
    GpuBuffer* positions = Upload(std::vector<F4>(8));
    GpuBuffer* indices = Upload(std::vector<uint32_t>(36));
    deform.m_objectPositionBuffer = positions;
    deform.m_indexBuffer = indices;
    layer->Submit(m_context, Core::Matrix4(), *m_manager);
    EXPECT_EQ(deform.m_objectPositionBuffer, positions);
    EXPECT_EQ(deform.m_indexBuffer, indices);
    EXPECT_EQ(deform.m_indexedNormalBuffer, layer->GetBuffer(Layer::kCornerNormalBuffer));
    EXPECT_EQ(deform.m_vertexNormalBuffer, layer->GetBuffer(Layer::kNormalBuffer));
    EXPECT_EQ(deform.m_indexedTangentBuffer, layer->GetBuffer(Layer::kCornerTangentBuffer));
    EXPECT_EQ(deform.m_vertexColourBuffer, layer->GetBuffer(Layer::kVertexColourBuffer));
    EXPECT_EQ(deform.m_indexedUVBuffers[0], layer->GetBuffer(Layer::kCornerUVBuffer0));
    // A part without a material records nothing.
    EXPECT_EQ(m_manager->GetMeshDrawcallCount(), 0u);
    Cache()->UnlockStructuredBuffer(positions);
    Cache()->UnlockStructuredBuffer(indices);
}

TEST_F(ObjectLayerPassesTest, EdgeLinesAreALineDrawcallOfTheLineShader)
{
    Layer* layer = Cube();
    Fwd::ObjectDeformContext& deform = m_context.m_objectDeformContext;
    for (const bool expanded : {false, true}) {
        m_manager->BeginFrame();
        deform.Init();
        layer->RenderEdgeLines(m_context, Core::Matrix4(), UberShader(), expanded);
        ASSERT_EQ(m_manager->GetEffectDrawcallCount(), 1u);
        Fwd::EffectDrawcall* drawcall = m_manager->GetEffectDrawcallAt(0);
        EXPECT_STREQ(drawcall->m_techniqueName, expanded ? "LinesExpandedDefault" : "LinesDefault");
        EXPECT_EQ(drawcall->m_geometry, layer->GetEdgeLineGeometry());
        EXPECT_EQ(drawcall->m_uberShader, UberShader());
        // The drawcall saw the filled slots; the position slot is put back afterwards.
        EXPECT_EQ(drawcall->m_deformContext.m_objectPositionBuffer, layer->GetBuffer(Layer::kPositionBuffer));
        EXPECT_EQ(drawcall->m_deformContext.m_wingedEdgeBuffer, layer->GetBuffer(Layer::kWingedEdgeBuffer));
        EXPECT_EQ(drawcall->m_deformContext.m_linesHaveIndexBuffer, 1);
        EXPECT_EQ(deform.m_objectPositionBuffer, nullptr);
    }
    // Generated line indices draw through the deform-line geometry with their count.
    m_manager->BeginFrame();
    deform.Init();
    GpuBuffer* lines = Upload(std::vector<uint32_t>(24));
    deform.m_lineIndexBuffer = lines;
    layer->RenderEdgeLines(m_context, Core::Matrix4(), UberShader(), false);
    ASSERT_NE(layer->GetDeformLineGeometry(), nullptr);
    EXPECT_EQ(layer->GetDeformLineGeometry()->m_vertexCount, 24u);
    EXPECT_EQ(m_manager->GetEffectDrawcallAt(0)->m_geometry, layer->GetDeformLineGeometry());
    EXPECT_EQ(deform.m_indexBuffer, lines);
    Cache()->UnlockStructuredBuffer(lines);
}

TEST_F(ObjectLayerPassesTest, SubdivideStepStopsAtLevelSix)
{
    Layer* layer = Cube();
    CpuTopology topology(*layer, Read<F4>(layer->GetBuffer(Layer::kPositionBuffer)));
    Fwd::ObjectDeformContext& deform = m_context.m_objectDeformContext;
    deform.m_polygonOffsetCountBuffer = layer->GetBuffer(Layer::kPolygonBuffer);
    deform.m_polygonIndexBuffer = layer->GetBuffer(Layer::kPolygonCornerBuffer);

    // Without a subdivision effect nothing happens.
    layer->SubdivideStep(m_context, nullptr);
    EXPECT_EQ(deform.m_subdivisionLevel, 0);
    EXPECT_EQ(deform.m_objectPositionBuffer, nullptr);

    layer->SetTopologyGenerator(&topology);
    deform.m_subdivisionLevel = 6;
    layer->SubdivideStep(m_context, m_effect);
    EXPECT_EQ(topology.m_subdivisions, 0);
    EXPECT_EQ(deform.m_subdivisionLevel, 6);
    EXPECT_EQ(deform.m_objectPositionBuffer, nullptr);
    EXPECT_EQ(deform.m_polygonOffsetCountBuffer, layer->GetBuffer(Layer::kPolygonBuffer));

    // One level from the layer's own buffers: the slots take the new buffers.
    deform.m_subdivisionLevel = 0;
    layer->SubdivideStep(m_context, m_effect);
    EXPECT_EQ(topology.m_subdivisions, 1);
    EXPECT_EQ(topology.m_subdivisionCounts, (std::array<uint32_t, 2>{6, 8}));
    EXPECT_EQ(deform.m_subdivisionLevel, 1);
    for (GpuBuffer* slot : {deform.m_objectPositionBuffer, deform.m_polygonOffsetCountBuffer,
                            deform.m_polygonIndexBuffer, deform.m_vertexCountBuffer, deform.m_vertexColourBuffer}) {
        ASSERT_NE(slot, nullptr);
        EXPECT_EQ(slot->GetElementCount(), 4u);
    }
    // The second level gives the first level's buffers back to the cache.
    GpuBuffer* firstPositions = deform.m_objectPositionBuffer;
    const uint64_t lockedBefore = Cache()->GetLockedMemorySizeKB();
    layer->SubdivideStep(m_context, m_effect);
    EXPECT_EQ(deform.m_subdivisionLevel, 2);
    EXPECT_NE(deform.m_objectPositionBuffer, firstPositions);
    EXPECT_LE(Cache()->GetLockedMemorySizeKB(), lockedBefore);
    layer->SetTopologyGenerator(nullptr);
}

// ---- smoothing --------------------------------------------------------------------------------

std::vector<F4> SmoothReference(std::vector<F4> p, const Layer::Topology& t, float iterations)
{
    const uint32_t passes = static_cast<uint32_t>(std::ceil(iterations));
    for (uint32_t i = 0; i < passes; ++i) {
        const float interpolation = std::min(iterations - static_cast<float>(i), 1.0f);
        std::vector<F4> next(p.size());
        for (uint32_t v = 0; v < p.size(); ++v) {
            const U2 list = t.m_vertexNeighbours[v];
            const uint32_t count = std::min(list.m_second, 100u);
            float sum[4], self[4];
            std::memcpy(self, &p[v], 16);
            for (int c = 0; c < 4; ++c)
                sum[c] = 4.0f * self[c];
            for (uint32_t k = 0; k < count; ++k) {
                const float* q = &p[t.m_neighbourEntries[list.m_first + k]].m_x;
                for (int c = 0; c < 4; ++c)
                    sum[c] += q[c];
            }
            float out[4];
            for (int c = 0; c < 4; ++c) {
                const float a = sum[c] / (4.0f + count);
                const float b = a; // subpatch weight 0
                out[c] = self[c] + interpolation * (b - self[c]);
            }
            std::memcpy(&next[v], out, 16);
        }
        p = next;
    }
    return p;
}

TEST_F(ObjectLayerPassesTest, SmoothVerticesRunsWholeIterationsThenAFraction)
{
    Layer* layer = Cube();
    const std::vector<F4> rest = Read<F4>(layer->GetBuffer(Layer::kPositionBuffer));
    CpuTopology topology(*layer, rest);
    layer->SetTopologyGenerator(&topology);
    Fwd::ObjectDeformContext& deform = m_context.m_objectDeformContext;
    {
        Recorder recorder;
        layer->SmoothVertices(m_context, m_effect, 2.5f);
        EXPECT_EQ(recorder.Dispatched(), (std::vector<std::string>{"SmoothVertices", "SmoothVertices", "SmoothVertices"}));
    }
    ASSERT_NE(deform.m_objectPositionBuffer, nullptr);
    const std::vector<F4> got = Read<F4>(deform.m_objectPositionBuffer);
    const std::vector<F4> expected = SmoothReference(rest, topology.m_topology, 2.5f);
    ASSERT_EQ(got.size(), expected.size());
    for (size_t v = 0; v < got.size(); ++v)
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR((&got[v].m_x)[c], (&expected[v].m_x)[c], 1e-5f) << v;
    // 2 and 3 iterations bracket 2.5: the fraction blends.
    EXPECT_NE(got[0].m_x, SmoothReference(rest, topology.m_topology, 2.0f)[0].m_x);
    Cache()->UnlockStructuredBuffer(deform.m_objectPositionBuffer);

    // None: no pass, and the slot still receives the source.
    deform.Init();
    Recorder recorder;
    layer->SmoothVertices(m_context, m_effect, 0.0f);
    EXPECT_TRUE(recorder.dispatches.empty());
    EXPECT_EQ(topology.m_smoothingCalls, 1);
    EXPECT_EQ(deform.m_objectPositionBuffer, layer->GetBuffer(Layer::kPositionBuffer));
    layer->SetTopologyGenerator(nullptr);
}

// ---- normals ----------------------------------------------------------------------------------

TEST_F(ObjectLayerPassesTest, NormalPassesMatchTheCube)
{
    Layer* layer = Cube();
    const std::vector<F4> rest = Read<F4>(layer->GetBuffer(Layer::kPositionBuffer));
    CpuTopology topology(*layer, rest);
    Fwd::ObjectDeformContext& deform = m_context.m_objectDeformContext;
    const std::vector<F4> polygonNormals = topology.PolygonNormals();

    // Without a deform effect, nothing.
    deform.m_polygonCountBuffer = layer->GetBuffer(Layer::kPolygonCountBuffer);
    layer->GenerateNormals(m_context, nullptr);
    EXPECT_EQ(deform.m_vertexNormalBuffer, nullptr);
    layer->SetTopologyGenerator(&topology);
    // A slot filled from the layer for drawing is replaced without handing the layer's
    // buffer to the cache.
    deform.m_vertexNormalBuffer = layer->GetBuffer(Layer::kNormalBuffer);
    {
        Orvane::Test::LogCapture log;
        layer->GenerateNormals(m_context, m_effect);
        EXPECT_FALSE(log.Contains("not managed by the cache")) << log.DebugOutput();
    }
    ASSERT_NE(deform.m_vertexNormalBuffer, nullptr);
    EXPECT_NE(deform.m_vertexNormalBuffer, layer->GetBuffer(Layer::kNormalBuffer));
    const std::vector<F4> smooth = Read<F4>(deform.m_vertexNormalBuffer);
    for (uint32_t v = 0; v < 8; ++v) {
        V3 sum;
        const U2 list = topology.m_vertexLists[v];
        for (uint32_t k = 0; k < list.m_second; ++k) {
            const F4 n = polygonNormals[topology.m_vertexPolygons[list.m_first + k]];
            sum = {sum.x + n.m_x * n.m_w, sum.y + n.m_y * n.m_w, sum.z + n.m_z * n.m_w};
        }
        const V3 n = Normalize(sum);
        EXPECT_NEAR(smooth[v].m_x, n.x, 1e-5f) << v;
        EXPECT_NEAR(smooth[v].m_y, n.y, 1e-5f) << v;
        EXPECT_NEAR(smooth[v].m_z, n.z, 1e-5f) << v;
        EXPECT_NEAR(std::fabs(smooth[v].m_x), 1.0f / std::sqrt(3.0f), 1e-5f); // cube corners
    }

    // Flat normals: every corner of a face takes the face's normal.
    layer->GenerateFlatNormals(m_context, m_effect);
    ASSERT_NE(deform.m_vertexNormalBuffer, nullptr);
    const std::vector<F4> flat = Read<F4>(deform.m_vertexNormalBuffer);
    const std::vector<uint32_t> corners = topology.m_topology.m_polygonCorners;
    // The destination is the corner's vertex, so the last face to touch a vertex wins; every
    // written value is one of the faces' normals at that vertex.
    for (uint32_t v = 0; v < 8; ++v) {
        bool matches = false;
        for (uint32_t p = 0; p < 6; ++p) {
            const U2 polygon = topology.m_topology.m_polygons[p];
            const bool uses = std::find(&corners[polygon.m_first], &corners[polygon.m_first] + 4, v) !=
                              &corners[polygon.m_first] + 4;
            matches |= uses && std::fabs(flat[v].m_x - polygonNormals[p].m_x) < 1e-5f &&
                       std::fabs(flat[v].m_y - polygonNormals[p].m_y) < 1e-5f &&
                       std::fabs(flat[v].m_z - polygonNormals[p].m_z) < 1e-5f;
        }
        EXPECT_TRUE(matches) << v;
    }
    // Subdivided meshes keep no flat normals.
    deform.m_subdivisionLevel = 1;
    layer->GenerateFlatNormals(m_context, m_effect);
    EXPECT_EQ(deform.m_vertexNormalBuffer, nullptr);
    deform.m_subdivisionLevel = 0;

    // Corner normals with a 1,024-entry threshold table (only 32 reach the effect): the
    // cube's faces meet at right angles, so each corner keeps its face's normal.
    deform.m_indexBuffer = layer->GetBuffer(Layer::kTriangleIndexBuffer);
    std::vector<float> thresholds(1024, 0.5f);
    layer->GenerateIndexedNormals(m_context, m_effect, 1024, thresholds.data());
    ASSERT_NE(deform.m_indexedNormalBuffer, nullptr);
    const std::vector<F4> cornerNormals = Read<F4>(deform.m_indexedNormalBuffer);
    ASSERT_EQ(cornerNormals.size(), 36u);
    for (uint32_t c = 0; c < 36; ++c) {
        const F4 face = polygonNormals[c / 6]; // two triangles a quad, in polygon order
        EXPECT_NEAR(cornerNormals[c].m_x, face.m_x, 1e-3f) << c;
        EXPECT_NEAR(cornerNormals[c].m_y, face.m_y, 1e-3f) << c;
        EXPECT_NEAR(cornerNormals[c].m_z, face.m_z, 1e-3f) << c;
    }
    ASSERT_NE(deform.m_indexedTangentBuffer, nullptr);
    Cache()->UnlockStructuredBuffer(deform.m_indexedNormalBuffer);
    Cache()->UnlockStructuredBuffer(deform.m_indexedTangentBuffer);
    layer->SetTopologyGenerator(nullptr);
}

TEST_F(ObjectLayerPassesTest, IndexedNormalsFromGpuCountsDispatchOncePerMaterial)
{
    Layer* layer = Cube();
    CpuTopology topology(*layer, Read<F4>(layer->GetBuffer(Layer::kPositionBuffer)));
    layer->SetTopologyGenerator(&topology);
    Fwd::ObjectDeformContext& deform = m_context.m_objectDeformContext;
    deform.m_indexBuffer = layer->GetBuffer(Layer::kTriangleIndexBuffer);
    // Two materials: corners 0-11 and 12-35.
    GpuBuffer* counts = Upload(std::vector<uint32_t>{12, 24});
    GpuBuffer* offsets = Upload(std::vector<uint32_t>{0, 12});
    deform.m_indexCountBuffer = counts;
    deform.m_indexOffsetBuffer = offsets;
    const float thresholds[2] = {0.5f, 0.5f};
    Recorder recorder;
    layer->GenerateIndexedNormals(m_context, m_effect, 2, thresholds);
    ASSERT_EQ(recorder.dispatches.size(), 2u);
    for (const Recorder::Event& e : recorder.dispatches) {
        EXPECT_EQ(e.kind, Fwd::ShaderEvent::kDispatchIndirect);
        EXPECT_EQ(e.key, "GenerateIndexedNormals");
    }
    EXPECT_EQ(recorder.Values("INDEXCOUNTINDEX"), (std::vector<uint32_t>{0, 1}));
    EXPECT_EQ(recorder.Values("USEINDEXCOUNTBUFFER"), (std::vector<uint32_t>{1}));
    const std::vector<F4> cornerNormals = Read<F4>(deform.m_indexedNormalBuffer);
    const std::vector<F4> polygonNormals = topology.PolygonNormals();
    ASSERT_EQ(cornerNormals.size(), 36u);
    for (uint32_t c = 0; c < 36; ++c)
        EXPECT_NEAR(cornerNormals[c].m_z, polygonNormals[c / 6].m_z, 1e-3f) << c;
    Cache()->UnlockStructuredBuffer(deform.m_indexedNormalBuffer);
    Cache()->UnlockStructuredBuffer(deform.m_indexedTangentBuffer);
    Cache()->UnlockStructuredBuffer(counts);
    Cache()->UnlockStructuredBuffer(offsets);
    layer->SetTopologyGenerator(nullptr);
}

// ---- with the layer's own GPU topology generator -------------------------------------------------

V3 Add(V3 a, V3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
V3 Scale(V3 a, float s) { return {a.x * s, a.y * s, a.z * s}; }
float Dot(V3 a, V3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

TEST_F(ObjectLayerPassesTest, RealGeneratorSubdividesTheCubeIntoTwentyFourQuads)
{
    Layer* layer = Cube();
    Fwd::ObjectDeformContext& deform = m_context.m_objectDeformContext;
    deform.m_polygonOffsetCountBuffer = layer->GetBuffer(Layer::kPolygonBuffer);
    deform.m_polygonIndexBuffer = layer->GetBuffer(Layer::kPolygonCornerBuffer);
    deform.m_polygonUVBuffers[0] = layer->GetBuffer(Layer::kPolygonUVBuffer0);
    ASSERT_NE(deform.m_polygonUVBuffers[0], nullptr);
    layer->SubdivideStep(m_context, m_effect);
    ASSERT_EQ(deform.m_subdivisionLevel, 1);
    ASSERT_NE(deform.m_polygonCountBuffer, nullptr);
    ASSERT_NE(deform.m_vertexCountBuffer, nullptr);
    EXPECT_EQ(Read<uint32_t>(deform.m_polygonCountBuffer)[0], 24u);
    EXPECT_EQ(Read<uint32_t>(deform.m_vertexCountBuffer)[0], 26u);
    const std::vector<U2> polygons = Read<U2>(deform.m_polygonOffsetCountBuffer);
    const std::vector<uint32_t> corners = Read<uint32_t>(deform.m_polygonIndexBuffer);
    ASSERT_GE(polygons.size(), 24u);
    for (uint32_t p = 0; p < 24; ++p) {
        EXPECT_EQ(polygons[p].m_second, 4u) << p;
        ASSERT_LE(polygons[p].m_first + 4, corners.size());
        for (uint32_t k = 0; k < 4; ++k)
            EXPECT_LT(corners[polygons[p].m_first + k], 26u) << p;
    }
    // The new vertices, as a set: the corners, the edge midpoints and the face centres of
    // the cube. Scaled by 1 / 0.4 around the centre they are the points of {-1, 0, 1}^3 but
    // the centre itself, with at least one coordinate of magnitude 1.
    const std::vector<F4> points = Read<F4>(deform.m_objectPositionBuffer);
    ASSERT_GE(points.size(), 26u);
    std::vector<std::array<int, 3>> got;
    for (uint32_t v = 0; v < 26; ++v)
        got.push_back({static_cast<int>(std::lround(points[v].m_x / 0.4f)),
                       static_cast<int>(std::lround(points[v].m_y / 0.4f)),
                       static_cast<int>(std::lround((points[v].m_z - 0.5f) / 0.4f))});
    std::vector<std::array<int, 3>> expected;
    for (int x = -1; x <= 1; ++x)
        for (int y = -1; y <= 1; ++y)
            for (int z = -1; z <= 1; ++z)
                if (x != 0 || y != 0 || z != 0)
                    expected.push_back({x, y, z});
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, expected);
    for (GpuBuffer* slot : {deform.m_objectPositionBuffer, deform.m_vertexColourBuffer, deform.m_vertexUVBuffer,
                            deform.m_polygonCountBuffer, deform.m_polygonOffsetCountBuffer,
                            deform.m_polygonIndexBuffer, deform.m_vertexCountBuffer, deform.m_polygonUVBuffers[0]})
        if (slot)
            Cache()->UnlockStructuredBuffer(slot);
    deform.Init();
}

TEST_F(ObjectLayerPassesTest, RealGeneratorSmoothsACornerTowardsItsEdgeNeighbours)
{
    Layer* layer = Cube();
    const std::vector<F4> rest = Read<F4>(layer->GetBuffer(Layer::kPositionBuffer));
    Fwd::ObjectDeformContext& deform = m_context.m_objectDeformContext;
    const uint64_t lockedBefore = Cache()->GetLockedMemorySizeKB();
    layer->SmoothVertices(m_context, m_effect, 1.0f);
    ASSERT_NE(deform.m_objectPositionBuffer, nullptr);
    ASSERT_NE(deform.m_objectPositionBuffer, layer->GetBuffer(Layer::kPositionBuffer));
    const std::vector<F4> got = Read<F4>(deform.m_objectPositionBuffer);
    ASSERT_EQ(got.size(), 8u);
    // Subpatch weight 0, one whole iteration: (4 p + the three corners one edge away) / 7.
    for (uint32_t v = 0; v < 8; ++v) {
        V3 sum = Scale(XYZ(rest[v]), 4.0f);
        int neighbours = 0;
        for (uint32_t u = 0; u < 8; ++u) {
            int differ = 0;
            for (int k = 0; k < 3; ++k)
                differ += kCubePoints[u][k] != kCubePoints[v][k];
            if (differ == 1) {
                sum = Add(sum, XYZ(rest[u]));
                ++neighbours;
            }
        }
        ASSERT_EQ(neighbours, 3);
        const V3 expected = Scale(sum, 1.0f / 7.0f);
        EXPECT_NEAR(got[v].m_x, expected.x, 1e-5f) << v;
        EXPECT_NEAR(got[v].m_y, expected.y, 1e-5f) << v;
        EXPECT_NEAR(got[v].m_z, expected.z, 1e-5f) << v;
        EXPECT_NEAR(got[v].m_w, rest[v].m_w, 1e-6f) << v;
    }
    // A corner moves towards the cube's centre: |x| shrinks from 0.4 to 0.4 * 5 / 7.
    EXPECT_NEAR(got[0].m_x, -0.4f * 5.0f / 7.0f, 1e-5f);
    Cache()->UnlockStructuredBuffer(deform.m_objectPositionBuffer);
    deform.Init();
    // The winged edges and the smoothing lists went back to the cache.
    EXPECT_EQ(Cache()->GetLockedMemorySizeKB(), lockedBefore);
}

// Per triangle corner: the key polygon is the one at the corner's vertex closest to the
// triangle's normal; polygons of its smoothing group add their normals weighted by the
// smooth step of their cosine to the triangle's normal around the threshold.
std::vector<V3> IndexedNormalsReference(const std::vector<F4>& positions, const Layer::Topology& t,
                                        const std::vector<uint32_t>& triangleCorners, float threshold)
{
    std::vector<V3> polygonNormals;
    for (const U2 polygon : t.m_polygons) {
        const uint32_t* c = &t.m_polygonCorners[polygon.m_first];
        polygonNormals.push_back(Normalize(Cross(XYZ(positions[c[1]]) - XYZ(positions[c[0]]),
                                                 XYZ(positions[c[2]]) - XYZ(positions[c[0]]))));
    }
    std::vector<V3> out;
    for (uint32_t c = 0; c < triangleCorners.size(); ++c) {
        const uint32_t* tri = &triangleCorners[c / 3 * 3];
        const V3 a = XYZ(positions[tri[0]]), b = XYZ(positions[tri[1]]), d = XYZ(positions[tri[2]]);
        const V3 tn = Normalize(Cross(Normalize(b - a), Normalize(d - a)));
        const uint32_t v = triangleCorners[c];
        std::vector<uint32_t> around;
        for (uint32_t p = 0; p < t.m_polygons.size(); ++p)
            for (uint32_t k = 0; k < t.m_polygons[p].m_second; ++k)
                if (t.m_polygonCorners[t.m_polygons[p].m_first + k] == v)
                    around.push_back(p);
        const float h = threshold - 0.001f;
        V3 n;
        for (const uint32_t p : around) {
            const float x = std::clamp((Dot(polygonNormals[p], tn) - h) * 500.0f, 0.0f, 1.0f);
            n = Add(n, Scale(polygonNormals[p], std::max(x * x * (3.0f - 2.0f * x), 0.00001f)));
        }
        out.push_back(Normalize(n));
    }
    return out;
}

TEST_F(ObjectLayerPassesTest, RealGeneratorIndexedNormalsAreUnitAndMatchTheReference)
{
    Layer* layer = Cube();
    const std::vector<F4> rest = Read<F4>(layer->GetBuffer(Layer::kPositionBuffer));
    Layer::Topology topology;
    ASSERT_TRUE(layer->ComputeTopology(topology));
    const std::vector<uint32_t> triangleCorners = Read<uint32_t>(layer->GetBuffer(Layer::kTriangleIndexBuffer));
    ASSERT_EQ(triangleCorners.size(), 36u);
    Fwd::ObjectDeformContext& deform = m_context.m_objectDeformContext;
    // 0.5: the faces meet at right angles and stay flat; -0.2: the three faces at a corner
    // blend into the corner's diagonal.
    for (const float threshold : {0.5f, -0.2f}) {
        deform.Init();
        deform.m_indexBuffer = layer->GetBuffer(Layer::kTriangleIndexBuffer);
        layer->GenerateIndexedNormals(m_context, m_effect, 1, &threshold);
        ASSERT_NE(deform.m_indexedNormalBuffer, nullptr) << threshold;
        ASSERT_NE(deform.m_indexedTangentBuffer, nullptr) << threshold;
        const std::vector<F4> normals = Read<F4>(deform.m_indexedNormalBuffer);
        const std::vector<V3> expected = IndexedNormalsReference(rest, topology, triangleCorners, threshold);
        ASSERT_EQ(normals.size(), expected.size());
        for (uint32_t c = 0; c < normals.size(); ++c) {
            EXPECT_NEAR(Length(XYZ(normals[c])), 1.0f, 1e-4f) << threshold << " corner " << c;
            EXPECT_NEAR(normals[c].m_x, expected[c].x, 1e-4f) << threshold << " corner " << c;
            EXPECT_NEAR(normals[c].m_y, expected[c].y, 1e-4f) << threshold << " corner " << c;
            EXPECT_NEAR(normals[c].m_z, expected[c].z, 1e-4f) << threshold << " corner " << c;
            EXPECT_EQ(normals[c].m_w, 0.0f);
        }
        if (threshold < 0.0f)
            EXPECT_NEAR(std::fabs(normals[0].m_x), 1.0f / std::sqrt(3.0f), 1e-4f);
        Cache()->UnlockStructuredBuffer(deform.m_indexedNormalBuffer);
        Cache()->UnlockStructuredBuffer(deform.m_indexedTangentBuffer);
    }
    deform.Init();
}

// ---- bounds -----------------------------------------------------------------------------------

TEST_F(ObjectLayerPassesTest, BoundsGatherThenReduceByLevels)
{
    Layer layer;
    struct Case {
        uint32_t points;
        std::vector<uint32_t> reduceCounts;
    };
    for (const Case& c : {Case{64, {}}, Case{300000, {4688, 74, 2}}}) {
        std::vector<F4> points(c.points);
        for (uint32_t i = 0; i < c.points; ++i)
            points[i] = {std::sin(i * 0.37f) * 3.0f, std::cos(i * 0.11f) * 2.0f, (i % 1000) * 0.01f - 4.0f, 1.0f};
        points[c.points / 2] = {2000000.0f, 0.0f, 0.0f, 1.0f};
        GpuBuffer* positions = Upload(points);
        Fwd::ObjectDeformContext& deform = m_context.m_objectDeformContext;
        deform.Init();
        deform.m_objectPositionBuffer = positions;
        Recorder recorder;
        layer.GenerateBounds(m_context, m_effect);
        std::vector<std::string> expected = {"GetBoundsGather"};
        expected.insert(expected.end(), c.reduceCounts.size(), "GetBoundsReduceLevel");
        expected.push_back("CopyBounds");
        EXPECT_EQ(recorder.Dispatched(), expected) << c.points;
        EXPECT_EQ(recorder.Values("MAXNUMBOUNDS"), c.reduceCounts) << c.points;
        ASSERT_NE(deform.m_boundsBuffer, nullptr);
        const std::vector<F4> box = Read<F4>(deform.m_boundsBuffer);
        float low[3] = {1e6f, 1e6f, 1e6f}, high[3] = {-1e6f, -1e6f, -1e6f};
        for (const F4& p : points)
            for (int k = 0; k < 3; ++k) {
                const float v = std::clamp((&p.m_x)[k], -1e6f, 1e6f);
                low[k] = std::min(low[k], v);
                high[k] = std::max(high[k], v);
            }
        for (int k = 0; k < 3; ++k) {
            EXPECT_EQ((&box[0].m_x)[k], low[k]) << c.points;
            EXPECT_EQ((&box[1].m_x)[k], high[k]) << c.points;
        }
        EXPECT_EQ(box[1].m_x, 1000000.0f);
        Cache()->UnlockStructuredBuffer(deform.m_boundsBuffer);
        deform.m_boundsBuffer = nullptr;
        Cache()->UnlockStructuredBuffer(positions);
    }
}

// ---- drawing ----------------------------------------------------------------------------------

constexpr uint32_t kSize = 64;

TEST_F(ObjectLayerPassesTest, ACubeLayerDrawsIntoTheGBufferPass)
{
    // The layer keeps a reference of its own: the material lives until the layer goes.
    auto* shared = new Res::Material();
    Res::Material& material = *shared;
    material.m_material.m_colour[0] = 0.25f;
    material.m_material.m_colour[1] = 0.5f;
    material.m_material.m_colour[2] = 0.75f;
    material.m_material.m_colour[3] = 1.0f;
    material.m_material.m_blendMode = 0;
    material.m_material.m_emissiveness = 0.0f;
    material.m_material.m_backfaceCullMode = 0;
    material.m_effect = UberShader();
    Layer* layer = Cube(&material);
    shared->Release();

    D3D11::RenderTarget* gbuffer[Fwd::kGBufferTargetCount];
    for (uint32_t t = 0; t < Fwd::kGBufferTargetCount; ++t) {
        gbuffer[t] = new D3D11::RenderTarget();
        ASSERT_TRUE(gbuffer[t]->Create(kSize, kSize, Fwd::kGBufferFormats[t], 1));
        gbuffer[t]->Clear(0);
        m_targets.push_back(gbuffer[t]);
    }
    ASSERT_TRUE(m_device->SetRenderTargets(gbuffer, Fwd::kGBufferTargetCount, nullptr, false));
    m_device->SetViewport(0.0f, static_cast<float>(kSize), static_cast<float>(kSize));
    {
        Recorder recorder;
        layer->RenderForward(m_context, Core::Matrix4(), -5);
        EXPECT_EQ(recorder.draws, 1);
    }
    m_device->SetRenderTargets(nullptr, 0, nullptr, false);
    // The blended-only pass draws nothing of an opaque cube.
    Recorder recorder;
    layer->RenderForward(m_context, Core::Matrix4(), 1);
    EXPECT_EQ(recorder.draws, 0);

    const std::vector<uint8_t> albedo = ReadBack(gbuffer[Fwd::kGBufferColour]->GetTexture()->GetTexture2D());
    const std::vector<uint8_t> normals = ReadBack(gbuffer[Fwd::kGBufferNormal]->GetTexture()->GetTexture2D());
    ASSERT_EQ(normals.size(), kSize * kSize * 8u);
    const auto normalAt = [&](uint32_t x, uint32_t y) {
        std::array<float, 4> n{};
        const size_t pixel = static_cast<size_t>(y) * kSize + x;
        for (int c = 0; c < 4; ++c) {
            uint16_t half = 0;
            std::memcpy(&half, &normals[pixel * 8 + c * 2], 2);
            n[c] = Core::HalfToFloat(half);
        }
        return n;
    };
    const std::array<float, 4> centre = normalAt(kSize / 2, kSize / 2);
    EXPECT_TRUE(Fwd::GBufferHasSurface(centre.data()));
    EXPECT_EQ(static_cast<int32_t>(Fwd::DecodeGBufferMaterialIndex(centre.data())), m_context.m_drawState.m_materialIndex);
    const size_t pixel = static_cast<size_t>(kSize / 2) * kSize + kSize / 2;
    for (int c = 0; c < 3; ++c)
        EXPECT_NEAR(albedo[pixel * 4 + c] / 255.0f, material.m_material.m_colour[c], 1.0f / 255.0f) << c;
    // Outside the cube's square the targets keep their clear.
    EXPECT_FALSE(Fwd::GBufferHasSurface(normalAt(2, 2).data()));
}

TEST_F(ObjectLayerPassesTest, MaterialsAreCollectedOnceAndEveryPartDrawsWithTheGivenEffect)
{
    auto* shared = new Res::Material();
    Res::Material& material = *shared;
    material.m_material.m_colour[0] = 0.125f;
    Layer* layer = Cube(&material);
    shared->Release();
    const uint32_t before = m_manager->m_materialParameters.GetCount();
    layer->CollectMaterialParameters(m_context);
    layer->CollectMaterialParameters(m_context);
    EXPECT_EQ(m_manager->m_materialParameters.GetCount(), before + 1);

    // A part without a material is not drawn with the effect.
    Layer* bare = Cube();
    Fwd::ShaderVariant* variant = UberShader()->FindOrCreateVariant(Fwd::ShaderVariantKey());
    ASSERT_NE(variant, nullptr);
    ASSERT_NE(variant->m_effect, nullptr);
    Fwd::BaseShader& effect = *variant->m_effect;
    effect.SelectTechnique(Fwd::ShaderVariant::GetTechniqueForPass(variant, 0));
    D3D11::RenderTarget* target = new D3D11::RenderTarget();
    m_targets.push_back(target);
    ASSERT_TRUE(target->Create(kSize, kSize, 2, 1));
    ASSERT_TRUE(m_device->SetRenderTargets(&target, 1, nullptr, false));
    m_device->SetViewport(0.0f, static_cast<float>(kSize), static_cast<float>(kSize));
    Recorder recorder;
    layer->RenderWithEffect(m_context, Core::Matrix4(), effect);
    EXPECT_EQ(recorder.draws, 1);
    EXPECT_EQ(m_context.m_objectDeformContext.m_indexBuffer, layer->GetBuffer(Layer::kTriangleIndexBuffer));
    bare->RenderWithEffect(m_context, Core::Matrix4(), effect);
    EXPECT_EQ(recorder.draws, 1);
    m_device->SetRenderTargets(nullptr, 0, nullptr, false);
}

} // namespace ObjectLayerPassesTests
