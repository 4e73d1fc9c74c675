// Scene conversions through test doubles of the scene bridges: materials, joint weights,
// blend shapes, the tangent choice, and the Cinema 4D load without a reader.
#include "CpuLoaderHandler.h"

#include "Core/System/FileTestSupport.h"
#include "Core/System/MemStream.h"
#include "LogCapture.h"
#include "resource/ABCFile.h"
#include "resource/C4DFile.h"
#include "resource/FBXFile.h"
#include "resource/ImportRecords.h"
#include "resource/LwsParser.h"
#include "resource/Material.h"
#include "resource/Object.h"
#include "resource/ObjectLayer.h"
#include "resource/ObjectLoadOptions.h"
#include "resource/WavefrontObjLoader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ObjectScenesTests {

namespace Res = Orvane::OrvaneResource;
using Orvane::Test::CpuLoaderHandler;
using Orvane::Test::LogCapture;

// The polygon pass of the doubles: the polygons as OBJ faces through the OBJ polygon pass.
// Each face may carry one normal for all its corners.
bool BuildFaces(const std::vector<std::vector<uint32_t>>& faces, uint32_t pointCount, Res::ImportPolygonList& list,
                Res::ImportPoint* points, Res::ObjectLayer& layer, bool flipUVs, bool flipZ,
                const std::vector<std::string>& faceNormals = {})
{
    std::string text;
    for (uint32_t p = 0; p < pointCount; ++p)
        text += "v 0 0 0\n";
    for (const std::string& normal : faceNormals)
        text += "vn " + normal + "\n";
    for (size_t f = 0; f < faces.size(); ++f) {
        text += "f";
        for (uint32_t corner : faces[f])
            text += " " + std::to_string(corner + 1) + (f < faceNormals.size() ? "//" + std::to_string(f + 1) : "");
        text += "\n";
    }
    Res::WavefrontObjData data;
    if (!Res::WavefrontObjLoader::Parse(data, "double", text.data(), text.size()))
        return false;
    uint32_t skipped = 0;
    return layer.BuildPolygonsFromObj(list, data, 0, points, pointCount, flipUVs, flipZ, skipped);
}

uint32_t CornerCount(const std::vector<std::vector<uint32_t>>& faces)
{
    uint32_t count = 0;
    for (const auto& face : faces)
        count += static_cast<uint32_t>(face.size());
    return count;
}

class C4DDouble : public Res::C4DFile {
public:
    uint32_t GetPolygonObjectCount() const override { return static_cast<uint32_t>(m_objects.size()); }
    const Res::C4DPolygonObject* GetPolygonObject(uint32_t i) const override
    {
        return i < m_objects.size() ? &m_objects[i] : nullptr;
    }
    uint32_t GetMaterialCount() const override { return static_cast<uint32_t>(m_materialNames.size()); }
    bool BuildPolygons(uint32_t o, Res::ImportPolygonList& list, Res::ImportPoint* points,
                       Res::ObjectLayer& layer) override
    {
        return BuildFaces(m_faces, m_objects[o].GetPointCount(), list, points, layer, false, false);
    }
    void ApplyTags(uint32_t, Res::ImportPolygonList&, Res::ImportPoint*, Res::ObjectLayer&) override { ++m_tagPasses; }
    void FillMaterial(uint32_t m, Res::Material& material, Res::BaseObjectLoaderHandler*) override
    {
        material.m_name = m_materialNames[m];
        material.m_material.m_colour[0] = 0.25f;
    }

    std::vector<Res::C4DPolygonObject> m_objects;
    std::vector<std::vector<uint32_t>> m_faces;
    std::vector<std::string> m_materialNames;
    int m_tagPasses = 0;
};

