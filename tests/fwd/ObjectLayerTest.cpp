// The renderer's object layer: vertex, triangle, topology and polyline buffers made once from
// a layer's vertex records, polygons and mesh parts, read back and compared with what the
// layer's data says they hold.
#include "FwdGpuTest.h"
#include "LogCapture.h"

#include "d3d11/StructuredBuffer.h"
#include "fwd/BaseGeometry.h"
#include "fwd/Mesh.h"
#include "fwd/MeshGeometry.h"
#include "fwd/Morph.h"
#include "fwd/ObjectLayer.h"
#include "fwd/ObjectLoaderHandler.h"
#include "fwd/PointLevelAnimation.h"
#include "resource/EdgeExtraction.h"
#include "resource/Mesh.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <memory>
#include <vector>

namespace ObjectLayerTests {

namespace Fwd = Orvane::Fwd;
namespace Res = Orvane::OrvaneResource;
using Layer = Fwd::ObjectLayer;
using Orvane::Test::LogCapture;

constexpr uint32_t kNone = 0xFFFFFFFFu;

class ObjectLayerTest : public Orvane::Test::FwdGpuTest {
public:
    void SetUp() override
    {
        FwdGpuTest::SetUp();
        m_handler = Fwd::ObjectLoaderHandler::Acquire();
    }
    void TearDown() override
    {
        for (Layer* layer : m_layers)
            delete layer;
        m_handler->Release();
        FwdGpuTest::TearDown();
    }

