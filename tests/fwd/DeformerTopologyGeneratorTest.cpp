// The GPU topology generator: every pass read back and compared with the CPU reference
// beside these tests (atomically filled outputs as sets), the capacities, the indirect
// dispatches and the checked writes.
#include "DeformerTopologyReference.h"
#include "FwdGpuTest.h"
#include "LogCapture.h"

#include "d3d11/DrawIndirectArgumentBuffer.h"
#include "d3d11/RenderTargetCache.h"
#include "d3d11/ShaderTechnique.h"
#include "d3d11/StructuredBuffer.h"
#include "fwd/BaseShader.h"
#include "fwd/DeformerTopologyGenerator.h"
#include "fwd/MeshGeometry.h"
#include "fwd/ObjectLayer.h"
#include "fwd/ObjectLoaderHandler.h"
#include "fwd/RenderContext.h"
#include "platform/gpu/Device.h"
#include "platform/gpu/Format.h"
#include "platform/gpu/PipelineTypes.h"
#include "platform/gpu/View.h"
#include "resource/Mesh.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace DeformerTopologyGeneratorTests {

namespace Fwd = Orvane::Fwd;
namespace D3D11 = Orvane::D3D11;
namespace Ref = TopologyReference;
using Generator = Fwd::DeformerTopologyGenerator;
using Orvane::Test::LogCapture;

constexpr uint32_t kNone = Ref::kNone;

// Techniques dispatched, in order, with how.
class DispatchRecorder : public Fwd::ShaderTestHook {
public:
    struct Dispatch {
        std::string m_technique;
        bool m_indirect;
        uint32_t m_groups;
        const void* m_arguments;
    };
    DispatchRecorder() { Fwd::BaseShader::SetTestHook(this); }
    ~DispatchRecorder() override { Fwd::BaseShader::SetTestHook(nullptr); }
    void OnShaderEvent(const Fwd::ShaderEvent& event) override
    {
        if (event.m_shader != Generator::GetSharedEffect())
            return;
        if (event.m_kind == Fwd::ShaderEvent::kSelectTechnique)
            m_technique = std::string(event.m_key);
        else if (event.m_kind == Fwd::ShaderEvent::kDispatch)
            m_dispatches.push_back({m_technique, false, event.m_values[0], nullptr});
        else if (event.m_kind == Fwd::ShaderEvent::kDispatchIndirect)
            m_dispatches.push_back({m_technique, true, 0, event.m_object});
    }
    std::vector<std::pair<std::string, uint32_t>> Direct() const
    {
        std::vector<std::pair<std::string, uint32_t>> list;
        for (const Dispatch& d : m_dispatches)
            list.emplace_back(d.m_technique, d.m_indirect ? 0u : d.m_groups);
        return list;
    }
    std::string m_technique;
    std::vector<Dispatch> m_dispatches;
};

class DeformerTopologyGeneratorTest : public Orvane::Test::FwdGpuTest {
public:
    void TearDown() override
    {
        for (D3D11::StructuredBuffer* buffer : m_buffers)
            buffer->Release();
        m_buffers.clear();
        FwdGpuTest::TearDown();
    }

    template <typename T>
    D3D11::StructuredBuffer* Upload(const std::vector<T>& items, bool unorderedAccess = false)
    {
        auto* buffer = new D3D11::StructuredBuffer();
        EXPECT_TRUE(buffer->Create(static_cast<uint32_t>(items.size()), sizeof(T), false, unorderedAccess,
                                   items.data()));
        m_buffers.push_back(buffer);
        return buffer;
    }

    template <typename T>
    static std::vector<T> Read(const D3D11::StructuredBuffer* buffer)
    {
        if (!buffer)
            return {};
        const std::vector<uint8_t> bytes = ReadBuffer(*buffer);
        std::vector<T> items(bytes.size() / sizeof(T));
        std::memcpy(items.data(), bytes.data(), items.size() * sizeof(T));
        return items;
    }

    // The mesh's polygon list and corner indices on the GPU.
    void UploadMesh(const Ref::Mesh& mesh)
    {
        m_polygons = Upload(mesh.m_polygons);
        m_corners = Upload(mesh.m_corners);
        m_positions = Upload(mesh.m_positions);
    }

    // (polygon count, 0, 0, 0).
    D3D11::StructuredBuffer* CountBuffer(uint32_t count) { return Upload(std::vector<uint32_t>{count, 0, 0, 0}); }

    std::vector<Ref::CanonicalEdge> GpuEdges(const Fwd::WingedEdgeData& data)
    {
        const uint32_t count = Read<uint32_t>(data.m_edgeCounter)[0];
        const std::vector<Fwd::ObjectLayer::WingedEdge> winged = Read<Fwd::ObjectLayer::WingedEdge>(data.m_wingedEdges);
        std::vector<Ref::CanonicalEdge> edges;
        for (uint32_t e = 0; e < count && e < winged.size(); ++e)
            edges.push_back(Ref::CanonicalFromGpu(winged[e].m_a, winged[e].m_b, winged[e].m_wing0, winged[e].m_wing1));
        std::sort(edges.begin(), edges.end());
        return edges;
    }

    Fwd::RenderContext m_context;
    std::vector<D3D11::StructuredBuffer*> m_buffers;
    D3D11::StructuredBuffer* m_polygons = nullptr;
    D3D11::StructuredBuffer* m_corners = nullptr;
    D3D11::StructuredBuffer* m_positions = nullptr;
};

// --- capacities and scan ------------------------------------------------------------------

TEST(DeformerTopologyCapacities, RoundUpStrictlyAboveTheCount)
{
    EXPECT_EQ(Generator::R1024(1000), 1024u);
    EXPECT_EQ(Generator::R1024(1024), 2048u);
    EXPECT_EQ(Generator::R1024(0), 1024u);
    EXPECT_EQ(Generator::R64(60), 64u);
    EXPECT_EQ(Generator::R64(64), 128u);
    EXPECT_EQ(Generator::R64(0), 64u);
}

