#include "ImportTestSupport.h"
#include "LogCapture.h"
#include "resource/Mesh.h"
#include "resource/MeshGeometry.h"
#include "resource/Object.h"
#include "resource/ObjectImportPasses.h"
#include "resource/ObjectLayer.h"
#include "resource/SvgShapeSet.h"

#include <gtest/gtest.h>

#include <cmath>

namespace Orvane::Test {

namespace {

const float kUp[3] = {0, 0, 1};

// Runs the LightWave polygon pass over the whole run into a list sized from it.
void FillFromRun(ImportRun& run, Res::ObjectLayer& layer, Res::ImportPolygonList& list, uint32_t ordinal = 0)
{
    Res::LwoPolygonRun& source = run.Run();
    Res::AllocatePolygonList(list, static_cast<uint32_t>(source.m_polygonCount), Res::CountRunCorners(source));
    EXPECT_TRUE(layer.BuildPolygonsFromLightWave(run.File(), list, source, run.Points(), ordinal));
}

Res::MeshVertex MakeVertex()
{
    Res::MeshVertex v{};
    v.m_normal[2] = 1.0f;
    std::fill(v.m_colour, v.m_colour + 4, 1.0f);
    v.m_smoothingGroup = 1;
    return v;
}

} // namespace

TEST(ImportWelding, TextureCoordinatesWeldWithinATenThousandthOnly)
{
    struct Case {
        const char* what;
        void (*change)(Res::MeshVertex&);
        bool equal;
    } cases[] = {
        {"uv 0.00005 apart", [](Res::MeshVertex& v) { v.m_uvs[0][0] += 0.00005f; }, true},
        {"uv 0.0002 apart", [](Res::MeshVertex& v) { v.m_uvs[0][0] += 0.0002f; }, false},
        {"fourth set 0.0002 apart", [](Res::MeshVertex& v) { v.m_uvs[3][1] += 0.0002f; }, false},
        {"normal differs", [](Res::MeshVertex& v) { v.m_normal[0] = 1e-7f; }, false},
        {"colour differs", [](Res::MeshVertex& v) { v.m_colour[3] = 0.5f; }, false},
        {"smoothing group differs", [](Res::MeshVertex& v) { v.m_smoothingGroup = 2; }, false},
        {"material slot differs", [](Res::MeshVertex& v) { v.m_materialSlot = -1; }, false},
        {"tangent differs", [](Res::MeshVertex& v) { v.m_tangent[0] = 1.0f; }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Res::MeshVertex a = MakeVertex();
        a.m_uvs[0][0] = 0.25f;
        Res::MeshVertex b = a;
        c.change(b);
        EXPECT_EQ(a.IsEqual(b), c.equal);
        EXPECT_EQ(b.IsEqual(a), c.equal);
    }
}

TEST(ImportLightWavePolygons, SharedPointsShareAnInstanceUntilAPolygonGivesThemAnotherUV)
{
    for (bool perPolygonUV : {false, true}) {
        SCOPED_TRACE(perPolygonUV);
        ImportRun run;
        for (float xy : {0.0f, 1.0f})
            for (float x : {0.0f, 1.0f})
                run.AddPoint(x, xy, 0);
        // Points 0 (0,0), 1 (1,0), 2 (0,1), 3 (1,1); UVs equal to the positions.
        Res::LwoVertexMap* uv = run.MakeUVMap("Texture", {0, 0, 1, 0, 0, 1, 1, 1});
        Res::LwoVertexMap* seam = run.MakeUVMap("TEXTURE", {0.5f, 0.5f});
        for (uint32_t p = 0; p < 4; ++p)
            run.LinkPointMap(p, Res::kImportMapTexture, uv, p);
        Res::LwoSurface* surface = run.MakeUVSurface("texture");
        run.AddPolygon({0, 1, 3}, kUp, 0, surface);
        run.AddPolygon({0, 3, 2}, kUp, 0, surface);
        Res::LwoMapRef ref{seam, 0};
        if (perPolygonUV) { // the second polygon's corner at point 3 reads the seam map
            Res::LwoPolygonRun& source = run.Run();
            source.m_polygons[1].m_corners[1].m_mapRefCount = 1;
            source.m_polygons[1].m_corners[1].m_mapRefs = &ref;
        }
        Res::ObjectLayer layer;
        Res::ImportPolygonList list;
        FillFromRun(run, layer, list);
        ASSERT_EQ(list.m_numPolygons, 2u);
        EXPECT_EQ(ImportRun::CountInstances(run.Point(0)), 1u);
        EXPECT_EQ(ImportRun::CountInstances(run.Point(3)), perPolygonUV ? 2u : 1u);
        EXPECT_EQ(run.Pools().m_vertexInstanceBuffer.GetNumItems(), perPolygonUV ? 5u : 4u);
        // Texture coordinates come in as (u, 1 - v); the shared corners name one instance.
        const Res::MeshVertex* v3 = list.m_polygons[0].m_vertices[2];
        EXPECT_FLOAT_EQ(v3->m_uvs[0][0], 1.0f);
        EXPECT_FLOAT_EQ(v3->m_uvs[0][1], 0.0f);
        EXPECT_EQ(list.m_polygons[0].m_vertexIndices[0], list.m_polygons[1].m_vertexIndices[0]);
        if (!perPolygonUV) {
            // u runs along x, the stored v against y: the tangent is +x, right-handed.
            Res::ComputeTangents(run.Points(), run.PointCount());
            EXPECT_EQ(std::vector<float>(v3->m_tangent, v3->m_tangent + 4), (std::vector<float>{1, 0, 0, 1}));
        }
        if (perPolygonUV) {
            const Res::MeshVertex* seamVertex = list.m_polygons[1].m_vertices[1];
            EXPECT_NE(seamVertex, v3);
            EXPECT_FLOAT_EQ(seamVertex->m_uvs[0][1], 0.5f);
        }
    }
}

TEST(ImportLightWavePolygons, FansNeighboursAndPolygonsOfTwoCorners)
{
    ImportRun run;
    for (int i = 0; i < 5; ++i)
        run.AddPoint(std::cos(i * 1.2566371f), std::sin(i * 1.2566371f), 0);
    run.AddPolygon({0, 1, 2, 3}, kUp);
    run.AddPolygon({0, 1, 2, 3, 4}, kUp);
    run.AddPolygon({3, 4}, kUp);
    Res::ObjectLayer layer;
    Res::ImportPolygonList list;
    FillFromRun(run, layer, list);
    EXPECT_EQ(Res::CountRunCorners(run.Run()), 11u);
    ASSERT_EQ(list.m_numPolygons, 2u); // the two-corner polygon makes none

    // The two-corner polygon still made its corner records and neighbour links.
    uint32_t cornersOf4 = 0;
    for (const Res::ImportCorner* c = run.Point(4).m_corners; c; c = c->m_next)
        ++cornersOf4;
    EXPECT_EQ(cornersOf4, 2u);
    EXPECT_EQ(run.Point(4).m_corners->m_polygonId, 2u);
    std::vector<Res::ImportPoint*> neighbours;
    for (const Res::NeighbourLink* n = run.Point(4).m_neighbours; n; n = n->m_next)
        neighbours.push_back(n->m_pAdjacency);
    EXPECT_EQ(neighbours, (std::vector<Res::ImportPoint*>{&run.Point(3), &run.Point(0)})); // newest first

    HandlerRef handler;
    uint32_t offset = 0;
    Res::AssembleMeshes(list, run.Points(), 0, layer, *handler.handler, true, false, offset);
    ASSERT_EQ(layer.m_meshes.size(), 1u);
    const Res::MeshGeometry* geometry = layer.m_meshes[0]->m_meshGeometry;
    ASSERT_NE(geometry, nullptr);
    // Instance numbers are the points' here: every point welds to one instance.
    EXPECT_EQ(geometry->m_triangleIndices, (std::vector<uint32_t>{0, 1, 2, 0, 2, 3, 0, 1, 2, 0, 2, 3, 0, 3, 4}));
    EXPECT_EQ(offset, 5u);
}

TEST(ImportLightWavePolygons, AListTooSmallStopsAtItsCapacity)
{
    LogCapture log;
    ImportRun run;
    for (int i = 0; i < 4; ++i)
        run.AddPoint(float(i & 1), float(i >> 1), 0);
    run.AddPolygon({0, 1, 3}, kUp);
    run.AddPolygon({0, 3, 2}, kUp);
    run.AddPolygon({0, 1, 2}, kUp);
    Res::ObjectLayer layer;
    Res::ImportPolygonList list;
    Res::AllocatePolygonList(list, 2, 6);
    EXPECT_FALSE(layer.BuildPolygonsFromLightWave(run.File(), list, run.Run(), run.Points(), 0));
    EXPECT_EQ(list.m_numPolygons, 2u);
    EXPECT_EQ(list.m_polygons[1].m_pointIndices + 3, list.m_pointIndices.get() + 6);
    const auto records = log.Records();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].file, "ObjectLoadHelpers");
    EXPECT_EQ(records[0].expression, "polyList.m_numPolygons >= numPolys");
    EXPECT_EQ(records[0].text, "error: polygon overflow");
}