    // A layer of the points and polygons, all polygons in one part whose local vertices
    // are the layer's. Corner k of polygon p has UV (p, k) in set 0; corner normals
    // (0, 0, 1), tangents (1, 0, 0, -1). Finished when asked.
    Layer* MakeLayer(const std::vector<std::array<float, 3>>& points,
                     const std::vector<std::vector<uint32_t>>& polygons, bool finish = true)
    {
        auto* layer = new Layer();
        m_layers.push_back(layer);
        layer->m_name = "test";
        layer->m_numVertices = static_cast<uint32_t>(points.size());
        for (const std::array<float, 3>& point : points) {
            Res::ObjectVertex vertex;
            std::copy(point.begin(), point.end(), vertex.m_position);
            layer->m_vertices.push_back(vertex);
        }
        Res::PolygonContainer& container = layer->m_polygons;
        container.AddUVSet(0);
        auto* mesh = new Res::Mesh();
        Fwd::MeshGeometry* geometry = m_handler->CreateMeshGeometry();
        mesh->m_layer = layer;
        mesh->m_meshGeometry = geometry;
        for (uint32_t v = 0; v < points.size(); ++v)
            geometry->m_vertexMap.push_back(v);
        for (uint32_t p = 0; p < polygons.size(); ++p) {
            const std::vector<uint32_t>& corners = polygons[p];
            const auto n = static_cast<uint32_t>(corners.size());
            const uint32_t index = container.AddPolygon(n, 0);
            for (uint32_t k = 0; k < n; ++k) {
                container.GetIndices(index)[k] = corners[k];
                container.GetUVs(index, 0)[k * 2] = static_cast<float>(p);
                container.GetUVs(index, 0)[k * 2 + 1] = static_cast<float>(k);
                container.GetNormals(index)[k * 3 + 2] = 1.0f;
                container.GetTangents(index)[k * 4] = 1.0f;
                container.GetTangents(index)[k * 4 + 3] = -1.0f;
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
        if (finish)
            layer->Finalise();
        return layer;
    }

    template <typename T>
    static std::vector<T> Read(const Layer& layer, Layer::Buffer buffer)
    {
        const Orvane::D3D11::StructuredBuffer* made = layer.GetBuffer(buffer);
        if (!made)
            return {};
        EXPECT_EQ(made->GetStride(), sizeof(T)) << buffer;
        const std::vector<uint8_t> bytes = ReadBuffer(*made);
        std::vector<T> items(bytes.size() / sizeof(T));
        std::memcpy(items.data(), bytes.data(), items.size() * sizeof(T));
        return items;
    }

    // The buffer's contents as words, whatever its element.
    static std::vector<uint32_t> Words(const Layer& layer, Layer::Buffer buffer)
    {
        const Orvane::D3D11::StructuredBuffer* made = layer.GetBuffer(buffer);
        if (!made)
            return {};
        const std::vector<uint8_t> bytes = ReadBuffer(*made);
        std::vector<uint32_t> words(bytes.size() / 4);
        std::memcpy(words.data(), bytes.data(), words.size() * 4);
        return words;
    }

    static std::vector<uint32_t> Pairs(const std::vector<Layer::UInt2>& pairs)
    {
        std::vector<uint32_t> words;
        for (const Layer::UInt2& pair : pairs)
            words.insert(words.end(), {pair.m_first, pair.m_second});
        return words;
    }

    Fwd::ObjectLoaderHandler* m_handler = nullptr;
    std::vector<Layer*> m_layers;
};

const std::vector<std::array<float, 3>> kGrid = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {2, 0, 0},
                                                  {2, 1, 0}, {3, 0, 0}, {3, 1, 0}, {4, 0, 0}};

TEST_F(ObjectLayerTest, PolygonsFanIntoTrianglesAndEveryPolygonEntersThePolygonList)
{
    // A quad, a pentagon and a two-point polygon.
    const Layer* layer = MakeLayer(kGrid, {{0, 1, 2, 3}, {1, 4, 5, 7, 2}, {6, 8}});
    EXPECT_EQ(layer->GetTriangleCount(), 5u);
    EXPECT_EQ(Words(*layer, Layer::kTriangleIndexBuffer),
              (std::vector<uint32_t>{0, 1, 2, 0, 2, 3, 1, 4, 5, 1, 5, 7, 1, 7, 2}));
    EXPECT_EQ(Words(*layer, Layer::kTriangleCountBuffer), (std::vector<uint32_t>{5, 0, 0, 0}));
    EXPECT_EQ(Words(*layer, Layer::kPolygonCountBuffer), (std::vector<uint32_t>{3, 0, 0, 0}));
    EXPECT_EQ(Words(*layer, Layer::kVertexCountBuffer), (std::vector<uint32_t>{9, 0, 0, 0}));
    EXPECT_EQ(Words(*layer, Layer::kPolygonBuffer), (std::vector<uint32_t>{0, 4, 4, 5, 9, 2}));
    EXPECT_EQ(Words(*layer, Layer::kPolygonCornerBuffer),
              (std::vector<uint32_t>{0, 1, 2, 3, 1, 4, 5, 7, 2, 6, 8}));

    // Per triangle corner: the polygon corner's UV, normal (w = 0) and tangent as stored.
    const std::vector<Layer::Float2> uvs = Read<Layer::Float2>(*layer, Layer::kCornerUVBuffer0);
    ASSERT_EQ(uvs.size(), 15u);
    const uint32_t cornerOf[15] = {0, 1, 2, 0, 2, 3, 0, 1, 2, 0, 2, 3, 0, 3, 4};
    for (uint32_t i = 0; i < 15; ++i) {
        EXPECT_EQ(uvs[i].m_u, i < 6 ? 0.0f : 1.0f) << i;
        EXPECT_EQ(uvs[i].m_v, static_cast<float>(cornerOf[i])) << i;
    }
    const std::vector<Layer::Float4> normals = Read<Layer::Float4>(*layer, Layer::kCornerNormalBuffer);
    const std::vector<Layer::Float4> tangents = Read<Layer::Float4>(*layer, Layer::kCornerTangentBuffer);
    ASSERT_EQ(normals.size(), 15u);
    ASSERT_EQ(tangents.size(), 15u);
    EXPECT_EQ(normals[7].m_z, 1.0f);
    EXPECT_EQ(normals[7].m_w, 0.0f);
    EXPECT_EQ(tangents[7].m_x, 1.0f);
    EXPECT_EQ(tangents[7].m_w, -1.0f);
    // The polygon-corner UVs unchanged, sets the layer lacks without a buffer.
    EXPECT_EQ(Read<Layer::Float2>(*layer, Layer::kPolygonUVBuffer0).size(), 11u);
    EXPECT_EQ(layer->GetBuffer(Layer::kCornerUVBuffer1), nullptr);
    EXPECT_EQ(layer->GetBuffer(Layer::kPolygonUVBuffer3), nullptr);
}

TEST_F(ObjectLayerTest, PolygonsOfNoneOrOneCornerEnterThePolygonListWithoutTriangles)
{
    const Layer* layer = MakeLayer(kGrid, {{}, {5}, {0, 1, 2}});
    EXPECT_EQ(Words(*layer, Layer::kTriangleIndexBuffer), (std::vector<uint32_t>{0, 1, 2}));
    EXPECT_EQ(Words(*layer, Layer::kPolygonBuffer), (std::vector<uint32_t>{0, 0, 0, 1, 1, 3}));
    // The lone corner makes an edge from vertex 5 to itself, which joins no chunk to another.
    EXPECT_EQ(layer->GetEdgeCount(), 4u);
    const std::vector<uint32_t> chunks = Words(*layer, Layer::kVertexChunkBuffer);
    ASSERT_EQ(chunks.size(), 9u);
    EXPECT_EQ(chunks[5], 3u);
    EXPECT_EQ(layer->GetChunkCount(), 7u);
}

TEST_F(ObjectLayerTest, ChunksAreConnectedVerticesNumberedByTheirLowestVertex)
{
    // The second triangle holds the lowest vertices; vertex 6 is used by no polygon.
    const std::vector<std::array<float, 3>> points = {{0, 0, 0}, {3, 0, 0}, {0, 3, 0}, {10, 0, 0},
                                                      {13, 0, 0}, {10, 6, 0}, {7, 8, 9}};
    const Layer* layer = MakeLayer(points, {{3, 4, 5}, {0, 1, 2}});
    EXPECT_EQ(layer->GetChunkCount(), 3u);
    EXPECT_EQ(Words(*layer, Layer::kVertexChunkBuffer), (std::vector<uint32_t>{0, 0, 0, 1, 1, 1, 2}));
    const std::vector<Layer::Float4> centres = Read<Layer::Float4>(*layer, Layer::kChunkCentreBuffer);
    ASSERT_EQ(centres.size(), 3u);
    const float expected[3][4] = {{1, 1, 0, 1}, {11, 2, 0, 1}, {7, 8, 9, 1}};
    for (uint32_t c = 0; c < 3; ++c) {
        EXPECT_FLOAT_EQ(centres[c].m_x, expected[c][0]) << c;
        EXPECT_FLOAT_EQ(centres[c].m_y, expected[c][1]) << c;
        EXPECT_FLOAT_EQ(centres[c].m_z, expected[c][2]) << c;
        EXPECT_EQ(centres[c].m_w, 1.0f) << c;
    }
    // Vertex UVs: the first corner of the vertex in polygon order; (0, 0) for vertex 6.
    const std::vector<Layer::Float2> uvs = Read<Layer::Float2>(*layer, Layer::kVertexUVBuffer);
    ASSERT_EQ(uvs.size(), 7u);
    const float expectedUVs[7][2] = {{1, 0}, {1, 1}, {1, 2}, {0, 0}, {0, 1}, {0, 2}, {0, 0}};
    for (uint32_t v = 0; v < 7; ++v) {
        EXPECT_EQ(uvs[v].m_u, expectedUVs[v][0]) << v;
        EXPECT_EQ(uvs[v].m_v, expectedUVs[v][1]) << v;
    }
}

TEST_F(ObjectLayerTest, VertexRecordsPackWeightsScalarsAndTheirOtherFields)
{
    Layer* layer = MakeLayer({{1, 2, 3}, {4, 5, 6}, {7, 8, 9}}, {{0, 1, 2}}, false);
    Res::ObjectVertex& first = layer->m_vertices[0];
    const float weights[4] = {1.2f, -0.1f, 0.5f, 0.0f};
    std::copy(weights, weights + 4, first.m_boneWeights);
    const int16_t bones[4] = {3, -1, 7, -1};
    std::copy(bones, bones + 4, first.m_boneIndices);
    first.m_scalar = -3.0f;
    first.m_normal[1] = 1.0f;
    first.m_colour = 0x11223344u;
    first.m_subpatchWeight = 0xDEADBEEFu;
    layer->m_vertices[1].m_scalar = 2.0f;
    layer->m_weightMapNames = {"Spout"};
    layer->m_weightMapLists = {{1, 0}, {0, 1}, {0, 1}};
    layer->m_weightMapEntries = {{0, 0.75f}};
    layer->Finalise();

    EXPECT_EQ(Words(*layer, Layer::kBoneWeightBuffer)[0], 255u | (0u << 8) | (127u << 16));
    const std::vector<Layer::BoneIndices> boneIndices = Read<Layer::BoneIndices>(*layer, Layer::kBoneIndexBuffer);
    ASSERT_EQ(boneIndices.size(), 3u);
    EXPECT_EQ(std::vector<int16_t>(boneIndices[0].m_index, boneIndices[0].m_index + 4),
              std::vector<int16_t>(bones, bones + 4));
    const std::vector<Layer::Float4> positions = Read<Layer::Float4>(*layer, Layer::kPositionBuffer);
    const std::vector<Layer::Float4> normals = Read<Layer::Float4>(*layer, Layer::kNormalBuffer);
    ASSERT_EQ(positions.size(), 3u);
    ASSERT_EQ(normals.size(), 3u);
    EXPECT_EQ(positions[0].m_x, 1.0f);
    EXPECT_EQ(positions[0].m_z, 3.0f);
    EXPECT_FLOAT_EQ(positions[0].m_w, 0.005f);
    EXPECT_FLOAT_EQ(positions[1].m_w, 2.005f);
    EXPECT_EQ(normals[0].m_y, 1.0f);
    EXPECT_EQ(normals[0].m_w, -3.0f);
    EXPECT_EQ(Words(*layer, Layer::kVertexColourBuffer)[0], 0x11223344u);
    EXPECT_EQ(Words(*layer, Layer::kSubpatchWeightBuffer)[0], 0xDEADBEEFu);
    EXPECT_EQ(Read<Res::WeightMapList>(*layer, Layer::kWeightMapListBuffer).size(), 3u);
    const std::vector<Res::WeightMapEntry> entries = Read<Res::WeightMapEntry>(*layer, Layer::kWeightMapEntryBuffer);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].m_weight, 0.75f);
}