TEST_F(DeformerTopologyGeneratorTest, ScanEqualsTheExclusivePrefixSumAtEverySize)
{
    std::mt19937 random(3);
    Generator generator;
    ASSERT_NE(Generator::GetSharedEffect(), nullptr);
    for (uint32_t size : {1u, 64u, 65u, 5000u}) {
        SCOPED_TRACE(size);
        std::vector<uint32_t> counts(size);
        for (uint32_t& c : counts)
            c = random() % 7;
        D3D11::StructuredBuffer* input = Upload(counts);
        D3D11::StructuredBuffer* sums = generator.Scan(m_context, input);
        ASSERT_NE(sums, nullptr);
        EXPECT_EQ(sums->GetElementCount(), size);
        EXPECT_EQ(Read<uint32_t>(sums), Ref::ExclusiveScan(counts));
        Cache()->UnlockStructuredBuffer(sums);
        EXPECT_EQ(Read<uint32_t>(input), counts); // the input stays the caller's
    }
    EXPECT_EQ(Cache()->GetLockedMemorySizeKB(), 0u);
}

TEST_F(DeformerTopologyGeneratorTest, ScanBuildsUpperLevelsOnlyPast64Entries)
{
    Generator generator;
    const std::vector<std::pair<uint32_t, std::vector<std::pair<std::string, uint32_t>>>> cases = {
        {64, {{"SumScanCount", 1}}},
        {65, {{"ScanCount", 2}, {"SumScanCount", 1}, {"AddScanCount", 2}}},
        {5000, {{"ScanCount", 79}, {"ScanCount", 2}, {"SumScanCount", 1}, {"AddScanCount", 2}, {"AddScanCount", 79}}},
    };
    for (const auto& [size, expected] : cases) {
        SCOPED_TRACE(size);
        D3D11::StructuredBuffer* input = Upload(std::vector<uint32_t>(size, 1));
        DispatchRecorder recorder;
        D3D11::StructuredBuffer* sums = generator.Scan(m_context, input);
        ASSERT_NE(sums, nullptr);
        EXPECT_EQ(recorder.Direct(), expected);
        EXPECT_EQ(Read<uint32_t>(sums).back(), size - 1);
        Cache()->UnlockStructuredBuffer(sums);
    }
}

// --- shared objects -----------------------------------------------------------------------

TEST_F(DeformerTopologyGeneratorTest, TheEffectAndArgumentBuffersAreSharedAndFreedWithTheLastGenerator)
{
    EXPECT_EQ(Generator::GetSharedEffect(), nullptr);
    {
        Generator first;
        Fwd::BaseShader* effect = Generator::GetSharedEffect();
        D3D11::DrawIndirectArgumentBuffer* a = Generator::GetSharedArgumentsA();
        D3D11::DrawIndirectArgumentBuffer* b = Generator::GetSharedArgumentsB();
        ASSERT_NE(effect, nullptr);
        ASSERT_NE(a, nullptr);
        ASSERT_NE(b, nullptr);
        EXPECT_NE(a, b);
        EXPECT_EQ(a->GetKind(), D3D11::DrawIndirectArgumentBuffer::kDispatch);
        {
            Generator second;
            EXPECT_EQ(Generator::GetSharedEffect(), effect);
            EXPECT_EQ(Generator::GetSharedArgumentsA(), a);
            EXPECT_EQ(Generator::GetSharedArgumentsB(), b);
        }
        EXPECT_EQ(Generator::GetSharedEffect(), effect);
        EXPECT_EQ(Generator::GetSharedArgumentsA(), a);
    }
    EXPECT_EQ(Generator::GetSharedEffect(), nullptr);
    EXPECT_EQ(Generator::GetSharedArgumentsA(), nullptr);
    EXPECT_EQ(Generator::GetSharedArgumentsB(), nullptr);
}

TEST_F(DeformerTopologyGeneratorTest, EveryTechniqueLinksWithinTheStageLimits)
{
    // Each kernel's storage blocks must fit the device's per-stage count: an empty dispatch
    // of each links its program, and a program that does not link is logged.
    Generator generator;
    Fwd::BaseShader* effect = Generator::GetSharedEffect();
    ASSERT_NE(effect, nullptr);
    const std::set<std::string> expected{
        "ScanCount", "SumScanCount", "AddScanCount", "CountVertexPolygons", "GenerateVertexEdgeOffsets",
        "GenerateVertexPolygons", "CountVertexEdges", "GenerateEdges", "CompactEdges", "BeginCountVertexEdges",
        "CompactEdgesSorted", "GenerateLineEdgeIndices", "CountConnectedVertices", "CountConnectedPolygonSprings",
        "GenerateConnectedVertexOffsets", "GenerateVertexEdges", "GenerateEdgeSprings",
        "GenerateConnectedPolygonSprings", "GenerateVertexSmoothingConnections", "GeneratePolygonNormals",
        "GeneratePolygonTangentsBinormals", "CountTrisPerMaterial", "GenerateMaterialTriOffsets",
        "GenerateIndexBuffer", "GenerateIndexAndUvBuffer", "GenerateIndexBufferMultiMaterial",
        "GenerateIndexAndUvBufferMultiMaterial", "GenerateIndexBufferLines", "GeneratePolygonNeighbours",
        "CopyVertices", "SubdivideEdgeVertices", "SubdividePolygonVertices", "CountSubdivPolygonIndices",
        "SubdividePolygons"};
    std::set<std::string> names;
    LogCapture log;
    for (uint32_t t = 0; t < effect->GetNumTechniques(); ++t) {
        D3D11::ShaderTechnique* technique = effect->GetTechniqueByIndex(t);
        names.insert(technique->GetName());
        ASSERT_TRUE(effect->SelectTechnique(technique));
        effect->DispatchCompute(m_context, 1, 1, 1);
    }
    EXPECT_EQ(names, expected);
    for (const Orvane::Test::LogRecord& record : log.Records())
        ADD_FAILURE() << record.text;
    EXPECT_NE(effect->GetTechniqueByName("ScanCount"), nullptr);
}

// --- topology of a cube -------------------------------------------------------------------

class CubeTopologyTest : public DeformerTopologyGeneratorTest {
public:
    void SetUp() override
    {
        DeformerTopologyGeneratorTest::SetUp();
        m_mesh = Ref::Cube();
        UploadMesh(m_mesh);
    }

