// Flattening object nodes into one layer: transformed copies per node, the material parts
// and their corner lists, and the polygons left out with a report.
#include "CpuLoaderHandler.h"
#include "LogCapture.h"

#include "resource/Mesh.h"
#include "resource/MeshGeometry.h"
#include "resource/Object.h"
#include "resource/ObjectLayer.h"
#include "resource/ObjectLayerFlattener.h"
#include "resource/ObjectNode.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace ObjectLayerFlattenerTests {

namespace Core = Orvane::Core;
namespace SG = Orvane::Scenegraph;
namespace Res = Orvane::OrvaneResource;

struct PolygonSpec {
    std::vector<uint32_t> corners;
    int32_t material;
};

// A part of `layer` for the object's material `material` holding `polygonSizes` (only its
// polygon-size count matters to the flattener).
void AddPart(Res::ObjectLayer& layer, Res::Object& object, int32_t material, std::vector<uint32_t> polygonSizes)
{
    auto* mesh = new Res::Mesh();
    mesh->m_layer = &layer;
    mesh->m_material = &object.GetSurfaces()[static_cast<size_t>(material)];
    mesh->m_meshGeometry = new Res::MeshGeometry();
    mesh->m_meshGeometry->m_polygonSizes = std::move(polygonSizes);
    layer.m_meshes.push_back(mesh);
}

// Layer 0: five points, a triangle and a quad of material 0, a triangle of material 1;
// corner normals (1, 1, 0)/sqrt 2, tangents (1, 0, 0, -1), UV set 0. Layer 1: two points,
// no polygons. Materials "M0", "M1" and "Unused" (whose part has no polygons).
Res::Object* MakeSource(const std::vector<PolygonSpec>& polygons, size_t materialCount = 3)
{
    auto* object = new Res::Object();
    object->GetSurfaces().resize(materialCount);
    object->GetSurfaces()[0].m_name = "M0";
    object->GetSurfaces()[1].m_name = "M1";
    object->GetSurfaces()[2].m_name = "Unused";

    auto* layer = new Res::ObjectLayer(object);
    layer->m_number = 0;
    const float points[][3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}, {0, 2, 0}};
    for (const auto& p : points) {
        Res::ObjectVertex vertex;
        std::copy(p, p + 3, vertex.m_position);
        vertex.m_normal[0] = vertex.m_normal[1] = std::sqrt(0.5f);
        vertex.m_colour = 0x11223344u;
        layer->m_vertices.push_back(vertex);
    }
    layer->m_numVertices = 5;
    layer->m_polygons.AddUVSet(0);
    for (const PolygonSpec& spec : polygons) {
        const uint32_t n = static_cast<uint32_t>(spec.corners.size());
        const uint32_t p = layer->m_polygons.AddPolygon(n, spec.material);
        for (uint32_t c = 0; c < n; ++c) {
            layer->m_polygons.GetIndices(p)[c] = spec.corners[c];
            float* normal = layer->m_polygons.GetNormals(p) + c * 3;
            normal[0] = normal[1] = std::sqrt(0.5f);
            float* tangent = layer->m_polygons.GetTangents(p) + c * 4;
            tangent[0] = 1.0f;
            tangent[3] = -1.0f;
            float* uv = layer->m_polygons.GetUVs(p, 0) + c * 2;
            uv[0] = static_cast<float>(p);
            uv[1] = static_cast<float>(c);
        }
    }
    AddPart(*layer, *object, 0, {3, 4});
    AddPart(*layer, *object, 1, {3});
    AddPart(*layer, *object, 2, {});
    object->AddLayer(layer);

    auto* bare = new Res::ObjectLayer(object);
    bare->m_number = 1;
    bare->m_vertices.resize(2);
    bare->m_vertices[1].m_position[2] = 1.0f;
    bare->m_numVertices = 2;
    object->AddLayer(bare);
    return object;
}

const std::vector<PolygonSpec> kPolygons = {{{0, 1, 2}, 0}, {{1, 3, 4, 2}, 0}, {{0, 2, 4}, 1}};