TEST_F(ObjectLayerTest, EdgesKnowTheirPolygonsWingsAndNeighbours)
{
    const Layer* triangle = MakeLayer({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}});
    EXPECT_EQ(triangle->GetEdgeCount(), 3u);
    const std::vector<Layer::WingedEdge> wings = Read<Layer::WingedEdge>(*triangle, Layer::kWingedEdgeBuffer);
    ASSERT_EQ(wings.size(), 3u);
    // Edge (0, 1): wing 0 is the vertex after it in the triangle, no second polygon.
    EXPECT_EQ(wings[0].m_a, 0u);
    EXPECT_EQ(wings[0].m_b, 1u);
    EXPECT_EQ(wings[0].m_wing0, 2u);
    EXPECT_EQ(wings[0].m_wing1, kNone);
    // Edge (0, 2) runs from 2 to 0 in the triangle: the vertex after 0, marked.
    EXPECT_EQ(wings[1].m_a, 0u);
    EXPECT_EQ(wings[1].m_b, 2u);
    EXPECT_EQ(wings[1].m_wing0, 1u | Layer::kReversedWing);
    EXPECT_EQ(Words(*triangle, Layer::kEdgeCountBuffer), (std::vector<uint32_t>{3, 0, 0, 0}));
    EXPECT_EQ(Words(*triangle, Layer::kEdgeVertexBuffer), (std::vector<uint32_t>{0, 1, 0, 2, 1, 2}));
    EXPECT_EQ(Words(*triangle, Layer::kPolygonEdgeBuffer), (std::vector<uint32_t>{0, 2, 1}));
    const uint32_t corners[3] = {0, 1, 2};
    const uint32_t size = 3;
    Res::MeshEdgeData edges;
    ASSERT_TRUE(Res::ExtractEdges(corners, &size, 1, 3, edges));
    EXPECT_EQ(edges.m_edges[0].m_polygon0, 0u);
    EXPECT_EQ(edges.m_edges[0].m_polygon1, kNone);

    // Two triangles of a quad: the shared edge has both polygons; neighbour lists hold each
    // other vertex once, with room left for the repeats they skipped.
    const Layer* quad = MakeLayer({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {{0, 1, 2}, {0, 2, 3}});
    Layer::Topology topology;
    ASSERT_TRUE(const_cast<Layer*>(quad)->ComputeTopology(topology));
    const std::vector<Layer::WingedEdge> quadWings = Read<Layer::WingedEdge>(*quad, Layer::kWingedEdgeBuffer);
    ASSERT_EQ(quadWings.size(), 5u);
    EXPECT_EQ(quadWings[1].m_b, 2u);
    EXPECT_EQ(quadWings[1].m_wing0, 1u | Layer::kReversedWing);
    EXPECT_EQ(quadWings[1].m_wing1, 3u);
    EXPECT_EQ(Words(*quad, Layer::kVertexNeighbourBuffer), (std::vector<uint32_t>{0, 3, 4, 2, 6, 3, 10, 2}));
    const std::vector<uint32_t> entries = Words(*quad, Layer::kNeighbourEntryBuffer);
    ASSERT_EQ(entries.size(), 12u);
    EXPECT_EQ(std::vector<uint32_t>(entries.begin(), entries.begin() + 3), (std::vector<uint32_t>{1, 2, 3}));
    EXPECT_EQ(std::vector<uint32_t>(entries.begin() + 6, entries.begin() + 9), (std::vector<uint32_t>{0, 1, 3}));
    // Edge neighbours: per vertex the other end of each incident edge, in edge order.
    EXPECT_EQ(Words(*quad, Layer::kVertexEdgeBuffer), (std::vector<uint32_t>{0, 3, 3, 2, 5, 3, 8, 2}));
    EXPECT_EQ(Words(*quad, Layer::kEdgeNeighbourBuffer), (std::vector<uint32_t>{1, 2, 3, 0, 2, 0, 1, 3, 0, 2}));
    // The edge lines: one line per edge, drawn through the triangle list.
    const Fwd::BaseGeometry* lines = quad->GetEdgeLineGeometry();
    ASSERT_NE(lines, nullptr);
    EXPECT_EQ(lines->m_topology, Fwd::BaseGeometry::kTopologyLineList);
    EXPECT_EQ(lines->m_primitiveCount, 5u);
    EXPECT_EQ(lines->m_vertexCount, 4u);
    EXPECT_EQ(topology.m_edgeLineIndices, (std::vector<uint32_t>{0, 1, 0, 2, 3, 5, 1, 2, 4, 5}));
}