    // The winged edges of the renderer's own CPU topology of the same cube.
    std::vector<Ref::CanonicalEdge> CpuEdges()
    {
        namespace Res = Orvane::OrvaneResource;
        Fwd::ObjectLoaderHandler* handler = Fwd::ObjectLoaderHandler::Acquire();
        std::vector<Ref::CanonicalEdge> edges;
        {
            Fwd::ObjectLayer layer;
            layer.m_numVertices = m_mesh.VertexCount();
            for (const Ref::Float4& p : m_mesh.m_positions) {
                Res::ObjectVertex vertex;
                vertex.m_position[0] = p.x;
                vertex.m_position[1] = p.y;
                vertex.m_position[2] = p.z;
                layer.m_vertices.push_back(vertex);
            }
            layer.m_polygons.AddUVSet(0);
            auto* mesh = new Res::Mesh();
            Fwd::MeshGeometry* geometry = handler->CreateMeshGeometry();
            mesh->m_layer = &layer;
            mesh->m_meshGeometry = geometry;
            for (uint32_t v = 0; v < m_mesh.VertexCount(); ++v)
                geometry->m_vertexMap.push_back(v);
            for (const Ref::Polygon& polygon : m_mesh.m_polygons) {
                const uint32_t index = layer.m_polygons.AddPolygon(polygon.m_count, 0);
                for (uint32_t k = 0; k < polygon.m_count; ++k)
                    layer.m_polygons.GetIndices(index)[k] = m_mesh.m_corners[polygon.m_first + k];
                geometry->m_polygonSizes.push_back(polygon.m_count);
            }
            geometry->m_polygonIndices = m_mesh.m_corners;
            geometry->m_numPolygons = m_mesh.PolygonCount();
            geometry->m_numPolygonIndices = static_cast<uint32_t>(m_mesh.m_corners.size());
            geometry->m_numVertices = m_mesh.VertexCount();
            layer.m_meshes.push_back(mesh);
            Fwd::ObjectLayer::Topology topology;
            EXPECT_TRUE(layer.ComputeTopology(topology));
            for (const Fwd::ObjectLayer::WingedEdge& e : topology.m_wingedEdges)
                edges.push_back(Ref::CanonicalFromLowFirst(e.m_a, e.m_b, e.m_wing0, e.m_wing1));
        }
        handler->Release();
        std::sort(edges.begin(), edges.end());
        return edges;
    }

    Fwd::WingedEdgeData WingedEdges(Generator& generator, D3D11::StructuredBuffer* polygonCount = nullptr)
    {
        Fwd::WingedEdgeData data;
        generator.GenerateWingedEdges(data, m_context, m_polygons, m_corners, polygonCount, nullptr,
                                      m_mesh.PolygonCount(), m_mesh.VertexCount());
        EXPECT_NE(data.m_edges, nullptr);
        return data;
    }

    Ref::Mesh m_mesh;
};

TEST_F(CubeTopologyTest, WingedEdgesEqualTheCpuEdgesAsSets)
{
    Generator generator;
    Fwd::WingedEdgeData data = WingedEdges(generator);
    ASSERT_NE(data.m_wingedEdges, nullptr);
    EXPECT_EQ(data.m_vertexEdgeLists->GetElementCount(), 64u); // R64(8)
    EXPECT_EQ(data.m_edges->GetElementCount(), 64u);           // R64(24)
    EXPECT_EQ(data.m_edges->GetStride(), 32u);
    EXPECT_EQ(Read<uint32_t>(data.m_edgeCounter)[0], 12u);
    const std::vector<Ref::CanonicalEdge> cpu = CpuEdges();
    ASSERT_EQ(cpu.size(), 12u);
    EXPECT_EQ(GpuEdges(data), cpu);
    // A closed cube: every edge has two sides, the second running it the other way.
    const auto edges = Read<Fwd::TopologyEdge>(data.m_edges);
    for (uint32_t e = 0; e < 12; ++e) {
        EXPECT_NE(edges[e].m_polygon1, kNone);
        EXPECT_NE(edges[e].m_wing1 & Ref::kReversed, 0u);
    }
    data.Release();
    EXPECT_EQ(Cache()->GetLockedMemorySizeKB(), 0u);
}

TEST_F(CubeTopologyTest, SortedEdgesAreInVertexOrderAndTheSameEveryRun)
{
    Generator generator;
    std::vector<uint32_t> first;
    for (int run = 0; run < 3; ++run) {
        Fwd::WingedEdgeData data = WingedEdges(generator);
        generator.SortEdges(data, m_context);
        ASSERT_NE(data.m_edges, nullptr);
        const auto edges = Read<Fwd::TopologyEdge>(data.m_edges);
        const auto lists = Read<Fwd::ObjectLayer::UInt2>(data.m_vertexEdgeLists);
        // Vertex m's edges lie at its list, in the order of their other vertex.
        uint32_t next = 0;
        for (uint32_t m = 0; m < 8; ++m) {
            EXPECT_EQ(lists[m].m_first, next);
            uint32_t previous = m;
            for (uint32_t i = 0; i < lists[m].m_second; ++i) {
                const Fwd::TopologyEdge& e = edges[lists[m].m_first + i];
                EXPECT_EQ(std::min(e.m_a, e.m_b), m);
                EXPECT_GT(std::max(e.m_a, e.m_b), previous);
                previous = std::max(e.m_a, e.m_b);
                EXPECT_LT(e.m_polygon0, e.m_polygon1);
            }
            next += lists[m].m_second;
        }
        EXPECT_EQ(next, 12u);
        EXPECT_EQ(GpuEdges(data), CpuEdges());
        std::vector<uint32_t> words = Read<uint32_t>(data.m_wingedEdges);
        const auto edgeWords = Read<uint32_t>(data.m_edges);
        words.resize(12 * 4);
        words.insert(words.end(), edgeWords.begin(), edgeWords.begin() + 12 * 8);
        if (run == 0)
            first = words;
        else
            EXPECT_EQ(words, first);
        data.Release();
    }
    EXPECT_EQ(Cache()->GetLockedMemorySizeKB(), 0u);
}