TEST(ImportSmoothing, NormalsAverageWithinEightyDegreesAndOneSmoothingGroup)
{
    struct Case {
        float degrees;
        int32_t secondGroup;
        bool averaged;
        uint32_t instancesAtEdge;
    } cases[] = {{90, 1, false, 2}, {30, 1, true, 2}, {30, 2, false, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.degrees << " degrees, group " << c.secondGroup);
        ImportRun run;
        // Two faces sharing the edge from (0,0,0) to (0,1,0), their corner normals the given
        // angle apart.
        const float a = c.degrees * 3.14159265f / 180.0f;
        run.AddPoint(0, 0, 0);
        run.AddPoint(0, 1, 0);
        run.AddPoint(-1, 0, 0);
        run.AddPoint(std::cos(a), 0, std::sin(a));
        const float n1[3] = {0, 0, 1};
        const float n2[3] = {std::sin(a), 0, std::cos(a)};
        run.AddPolygon({0, 1, 2}, n1, 1);
        run.AddPolygon({0, 3, 1}, n2, c.secondGroup);
        Res::ObjectLayer layer;
        Res::ImportPolygonList list;
        FillFromRun(run, layer, list);
        Res::ComputeSmoothingGroupNormals(run.Points(), run.PointCount());
        ASSERT_EQ(ImportRun::CountInstances(run.Point(0)), c.instancesAtEdge);
        const Res::MeshVertex* second = run.Point(0).m_vertexInstances; // newest: the second face's
        const Res::MeshVertex* first = second->m_next;
        if (c.averaged) {
            const float half[3] = {(n1[0] + n2[0]), 0, (n1[2] + n2[2])};
            const float length = std::sqrt(half[0] * half[0] + half[2] * half[2]);
            for (const Res::MeshVertex* v : {first, second}) {
                EXPECT_NEAR(v->m_normal[0], half[0] / length, 1e-6f);
                EXPECT_NEAR(v->m_normal[2], half[2] / length, 1e-6f);
            }
        } else {
            for (int i = 0; i < 3; ++i) {
                EXPECT_FLOAT_EQ(first->m_normal[i], n1[i]);
                EXPECT_FLOAT_EQ(second->m_normal[i], n2[i]);
            }
        }
    }
}