TEST_F(ObjectLayerTest, ReadBacksEqualTheTopologyTables)
{
    // A 3 x 2 grid of quads beside a triangle, so every table has several entries.
    std::vector<std::array<float, 3>> points;
    for (uint32_t y = 0; y < 3; ++y)
        for (uint32_t x = 0; x < 4; ++x)
            points.push_back({static_cast<float>(x), static_cast<float>(y), 0.0f});
    points.insert(points.end(), {{9, 9, 9}, {10, 9, 9}, {9, 10, 9}});
    std::vector<std::vector<uint32_t>> polygons;
    for (uint32_t y = 0; y < 2; ++y)
        for (uint32_t x = 0; x < 3; ++x)
            polygons.push_back({y * 4 + x, y * 4 + x + 1, y * 4 + x + 5, y * 4 + x + 4});
    polygons.push_back({12, 13, 14});
    Layer* layer = MakeLayer(points, polygons);
    Layer::Topology t;
    ASSERT_TRUE(layer->ComputeTopology(t));
    EXPECT_EQ(Pairs(Read<Layer::UInt2>(*layer, Layer::kPolygonBuffer)), Pairs(t.m_polygons));
    EXPECT_EQ(Words(*layer, Layer::kPolygonMaterialBuffer), t.m_polygonMaterials);
    EXPECT_EQ(Words(*layer, Layer::kPolygonSmoothingBuffer), t.m_polygonSmoothing);
    EXPECT_EQ(Words(*layer, Layer::kPolygonCornerBuffer), t.m_polygonCorners);
    EXPECT_EQ(Words(*layer, Layer::kPolygonEdgeBuffer), t.m_polygonEdges);
    EXPECT_EQ(Pairs(Read<Layer::UInt2>(*layer, Layer::kEdgeVertexBuffer)), Pairs(t.m_edgeVertices));
    const std::vector<Layer::WingedEdge> wings = Read<Layer::WingedEdge>(*layer, Layer::kWingedEdgeBuffer);
    ASSERT_EQ(wings.size(), t.m_wingedEdges.size());
    EXPECT_EQ(std::memcmp(wings.data(), t.m_wingedEdges.data(), wings.size() * sizeof(Layer::WingedEdge)), 0);
    EXPECT_EQ(Pairs(Read<Layer::UInt2>(*layer, Layer::kVertexEdgeBuffer)), Pairs(t.m_vertexEdges));
    EXPECT_EQ(Words(*layer, Layer::kEdgeNeighbourBuffer), t.m_edgeNeighbours);
    EXPECT_EQ(Words(*layer, Layer::kVertexChunkBuffer), t.m_vertexChunks);
    EXPECT_EQ(Read<Layer::Float4>(*layer, Layer::kChunkCentreBuffer).size(), t.m_chunkCentres.size());
    EXPECT_EQ(Pairs(Read<Layer::UInt2>(*layer, Layer::kVertexNeighbourBuffer)), Pairs(t.m_vertexNeighbours));
    EXPECT_EQ(Words(*layer, Layer::kNeighbourEntryBuffer), t.m_neighbourEntries);
    EXPECT_EQ(Words(*layer, Layer::kSubpatchWeightBuffer), t.m_subpatchWeights);
    // Every edge appears once; each interior edge of the grid has two polygons.
    EXPECT_EQ(t.m_edgeVertices.size(), 17u + 3u);
    uint32_t shared = 0;
    for (const Layer::WingedEdge& wing : t.m_wingedEdges)
        shared += wing.m_wing1 != kNone ? 1 : 0;
    EXPECT_EQ(shared, 7u);
    EXPECT_EQ(layer->GetChunkCount(), 2u);
}