TEST_F(CubeTopologyTest, VertexPolygonListsEqualTheCpuListsAsSets)
{
    Generator generator;
    Fwd::VertexPolygonData data;
    generator.GenerateVertexPolygons(data, m_context, m_polygons, m_corners, nullptr, m_mesh.PolygonCount(),
                                     m_mesh.VertexCount(), nullptr);
    ASSERT_NE(data.m_vertexLists, nullptr);
    EXPECT_EQ(data.m_vertexLists->GetElementCount(), 1024u);
    EXPECT_EQ(data.m_entries->GetElementCount(), 1024u);
    const auto lists = Read<Fwd::ObjectLayer::UInt2>(data.m_vertexLists);
    const auto entries = Read<uint32_t>(data.m_entries);
    const auto expected = Ref::VertexPolygons(m_mesh);
    for (uint32_t v = 0; v < 8; ++v) {
        SCOPED_TRACE(v);
        ASSERT_EQ(lists[v].m_second, expected[v].size());
        std::vector<uint32_t> got(entries.begin() + lists[v].m_first,
                                  entries.begin() + lists[v].m_first + lists[v].m_second);
        std::sort(got.begin(), got.end());
        EXPECT_EQ(got, expected[v]);
    }
    data.Release();
}

TEST_F(CubeTopologyTest, SmoothingNeighboursAndSpringsFollowTheEdges)
{
    Generator generator;
    Fwd::WingedEdgeData edges = WingedEdges(generator);
    Fwd::VertexPolygonData smoothing;
    generator.GenerateVertexSmoothingConnections(smoothing, m_context, edges, 8);
    Fwd::VertexPolygonData springs;
    generator.GenerateSprings(springs, m_context, edges, 8, m_polygons, m_corners, nullptr, 6);
    ASSERT_NE(smoothing.m_entries, nullptr);
    ASSERT_NE(springs.m_entries, nullptr);
    const auto lists = Read<Fwd::ObjectLayer::UInt2>(smoothing.m_vertexLists);
    const auto entries = Read<uint32_t>(smoothing.m_entries);
    const auto springLists = Read<Fwd::ObjectLayer::UInt2>(springs.m_vertexLists);
    const auto springEntries = Read<uint32_t>(springs.m_entries);
    for (uint32_t v = 0; v < 8; ++v) {
        SCOPED_TRACE(v);
        // Cube neighbours differ in one coordinate bit, listed in ascending order.
        const std::vector<uint32_t> expected{v ^ 1u, v ^ 2u, v ^ 4u};
        std::vector<uint32_t> sorted = expected;
        std::sort(sorted.begin(), sorted.end());
        ASSERT_EQ(lists[v].m_second, 3u);
        EXPECT_EQ(std::vector<uint32_t>(entries.begin() + lists[v].m_first, entries.begin() + lists[v].m_first + 3),
                  sorted);
        // Springs: the three edges and the three face diagonals.
        ASSERT_EQ(springLists[v].m_second, 6u);
        std::multiset<uint32_t> got(springEntries.begin() + springLists[v].m_first,
                                    springEntries.begin() + springLists[v].m_first + 6);
        const std::multiset<uint32_t> want{v ^ 1u, v ^ 2u, v ^ 4u, v ^ 3u, v ^ 5u, v ^ 6u};
        EXPECT_EQ(got, want);
    }
    smoothing.Release();
    springs.Release();
    edges.Release();
    EXPECT_EQ(Cache()->GetLockedMemorySizeKB(), 0u);
}

TEST_F(DeformerTopologyGeneratorTest, AnOpenBorderVertexIsSmoothedAlongTheBorderOnly)
{
    // Two quads side by side: 0 1 2 / 3 4 5; vertex 1 and 4 lie on the border.
    Ref::Mesh mesh;
    for (uint32_t i = 0; i < 6; ++i)
        mesh.m_positions.push_back({float(i % 3), float(i / 3), 0, 1});
    mesh.Add({0, 1, 4, 3});
    mesh.Add({1, 2, 5, 4});
    UploadMesh(mesh);
    Generator generator;
    Fwd::WingedEdgeData edges;
    generator.GenerateWingedEdges(edges, m_context, m_polygons, m_corners, nullptr, nullptr, 2, 6);
    Fwd::VertexPolygonData smoothing;
    generator.GenerateVertexSmoothingConnections(smoothing, m_context, edges, 6);
    ASSERT_NE(smoothing.m_entries, nullptr);
    const auto lists = Read<Fwd::ObjectLayer::UInt2>(smoothing.m_vertexLists);
    const auto entries = Read<uint32_t>(smoothing.m_entries);
    ASSERT_EQ(lists[1].m_second, 2u);
    EXPECT_EQ(entries[lists[1].m_first], 0u);
    EXPECT_EQ(entries[lists[1].m_first + 1], 2u);
    smoothing.Release();
    edges.Release();
}

TEST_F(CubeTopologyTest, LineEdgeIndicesNameEachEdgeOnce)
{
    Generator generator;
    Fwd::WingedEdgeData edges = WingedEdges(generator);
    D3D11::StructuredBuffer* lines = generator.GenerateLineEdgeIndices(m_context, edges.m_wingedEdges, edges.m_edgeCounter);
    ASSERT_NE(lines, nullptr);
    EXPECT_EQ(lines->GetElementCount(), 2 * edges.m_wingedEdges->GetElementCount());
    const auto indices = Read<uint32_t>(lines);
    std::set<std::pair<uint32_t, uint32_t>> pairs;
    for (uint32_t e = 0; e < 12; ++e)
        pairs.emplace(std::min(indices[2 * e], indices[2 * e + 1]), std::max(indices[2 * e], indices[2 * e + 1]));
    std::set<std::pair<uint32_t, uint32_t>> expected;
    for (const Ref::CanonicalEdge& e : CpuEdges())
        expected.emplace(std::get<0>(e), std::get<1>(e));
    EXPECT_EQ(pairs, expected);
    Cache()->UnlockStructuredBuffer(lines);
    edges.Release();
}

TEST_F(CubeTopologyTest, PolygonNeighboursMatchTheCpuAdjacency)
{
    Generator generator;
    D3D11::StructuredBuffer* neighbours =
        generator.GeneratePolygonNeighbours(m_context, m_polygons, m_corners, nullptr, nullptr, 6, 8);
    ASSERT_NE(neighbours, nullptr);
    EXPECT_EQ(Read<uint32_t>(neighbours), Ref::PolygonNeighbours(m_mesh));
    Cache()->UnlockStructuredBuffer(neighbours);
    EXPECT_EQ(Cache()->GetLockedMemorySizeKB(), 0u);
}

