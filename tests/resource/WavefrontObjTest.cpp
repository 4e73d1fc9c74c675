// The OBJ reader, its polygon pass and the object's OBJ load.

#include "CpuLoaderHandler.h"

#include "Core/System/FileTestSupport.h"
#include "LogCapture.h"
#include "resource/ImportRecords.h"
#include "resource/Material.h"
#include "resource/Mesh.h"
#include "resource/MeshGeometry.h"
#include "resource/Object.h"
#include "resource/ObjectLayer.h"
#include "resource/ObjectLoadOptions.h"
#include "resource/ObjectLoadTemporaryBuffers.h"
#include "resource/WavefrontObjLoader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

namespace Res = Orvane::OrvaneResource;
using Orvane::Test::LogCapture;
using Orvane::Test::TempFolder;

bool ParseText(Res::WavefrontObjData& data, const std::string& text)
{
    return Res::WavefrontObjLoader::Parse(data, "test.obj", text.data(), text.size());
}

std::string TenPositions()
{
    std::string text;
    for (int i = 0; i < 10; ++i)
        text += "v " + std::to_string(i) + " 0 0\n";
    return text;
}

std::vector<uint32_t> CornerPositions(const Res::WavefrontObjData& data, uint32_t face)
{
    const Res::WavefrontObjFace& f = *data.m_faces.At(face);
    std::vector<uint32_t> positions;
    for (uint32_t k = 0; k < f.m_cornerCount; ++k)
        positions.push_back(data.m_corners.At(f.m_firstCorner + k)->m_position);
    return positions;
}

TEST(WavefrontObjReader, ReadsATriangleIntoTheDefaultMaterial)
{
    Res::WavefrontObjData data;
    ASSERT_TRUE(ParseText(data, "# tri\nv 0 0 0\nv 1 0 0\nv 0 1.5 -2\nf 1 2 3\n"));
    ASSERT_EQ(data.m_groups.GetCount(), 1u);
    EXPECT_EQ(data.m_groups.At(0)->m_materialName, "DefaultMaterial");
    EXPECT_EQ(data.m_groups.At(0)->m_faceCount, 1);
    ASSERT_EQ(data.m_materialNames.GetCount(), 1u);
    ASSERT_EQ(data.m_faces.GetCount(), 1u);
    EXPECT_EQ(data.m_faces.At(0)->m_cornerCount, 3u);
    EXPECT_EQ(data.m_vertices.GetCount(), 3u);
    EXPECT_EQ(CornerPositions(data, 0), (std::vector<uint32_t>{0, 1, 2}));
    ASSERT_EQ(data.m_positions.GetCount(), 3u);
    EXPECT_FLOAT_EQ(data.m_positions.At(2)->m_v[1], 1.5f);
    EXPECT_FLOAT_EQ(data.m_positions.At(2)->m_v[2], -2.0f);
    // Leading entries stand for absent normals and coordinates.
    EXPECT_EQ(data.m_normals.GetCount(), 1u);
    EXPECT_EQ(data.m_textureCoordinates.GetCount(), 1u);
}