class FBXDouble : public Res::FBXFile {
public:
    uint32_t GetMeshCount() const override { return static_cast<uint32_t>(m_meshes.size()); }
    const Res::FBXMesh* GetMesh(uint32_t i) const override { return i < m_meshes.size() ? &m_meshes[i] : nullptr; }
    uint32_t BuildPoints(uint32_t, std::vector<Res::ImportPoint>& points, float scale, bool flipZ) override
    {
        points.assign(m_points.size() / 3, Res::ImportPoint());
        for (size_t p = 0; p < points.size(); ++p) {
            points[p].m_position[0] = m_points[p * 3] * scale;
            points[p].m_position[1] = m_points[p * 3 + 1] * scale;
            points[p].m_position[2] = m_points[p * 3 + 2] * scale * (flipZ ? -1.0f : 1.0f);
        }
        return static_cast<uint32_t>(points.size());
    }
    bool BuildPolygons(uint32_t, Res::ImportPolygonList& list, Res::ImportPoint* points, Res::ObjectLayer& layer,
                       bool flipUVs, bool flipZ) override
    {
        return BuildFaces(m_faces, static_cast<uint32_t>(m_points.size() / 3), list, points, layer, flipUVs, flipZ,
                          m_faceNormals);
    }

    std::vector<Res::FBXMesh> m_meshes;
    std::vector<float> m_points;
    std::vector<std::vector<uint32_t>> m_faces;
    std::vector<std::string> m_faceNormals;
};

class ObjectScenes : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_handler = new CpuLoaderHandler();
        m_handler->m_importSettings = &m_options;
        m_object = new Res::Object();
    }
    void TearDown() override
    {
        m_object->Release();
        m_handler->Release();
    }

    Res::ObjectLoadOptions m_options;
    CpuLoaderHandler* m_handler = nullptr;
    Res::Object* m_object = nullptr;
};

TEST_F(ObjectScenes, Cinema4DJointWeightsFillUpToTwentyAPointAndMaterialsComeFromTheScene)
{
    C4DDouble scene;
    Res::C4DPolygonObject& object = scene.m_objects.emplace_back();
    object.m_name = "Arm";
    object.m_points = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    object.m_polygonCount = 1;
    object.m_cornerCount = 3;
    scene.m_faces = {{0, 1, 2}};
    // 22 joints weigh point 0; joint 1 weighs exactly 0 there and is left out.
    for (int j = 0; j < 22; ++j)
        object.m_jointWeights.push_back({"joint" + std::to_string(j), {j == 1 ? 0.0f : 0.5f, 0.0f, 0.0f}});
    scene.m_materialNames = {"Skin"};

    ASSERT_TRUE(m_object->ConvertCinema4DScene(scene, m_handler));
    EXPECT_EQ(scene.m_tagPasses, 1);
    ASSERT_EQ(m_object->GetSurfaces().size(), 1u);
    const Res::Material& material = m_object->GetSurfaces()[0];
    EXPECT_EQ(material.m_name, "Skin");
    // The loaded settings follow the working ones the bridge filled.
    EXPECT_EQ(material.m_loadedMaterial.m_colour[0], 0.25f);
    ASSERT_EQ(m_object->GetLayers().size(), 1u);
    const Res::ObjectLayer& layer = *m_object->GetLayers()[0];
    EXPECT_EQ(layer.m_name, "Arm");
    EXPECT_EQ(layer.m_number, 0);
    ASSERT_EQ(layer.m_weightMapLists.size(), 3u);
    EXPECT_EQ(layer.m_weightMapLists[0].m_count, 20u);
    EXPECT_EQ(layer.m_weightMapLists[1].m_count, 0u);
    ASSERT_EQ(layer.m_weightMapNames.size(), 20u);
    EXPECT_EQ(layer.m_weightMapNames[0], "joint0");
    EXPECT_EQ(layer.m_weightMapNames[1], "joint2");
    EXPECT_EQ(layer.m_weightMapNames[19], "joint20");
}

