// LightWave objects converted through a loader handler: the import settings check after the
// read, curve runs, point clouds, the fertilizer and morph maps and the material names.
#include "CpuLoaderHandler.h"
#include "LwoTestSupport.h"

#include "Core/Math/Colour.h"
#include "Core/System/FileTestSupport.h"
#include "LogCapture.h"
#include "resource/Material.h"
#include "resource/Object.h"
#include "resource/ObjectLayer.h"
#include "resource/ObjectLoadOptions.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ObjectLightWaveTests {

namespace Res = Orvane::OrvaneResource;
using Orvane::Test::CpuLoaderHandler;
using Orvane::Test::LogCapture;
using Orvane::Test::LwoBuilder;
using Orvane::Test::TempFolder;

class ObjectLightWave : public ::testing::Test {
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
    bool Load(const std::vector<uint8_t>& bytes)
    {
        return m_object->LoadLightWaveFromMemory(bytes.data(), bytes.size(), m_handler);
    }
    const Res::ObjectLayer& OnlyLayer() const
    {
        EXPECT_EQ(m_object->GetLayers().size(), 1u);
        return *m_object->GetLayers().at(0);
    }

    Res::ObjectLoadOptions m_options;
    CpuLoaderHandler* m_handler = nullptr;
    Res::Object* m_object = nullptr;
};

std::vector<uint8_t> Triangle()
{
    LwoBuilder b;
    b.Layer(1, "only").Points({0, 0, 0, 1, 0, 0, 0, 1, 0});
    b.Faces({{0, 1, 2}});
    return b.Bytes();
}

TEST_F(ObjectLightWave, WithoutImportSettingsTheLoadFailsAfterReading)
{
    TempFolder folder;
    const std::vector<uint8_t> bytes = Triangle();
    Orvane::Test::WriteBytes(folder.Native("tri.lwo"), std::string(bytes.begin(), bytes.end()));
    m_handler->m_importSettings = nullptr;
    for (const bool fromFile : {false, true}) {
        LogCapture log;
        EXPECT_FALSE(fromFile ? m_object->LoadLightWaveObject(folder.Path("tri.lwo"), m_handler, nullptr)
                              : Load(bytes));
        const auto records = log.Records();
        ASSERT_EQ(records.size(), 1u);
        EXPECT_EQ(records[0].level, 2);
        EXPECT_EQ(records[0].file, "Object");
        EXPECT_EQ(records[0].expression, "importProperties");
        EXPECT_EQ(records[0].text, "Error: import properties must be supplied.");
        EXPECT_TRUE(m_object->GetLayers().empty());
    }
    // A file that does not open fails before any check.
    LogCapture log;
    EXPECT_FALSE(m_object->LoadLightWaveObject(folder.Path("none.lwo"), m_handler, nullptr));
    EXPECT_TRUE(log.Records().empty());
}

TEST_F(ObjectLightWave, AFileConvertsThroughThePassesAndNamesMaterialsAfterIt)
{
    LwoBuilder b;
    b.Tags({"Paint"});
    b.Layer(4, "body").Points({0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0});
    b.Faces({{0, 1, 2, 3}});
    b.PolygonTags("SURF", {{0, 0}});
    b.Begin("SURF").S0("Paint").S0("").End();
    const std::vector<uint8_t> bytes = b.Bytes();
    TempFolder folder;
    Orvane::Test::WriteBytes(folder.Native("car.lwo"), std::string(bytes.begin(), bytes.end()));

    ASSERT_TRUE(m_object->LoadLightWaveObject(folder.Path("car.lwo"), m_handler, nullptr));
    EXPECT_EQ(m_object->GetName(), folder.Path("car.lwo"));
    ASSERT_EQ(m_object->GetSurfaces().size(), 1u);
    EXPECT_EQ(m_object->GetSurfaces()[0].m_name, "car.Paint");
    EXPECT_EQ(m_object->GetSurfaces()[0].m_sourceSurface, nullptr);
    const Res::ObjectLayer& layer = OnlyLayer();
    EXPECT_EQ(layer.m_number, 4);
    EXPECT_EQ(layer.m_name, "body");
    EXPECT_EQ(layer.GetPointCount(), 4u);
    ASSERT_EQ(layer.m_meshes.size(), 1u);
    EXPECT_EQ(layer.m_meshes[0]->m_material, &m_object->GetSurfaces()[0]);
    ASSERT_NE(layer.m_meshes[0]->m_meshGeometry, nullptr);
    EXPECT_EQ(layer.m_meshes[0]->m_meshGeometry->m_numTriangles, 2u);
    EXPECT_EQ(layer.m_meshes[0]->m_meshGeometry->m_numVertices, 4u);
    // Retained vertex data: one record per point, positions as stored.
    ASSERT_EQ(layer.m_vertices.size(), 4u);
    EXPECT_FLOAT_EQ(layer.m_vertices[2].m_position[0], 1.0f);
    EXPECT_FLOAT_EQ(layer.m_vertices[2].m_normal[2], 1.0f);
}

