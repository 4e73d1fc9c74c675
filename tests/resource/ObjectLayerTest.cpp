// The loader-side object layer: its polygon container, its finish over the mesh parts, and
// the edge extraction that the renderer's topology starts from.
#include "resource/EdgeExtraction.h"
#include "resource/Mesh.h"
#include "resource/MeshGeometry.h"
#include "resource/Object.h"
#include "resource/ObjectLayer.h"
#include "resource/PointLevelAnimation.h"

#include <gtest/gtest.h>

#include <vector>

namespace ObjectLayerTests {

namespace Res = Orvane::OrvaneResource;
constexpr uint32_t kNone = 0xFFFFFFFFu;

TEST(PolygonContainer, KeepsEachKindOfCornerDataContiguousAndUVSetsOnlyWhereGiven)
{
    Res::PolygonContainer polygons;
    EXPECT_EQ(polygons.AddPolygon(3, 2), 0u);
    polygons.GetIndices(0)[2] = 7;
    EXPECT_EQ(polygons.GetUVs(0, 0), nullptr);
    // A set added later covers the corners already there, zeroed.
    polygons.AddUVSet(1);
    EXPECT_EQ(polygons.AddPolygon(4, -1), 1u);
    EXPECT_EQ(polygons.GetCornerCount(), 7u);
    EXPECT_EQ(polygons.GetAllUVs(1).size(), 14u);
    polygons.GetUVs(1, 1)[0] = 0.5f;
    EXPECT_EQ(polygons.GetAllUVs(1)[6], 0.5f);
    EXPECT_EQ(polygons.GetPolygon(1).m_firstCorner, 3u);
    EXPECT_EQ(polygons.GetPolygon(1).m_material, -1);
    EXPECT_EQ(polygons.GetIndices(1) - polygons.GetIndices(0), 3);
    EXPECT_EQ(polygons.GetTangents(1) - polygons.GetTangents(0), 12);
    EXPECT_EQ(polygons.GetAllIndices()[2], 7u);
    EXPECT_FALSE(polygons.HasUVSet(0));
    EXPECT_FALSE(polygons.HasUVSet(4));
}

// A mesh geometry that counts its GPU-data calls.
class CountingGeometry : public Res::MeshGeometry {
public:
    void CreateGPUData() override { ++m_created; }
    int m_created = 0;
};

TEST(ObjectLayer, FinishTakesBoundsAndMaterialsFromThePartsAndNumbersThem)
{
    Res::Material glass;
    Res::Material metal;
    Res::ObjectLayer layer;
    const float bounds[2][6] = {{-1, 0, 0, 1, 2, 3}, {0, -5, 1, 4, 1, 2}};
    Res::Material* materials[2] = {&glass, &metal};
    for (int part = 0; part < 2; ++part) {
        auto* mesh = new Res::Mesh();
        mesh->m_meshGeometry = new CountingGeometry();
        mesh->m_material = materials[part];
        std::copy(bounds[part], bounds[part] + 3, mesh->m_boundsMin);
        std::copy(bounds[part] + 3, bounds[part] + 6, mesh->m_boundsMax);
        layer.m_meshes.push_back(mesh);
    }
    layer.Finalise();
    const float expected[6] = {-1, -5, 0, 4, 2, 3};
    for (int axis = 0; axis < 3; ++axis) {
        EXPECT_EQ(layer.m_boundsMin[axis], expected[axis]) << axis;
        EXPECT_EQ(layer.m_boundsMax[axis], expected[axis + 3]) << axis;
    }
    EXPECT_EQ(layer.m_materials, (std::vector<Res::Material*>{&glass, &metal}));
    for (uint32_t part = 0; part < 2; ++part) {
        const auto& geometry = static_cast<const CountingGeometry&>(*layer.m_meshes[part]->m_meshGeometry);
        EXPECT_EQ(geometry.m_bufferIndex, part);
        EXPECT_EQ(geometry.m_created, 1);
    }
}

// The layer owns its point-level animation: the finish uploads it once, the layer's end
// deletes it.
TEST(ObjectLayer, FinishUploadsThePointLevelAnimationAndTheLayerDeletesIt)
{
    struct CountingAnimation : Res::PointLevelAnimation {
        int* uploads;
        bool* deleted;
        CountingAnimation(int* u, bool* d) : uploads(u), deleted(d) {}
        ~CountingAnimation() override { *deleted = true; }
        void Prepare() override { ++*uploads; }
    };
    int uploads = 0;
    bool deleted = false;
    {
        Res::ObjectLayer layer;
        layer.m_pointLevelAnimation = new CountingAnimation(&uploads, &deleted);
        layer.Finalise();
        EXPECT_EQ(uploads, 1);
        EXPECT_FALSE(deleted);
    }
    EXPECT_TRUE(deleted);
}

TEST(EdgeExtraction, EdgesAreGroupedByTheirLowerVertexWithBothPolygonsAndTheirTrianglePlaces)
{
    // A quad (0, 1, 2, 3) fanned into (0, 1, 2), (0, 2, 3), then the triangle (1, 4, 2)
    // sharing edge (1, 2), then a two-point polygon (3, 4).
    const std::vector<uint32_t> corners = {0, 1, 2, 3, 1, 4, 2, 3, 4};
    const std::vector<uint32_t> sizes = {4, 3, 2};
    Res::MeshEdgeData data;
    ASSERT_TRUE(Res::ExtractEdges(corners.data(), sizes.data(), 3, 5, data));
    struct Expected {
        uint32_t a, b, polygon0, polygon1, place0, place1;
    };
    const Expected expected[] = {
        {0, 1, 0, kNone, 0, 1}, {0, 3, 0, kNone, 0, 5}, {1, 2, 0, 1, 1, 2},
        {1, 4, 1, kNone, 6, 7}, {2, 3, 0, kNone, 2, 5}, {2, 4, 1, kNone, 8, 7},
        {3, 4, 2, kNone, kNone, kNone},
    };
    ASSERT_EQ(data.m_edges.size(), std::size(expected));
    for (size_t e = 0; e < std::size(expected); ++e) {
        SCOPED_TRACE(e);
        const Res::MeshEdge& edge = data.m_edges[e];
        EXPECT_EQ(edge.m_a, expected[e].a);
        EXPECT_EQ(edge.m_b, expected[e].b);
        EXPECT_EQ(edge.m_polygon0, expected[e].polygon0);
        EXPECT_EQ(edge.m_polygon1, expected[e].polygon1);
        EXPECT_EQ(edge.m_cornerPosition0, expected[e].place0);
        EXPECT_EQ(edge.m_cornerPosition1, expected[e].place1);
    }
    EXPECT_EQ(data.m_vertexEdgeCounts, (std::vector<uint32_t>{2, 2, 2, 1, 0}));
    EXPECT_EQ(data.m_vertexEdgeOffsets, (std::vector<uint32_t>{0, 2, 4, 6, 7}));
    EXPECT_EQ(data.m_polygonEdgeIndices, (std::vector<uint32_t>{0, 2, 4, 1, 3, 5, 2, 6, 6}));
    EXPECT_EQ(data.m_numPolygonEdgeIndices, 9u);

    // A corner naming a vertex past the count is refused.
    EXPECT_FALSE(Res::ExtractEdges(corners.data(), sizes.data(), 3, 4, data));
    EXPECT_TRUE(data.m_edges.empty());
}

} // namespace ObjectLayerTests