TEST_F(ObjectScenes, AnFbxBlendShapeIsScaledWithZNegatedUnderFlipZ)
{
    for (const int32_t flip : {0, 1}) {
        SCOPED_TRACE(flip);
        m_options.m_sceneScale = 2.0f;
        m_options.m_flipZAxis = flip;
        FBXDouble scene;
        Res::FBXMesh& mesh = scene.m_meshes.emplace_back();
        mesh.m_name = "Face";
        mesh.m_polygonCount = 1;
        mesh.m_cornerCount = 3;
        mesh.m_blendShapeChannels.push_back({{{"Smile", 1, {1.0f, 2.0f, 3.0f, 0.5f}}}});
        scene.m_points = {0, 0, 0, 1, 0, 0, 0, 1, 0};
        scene.m_faces = {{0, 1, 2}};
        Res::Object* object = new Res::Object();
        ASSERT_TRUE(object->ConvertFbxScene(scene, m_handler));
        const Res::ObjectLayer& layer = *object->GetLayers().at(0);
        ASSERT_EQ(layer.m_morphs.size(), 1u);
        EXPECT_EQ(layer.m_morphs[0]->m_name, "Smile");
        EXPECT_EQ(layer.m_morphs[0]->m_pointCount, 1u);
        const std::vector<float> expected = {2.0f, 4.0f, flip ? -6.0f : 6.0f, 0.5f};
        EXPECT_EQ(layer.m_morphs[0]->m_points, expected);
        EXPECT_FLOAT_EQ(layer.m_vertices.at(1).m_position[0], 2.0f);
        object->Release();
    }
}

TEST_F(ObjectScenes, AnFbxMeshWithBothCornerArraysTakesTheTangentPass)
{
    // A quad folded along its diagonal: smoothing averages the two faces' normals at the
    // shared corners, the tangent pass keeps each corner's own.
    const auto sharedCornerNormalZ = [&](bool tangentArrays) {
        FBXDouble scene;
        Res::FBXMesh& mesh = scene.m_meshes.emplace_back();
        mesh.m_polygonCount = 2;
        mesh.m_cornerCount = 6;
        if (tangentArrays) {
            mesh.m_cornerTangents.assign(18, 0.0f);
            mesh.m_cornerBinormals.assign(18, 0.0f);
        }
        scene.m_points = {0, 0, 0, 1, 0, 0, 1, 1, 1, 0, 1, 0};
        scene.m_faces = {{0, 1, 3}, {1, 2, 3}};
        scene.m_faceNormals = {"0 0 1", "-0.57735 -0.57735 0.57735"};
        Res::Object* object = new Res::Object();
        EXPECT_TRUE(object->ConvertFbxScene(scene, m_handler));
        const Res::ObjectLayer& layer = *object->GetLayers().at(0);
        EXPECT_EQ(layer.m_polygons.GetPolygonCount(), 2u);
        // Corner 1 of the flat face (0, 1, 3), on the fold.
        const float z = layer.m_polygons.GetNormals(0)[3 * 1 + 2];
        object->Release();
        return z;
    };
    const float smoothed = sharedCornerNormalZ(false);
    EXPECT_GT(smoothed, 0.5f);
    EXPECT_LT(smoothed, 0.99f);
    EXPECT_FLOAT_EQ(sharedCornerNormalZ(true), 1.0f);
}

TEST_F(ObjectScenes, ASceneWithoutMaterialsGetsOneDefaultMaterial)
{
    FBXDouble fbx;
    ASSERT_TRUE(m_object->ConvertFbxScene(fbx, m_handler));
    ASSERT_EQ(m_object->GetSurfaces().size(), 1u);
    EXPECT_EQ(m_object->GetSurfaces()[0].m_name, "DefaultMaterial");
    EXPECT_TRUE(m_object->GetLayers().empty());

    Res::ABCFile abc;
    Res::Object* other = new Res::Object();
    ASSERT_TRUE(other->ConvertAlembicScene(abc, m_handler));
    EXPECT_EQ(other->GetSurfaces().size(), 1u);
    other->Release();
}