TEST_F(ObjectLayerTest, EnsureGPUDataBuildsOnce)
{
    Layer* layer = MakeLayer(kGrid, {{0, 1, 2, 3}}, false);
    layer->EnsureGPUData();
    ASSERT_TRUE(layer->HasGPUData());
    std::vector<Orvane::D3D11::StructuredBuffer*> first;
    for (uint32_t b = 0; b < Layer::kBufferCount; ++b)
        first.push_back(layer->GetBuffer(static_cast<Layer::Buffer>(b)));
    const size_t listeners = m_device->GetListeners().size();
    layer->EnsureGPUData();
    for (uint32_t b = 0; b < Layer::kBufferCount; ++b)
        EXPECT_EQ(layer->GetBuffer(static_cast<Layer::Buffer>(b)), first[b]) << b;
    EXPECT_EQ(m_device->GetListeners().size(), listeners);
}

TEST_F(ObjectLayerTest, PolygonsNamingMissingVerticesAreSkippedWithALog)
{
    LogCapture log;
    // The second polygon names vertex 9 of a 9-vertex layer.
    const Layer* layer = MakeLayer(kGrid, {{0, 1, 2, 3}, {1, 4, 9}, {4, 6, 7, 5}});
    EXPECT_TRUE(log.Contains("1 polygons name vertices past the vertex count 9"));
    EXPECT_EQ(layer->m_polygons.GetPolygonCount(), 2u);
    EXPECT_EQ(Words(*layer, Layer::kTriangleIndexBuffer),
              (std::vector<uint32_t>{0, 1, 2, 0, 2, 3, 4, 6, 7, 4, 7, 5}));
    EXPECT_EQ(Words(*layer, Layer::kPolygonBuffer), (std::vector<uint32_t>{0, 4, 4, 4}));
    const Res::MeshGeometry& part = *layer->m_meshes[0]->m_meshGeometry;
    EXPECT_EQ(part.m_numPolygons, 2u);
    EXPECT_EQ(part.m_numTriangles, 4u);
    EXPECT_EQ(part.m_triangleIndices.size(), 12u);
    EXPECT_EQ(static_cast<const Fwd::MeshGeometry&>(part).GetDrawGeometry()->m_primitiveCount, 4u);
}