TEST_F(ObjectLightWave, ALoneCurveRunGivesOneCurveGroupAndNoMeshesWhateverTheRetainOption)
{
    LwoBuilder b;
    b.Layer(1).Points({0, 0, 0, 1, 0, 0, 2, 0, 0, 3, 0, 0});
    b.Faces({{0, 1, 2, 3}}, "CURV");
    const std::vector<uint8_t> bytes = b.Bytes();
    for (const int32_t retain : {0, 1}) {
        SCOPED_TRACE(retain);
        m_options.m_retainVertexData = retain;
        ASSERT_TRUE(Load(bytes));
        const Res::ObjectLayer& layer = OnlyLayer();
        ASSERT_EQ(layer.m_curves.size(), 1u);
        EXPECT_EQ(layer.m_curves[0].m_curves.size(), 1u);
        EXPECT_EQ(layer.m_curves[0].GetPointCount(), 4u);
        EXPECT_TRUE(layer.m_meshes.empty());
        EXPECT_TRUE(layer.m_vertices.empty());
        EXPECT_EQ(layer.m_numVertices, 0u);
    }
}

TEST_F(ObjectLightWave, APolygonlessLayerIsAPointCloudWhenVertexDataIsRetained)
{
    LwoBuilder b;
    b.Layer(1).Points({1, 2, 3, 4, 5, 6});
    b.Begin("VMAP").ID("RGB ").U2(3).S0("first").VX(0).F4s({1, 0, 0}).VX(1).F4s({0, 1, 0}).End();
    b.Begin("VMAP").ID("RGBA").U2(4).S0("last").VX(0).F4s({0, 0, 1, 0.5f}).End();
    const std::vector<uint8_t> bytes = b.Bytes();

    ASSERT_TRUE(Load(bytes));
    const Res::ObjectLayer& layer = OnlyLayer();
    EXPECT_TRUE(layer.m_meshes.empty());
    ASSERT_EQ(layer.m_vertices.size(), 2u);
    EXPECT_EQ(layer.m_numVertices, 2u);
    const Res::ObjectVertex& first = layer.m_vertices[0];
    EXPECT_FLOAT_EQ(first.m_position[2], 3.0f);
    EXPECT_EQ(first.m_normal[0], 0.0f);
    EXPECT_EQ(first.m_normal[1], 0.0f);
    EXPECT_EQ(first.m_normal[2], 1.0f);
    EXPECT_EQ(first.m_scalar, 0.0f);
    // The last colour map naming the point wins; RGB takes alpha 1.
    EXPECT_EQ(first.m_colour, Orvane::Core::Colour::ToPackedARGB(0, 0, 1, 0.5f));
    EXPECT_EQ(layer.m_vertices[1].m_colour, Orvane::Core::Colour::ToPackedARGB(0, 1, 0, 1));

    m_options.m_retainVertexData = 0;
    ASSERT_TRUE(Load(bytes));
    EXPECT_TRUE(m_object->GetLayers().back()->m_vertices.empty());
}

// A triangle strip of four points with one weight map of the given name: point 0 weighs 0,
// the others 1.
std::vector<uint8_t> WeightedStrip(const char* mapName)
{
    LwoBuilder b;
    b.Layer(1).Points({0, 0, 0, 1, 0, 0, 1, 1, 0, 2, 1, 0});
    b.Faces({{0, 1, 2}, {1, 3, 2}});
    b.Begin("VMAP").ID("WGHT").U2(1).S0(mapName).VX(0).F4(0.0f).VX(1).F4(1.0f).VX(2).F4(1.0f).VX(3).F4(1.0f).End();
    return b.Bytes();
}