TEST_F(DeformerTopologyGeneratorTest, PolygonNormalsCarryTheirSizeAndDegeneratePolygonsGiveZero)
{
    Ref::Mesh mesh = Ref::Cube();
    mesh.m_positions.push_back({2, 0, 0, 1}); // 8, on the line of 0 and 1
    mesh.Add({0, 1, 8});                      // degenerate
    mesh.m_polygons.push_back({0, 0});        // no corners
    UploadMesh(mesh);
    Generator generator;
    D3D11::StructuredBuffer* normals =
        generator.GeneratePolygonNormals(m_context, m_polygons, m_corners, nullptr, mesh.PolygonCount(), m_positions);
    ASSERT_NE(normals, nullptr);
    EXPECT_EQ(normals->GetElementCount(), 1024u);
    const auto got = Read<Ref::Float4>(normals);
    for (uint32_t p = 0; p < mesh.PolygonCount(); ++p) {
        SCOPED_TRACE(p);
        const Ref::Float4 want = Ref::PolygonNormal(mesh, p);
        EXPECT_NEAR(got[p].x, want.x, 1e-6f);
        EXPECT_NEAR(got[p].y, want.y, 1e-6f);
        EXPECT_NEAR(got[p].z, want.z, 1e-6f);
        EXPECT_NEAR(got[p].w, want.w, 1e-6f);
    }
    // The cube's faces point outwards with m = 1; the degenerate ones are all zero.
    EXPECT_FLOAT_EQ(got[0].z, -1.0f);
    EXPECT_FLOAT_EQ(got[1].z, 1.0f);
    EXPECT_FLOAT_EQ(got[0].w, 1.0f);
    for (uint32_t p : {6u, 7u}) {
        EXPECT_EQ(got[p].x, 0.0f);
        EXPECT_EQ(got[p].y, 0.0f);
        EXPECT_EQ(got[p].z, 0.0f);
        EXPECT_EQ(got[p].w, 0.0f);
    }
    Cache()->UnlockStructuredBuffer(normals);
}

TEST_F(DeformerTopologyGeneratorTest, TangentsUseROf1WhenTheUvDeterminantVanishes)
{
    Ref::Mesh mesh;
    mesh.m_positions = {{0, 0, 0, 1}, {2, 0, 0, 1}, {0, 3, 0, 1}};
    mesh.Add({0, 1, 2});
    mesh.Add({0, 1, 2});
    UploadMesh(mesh);
    // Polygon 0: a skewed UV frame; polygon 1: UVs on one line (det 0).
    const std::vector<Ref::Float2> uvs{{0, 0}, {0.5f, 0.25f}, {0, 0.5f}, {0, 0}, {1, 1}, {2, 2}};
    D3D11::StructuredBuffer* cornerUVs = Upload(uvs);
    Generator generator;
    D3D11::StructuredBuffer* tangents = generator.GeneratePolygonTangentsBinormals(m_context, m_polygons, m_corners,
                                                                                   nullptr, 2, m_positions, cornerUVs);
    ASSERT_NE(tangents, nullptr);
    EXPECT_EQ(tangents->GetStride(), 24u);
    const auto got = Read<float>(tangents);
    for (uint32_t p = 0; p < 2; ++p) {
        const std::array<float, 6> want = Ref::TangentBinormal(mesh, uvs, p);
        for (int i = 0; i < 6; ++i)
            EXPECT_NEAR(got[p * 6 + i], want[i], 1e-5f) << p << " " << i;
    }
    // r = 1: T = dv2 e1 - dv1 e2 = 2 (2, 0, 0) - 1 (0, 3, 0).
    EXPECT_FLOAT_EQ(got[6], 4.0f);
    EXPECT_FLOAT_EQ(got[7], -3.0f);
    Cache()->UnlockStructuredBuffer(tangents);
}

// --- index buffers ------------------------------------------------------------------------

std::vector<Ref::Triangle> Triangles(const std::vector<uint32_t>& indices, uint32_t first, uint32_t count)
{
    std::vector<Ref::Triangle> triangles;
    for (uint32_t i = first; i + 3 <= first + count; i += 3)
        triangles.push_back({indices[i], indices[i + 1], indices[i + 2]});
    std::sort(triangles.begin(), triangles.end());
    return triangles;
}

TEST_F(DeformerTopologyGeneratorTest, OneMaterialGivesThreeIndicesPerTriangleAndNoOffsets)
{
    Ref::Mesh mesh = Ref::Cube();
    mesh.Add({0, 1, 3, 7, 5}); // a pentagon: three triangles
    mesh.Add({2, 4});          // too few corners: nothing
    UploadMesh(mesh);
    std::vector<Ref::Float2> uvs;
    for (uint32_t c = 0; c < mesh.m_corners.size(); ++c)
        uvs.push_back({float(c), float(c) * 0.5f});
    D3D11::StructuredBuffer* uvBuffer = Upload(uvs);
    Generator generator;
    Fwd::IndexBufferData data;
    generator.GenerateIndexBuffer(data, m_context, m_polygons, m_corners, nullptr, nullptr, mesh.PolygonCount(),
                                  uvBuffer, nullptr, 1);
    ASSERT_NE(data.m_indices, nullptr);
    EXPECT_EQ(data.m_firstIndices, nullptr);
    EXPECT_EQ(data.m_uvs2, nullptr);
    ASSERT_NE(data.m_uvs, nullptr);
    EXPECT_EQ(Read<uint32_t>(data.m_counter)[0], 15u);
    EXPECT_EQ(Read<uint32_t>(data.m_indexCounts)[0], 45u);
    const auto indices = Read<uint32_t>(data.m_indices);
    EXPECT_EQ(Triangles(indices, 0, 45), Ref::Fans(mesh, [](uint32_t) { return true; }));
    // Each index's UV is its corner's: corner c has u = c and names vertex corners[c].
    const auto outUVs = Read<Ref::Float2>(data.m_uvs);
    for (uint32_t i = 0; i < 45; ++i) {
        const auto c = static_cast<uint32_t>(outUVs[i].u);
        EXPECT_EQ(mesh.m_corners[c], indices[i]) << i;
        EXPECT_FLOAT_EQ(outUVs[i].v, outUVs[i].u * 0.5f);
    }
    data.Release();
    EXPECT_EQ(Cache()->GetLockedMemorySizeKB(), 0u);
}