TEST_F(ObjectScenes, SceneConversionsNeedImportSettings)
{
    m_handler->m_importSettings = nullptr;
    C4DDouble c4d;
    FBXDouble fbx;
    Res::ABCFile abc;
    LogCapture log;
    EXPECT_FALSE(m_object->ConvertCinema4DScene(c4d, m_handler));
    EXPECT_FALSE(m_object->ConvertFbxScene(fbx, m_handler));
    EXPECT_FALSE(m_object->ConvertAlembicScene(abc, m_handler));
    ASSERT_EQ(log.Records().size(), 3u);
    for (const auto& record : log.Records())
        EXPECT_EQ(record.expression, "importProperties");
    EXPECT_TRUE(m_object->GetSurfaces().empty());
}

TEST_F(ObjectScenes, ACinema4DFileFailsWithOneLineNamingIt)
{
    Orvane::Test::TempFolder folder;
    Orvane::Test::WriteBytes(folder.Native("robot.c4d"), "QC4DC4D6");
    LogCapture log;
    EXPECT_FALSE(m_object->LoadC4D(folder.Path("robot.c4d"), m_handler, nullptr));
    ASSERT_EQ(log.Records().size(), 1u);
    EXPECT_NE(log.Records()[0].text.find(folder.Path("robot.c4d")), std::string::npos);
    EXPECT_TRUE(m_object->GetLayers().empty());
}

TEST(LwsParser, ReleasesWhatItHoldsAndListsItsFiles)
{
    CpuLoaderHandler* handler = new CpuLoaderHandler();
    {
        Res::LwsParser scene;
        LogCapture log;
        EXPECT_FALSE(scene.Load("/scenes/shot.lws", handler));
        EXPECT_EQ(scene.GetFilename(), "/scenes/shot.lws");
        EXPECT_EQ(log.Records().size(), 1u);
        // An object the handler cannot load is reported on its lists.
        EXPECT_FALSE(scene.AddSceneObject("/objects/missing.lwo", handler));
        ASSERT_EQ(handler->m_loadMessages.size(), 1u);
        EXPECT_EQ(handler->m_loadMessages[0],
                  "Error: while loading scene /scenes/shot.lws:\n\tunable to find object filename /objects/missing.lwo "
                  "- failed to locate and resolve filename\n");
        EXPECT_EQ(handler->m_missingFiles, std::vector<std::string>{"/objects/missing.lwo"});
        std::vector<std::string> files;
        scene.GetFiles(files, "");
        EXPECT_TRUE(files.empty());
        scene.ReleaseContents(handler);
    }
    handler->Release();
}

// Loads every object as an empty one, shared under its path.
class SceneObjectsHandler : public CpuLoaderHandler {
public:
    Res::Object** LoadObject(const std::string& path, Res::Object*, bool) override
    {
        m_loaded.push_back(new Res::Object());
        return AddLoadedObject(m_loaded.back(), path);
    }
    std::vector<Res::Object*> m_loaded;
};

TEST(LwsParser, GivesItsObjectsBackOnRelease)
{
    auto* handler = new SceneObjectsHandler();
    Res::Object* object = nullptr;
    {
        Res::LwsParser scene;
        ASSERT_TRUE(scene.AddSceneObject("/objects/ship.lwo", handler));
        ASSERT_TRUE(scene.AddSceneObject("/objects/hull.lwo", handler));
        std::vector<std::string> files;
        scene.GetObjectFiles(files);
        EXPECT_EQ(files, (std::vector<std::string>{"/objects/ship.lwo", "/objects/hull.lwo"}));
        ASSERT_EQ(handler->m_loaded.size(), 2u);
        object = handler->m_loaded[0];
        object->AddRef();
        scene.ReleaseContents(handler);
        EXPECT_EQ(object->GetRefCount(), 1u);
        // Released contents: the destructor has nothing to report.
        LogCapture log;
        files.clear();
        scene.GetFiles(files, "");
        EXPECT_TRUE(files.empty());
    }
    object->Release();
    handler->Release();
}

} // namespace ObjectScenesTests