TEST_F(ObjectLightWave, AGrowMapInAnyCaseSetsTheFertilizerWeightNotABoneWeight)
{
    for (const char* name : {"GROW", "grow1", "Backs"}) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(Load(WeightedStrip(name)));
        const Res::ObjectLayer& layer = *m_object->GetLayers().back();
        EXPECT_TRUE(layer.m_weightMapNames.empty());
        ASSERT_EQ(layer.m_vertices.size(), 4u);
        // Times count edge steps from the seed (point 0, weight 0).
        EXPECT_FLOAT_EQ(layer.m_vertices[0].m_scalar, 0.0f);
        EXPECT_FLOAT_EQ(layer.m_vertices[1].m_scalar, 0.5f);
        EXPECT_FLOAT_EQ(layer.m_vertices[3].m_scalar, 1.0f);
    }
    // Any other name is a bone weight; only weights above 0 are kept, and without a growth
    // map no time is computed.
    ASSERT_TRUE(Load(WeightedStrip("Arm")));
    const Res::ObjectLayer& layer = *m_object->GetLayers().back();
    ASSERT_EQ(layer.m_weightMapNames.size(), 1u);
    EXPECT_EQ(layer.m_weightMapNames[0], "Arm");
    ASSERT_EQ(layer.m_weightMapLists.size(), 4u);
    EXPECT_EQ(layer.m_weightMapLists[0].m_count, 0u);
    EXPECT_EQ(layer.m_weightMapLists[1].m_count, 1u);
    EXPECT_FLOAT_EQ(layer.m_vertices[1].m_scalar, -1.0f);
}

TEST_F(ObjectLightWave, AMorphMapBecomesAMorphOfOffsetsAndOne)
{
    LwoBuilder b;
    b.Layer(1).Points({0, 0, 0, 1, 0, 0, 0, 1, 0});
    b.Faces({{0, 1, 2}});
    b.Begin("VMAP").ID("MORF").U2(3).S0("Smile").VX(1).F4s({0.5f, -1, 2}).End();
    ASSERT_TRUE(Load(b.Bytes()));
    const Res::ObjectLayer& layer = OnlyLayer();
    ASSERT_EQ(layer.m_morphs.size(), 1u);
    const Res::BaseMorph& morph = *layer.m_morphs[0];
    EXPECT_EQ(morph.m_name, "Smile");
    EXPECT_EQ(morph.m_pointCount, 3u);
    EXPECT_EQ(static_cast<const Orvane::Test::CpuMorph&>(morph).m_prepared, 1);
    const std::vector<float> expected = {0, 0, 0, 1, 0.5f, -1, 2, 1, 0, 0, 0, 1};
    EXPECT_EQ(morph.m_points, expected);
}

TEST_F(ObjectLightWave, RunsOfOneLayerKeepTheirOwnVertexNumbers)
{
    // A face run and a patch run over the same points: each run's meshes name only the
    // vertices made for them, the second run's vertex base following the first's.
    LwoBuilder b;
    b.Layer(1).Points({0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0});
    b.Faces({{0, 1, 2}});
    b.Faces({{0, 2, 3}}, "PTCH");
    ASSERT_TRUE(Load(b.Bytes()));
    const Res::ObjectLayer& layer = OnlyLayer();
    ASSERT_EQ(layer.m_meshes.size(), 2u);
    const Res::MeshGeometry& first = *layer.m_meshes[0]->m_meshGeometry;
    const Res::MeshGeometry& second = *layer.m_meshes[1]->m_meshGeometry;
    EXPECT_EQ(first.m_vertexMap, (std::vector<uint32_t>{0, 1, 2}));
    EXPECT_EQ(second.m_vertexMap, (std::vector<uint32_t>{0, 2, 3}));
    EXPECT_EQ(first.m_vertexBaseIndex, 0u);
    EXPECT_EQ(second.m_vertexBaseIndex, 3u);
}

} // namespace ObjectLightWaveTests