TEST_F(DeformerTopologyGeneratorTest, TwoMaterialsGiveEachMaterialItsOwnRange)
{
    Ref::Mesh mesh = Ref::Cube();
    mesh.Add({0, 1, 3, 7, 5});
    UploadMesh(mesh);
    const std::vector<uint32_t> materials{1, 0, 1, 1, 0, 1, 0};
    // Corner c carries (c, 0) in set 0 and (0, 2c) in set 1.
    std::vector<Ref::Float2> uvs, uvs2;
    for (uint32_t c = 0; c < mesh.m_corners.size(); ++c) {
        uvs.push_back({float(c), 0});
        uvs2.push_back({0, 2.0f * float(c)});
    }
    Generator generator;
    Fwd::IndexBufferData data;
    generator.GenerateIndexBuffer(data, m_context, m_polygons, m_corners, nullptr, Upload(materials),
                                  mesh.PolygonCount(), Upload(uvs), Upload(uvs2), 2);
    ASSERT_NE(data.m_firstIndices, nullptr);
    ASSERT_NE(data.m_uvs, nullptr);
    ASSERT_NE(data.m_uvs2, nullptr);
    const auto counts = Read<uint32_t>(data.m_indexCounts);
    const auto firsts = Read<uint32_t>(data.m_firstIndices);
    ASSERT_EQ(counts.size(), 256u);
    EXPECT_EQ(counts[0], 3u * (2 + 2 + 3));
    EXPECT_EQ(counts[1], 3u * (2 * 4));
    EXPECT_EQ(counts[2], 0u);
    EXPECT_EQ(firsts[0], 0u);
    EXPECT_EQ(firsts[1], counts[0]);
    EXPECT_EQ(firsts[255], counts[0] + counts[1]);
    EXPECT_EQ(Read<uint32_t>(data.m_counter)[0], 15u);
    const auto indices = Read<uint32_t>(data.m_indices);
    for (uint32_t m = 0; m < 2; ++m) {
        SCOPED_TRACE(m);
        EXPECT_EQ(Triangles(indices, firsts[m], counts[m]),
                  Ref::Fans(mesh, [&](uint32_t p) { return materials[p] == m; }));
    }
    // Every index carries its own corner's UVs of both sets.
    const auto outUVs = Read<Ref::Float2>(data.m_uvs);
    const auto outUVs2 = Read<Ref::Float2>(data.m_uvs2);
    for (uint32_t i = 0; i < counts[0] + counts[1]; ++i) {
        const auto c = static_cast<uint32_t>(outUVs[i].u);
        EXPECT_EQ(mesh.m_corners[c], indices[i]) << i;
        EXPECT_FLOAT_EQ(outUVs2[i].v, 2.0f * outUVs[i].u) << i;
    }
    data.Release();
}

TEST_F(DeformerTopologyGeneratorTest, MaterialsPast255CountUnder255AndTheLayerLogsOnce)
{
    Ref::Mesh mesh = Ref::Cube();
    UploadMesh(mesh);
    const std::vector<uint32_t> materials{0, 300, 255, 7, 256, 0};
    D3D11::StructuredBuffer* materialBuffer = Upload(materials);
    Generator generator;
    LogCapture log;
    for (int frame = 0; frame < 2; ++frame) {
        Fwd::IndexBufferData data;
        generator.GenerateIndexBuffer(data, m_context, m_polygons, m_corners, nullptr, materialBuffer, 6, nullptr,
                                      nullptr, 301);
        ASSERT_NE(data.m_indexCounts, nullptr);
        const auto counts = Read<uint32_t>(data.m_indexCounts);
        const auto firsts = Read<uint32_t>(data.m_firstIndices);
        EXPECT_EQ(counts[0], 12u);
        EXPECT_EQ(counts[7], 6u);
        EXPECT_EQ(counts[255], 18u);
        EXPECT_EQ(firsts[255], 18u);
        const auto indices = Read<uint32_t>(data.m_indices);
        EXPECT_EQ(Triangles(indices, firsts[255], counts[255]),
                  Ref::Fans(mesh, [&](uint32_t p) { return materials[p] >= 255; }));
        data.Release();
    }
    const auto records = log.Records();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].level, 1);
    EXPECT_NE(records[0].text.find("301 materials"), std::string::npos) << records[0].text;
}

TEST_F(CubeTopologyTest, PolygonOutlinesGiveTwoIndicesPerSide)
{
    Generator generator;
    Fwd::IndexBufferData data;
    generator.GenerateIndexBufferLines(data, m_context, m_polygons, m_corners, nullptr, nullptr, 6, nullptr);
    ASSERT_NE(data.m_indices, nullptr);
    EXPECT_EQ(Read<uint32_t>(data.m_counter)[0], 24u);
    EXPECT_EQ(Read<uint32_t>(data.m_indexCounts)[0], 48u);
    const auto indices = Read<uint32_t>(data.m_indices);
    std::multiset<std::pair<uint32_t, uint32_t>> got, want;
    for (uint32_t i = 0; i < 48; i += 2)
        got.emplace(indices[i], indices[i + 1]);
    for (const Ref::Polygon& polygon : m_mesh.m_polygons)
        for (uint32_t k = 0; k < polygon.m_count; ++k)
            want.emplace(m_mesh.m_corners[polygon.m_first + k],
                         m_mesh.m_corners[polygon.m_first + (k + 1) % polygon.m_count]);
    EXPECT_EQ(got, want);
    data.Release();
}

// --- subdivision --------------------------------------------------------------------------