TEST(ImportAssembly, OneMeshPerMaterialRunWithItsArraysBoundsAndBones)
{
    ImportRun run;
    for (int i = 0; i < 6; ++i)
        run.AddPoint(float(i % 3), float(i / 3), float(i));
    MaterialRefs materials(2);
    Res::ImportMapRecord bone;
    bone.m_name = "Arm";
    bone.m_floats[1] = 2.0f;
    Res::WeightBlock block{};
    block.m_count = 1;
    block.m_entries[0] = {&bone, 1.0f, 1.0f};
    run.Point(4).m_weights = &block;
    run.Point(5).m_growthTime = 0.75f;
    run.Point(0).m_growthTime = 0.25f;
    run.AddPolygon({0, 1, 4, 3}, kUp);
    run.AddPolygon({1, 2, 5}, kUp);
    run.AddPolygon({1, 5, 4}, kUp);
    Res::ObjectLayer layer;
    Res::ImportPolygonList list;
    FillFromRun(run, layer, list);
    // Materials by hand: the middle polygon uses the other one; sorting groups them.
    Res::Material* lo = std::min(materials[0], materials[1]);
    Res::Material* hi = std::max(materials[0], materials[1]);
    list.m_polygons[0].m_material = hi;
    list.m_polygons[1].m_material = lo;
    list.m_polygons[2].m_material = hi;
    list.m_polygons[2].m_value = 7;
    Res::SortPolygonList(list);
    EXPECT_EQ(list.m_polygons[1].m_numVertices, 4u); // stable within a material

    HandlerRef handler;
    uint32_t offset = 10;
    Res::AssembleMeshes(list, run.Points(), 2, layer, *handler.handler, false, true, offset);
    ASSERT_EQ(layer.m_meshes.size(), 2u);
    const Res::Mesh& mesh = *layer.m_meshes[1];
    EXPECT_EQ(mesh.m_material, hi);
    EXPECT_EQ(mesh.m_partIndex, 1u);
    EXPECT_TRUE(mesh.m_flag);
    const Res::MeshGeometry& g = *mesh.m_meshGeometry;
    EXPECT_EQ(g.m_bufferIndex, 1u);
    EXPECT_EQ(g.m_triangleIndices, (std::vector<uint32_t>{0, 1, 2, 0, 2, 3, 1, 5, 2}));
    EXPECT_EQ(g.m_polygonIndices, (std::vector<uint32_t>{0, 1, 2, 3, 1, 5, 2}));
    EXPECT_EQ(g.m_polygonSizes, (std::vector<uint32_t>{4, 3}));
    EXPECT_EQ(g.m_smoothingGroups, (std::vector<uint32_t>{0, 7}));
    EXPECT_EQ(g.m_numTriangles, 3u);
    EXPECT_EQ(g.m_numVertices, 6u);
    EXPECT_EQ(g.m_firstTriangle, 11u); // after the first mesh's one triangle
    EXPECT_EQ(layer.m_meshes[0]->m_meshGeometry->m_firstTriangle, 10u);
    EXPECT_EQ(offset, 14u);
    EXPECT_FLOAT_EQ(mesh.m_boundsMin[2], 0.0f);
    EXPECT_FLOAT_EQ(mesh.m_boundsMax[0], 2.0f);
    EXPECT_FLOAT_EQ(mesh.m_boundsMax[2], 5.0f);
    EXPECT_FLOAT_EQ(mesh.m_fertilizerRange[0], -1.0f);
    EXPECT_FLOAT_EQ(mesh.m_fertilizerRange[1], 0.75f);

    // The weighted point gives a leading empty bone record and one for its map.
    ASSERT_EQ(layer.m_bones.size(), 2u);
    EXPECT_EQ(layer.m_bones[0].m_weightMapName, "");
    EXPECT_EQ(layer.m_bones[1].m_weightMapName, "Arm");
    EXPECT_EQ(layer.m_bones[1].m_extra[1], 2.0f);
}