TEST(WavefrontObjReader, MaterialNamesFollowTheirGroups)
{
    struct Case {
        const char* name;
        std::string text;
        std::vector<std::string> materials; // per run
        std::vector<int32_t> counts;
    };
    const std::string v = "v 0 0 0\nv 1 0 0\nv 0 1 0\n";
    const Case cases[] = {
        {"usemtl before any group is ignored", "usemtl red\n" + v + "f 1 2 3\n", {"DefaultMaterial"}, {1}},
        {"usemtl after faces renames the whole group", v + "g a\nf 1 2 3\nf 1 2 3\nusemtl red\n",
         {"red"}, {2}},
        {"usemtl without a name is ignored", v + "g a\nusemtl \nf 1 2 3\n", {"DefaultMaterial"}, {1}},
        {"case of usemtl is not compared, of names it is",
         v + "g a\nuSeMtL Red\nf 1 2 3\ng b\nusemtl red\nf 1 2 3\ng c\nusemtl Red\nf 1 2 3\n", {"Red", "red"},
         {2, 1}},
        {"a last line without line end keeps its last character", v + "g a\nf 1 2 3\nusemtl abc", {"abc"}, {1}},
        {"groups without faces make no faces", v + "g a\nusemtl x\ng b\nusemtl y\nf 1 2 3\n", {"x", "y"}, {0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Res::WavefrontObjData data;
        ASSERT_TRUE(ParseText(data, c.text));
        ASSERT_EQ(data.m_groups.GetCount(), c.materials.size());
        for (uint32_t g = 0; g < data.m_groups.GetCount(); ++g) {
            EXPECT_EQ(data.m_groups.At(g)->m_materialName, c.materials[g]);
            EXPECT_EQ(*data.m_materialNames.At(g), c.materials[g]);
            EXPECT_EQ(data.m_groups.At(g)->m_faceCount, c.counts[g]);
        }
    }

    Res::WavefrontObjData data;
    ASSERT_TRUE(ParseText(data, v + "g a\nusemtl " + std::string(300, 'm') + "\nf 1 2 3\n"));
    EXPECT_EQ(data.m_groups.At(0)->m_materialName, std::string(255, 'm'));
}

TEST(WavefrontObjReader, GroupsSharingAMaterialFormOneRunWithDistinctVertices)
{
    Res::WavefrontObjData data;
    ASSERT_TRUE(ParseText(data, "v 0 0 0\nv 1 0 0\nv 0 1 0\nv 1 1 0\n"
                                "g a\nusemtl m\nf 1 2 3\ng b\nusemtl other\nf 2 4 3\ng c\nusemtl m\nf 2 4 3\n"));
    ASSERT_EQ(data.m_groups.GetCount(), 2u);
    EXPECT_EQ(data.m_groups.At(0)->m_materialName, "m");
    EXPECT_EQ(data.m_groups.At(0)->m_firstFace, 0u);
    EXPECT_EQ(data.m_groups.At(0)->m_faceCount, 2);
    EXPECT_EQ(data.m_groups.At(1)->m_firstFace, 2u);
    // The run of "m" holds the faces of groups a and c, then comes "other".
    EXPECT_EQ(CornerPositions(data, 0), (std::vector<uint32_t>{0, 1, 2}));
    EXPECT_EQ(CornerPositions(data, 1), (std::vector<uint32_t>{1, 3, 2}));
    // Positions 1 and 2 are used by three groups: three vertices each.
    EXPECT_EQ(data.m_vertices.GetCount(), 9u);
    const Res::WavefrontObjFace& first = *data.m_faces.At(0);
    const Res::WavefrontObjFace& second = *data.m_faces.At(1);
    EXPECT_NE(data.m_corners.At(first.m_firstCorner + 1)->m_vertex, data.m_corners.At(second.m_firstCorner)->m_vertex);

    // Within one group a repeated position, texture and normal shares its vertex.
    Res::WavefrontObjData shared;
    ASSERT_TRUE(ParseText(shared, "v 0 0 0\nv 1 0 0\nv 0 1 0\nv 1 1 0\nf 1 2 3\nf 2 4 3\n"));
    EXPECT_EQ(shared.m_vertices.GetCount(), 4u);
}

TEST(WavefrontObjReader, FaceFieldsAndRelativeIndices)
{
    struct Case {
        const char* face;
        std::vector<uint32_t> positions;
        int32_t texture;
        int32_t normal;
    };
    const Case cases[] = {
        {"f 1/2/3 2/2/3 3/2/3", {0, 1, 2}, 2, 3},
        {"f 1//3 2//3 3//3", {0, 1, 2}, 0, 3},
        {"f 1/2 2/2 3/2", {0, 1, 2}, 2, 0},
        {"f -1 -2 -3", {9, 8, 7}, 0, 0},
        {"f  10   9 8 ", {9, 8, 7}, 0, 0},
        {"f 1/2/3/9 2 3", {0, 1, 2}, 2, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.face);
        Res::WavefrontObjData data;
        ASSERT_TRUE(ParseText(data, TenPositions() + c.face + "\n"));
        ASSERT_EQ(data.m_faces.GetCount(), 1u);
        EXPECT_EQ(CornerPositions(data, 0), c.positions);
        const Res::WavefrontObjCorner& corner = *data.m_corners.At(0);
        EXPECT_EQ(corner.m_textureIndex, c.texture);
        EXPECT_EQ(corner.m_normalIndex, c.normal);
    }
}

TEST(WavefrontObjReader, BadFacesFailTheLoadWithAnAssertion)
{
    const char* faces[] = {
        "f 0 1 2",              // index 0
        "f 1 x 2",              // not a number
        "f 1 2 11",             // past the positions read so far
        "f -11 1 2",            // before the first position
        "f 1/0 2 3",            // texture index 0
        "f /2 1 2",             // no position
    };
    for (const char* face : faces) {
        SCOPED_TRACE(face);
        LogCapture log;
        Res::WavefrontObjData data;
        EXPECT_FALSE(ParseText(data, TenPositions() + face + "\nf 1 2 3\n"));
        const auto records = log.Records();
        ASSERT_EQ(records.size(), 1u);
        EXPECT_EQ(records[0].level, 2);
        EXPECT_EQ(records[0].file, "WavefrontObjLoader");
        EXPECT_EQ(records[0].expression, "false");
    }
    LogCapture log;
    Res::WavefrontObjData data;
    EXPECT_FALSE(ParseText(data, TenPositions() + "f 1 2 " + std::string(256, '3') + "\n"));
    EXPECT_EQ(log.Records().size(), 1u);
}

TEST(WavefrontObjReader, LineEndsAndLineKinds)
{
    const std::string lf = "v 1 2 3\nvt 0.25 0.5 7\nvn 0 0 1\nv 4 5 6\nv\t7 8 9\nv 0 1 0\nf 1/1/1 2/1/1 3/1/1";
    std::string crlf;
    for (char c : lf)
        crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    for (const std::string& text : {lf, crlf}) {
        Res::WavefrontObjData data;
        ASSERT_TRUE(ParseText(data, text));
        // The tab after "v" makes no position line.
        ASSERT_EQ(data.m_positions.GetCount(), 3u);
        EXPECT_FLOAT_EQ(data.m_positions.At(1)->m_v[2], 6.0f);
        ASSERT_EQ(data.m_textureCoordinates.GetCount(), 2u);
        EXPECT_FLOAT_EQ(data.m_textureCoordinates.At(1)->m_v[0], 0.25f);
        EXPECT_FLOAT_EQ(data.m_textureCoordinates.At(1)->m_v[1], 0.5f);
        ASSERT_EQ(data.m_normals.GetCount(), 2u);
        ASSERT_EQ(data.m_faces.GetCount(), 1u);
        EXPECT_EQ(CornerPositions(data, 0), (std::vector<uint32_t>{0, 1, 2}));
        EXPECT_EQ(data.m_vertices.GetCount(), 3u);
    }
}

TEST(WavefrontObjReader, ParseVector3SplitsAtSpacesOnly)
{
    const std::string text = "  1.5  -2e1 3 4";
    const Res::WavefrontObjVector3 v =
        Res::WavefrontObjLoader::ParseVector3(text.data(), text.data() + text.size() - 1);
    EXPECT_FLOAT_EQ(v.m_v[0], 1.5f);
    EXPECT_FLOAT_EQ(v.m_v[1], -20.0f);
    EXPECT_FLOAT_EQ(v.m_v[2], 3.0f);
    const std::string shortText = "7";
    const Res::WavefrontObjVector3 w =
        Res::WavefrontObjLoader::ParseVector3(shortText.data(), shortText.data());
    EXPECT_FLOAT_EQ(w.m_v[0], 7.0f);
    EXPECT_FLOAT_EQ(w.m_v[1], 0.0f);
}

TEST(WavefrontObjReader, LoadReadsTheFileAndAMissingFileFailsQuietly)
{
    TempFolder folder;
    Orvane::Test::WriteBytes(folder.Native("tri.obj"), "v 0 0 0\r\nv 1 0 0\r\nv 0 1 0\r\nf 1 2 3\r\n");
    Res::WavefrontObjData data;
    ASSERT_TRUE(Res::WavefrontObjLoader::Load(data, folder.Path("tri.obj")));
    EXPECT_EQ(data.m_path, folder.Path("tri.obj"));
    EXPECT_EQ(data.m_faces.GetCount(), 1u);

    LogCapture log;
    Res::WavefrontObjData missing;
    EXPECT_FALSE(Res::WavefrontObjLoader::Load(missing, folder.Path("none.obj")));
    EXPECT_TRUE(log.Records().empty());
}

// ---- the polygon pass -----------------------------------------------------------------

struct PolygonPass {
    explicit PolygonPass(const std::string& text) : pools(Res::ObjectLoadTemporaryBuffers::GetInstance())
    {
        pools->Reset();
        EXPECT_TRUE(ParseText(data, text));
        points.resize(data.m_positions.GetCount());
        for (size_t p = 0; p < points.size(); ++p)
            for (int i = 0; i < 3; ++i)
                points[p].m_position[i] = data.m_positions.At(static_cast<uint32_t>(p))->m_v[i];
    }
    ~PolygonPass() { pools->Release(); }

    bool Build(bool flipUVs, bool flipZ)
    {
        uint32_t corners = 0;
        for (uint32_t f = 0; f < data.m_faces.GetCount(); ++f)
            corners += data.m_faces.At(f)->m_cornerCount;
        Res::AllocatePolygonList(list, data.m_faces.GetCount(), corners);
        return layer.BuildPolygonsFromObj(list, data, 0, points.data(), static_cast<uint32_t>(points.size()), flipUVs,
                                          flipZ, skipped);
    }

    Res::ObjectLoadTemporaryBuffers* pools;
    Res::WavefrontObjData data;
    std::vector<Res::ImportPoint> points;
    Res::ObjectLayer layer;
    Res::ImportPolygonList list;
    uint32_t skipped = 0;
};

TEST(WavefrontObjPolygons, CornersTakeFileNormalsAndCoordinatesWithTheFlips)
{
    const std::string text = "v 0 0 0\nv 1 0 0\nv 0 1 0\nvt 0.25 0.1\nvt 1 0.1\nvt 0.25 1\nvn 0 0.6 0.8\nf 1/1 2/2/1 3/3\n";
    for (const bool flip : {false, true}) {
        SCOPED_TRACE(flip ? "flipped" : "plain");
        PolygonPass pass(text);
        ASSERT_TRUE(pass.Build(flip, flip));
        ASSERT_EQ(pass.list.m_numPolygons, 1u);
        const Res::ImportPolygon& polygon = pass.list.m_polygons[0];
        ASSERT_EQ(polygon.m_numVertices, 3u);
        const std::vector<uint32_t> order = flip ? std::vector<uint32_t>{2, 1, 0} : std::vector<uint32_t>{0, 1, 2};
        for (uint32_t j = 0; j < 3; ++j)
            EXPECT_EQ(polygon.m_pointIndices[j], order[j]);
        const Res::ImportCorner* faceCorner = pass.points[0].m_corners;
        const Res::ImportCorner* fileCorner = pass.points[1].m_corners;
        EXPECT_FLOAT_EQ(faceCorner->m_uvs[0][0], 0.25f);
        EXPECT_FLOAT_EQ(faceCorner->m_uvs[0][1], flip ? 0.9f : 0.1f);
        // Corner 0 has no normal index: the face normal, (0, 0, 1) turned to -z.
        EXPECT_FLOAT_EQ(faceCorner->m_normal[2], flip ? -1.0f : 1.0f);
        EXPECT_FLOAT_EQ(fileCorner->m_normal[1], 0.6f);
        EXPECT_FLOAT_EQ(fileCorner->m_normal[2], flip ? -0.8f : 0.8f);
        EXPECT_FLOAT_EQ(faceCorner->m_colour[3], 1.0f);
        EXPECT_EQ(faceCorner->m_smoothingGroup, 1);
        EXPECT_NEAR(faceCorner->m_tangent[0] * faceCorner->m_tangent[0] +
                        faceCorner->m_tangent[1] * faceCorner->m_tangent[1] +
                        faceCorner->m_tangent[2] * faceCorner->m_tangent[2],
                    1.0f, 1e-5f);
        EXPECT_EQ(polygon.m_vertices[0]->m_materialValue, 0u);
    }
}

TEST(WavefrontObjPolygons, ShortFacesAddCornersButNoPolygonAndBadIndicesUseTheLastEntry)
{
    PolygonPass pass("v 0 0 0\nv 1 0 0\nv 0 1 0\nvt 0.5 0.5\nvt 0.75 0.25\nf 1 2\nf 1/9 2/-1 3/1\n");
    ASSERT_TRUE(pass.Build(false, false));
    EXPECT_EQ(pass.list.m_numPolygons, 1u);
    // Point 0 has a corner of each face; point 2 only of the triangle.
    ASSERT_NE(pass.points[0].m_corners, nullptr);
    ASSERT_NE(pass.points[0].m_corners->m_next, nullptr);
    EXPECT_EQ(pass.points[2].m_corners->m_next, nullptr);
    EXPECT_FLOAT_EQ(pass.points[0].m_corners->m_uvs[0][0], 0.75f);
    EXPECT_FLOAT_EQ(pass.points[1].m_corners->m_uvs[0][0], 0.75f);
    EXPECT_FLOAT_EQ(pass.points[2].m_corners->m_uvs[0][0], 0.5f);
}

// ---- the object's OBJ load ------------------------------------------------------------

struct ObjLoad {
    ObjLoad() : handler(new Orvane::Test::CpuLoaderHandler()), object(new Res::Object())
    {
        handler->m_importSettings = &options;
    }
    ~ObjLoad()
    {
        object->Release();
        handler->Release();
    }
    bool Load(const std::string& text, int32_t limit = -1)
    {
        Orvane::Test::WriteBytes(folder.Native("model.obj"), text);
        return object->LoadOBJ(folder.Path("model.obj"), handler, nullptr, limit);
    }

    TempFolder folder;
    Res::ObjectLoadOptions options;
    Orvane::Test::CpuLoaderHandler* handler;
    Res::Object* object;
};

TEST(ObjectObjLoad, OneLayerWithAMaterialPerNameAndPointsInFileOrder)
{
    ObjLoad load;
    load.options.m_sceneScale = 2.0f;
    ASSERT_TRUE(load.Load("v 0 0 0\nv 1 0 0\nv 0 1 0\nv 5 5 5\n"
                          "g a\nusemtl red\nf 3 1 2\ng b\nusemtl blue\nf 1 2 3\n"));
    EXPECT_EQ(load.object->GetName(), load.folder.Path("model.obj"));
    ASSERT_EQ(load.object->GetSurfaces().size(), 2u);
    EXPECT_EQ(load.object->GetSurfaces()[0].m_name, "red");
    EXPECT_EQ(load.object->GetSurfaces()[1].m_name, "blue");
    ASSERT_EQ(load.object->GetLayers().size(), 1u);
    const Res::ObjectLayer& layer = *load.object->GetLayers()[0];
    EXPECT_EQ(layer.m_name, "Layer1");
    EXPECT_EQ(layer.m_number, 0);
    EXPECT_EQ(layer.m_pointCount, 4u);
    ASSERT_EQ(layer.m_meshes.size(), 2u);
    EXPECT_EQ(layer.m_meshes[0]->m_material, &load.object->GetSurfaces()[0]);
    EXPECT_EQ(layer.m_meshes[1]->m_material, &load.object->GetSurfaces()[1]);
    // The retained vertices keep the "v" order, unused position included, so a point cache
    // written in that order addresses exactly these points.
    ASSERT_EQ(layer.m_vertices.size(), 4u);
    EXPECT_FLOAT_EQ(layer.m_vertices[1].m_position[0], 2.0f);
    EXPECT_FLOAT_EQ(layer.m_vertices[2].m_position[1], 2.0f);
    EXPECT_FLOAT_EQ(layer.m_vertices[3].m_position[2], 10.0f);
    const Res::MeshGeometry& first = *layer.m_meshes[0]->m_meshGeometry;
    EXPECT_EQ(first.m_numTriangles, 1u);
    // The part's vertices name their points by file order: the face "3 1 2" uses points
    // 2, 0 and 1, which a four-point cache frame in "v" order moves, and nothing else.
    EXPECT_EQ(first.m_vertexMap, (std::vector<uint32_t>{2, 0, 1}));
}

TEST(ObjectObjLoad, FailuresAndTheVertexLimit)
{
    const std::string tri = "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n";
    {
        ObjLoad load;
        EXPECT_FALSE(load.Load(tri, 0));
    }
    {
        ObjLoad load;
        EXPECT_FALSE(load.Load("# nothing\n"));
    }
    {
        ObjLoad load;
        EXPECT_FALSE(load.Load(tri + "f 1 2 0\n"));
    }
    {
        ObjLoad load;
        load.handler->m_importSettings = nullptr;
        LogCapture log;
        EXPECT_FALSE(load.Load(tri));
        ASSERT_EQ(log.Records().size(), 1u);
        EXPECT_EQ(log.Records()[0].expression, "importProperties");
    }
    {
        // Faces past a vertex limit are left out with one warning naming the file.
        ObjLoad load;
        LogCapture log;
        ASSERT_TRUE(load.Load("v 0 0 0\nv 1 0 0\nv 0 1 0\nv 1 1 0\nf 1 2 3\nf 2 4 3\nf 4 2 3\n", 3));
        const Res::ObjectLayer& layer = *load.object->GetLayers()[0];
        EXPECT_EQ(layer.m_pointCount, 3u);
        ASSERT_EQ(layer.m_meshes.size(), 1u);
        EXPECT_EQ(layer.m_meshes[0]->m_meshGeometry->m_numTriangles, 1u);
        int warnings = 0;
        for (const auto& record : log.Records())
            if (record.level == 1 && record.text.find(load.folder.Path("model.obj")) != std::string::npos)
                ++warnings;
        EXPECT_EQ(warnings, 1);
    }
}

TEST(ObjectObjLoad, FlipZNegatesPositionsAndReversesCorners)
{
    ObjLoad load;
    load.options.m_flipZAxis = 1;
    ASSERT_TRUE(load.Load("v 0 0 1\nv 1 0 1\nv 0 1 1\nf 1 2 3\n"));
    const Res::ObjectLayer& layer = *load.object->GetLayers()[0];
    ASSERT_EQ(layer.m_vertices.size(), 3u);
    EXPECT_FLOAT_EQ(layer.m_vertices[0].m_position[2], -1.0f);
    EXPECT_FLOAT_EQ(layer.m_vertices[0].m_normal[2], -1.0f);
}

} // namespace