class FlattenerFixture : public ::testing::Test {
protected:
    // Root children: A (layer 0, at x + 10) with child C (layer 1, at y + 1 below A), then
    // B (layer 0, scaled by 2 in x), then D (layer index 0: draws nothing).
    void Build(Res::Object* source)
    {
        m_source = source;
        Place(m_a, 1);
        m_a.GetTransformEnvelope(SG::Node::kPositionX)->SetDefaultValue(10.0f);
        Place(m_c, 2);
        m_c.GetTransformEnvelope(SG::Node::kPositionY)->SetDefaultValue(1.0f);
        Place(m_b, 1);
        m_b.GetTransformEnvelope(SG::Node::kScaleX)->SetDefaultValue(2.0f);
        Place(m_d, 0);
        m_root.AddChild(&m_a);
        m_a.AddChild(&m_c);
        m_root.AddChild(&m_b);
        m_root.AddChild(&m_d);
        // Imported nodes are active from time 0 on.
        for (SG::Node* node : std::initializer_list<SG::Node*>{&m_root, &m_a, &m_b, &m_c, &m_d})
            node->SetEndTime(100.0);
    }
    void Place(Res::ObjectNode& node, int32_t layerIndex)
    {
        node.SetObject(m_source);
        node.SetLayerIndex(layerIndex);
    }
    void TearDown() override
    {
        for (Res::ObjectNode* node : {&m_a, &m_b, &m_c, &m_d})
            node->SetObject(nullptr);
        if (m_result.first)
            m_result.first->Release();
        if (m_source)
            m_source->Release();
        m_handler->Release();
    }
    void Flatten() { Res::FlattenObjectLayers(m_result, m_source, &m_root, *m_handler); }

    Orvane::Test::CpuLoaderHandler* m_handler = new Orvane::Test::CpuLoaderHandler();
    Res::Object* m_source = nullptr;
    SG::Node m_root;
    Res::ObjectNode m_a, m_b, m_c, m_d;
    Res::FlattenedObject m_result{nullptr, nullptr};
};

TEST_F(FlattenerFixture, CollectsDrawingObjectNodesDepthFirst)
{
    Build(MakeSource(kPolygons));
    std::vector<Res::ObjectNode*> nodes;
    Res::CollectObjectNodes(&m_root, nodes);
    EXPECT_EQ(nodes, (std::vector<Res::ObjectNode*>{&m_a, &m_c, &m_b}));
}