TEST(ImportAssembly, MaterialsComeFromTheSurfacesAndEveryRunGetsAMesh)
{
    // 300 triangles alternating between two surfaces: more runs than a table of
    // 32 x (materials + 8) would hold.
    ImportRun run;
    for (int i = 0; i < 3; ++i)
        run.AddPoint(float(i & 1), float(i >> 1), 0);
    Res::LwoSurface surfaces[2] = {};
    Res::Object* object = new Res::Object();
    object->GetSurfaces().resize(3);
    object->GetSurfaces()[1].m_sourceSurface = &surfaces[0];
    object->GetSurfaces()[2].m_sourceSurface = &surfaces[1];
    for (int p = 0; p < 300; ++p)
        run.AddPolygon({0, 1, 2}, kUp, 0, &surfaces[p % 2]);
    Res::ObjectLayer layer(object);
    Res::ImportPolygonList list;
    FillFromRun(run, layer, list);
    Res::Material* first = &object->GetSurfaces()[1];
    Res::Material* second = &object->GetSurfaces()[2];
    EXPECT_EQ(layer.m_materials, (std::vector<Res::Material*>{first, second}));
    EXPECT_EQ(list.m_polygons[0].m_material, first);
    EXPECT_EQ(list.m_polygons[299].m_material, second);

    HandlerRef handler;
    uint32_t offset = 0;
    Res::AssembleMeshes(list, run.Points(), 0, layer, *handler.handler, true, false, offset);
    ASSERT_EQ(layer.m_meshes.size(), 300u);
    EXPECT_EQ(layer.m_meshes[299]->m_material, second);
    EXPECT_EQ(layer.m_meshes[299]->m_meshGeometry->m_firstTriangle, 299u);
    EXPECT_EQ(offset, 300u);
    layer.SetParentObject(nullptr);
    object->Release();
}