TEST_F(ObjectLayerTest, PolylinesAreAllKeptWithTheirPointIndices)
{
    Layer* layer = MakeLayer(kGrid, {{0, 1, 2}}, false);
    layer->m_polylineSets.resize(2);
    for (uint32_t i = 0; i < 600; ++i) {
        Res::Polyline line;
        line.m_points = {static_cast<float>(i), 0, 0, 0, 1, 0};
        if (i == 0)
            line.m_points.insert(line.m_points.end(), {5, 6, 7});
        layer->m_polylineSets[i % 2].m_polylines.push_back(line);
    }
    layer->Finalise();
    const std::vector<uint32_t> lines = Words(*layer, Layer::kPolylineBuffer);
    ASSERT_EQ(lines.size(), 1200u);
    EXPECT_EQ(std::vector<uint32_t>(lines.begin(), lines.begin() + 4), (std::vector<uint32_t>{0, 3, 3, 2}));
    EXPECT_EQ(lines[1198], 1199u);
    const std::vector<Layer::Float4> points = Read<Layer::Float4>(*layer, Layer::kPolylinePointBuffer);
    ASSERT_EQ(points.size(), 1201u);
    EXPECT_EQ(points[2].m_x, 5.0f);
    EXPECT_EQ(points[2].m_w, 2.0f);
    EXPECT_EQ(points[4].m_y, 1.0f);
    EXPECT_EQ(points[4].m_w, 1.0f);
}