TEST_F(FlattenerFixture, MergesTransformedCopiesIntoOnePartPerMaterialInUse)
{
    Build(MakeSource(kPolygons));
    Orvane::Test::LogCapture capture;
    Flatten();
    EXPECT_TRUE(capture.Records().empty());
    ASSERT_NE(m_result.first, nullptr);
    Res::ObjectLayer* layer = m_result.second;
    ASSERT_NE(layer, nullptr);
    ASSERT_EQ(m_result.first->GetLayers().size(), 1u);
    EXPECT_EQ(m_result.first->GetLayers()[0], layer);
    EXPECT_EQ(layer->m_number, 0);

    // Vertices: A's five at x + 10, C's two at (10, 1, 0) + p, B's five with x doubled.
    ASSERT_EQ(layer->m_vertices.size(), 12u);
    EXPECT_EQ(layer->m_numVertices, 12u);
    EXPECT_EQ(layer->m_pointCount, 12u);
    const float expected[][3] = {{10, 0, 0}, {11, 0, 0}, {10, 1, 0}, {11, 1, 0}, {10, 2, 0}, {10, 1, 0},
                                 {10, 1, 1}, {0, 0, 0},  {2, 0, 0},  {0, 1, 0},  {2, 1, 0}, {0, 2, 0}};
    for (size_t v = 0; v < 12; ++v)
        for (int axis = 0; axis < 3; ++axis)
            EXPECT_FLOAT_EQ(layer->m_vertices[v].m_position[axis], expected[v][axis]) << v << " " << axis;
    EXPECT_EQ(layer->m_vertices[8].m_colour, 0x11223344u);
    // Normals by the inverse transpose: (1, 1, 0) under a scale of 2 in x becomes (0.5, 1, 0).
    const float nx = 0.5f / std::sqrt(1.25f), ny = 1.0f / std::sqrt(1.25f);
    EXPECT_NEAR(layer->m_vertices[8].m_normal[0], nx, 1e-6f);
    EXPECT_NEAR(layer->m_vertices[8].m_normal[1], ny, 1e-6f);
    EXPECT_NEAR(layer->m_vertices[0].m_normal[0], std::sqrt(0.5f), 1e-6f);

    // Materials: "M0" and "M1"; "Unused" gets neither material nor part.
    const Res::MaterialList& surfaces = m_result.first->GetSurfaces();
    ASSERT_EQ(surfaces.size(), 2u);
    EXPECT_EQ(surfaces[0].m_name, "M0");
    EXPECT_EQ(surfaces[1].m_name, "M1");
    ASSERT_EQ(layer->m_meshes.size(), 2u);
    EXPECT_EQ(layer->m_meshes[0]->m_material, &surfaces[0]);
    EXPECT_EQ(layer->m_meshes[1]->m_material, &surfaces[1]);
    EXPECT_EQ(layer->m_materials, (std::vector<Res::Material*>{const_cast<Res::Material*>(&surfaces[0]),
                                                              const_cast<Res::Material*>(&surfaces[1])}));

    // The store: A's and B's polygons of M0, then of M1; B's corners offset by A's and C's
    // seven vertices.
    const Res::PolygonContainer& store = layer->m_polygons;
    ASSERT_EQ(store.GetPolygonCount(), 6u);
    const std::vector<std::vector<uint32_t>> corners = {{0, 1, 2}, {1, 3, 4, 2}, {7, 8, 9},
                                                        {8, 10, 11, 9}, {0, 2, 4}, {7, 9, 11}};
    for (uint32_t p = 0; p < 6; ++p) {
        const uint32_t* indices = store.GetIndices(p);
        EXPECT_EQ(std::vector<uint32_t>(indices, indices + store.GetPolygon(p).m_numVertices), corners[p]) << p;
        EXPECT_EQ(store.GetPolygon(p).m_material, p < 4 ? 0 : 1) << p;
    }
    EXPECT_EQ(store.GetUVs(3, 0)[2], 1.0f); // B's quad, corner 1: polygon 1 of the source
    EXPECT_EQ(store.GetUVs(3, 0)[3], 1.0f);
    EXPECT_FALSE(store.HasUVSet(1));
    // Corner normals and tangents by the inverse transpose; the tangent's w of -1 is kept.
    EXPECT_NEAR(store.GetNormals(2)[0], nx, 1e-6f);
    EXPECT_NEAR(store.GetNormals(2)[1], ny, 1e-6f);
    EXPECT_NEAR(store.GetTangents(2)[0], 1.0f, 1e-6f);
    EXPECT_EQ(store.GetTangents(2)[3], -1.0f);
    EXPECT_EQ(store.GetTangents(0)[3], -1.0f);

    // Parts: local corner numbering in order of first use; triangle positions run on
    // from part to part (triangle 1, quad 2, triangle 1, quad 2 = 6).
    const Res::MeshGeometry& m0 = *layer->m_meshes[0]->m_meshGeometry;
    EXPECT_EQ(m0.m_polygonSizes, (std::vector<uint32_t>{3, 4, 3, 4}));
    EXPECT_EQ(m0.m_polygonIndices, (std::vector<uint32_t>{0, 1, 2, 1, 3, 4, 2, 5, 6, 7, 6, 8, 9, 7}));
    EXPECT_EQ(m0.m_vertexMap, (std::vector<uint32_t>{0, 1, 2, 3, 4, 7, 8, 9, 10, 11}));
    EXPECT_EQ(m0.m_firstTriangle, 0u);
    EXPECT_EQ(m0.m_numTriangles, 6u);
    EXPECT_EQ(m0.m_triangleIndices.size(), 18u);
    const Res::MeshGeometry& m1 = *layer->m_meshes[1]->m_meshGeometry;
    EXPECT_EQ(m1.m_firstTriangle, 6u);
    EXPECT_EQ(m1.m_firstPolygon, 4u);
    EXPECT_EQ(m1.m_vertexMap, (std::vector<uint32_t>{0, 2, 4, 7, 9, 11}));
    EXPECT_EQ(layer->m_meshes[1]->m_boundsMax[0], 10.0f);
    EXPECT_EQ(layer->m_meshes[0]->m_boundsMax[0], 11.0f);
    EXPECT_EQ(layer->m_meshes[0]->m_boundsMin[0], 0.0f);
}