TEST(ImportAssembly, ASecondListKeepsTheStoredPolygonsAndZeroFillsTheirNewSet)
{
    ImportRun run;
    for (int i = 0; i < 4; ++i)
        run.AddPoint(float(i & 1), float(i >> 1), 0);
    Res::Object* object = new Res::Object();
    object->GetSurfaces().resize(1);
    Res::ObjectLayer layer(object);
    Res::Material* material = &object->GetSurfaces()[0];
    HandlerRef handler;
    uint32_t offset = 0;

    run.AddPolygon({0, 1, 3}, kUp);
    Res::ImportPolygonList first;
    FillFromRun(run, layer, first);
    first.m_polygons[0].m_material = material;
    Res::AssembleMeshes(first, run.Points(), 1, layer, *handler.handler, false, false, offset);
    ASSERT_EQ(layer.m_polygons.GetPolygonCount(), 1u);
    EXPECT_FALSE(layer.m_polygons.HasUVSet(0));

    // The second list's corners carry texture coordinates in set 0 and no material.
    LogCapture log;
    Res::LwoVertexMap* uv = run.MakeUVMap("UV", {0.25f, 0.5f});
    run.LinkPointMap(2, Res::kImportMapTexture, uv, 0);
    run.AddPolygon({0, 3, 2}, kUp, 0, run.MakeUVSurface("UV"));
    Res::ImportPolygonList second;
    Res::AllocatePolygonList(second, 1, 3);
    Res::LwoPolygonRun& source = run.Run();
    source.m_polygons++;
    source.m_polygonCount = 1;
    ASSERT_TRUE(layer.BuildPolygonsFromLightWave(run.File(), second, source, run.Points(), 1));
    Res::AssembleMeshes(second, run.Points(), 1, layer, *handler.handler, false, false, offset);

    ASSERT_EQ(layer.m_polygons.GetPolygonCount(), 2u);
    ASSERT_TRUE(layer.m_polygons.HasUVSet(0));
    EXPECT_FALSE(layer.m_polygons.HasUVSet(1));
    const float* oldUVs = layer.m_polygons.GetUVs(0, 0);
    EXPECT_EQ(std::vector<float>(oldUVs, oldUVs + 6), std::vector<float>(6, 0.0f));
    const float* newUVs = layer.m_polygons.GetUVs(1, 0);
    EXPECT_FLOAT_EQ(newUVs[4], 0.25f);
    EXPECT_FLOAT_EQ(newUVs[5], 0.5f);
    EXPECT_EQ(layer.m_polygons.GetPolygon(0).m_material, 0);
    EXPECT_EQ(layer.m_polygons.GetPolygon(1).m_material, -1);
    const uint32_t* indices = layer.m_polygons.GetIndices(1);
    EXPECT_EQ(std::vector<uint32_t>(indices, indices + 3), (std::vector<uint32_t>{0, 3, 2}));
    EXPECT_FLOAT_EQ(layer.m_polygons.GetNormals(1)[2], 1.0f);
    std::vector<std::string> expressions;
    for (const LogRecord& record : log.Records())
        expressions.push_back(record.expression);
    EXPECT_EQ(expressions, (std::vector<std::string>{"currentMaterial", "material", "polyList.m_polygons[i].m_material"}));

    // Without "Retain Vertex Data" the store is left alone.
    handler.options.m_retainVertexData = 0;
    Res::AssembleMeshes(second, run.Points(), 1, layer, *handler.handler, false, false, offset);
    EXPECT_EQ(layer.m_polygons.GetPolygonCount(), 2u);
    for (Res::Mesh* mesh : layer.m_meshes)
        delete mesh;
    layer.m_meshes.clear();
    layer.SetParentObject(nullptr);
    object->Release();
}