std::vector<const Layer*> g_removed;
void RemoveFromEmission(const Layer* layer) { g_removed.push_back(layer); }
void RemoveFromVolumes(const Layer* layer) { g_removed.push_back(layer); }

TEST_F(ObjectLayerTest, DestructionDropsTheLayerFromBothCaches)
{
    Layer::SetMeshEmissionCacheRemoval(&RemoveFromEmission);
    Layer::SetDistanceVolumeCacheRemoval(&RemoveFromVolumes);
    auto* layer = new Layer();
    g_removed.clear();
    delete layer;
    Layer::SetMeshEmissionCacheRemoval(nullptr);
    Layer::SetDistanceVolumeCacheRemoval(nullptr);
    EXPECT_EQ(g_removed, (std::vector<const Layer*>{layer, layer}));
}

// Objects loaded through the handler are made of the renderer's layers, parts and part
// geometries, so every part can be drawn.
TEST_F(ObjectLayerTest, TheHandlerMakesTheRenderersLayersPartsAndGeometries)
{
    Res::ObjectLoader& loader = *m_handler;
    std::unique_ptr<Res::ObjectLayer> layer(loader.CreateLayer());
    std::unique_ptr<Res::Mesh> mesh(loader.CreateMesh());
    std::unique_ptr<Res::MeshGeometry> geometry(loader.CreateMeshGeometry());
    EXPECT_NE(dynamic_cast<Fwd::ObjectLayer*>(layer.get()), nullptr);
    EXPECT_NE(dynamic_cast<Fwd::Mesh*>(mesh.get()), nullptr);
    EXPECT_NE(dynamic_cast<Fwd::MeshGeometry*>(geometry.get()), nullptr);
    std::unique_ptr<Res::BaseMorph> morph(m_handler->CreateMorph(layer.get()));
    std::unique_ptr<Res::PointLevelAnimation> animation(m_handler->CreatePointLevelAnimation());
    EXPECT_NE(dynamic_cast<Fwd::Morph*>(morph.get()), nullptr);
    EXPECT_NE(dynamic_cast<Fwd::PointLevelAnimation*>(animation.get()), nullptr);
}

} // namespace ObjectLayerTests