TEST_F(FlattenerFixture, TriangleThenQuadAdvanceTheFirstTriangleByOneThenTwo)
{
    // One node; parts for M0 (a triangle), M1 (a quad), "Unused" (a triangle).
    Build(MakeSource({{{0, 1, 2}, 0}, {{1, 3, 4, 2}, 1}, {{0, 2, 4}, 2}}));
    m_root.RemoveAllChildren();
    m_root.AddChild(&m_a);
    m_a.RemoveAllChildren();
    // The parts' own polygon-size counts decide which materials are in use.
    Res::ObjectLayer* source = m_source->GetLayers()[0];
    source->m_meshes[0]->m_meshGeometry->m_polygonSizes = {3};
    source->m_meshes[1]->m_meshGeometry->m_polygonSizes = {4};
    source->m_meshes[2]->m_meshGeometry->m_polygonSizes = {3};
    Flatten();
    ASSERT_NE(m_result.second, nullptr);
    ASSERT_EQ(m_result.second->m_meshes.size(), 3u);
    std::vector<uint32_t> firsts;
    for (const Res::Mesh* mesh : m_result.second->m_meshes)
        firsts.push_back(mesh->m_meshGeometry->m_firstTriangle);
    EXPECT_EQ(firsts, (std::vector<uint32_t>{0, 1, 3}));
}

TEST_F(FlattenerFixture, BadPolygonsAreReportedAndLeftOut)
{
    // A corner past the layer's vertices, and a polygon of no material.
    Build(MakeSource({{{0, 1, 2}, 0}, {{1, 99, 2}, 0}, {{0, 2, 4}, -1}, {{0, 2, 4}, 1}}));
    m_root.RemoveAllChildren();
    m_root.AddChild(&m_b);
    Orvane::Test::LogCapture capture;
    Flatten();
    std::vector<std::string> reports;
    for (const Orvane::Test::LogRecord& record : capture.Records()) {
        EXPECT_EQ(record.level, 2);
        EXPECT_EQ(record.file, "ObjectLayerFlattener");
        reports.push_back(record.expression);
    }
    EXPECT_EQ(reports, (std::vector<std::string>{"vidx < numVertices", "it != materialMap.end()"}));
    ASSERT_NE(m_result.second, nullptr);
    const Res::PolygonContainer& store = m_result.second->m_polygons;
    ASSERT_EQ(store.GetPolygonCount(), 2u);
    EXPECT_EQ(store.GetPolygon(0).m_numVertices, 3u);
    EXPECT_EQ(m_result.second->m_meshes[0]->m_meshGeometry->m_polygonIndices, (std::vector<uint32_t>{0, 1, 2}));
    for (const uint32_t index : store.GetAllIndices())
        EXPECT_LT(index, m_result.second->m_vertices.size());
}

TEST_F(FlattenerFixture, CountsUsesOfEveryMaterialHoweverMany)
{
    // 1,100 materials; the layer's second part uses the one at 1,050.
    Res::Object* source = MakeSource({{{0, 1, 2}, 0}, {{0, 2, 4}, 1050}}, 1100);
    source->GetSurfaces()[1050].m_name = "Far";
    Res::ObjectLayer* layer = source->GetLayers()[0];
    layer->m_meshes[0]->m_meshGeometry->m_polygonSizes = {3};
    layer->m_meshes[1]->m_material = &source->GetSurfaces()[1050];
    Build(source);
    m_root.RemoveAllChildren();
    m_root.AddChild(&m_b);
    Flatten();
    ASSERT_NE(m_result.first, nullptr);
    ASSERT_EQ(m_result.first->GetSurfaces().size(), 2u);
    EXPECT_EQ(m_result.first->GetSurfaces()[1].m_name, "Far");
    EXPECT_EQ(m_result.second->m_polygons.GetPolygonCount(), 2u);
}

TEST_F(FlattenerFixture, VerticesOnlyLayerAddsVerticesAlone)
{
    Build(MakeSource(kPolygons));
    m_root.RemoveAllChildren();
    m_root.AddChild(&m_c);
    Flatten();
    ASSERT_NE(m_result.second, nullptr);
    EXPECT_EQ(m_result.second->m_vertices.size(), 2u);
    EXPECT_EQ(m_result.second->m_polygons.GetPolygonCount(), 0u);
    EXPECT_TRUE(m_result.second->m_meshes.empty());
    EXPECT_TRUE(m_result.first->GetSurfaces().empty());
}

} // namespace ObjectLayerFlattenerTests