TEST(ImportRemap, VerticesAreNumberedByFirstUsePerMeshWithTheirPointIndices)
{
    LogCapture log;
    ImportRun run;
    for (int i = 0; i < 5; ++i)
        run.AddPoint(float(i), float(i * i), 0);
    run.AddPolygon({2, 0, 1}, kUp);
    run.AddPolygon({4, 3, 2, 1}, kUp);
    Res::ObjectLayer layer;
    Res::ImportPolygonList list;
    FillFromRun(run, layer, list);
    MaterialRefs materials(2);
    list.m_polygons[0].m_material = materials[0];
    list.m_polygons[1].m_material = materials[1];
    HandlerRef handler;
    uint32_t offset = 0;
    Res::AssembleMeshes(list, run.Points(), 2, layer, *handler.handler, true, false, offset);
    ASSERT_EQ(layer.m_meshes.size(), 2u);
    // A third mesh whose geometry names an instance that does not exist.
    Res::Mesh* broken = new Res::Mesh();
    broken->m_meshGeometry = new Res::MeshGeometry();
    broken->m_meshGeometry->m_triangleIndices = {0, 1, 99, 2, 1, 0};
    broken->m_meshGeometry->m_polygonIndices = {2, 1, 0};
    broken->m_meshGeometry->m_polygonSizes = {3};
    broken->m_meshGeometry->m_numTriangles = 2;
    layer.m_meshes.push_back(broken);

    Res::RemapMeshIndices(layer, run.PointCount(), run.Points());
    const Res::MeshGeometry& a = *layer.m_meshes[0]->m_meshGeometry;
    const Res::MeshGeometry& b = *layer.m_meshes[1]->m_meshGeometry;
    EXPECT_EQ(a.m_polygonIndices, (std::vector<uint32_t>{0, 1, 2}));
    EXPECT_EQ(a.m_vertexMap, (std::vector<uint32_t>{2, 0, 1}));
    EXPECT_EQ(a.m_numVertices, 3u);
    EXPECT_EQ(a.m_vertexBaseIndex, 0u);
    EXPECT_TRUE(a.m_triangleIndices.empty());
    // Fan (4, 3, 2), (4, 2, 1): point 1 and 2 have their own instances in this mesh (another
    // material value would weld them apart too; here the run ordinal is the same, the
    // instances are shared with the first mesh and numbered again locally).
    EXPECT_EQ(b.m_polygonIndices, (std::vector<uint32_t>{0, 1, 2, 3}));
    EXPECT_EQ(b.m_vertexMap, (std::vector<uint32_t>{4, 3, 2, 1}));
    EXPECT_EQ(b.m_vertexBaseIndex, 3u);
    const Res::MeshGeometry& c = *broken->m_meshGeometry;
    EXPECT_EQ(c.m_vertexBaseIndex, 7u);
    EXPECT_EQ(c.m_polygonIndices, (std::vector<uint32_t>{0, 1, 2}));
    EXPECT_EQ(c.m_vertexMap, (std::vector<uint32_t>{1, 0, 2}));
    EXPECT_EQ(c.m_numTriangles, 1u);
    const auto records = log.Records();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].expression, "vidx < vertexCount");
}