TEST_F(DeformerTopologyGeneratorTest, OneQuadBecomesFourQuadsOverNineVertices)
{
    Ref::Mesh mesh;
    mesh.m_positions = {{0, 0, 0, 1}, {2, 0, 0, 1}, {2, 2, 0, 1}, {0, 2, 0, 1}};
    mesh.Add({0, 1, 2, 3});
    UploadMesh(mesh);
    const std::vector<uint32_t> colours{0xFF000000u, 0x00FF0001u, 0x0000FF03u, 0x10203040u};
    const std::vector<Ref::Float2> vertexUVs{{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    const std::vector<Ref::Float2> cornerUVs{{0, 0}, {4, 0}, {4, 4}, {0, 8}};
    D3D11::StructuredBuffer* cornerUVBuffer = Upload(cornerUVs);
    Generator generator;
    Fwd::SubdivisionData data;
    generator.Subdivide(data, m_context, m_polygons, m_corners, nullptr, m_positions, Upload(colours),
                        Upload(vertexUVs), cornerUVBuffer, nullptr, 1, 4);
    ASSERT_NE(data.m_polygons, nullptr);
    ASSERT_NE(data.m_colours, nullptr);
    EXPECT_EQ(Read<uint32_t>(data.m_vertexCounter)[0], 9u);
    EXPECT_EQ(Read<uint32_t>(data.m_polygonCounter)[0], 4u);

    const auto vertices = Read<Ref::Float4>(data.m_vertices);
    const auto newColours = Read<uint32_t>(data.m_colours);
    const auto newVertexUVs = Read<Ref::Float2>(data.m_vertexUVs);
    // Corners first, unchanged; the centre last.
    for (uint32_t v = 0; v < 4; ++v) {
        EXPECT_EQ(vertices[v].x, mesh.m_positions[v].x);
        EXPECT_EQ(vertices[v].y, mesh.m_positions[v].y);
        EXPECT_EQ(newColours[v], colours[v]);
    }
    EXPECT_FLOAT_EQ(vertices[8].x, 1.0f);
    EXPECT_FLOAT_EQ(vertices[8].y, 1.0f);
    EXPECT_FLOAT_EQ(newVertexUVs[8].u, 0.5f);
    EXPECT_EQ(newColours[8], Ref::MeanColourOf(colours));
    // Edge vertices 4..7 are the midpoints of the four sides, in sorted edge order:
    // {0,1}, {0,3}, {1,2}, {2,3}.
    const std::vector<std::pair<uint32_t, uint32_t>> sides{{0, 1}, {0, 3}, {1, 2}, {2, 3}};
    for (uint32_t e = 0; e < 4; ++e) {
        SCOPED_TRACE(e);
        const auto [a, b] = sides[e];
        EXPECT_FLOAT_EQ(vertices[4 + e].x, (mesh.m_positions[a].x + mesh.m_positions[b].x) / 2);
        EXPECT_FLOAT_EQ(vertices[4 + e].y, (mesh.m_positions[a].y + mesh.m_positions[b].y) / 2);
        EXPECT_FLOAT_EQ(newVertexUVs[4 + e].u, (vertexUVs[a].u + vertexUVs[b].u) / 2);
        EXPECT_EQ(newColours[4 + e], Ref::MeanColour(colours[a], colours[b]));
    }
    // Quad k: corner k, the midpoint towards the next corner, the centre, the midpoint
    // towards the previous corner; corner UVs by the same rule.
    const auto polygons = Read<Ref::Polygon>(data.m_polygons);
    const auto indices = Read<uint32_t>(data.m_polygonIndices);
    const auto newCornerUVs = Read<Ref::Float2>(data.m_cornerUVs);
    const auto edgeVertex = [&](uint32_t a, uint32_t b) {
        for (uint32_t e = 0; e < 4; ++e)
            if (sides[e] == std::make_pair(std::min(a, b), std::max(a, b)))
                return 4 + e;
        return kNone;
    };
    for (uint32_t k = 0; k < 4; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(polygons[k].m_first, 4 * k);
        EXPECT_EQ(polygons[k].m_count, 4u);
        const uint32_t next = (k + 1) % 4, previous = (k + 3) % 4;
        EXPECT_EQ(indices[4 * k], k);
        EXPECT_EQ(indices[4 * k + 1], edgeVertex(k, next));
        EXPECT_EQ(indices[4 * k + 2], 8u);
        EXPECT_EQ(indices[4 * k + 3], edgeVertex(k, previous));
        EXPECT_FLOAT_EQ(newCornerUVs[4 * k].u, cornerUVs[k].u);
        EXPECT_FLOAT_EQ(newCornerUVs[4 * k + 1].u, (cornerUVs[k].u + cornerUVs[next].u) / 2);
        EXPECT_FLOAT_EQ(newCornerUVs[4 * k + 2].v, 3.0f);
        EXPECT_FLOAT_EQ(newCornerUVs[4 * k + 3].v, (cornerUVs[k].v + cornerUVs[previous].v) / 2);
    }
    data.Release();
    EXPECT_EQ(Cache()->GetLockedMemorySizeKB(), 0u);
}

TEST_F(CubeTopologyTest, ACubeSubdividesIntoTwentyFourQuadsOverTwentySixVertices)
{
    std::vector<Ref::Float2> vertexUVs(8, {0, 0});
    std::vector<Ref::Float2> cornerUVs(m_mesh.m_corners.size(), {1, 1});
    D3D11::StructuredBuffer* cornerUVBuffer = Upload(cornerUVs);
    Generator generator;
    Fwd::SubdivisionData data;
    generator.Subdivide(data, m_context, m_polygons, m_corners, nullptr, m_positions, nullptr, Upload(vertexUVs),
                        cornerUVBuffer, nullptr, 6, 8);
    ASSERT_NE(data.m_polygonIndices, nullptr);
    EXPECT_EQ(data.m_colours, nullptr);
    EXPECT_EQ(Read<uint32_t>(data.m_vertexCounter)[0], 26u);
    EXPECT_EQ(Read<uint32_t>(data.m_polygonCounter)[0], 24u);
    const auto vertices = Read<Ref::Float4>(data.m_vertices);
    const auto halves = [&](uint32_t v) {
        return int(vertices[v].x == 0.5f) + int(vertices[v].y == 0.5f) + int(vertices[v].z == 0.5f);
    };
    const auto polygons = Read<Ref::Polygon>(data.m_polygons);
    const auto indices = Read<uint32_t>(data.m_polygonIndices);
    std::multiset<uint32_t> corners;
    for (uint32_t q = 0; q < 24; ++q) {
        SCOPED_TRACE(q);
        EXPECT_EQ(polygons[q].m_first, 4 * q);
        EXPECT_EQ(polygons[q].m_count, 4u);
        // Old corner, edge midpoint, face centre, edge midpoint.
        EXPECT_LT(indices[4 * q], 8u);
        EXPECT_EQ(halves(indices[4 * q + 1]), 1);
        EXPECT_EQ(halves(indices[4 * q + 2]), 2);
        EXPECT_EQ(halves(indices[4 * q + 3]), 1);
        corners.insert(indices[4 * q]);
    }
    for (uint32_t v = 0; v < 8; ++v)
        EXPECT_EQ(corners.count(v), 3u) << v;
    data.Release();
    EXPECT_EQ(Cache()->GetLockedMemorySizeKB(), 0u);
}

// --- indirect dispatch --------------------------------------------------------------------

TEST_F(CubeTopologyTest, WithAPolygonCountBufferEveryPolygonPassDispatchesFromArgumentsA)
{
    // The count buffer says 4 polygons: the CPU count (6) must not be what runs.
    D3D11::StructuredBuffer* count = CountBuffer(4);
    Generator generator;
    DispatchRecorder recorder;
    Fwd::IndexBufferData indices;
    generator.GenerateIndexBuffer(indices, m_context, m_polygons, m_corners, count, nullptr, 6, nullptr, nullptr, 1);
    Fwd::VertexPolygonData polygons;
    generator.GenerateVertexPolygons(polygons, m_context, m_polygons, m_corners, count, 6, 8, nullptr);
    D3D11::StructuredBuffer* normals = generator.GeneratePolygonNormals(m_context, m_polygons, m_corners, count, 6,
                                                                        m_positions);
    Fwd::WingedEdgeData edges;
    generator.GenerateWingedEdges(edges, m_context, m_polygons, m_corners, count, CountBuffer(8), 6, 8);
    const std::set<std::string> vertexPasses{"GenerateVertexEdgeOffsets", "CompactEdges"};
    const std::set<std::string> polygonPasses{"GenerateIndexBuffer", "CountVertexPolygons", "GenerateVertexPolygons",
                                              "GeneratePolygonNormals", "CountVertexEdges", "GenerateEdges"};
    std::set<std::string> seen;
    for (const DispatchRecorder::Dispatch& d : recorder.m_dispatches) {
        if (vertexPasses.count(d.m_technique) && d.m_indirect)
            EXPECT_EQ(d.m_arguments, Generator::GetSharedArgumentsB()) << d.m_technique;
        if (!polygonPasses.count(d.m_technique))
            continue;
        seen.insert(d.m_technique);
        EXPECT_TRUE(d.m_indirect) << d.m_technique;
        EXPECT_EQ(d.m_arguments, Generator::GetSharedArgumentsA()) << d.m_technique;
    }
    EXPECT_EQ(seen, polygonPasses);
    EXPECT_EQ(Read<uint32_t>(indices.m_counter)[0], 8u);
    EXPECT_EQ(Read<uint32_t>(edges.m_edgeCounter)[0], 12u); // four side faces still touch all 12 edges
    Cache()->UnlockStructuredBuffer(normals);
    indices.Release();
    polygons.Release();
    edges.Release();
}

// --- checked writes -----------------------------------------------------------------------

TEST_F(DeformerTopologyGeneratorTest, AnAppendTargetOneElementShortKeepsTheGuardElement)
{
    Ref::Mesh mesh;
    mesh.m_positions = {{0, 0, 0, 1}, {1, 0, 0, 1}, {1, 1, 0, 1}, {0, 1, 0, 1}};
    mesh.Add({0, 1, 2});
    mesh.Add({0, 1, 2, 3}); // 3 triangles: 9 indices
    UploadMesh(mesh);
    constexpr uint32_t kGuard = 0xC0FFEE;
    D3D11::StructuredBuffer* target = Upload(std::vector<uint32_t>(9, kGuard), true);
    D3D11::StructuredBuffer* counter = Upload(std::vector<uint32_t>(4, 0), true);
    Orvane::Gpu::UnorderedAccessViewDesc desc;
    desc.Format = Orvane::Gpu::FORMAT_UNKNOWN;
    desc.ViewDimension = Orvane::Gpu::UAV_DIMENSION_BUFFER;
    desc.Buffer.FirstElement = 0;
    desc.Buffer.NumElements = 8;
    Orvane::Gpu::UnorderedAccessView* shortView = nullptr;
    ASSERT_TRUE(Orvane::Gpu::Succeeded(
        m_device->GetDevice()->CreateUnorderedAccessView(target->GetBuffer(), &desc, &shortView)));

    Generator generator;
    Fwd::BaseShader* effect = Generator::GetSharedEffect();
    ASSERT_NE(effect, nullptr);
    effect->SetBySemantic("POLYGONOFFSETCOUNTBUFFER", m_polygons);
    effect->SetBySemantic("POLYGONINDEXBUFFER", m_corners);
    effect->SetBySemantic("USEPOLYGONCOUNTBUFFER", 0u);
    effect->SetBySemantic("NUMPOLYGONS", 2u);
    effect->SetBySemantic("MAXGROUPSPERDIMENSION", 65535u);
    effect->SetBySemantic("RWCOUNTBUFFER", counter->GetUAV());
    effect->SetBySemantic("RWPOLYGONINDEXBUFFER", shortView);
    ASSERT_TRUE(effect->SelectTechnique(effect->GetTechniqueByName("GenerateIndexBuffer")));
    effect->DispatchCompute(m_context, 1, 1, 1);
    effect->SetBySemantic("RWPOLYGONINDEXBUFFER", static_cast<Orvane::Gpu::UnorderedAccessView*>(nullptr));
    shortView->Release();

    const auto indices = Read<uint32_t>(target);
    EXPECT_EQ(indices[8], kGuard);
    EXPECT_EQ(Read<uint32_t>(counter)[0], 3u);
    // Whatever was written is a real corner of the mesh.
    for (uint32_t i = 0; i < 8; ++i)
        EXPECT_TRUE(indices[i] < 4 || indices[i] == kGuard) << i;
}

} // namespace DeformerTopologyGeneratorTests