TEST(ImportShapes, TrianglesOfShapesBecomeFlatPolygonsWithTheirColour)
{
    for (bool flip : {false, true}) {
        SCOPED_TRACE(flip);
        ImportRun run;
        Res::SvgShapeSet shapes;
        for (int i = 0; i < 4; ++i) {
            run.AddPoint(float(i & 1), float(i >> 1), 0);
            shapes.m_points.PushBack({float(i & 1), float(i >> 1)});
        }
        shapes.m_triangles.PushBack({{0, 1, 3}});
        shapes.m_triangles.PushBack({{0, 3, 2}});
        shapes.m_shapeRecords.PushBack({0, 2, 0, 4, {0.25f, 0.5f, 0.75f, 1.0f}});
        Res::ObjectLayer layer;
        Res::ImportPolygonList list;
        Res::AllocatePolygonList(list, 2, 6);
        ASSERT_TRUE(layer.BuildPolygonsFromTriangles(list, shapes, run.Points(), flip));
        ASSERT_EQ(list.m_numPolygons, 2u);
        EXPECT_EQ(list.m_polygons[0].m_material, nullptr);
        const Res::MeshVertex* v = list.m_polygons[1].m_vertices[1];
        EXPECT_EQ(v->m_normal[2], flip ? -1.0f : 1.0f);
        EXPECT_EQ(v->m_colour[0], 0.25f);
        EXPECT_EQ(v->m_colour[2], 0.75f);
        EXPECT_EQ(v->m_materialSlot, -1);
        EXPECT_EQ(v->m_smoothingGroup, 1);
        EXPECT_EQ(list.m_polygons[1].m_vertices[0], list.m_polygons[0].m_vertices[0]); // welded
        EXPECT_EQ(run.Point(3).m_corners->m_polygonId, 1u);
        EXPECT_EQ(run.Pools().m_vertexInstanceBuffer.GetNumItems(), 4u);
    }
}

TEST(ImportPolygonOperations, TriangleCountAndFaceNormal)
{
    ImportRun run;
    run.AddPoint(0, 0, 0);
    run.AddPoint(2, 0, 0);
    run.AddPoint(2, 2, 0);
    run.AddPoint(0, 2, 0);
    uint32_t indices[4] = {0, 1, 2, 3};
    Res::ImportPolygon quad{};
    quad.m_pointIndices = indices;
    quad.m_numVertices = 4;
    EXPECT_EQ(quad.GetTriangleCount(), 2u);
    const Core::Vector3 n = quad.GetFaceNormal(run.Points());
    EXPECT_EQ(n, Core::Vector3(0, 0, 1));

    LogCapture log;
    Res::ImportPolygon line = quad;
    line.m_numVertices = 2;
    EXPECT_EQ(line.GetTriangleCount(), 0u);
    const auto records = log.Records();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].file, "orvane-resource\\ObjectLoaderElements");
    EXPECT_EQ(records[0].expression, "m_numVertices > 2");
    EXPECT_EQ(records[0].text, "Error: polygon with 2 vertices or less cant be tessellated.");

    // Point normals: each polygon counts once; the shared point averages both faces.
    run.AddPoint(0, 0, 2);
    Res::ImportPolygonList list;
    Res::AllocatePolygonList(list, 2, 6);
    uint32_t corners[6] = {0, 1, 2, 0, 4, 1};
    for (int p = 0; p < 2; ++p) {
        std::copy(corners + 3 * p, corners + 3 * p + 3, list.m_pointIndices.get() + 3 * p);
        list.m_polygons[p].m_pointIndices = list.m_pointIndices.get() + 3 * p;
        list.m_polygons[p].m_numVertices = 3;
    }
    Res::ComputePointNormals(run.PointCount(), run.Points(), list);
    EXPECT_FLOAT_EQ(run.Point(2).m_pointNormal[2], 1.0f);
    EXPECT_FLOAT_EQ(run.Point(0).m_pointNormal[1], std::sqrt(0.5f));
    EXPECT_FLOAT_EQ(run.Point(0).m_pointNormal[2], std::sqrt(0.5f));
    EXPECT_EQ(run.Point(3).m_pointNormal[2], 0.0f);
}

} // namespace Orvane::Test
