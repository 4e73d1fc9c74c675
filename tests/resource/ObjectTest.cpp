// Object resources loaded from a LightWave object in memory: layers by number with their points
// and polygons, surfaces with their loaded and working material records, and damaged input.
#include "LogCapture.h"
#include "LwoTestSupport.h"

#include "resource/Mesh.h"
#include "resource/MeshGeometry.h"
#include "resource/Object.h"
#include "resource/lightwave/LWLibAllocator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

namespace ObjectTests {

namespace Res = Orvane::OrvaneResource;
using Orvane::Test::LwoBuilder;

// Two layers (numbers 7 and 3) of a quad, a triangle, a curve and a two-point polygon,
// with the surfaces "Paint" (coloured) and "Bare" (only tagged).
std::vector<uint8_t> TwoLayerObject()
{
    LwoBuilder b;
    b.Tags({"Paint", "Bare"});
    b.Layer(7, "first").Points({0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0, 2, 2, 2});
    b.Faces({{0, 1, 2, 3}, {1, 4, 2}, {0, 4}});
    b.PolygonTags("SURF", {{0, 0}, {1, 1}});
    b.Faces({{0, 2}}, "CURV");
    b.Layer(3, "second").Points({0, 0, 5, 1, 0, 5, 0, 1, 5});
    b.Faces({{0, 1, 2}});
    b.Begin("SURF").S0("Paint").S0("");
    b.Sub("COLR").F4s({0.8f, 0.4f, 0.2f}).VX(0).EndSub();
    b.End();
    return b.Bytes();
}

// A loader that counts the layers it makes.
class CountingLoader : public Res::ObjectLoader {
public:
    Res::ObjectLayer* CreateLayer() override
    {
        ++m_made;
        return new Res::ObjectLayer();
    }
    int m_made = 0;
};

TEST(Object, LoadsLayersByNumberWithTheirPointsPolygonsAndSurfaces)
{
    const std::vector<uint8_t> bytes = TwoLayerObject();
    auto* object = new Res::Object();
    CountingLoader loader;
    ASSERT_TRUE(object->LoadLightWaveFromMemory(bytes.data(), bytes.size(), &loader));
    EXPECT_EQ(object->GetName(), "LoadedFromMemory");
    EXPECT_EQ(loader.m_made, 2);
    ASSERT_EQ(object->GetLayers().size(), 2u);

    const Res::ObjectLayer* first = object->FindLayer(7);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->m_name, "first");
    EXPECT_EQ(first->GetPointCount(), 5u);
    EXPECT_EQ(first->m_vertices[4].m_position[0], 2.0f);
    // Faces only: the curve is left out; the two-point face is kept as it is. Polygons come
    // grouped by material in order of first use: "Paint" (the quad and the untagged
    // two-point face, tag 0), then "Bare".
    const Res::PolygonContainer& polygons = first->m_polygons;
    ASSERT_EQ(polygons.GetPolygonCount(), 3u);
    EXPECT_EQ(polygons.GetPolygon(0).m_numVertices, 4u);
    EXPECT_EQ(polygons.GetPolygon(1).m_numVertices, 2u);
    EXPECT_EQ(polygons.GetPolygon(2).m_numVertices, 3u);
    EXPECT_EQ(std::vector<uint32_t>(polygons.GetIndices(2), polygons.GetIndices(2) + 3),
              (std::vector<uint32_t>{1, 4, 2}));
    EXPECT_EQ(first->m_boundsMax[2], 2.0f);
    // One part per material, consecutive runs of the triangle list, vertices mapped.
    ASSERT_EQ(first->m_meshes.size(), 2u);
    const Res::MeshGeometry& paintPart = *first->m_meshes[0]->m_meshGeometry;
    const Res::MeshGeometry& barePart = *first->m_meshes[1]->m_meshGeometry;
    EXPECT_EQ(first->m_meshes[0]->m_material, &object->GetSurfaces()[0]);
    EXPECT_EQ(first->m_materials, (std::vector<Res::Material*>{&object->GetSurfaces()[0], &object->GetSurfaces()[1]}));
    EXPECT_EQ(paintPart.m_numTriangles, 2u);
    EXPECT_EQ(paintPart.m_numPolygons, 2u);
    EXPECT_EQ(paintPart.m_vertexMap, (std::vector<uint32_t>{0, 1, 2, 3, 4}));
    EXPECT_EQ(barePart.m_firstTriangle, 2u);
    EXPECT_EQ(barePart.m_bufferIndex, 1u);
    EXPECT_EQ(barePart.m_vertexMap, (std::vector<uint32_t>{1, 4, 2}));
    EXPECT_EQ(barePart.m_polygonIndices, (std::vector<uint32_t>{0, 1, 2}));
    EXPECT_EQ(barePart.m_triangleIndices, (std::vector<uint32_t>{0, 1, 2}));
    EXPECT_EQ(first->m_meshes[1]->m_boundsMin[0], 1.0f);

    const Res::ObjectLayer* second = object->FindLayer(3);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->m_vertices[0].m_position[2], 5.0f);
    EXPECT_EQ(object->FindLayer(4), nullptr);

    // Surfaces keep their own names; tags and the loaded colour reach the records.
    ASSERT_EQ(object->GetSurfaces().size(), 2u);
    const Res::ObjectSurface& paint = object->GetSurfaces()[polygons.GetPolygon(0).m_material];
    EXPECT_EQ(paint.m_name, "Paint");
    EXPECT_FLOAT_EQ(paint.m_loadedMaterial.m_colour[0], 0.8f);
    EXPECT_FLOAT_EQ(paint.m_loadedMaterial.m_colour[2], 0.2f);
    EXPECT_EQ(paint.m_loadedMaterial.m_colour[3], 1.0f);
    EXPECT_EQ(paint.m_material.m_colour[1], paint.m_loadedMaterial.m_colour[1]);
    EXPECT_EQ(object->GetSurfaces()[polygons.GetPolygon(2).m_material].m_name, "Bare");
    object->Release();
}

// The object holds one reference on each material: the materials go with its last release,
// without a report, except one that another holder still keeps, which goes with that
// holder's release. Their addresses, which layers and meshes keep, stay while the list grows.
TEST(Object, EachMaterialGoesWithItsLastHolder)
{
    Orvane::Test::LogCapture log;
    const std::vector<uint8_t> bytes = TwoLayerObject();
    auto* object = new Res::Object();
    ASSERT_TRUE(object->LoadLightWaveFromMemory(bytes.data(), bytes.size(), nullptr));
    ASSERT_EQ(object->GetSurfaces().size(), 2u);
    Res::Material* paint = &object->GetSurfaces()[0];
    for (int i = 0; i < 40; ++i)
        object->GetSurfaces().emplace_back();
    object->GetSurfaces().resize(20);
    EXPECT_EQ(&object->GetSurfaces()[0], paint);
    EXPECT_EQ(object->FindLayer(7)->m_meshes[0]->m_material, paint);

    paint->AddRef();
    object->Release();
    EXPECT_EQ(paint->GetRefCount(), 1u);
    EXPECT_EQ(paint->m_name, "Paint");
    EXPECT_EQ(paint->Release(), 0u);
    EXPECT_FALSE(log.Contains("more then 0 references"));
}

TEST(Object, LayersListWeightMapsUVSetsAndMaterialGroups)
{
    LwoBuilder b;
    b.Tags({"Glass", "Metal"});
    b.Layer(0, "pot").Points({0, 0, 0, 1, 0, 0, 0, 1, 0});
    b.Begin("VMAP").ID("WGHT").U2(1).S0("Spout").VX(0).F4(1.0f).End();
    b.Begin("VMAP").ID("TXUV").U2(2).S0("Base").VX(0).F4(0.0f).F4(0.0f).End();
    b.Begin("VMAP").ID("WGHT").U2(1).S0("Lid").VX(1).F4(0.5f).End();
    for (const char* name : {"Second", "Third", "Fourth", "Fifth"})
        b.Begin("VMAP").ID("TXUV").U2(2).S0(name).VX(2).F4(1.0f).F4(1.0f).End();
    b.Faces({{0, 1, 2}, {0, 2, 1}, {1, 0, 2}});
    b.PolygonTags("SURF", {{0, 1}, {1, 0}, {2, 1}});
    const std::vector<uint8_t> bytes = b.Bytes();
    auto* object = new Res::Object();
    ASSERT_TRUE(object->LoadLightWaveFromMemory(bytes.data(), bytes.size(), nullptr));
    EXPECT_TRUE(object->GetPath().empty());
    object->SetPath("C:\\models\\pot.lwo");
    EXPECT_EQ(object->GetPath(), "C:\\models\\pot.lwo");
    const Res::ObjectLayer* layer = object->FindLayer(0);
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->m_weightMapNames, (std::vector<std::string>{"Spout", "Lid"}));
    // Per vertex (count, offset) into (map, weight) entries.
    ASSERT_EQ(layer->m_weightMapLists.size(), 3u);
    EXPECT_EQ(layer->m_weightMapLists[1].m_count, 1u);
    EXPECT_EQ(layer->m_weightMapLists[1].m_offset, 1u);
    EXPECT_EQ(layer->m_weightMapLists[2].m_count, 0u);
    ASSERT_EQ(layer->m_weightMapEntries.size(), 2u);
    EXPECT_EQ(layer->m_weightMapEntries[1].m_map, 1u);
    EXPECT_EQ(layer->m_weightMapEntries[1].m_weight, 0.5f);
    // The first four UV sets reach the polygons: vertex 2 lies at (1, 1) in each.
    EXPECT_TRUE(layer->m_polygons.HasUVSet(3));
    EXPECT_EQ(layer->m_polygons.GetUVs(0, 3)[4], 1.0f);
    // The first four UV sets in file order.
    EXPECT_EQ(layer->m_uvSetNames[0], "Base");
    EXPECT_EQ(layer->m_uvSetNames[3], "Fourth");
    // Surfaces in order of first use: "Metal" (1), then "Glass" (0).
    EXPECT_EQ(layer->CollectMaterialGroups(), (std::vector<int32_t>{1, 0}));

    // A material goes back to its settings as loaded.
    Res::Material& metal = object->GetSurfaces()[1];
    metal.m_material.m_colour[0] = 0.25f;
    metal.m_material.m_metallicness = 0.75f;
    metal.Reload();
    EXPECT_EQ(metal.m_material.m_colour[0], metal.m_loadedMaterial.m_colour[0]);
    EXPECT_EQ(metal.m_material.m_metallicness, metal.m_loadedMaterial.m_metallicness);
    object->Release();
}

TEST(Object, RefusesWhatIsNoLightWaveObjectAndKeepsTheReadersHook)
{
    const std::vector<uint8_t> good = TwoLayerObject();
    std::vector<uint8_t> otherType = good;
    otherType[11] = 'B'; // "LWOB"
    std::vector<uint8_t> notForm = good;
    notForm[0] = 'X';
    const std::vector<uint8_t> tiny(good.begin(), good.begin() + 8);
    auto* object = new Res::Object();
    ASSERT_TRUE(object->LoadLightWaveFromMemory(good.data(), good.size(), nullptr));
    Res::LwoFileAccess = &Orvane::Test::LwoMemoryFiles::Hook;
    for (const std::vector<uint8_t>* bytes : std::vector<const std::vector<uint8_t>*>{&otherType, &notForm, &tiny}) {
        EXPECT_FALSE(object->LoadLightWaveFromMemory(bytes->data(), bytes->size(), nullptr));
        EXPECT_TRUE(object->GetLayers().empty());
        EXPECT_TRUE(object->GetSurfaces().empty());
    }
    EXPECT_FALSE(object->LoadLightWaveFromMemory(nullptr, 100, nullptr));
    ASSERT_TRUE(object->LoadLightWaveFromMemory(good.data(), good.size(), nullptr));
    EXPECT_EQ(Res::LwoFileAccess, &Orvane::Test::LwoMemoryFiles::Hook);
    EXPECT_EQ(Res::LWLibAllocator::GetInstance(), nullptr);
    Res::LwoFileAccess = nullptr;
    object->Release();
}

TEST(Object, ReadsCutAndOverstatedFilesOnlyAsFarAsTheirBytesGo)
{
    const std::vector<uint8_t> good = TwoLayerObject();
    // Every cut of the file, and the form size claiming far more than there is.
    for (size_t size = 12; size < good.size(); size += 7) {
        SCOPED_TRACE(size);
        const std::vector<uint8_t> cut(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(size));
        auto* object = new Res::Object();
        EXPECT_TRUE(object->LoadLightWaveFromMemory(cut.data(), cut.size(), nullptr));
        for (const Res::ObjectLayer* layer : object->GetLayers())
            for (uint32_t p = 0; p < layer->m_polygons.GetPolygonCount(); ++p)
                for (uint32_t c = 0; c < layer->m_polygons.GetPolygon(p).m_numVertices; ++c)
                    EXPECT_LT(layer->m_polygons.GetIndices(p)[c], layer->GetPointCount());
        object->Release();
    }
    std::vector<uint8_t> overstated = good;
    overstated[4] = 0x7F;
    auto* object = new Res::Object();
    EXPECT_TRUE(object->LoadLightWaveFromMemory(overstated.data(), overstated.size(), nullptr));
    EXPECT_NE(object->FindLayer(3), nullptr);
    // Bytes past the form's end are not read: a form that ends before the second layer.
    std::vector<uint8_t> shortForm = good;
    const std::vector<uint8_t> marker = {'L', 'A', 'Y', 'R'};
    const auto second = std::search(good.begin() + 20, good.end(), marker.begin(), marker.end());
    const auto secondLayer = std::search(second + 4, good.end(), marker.begin(), marker.end());
    ASSERT_NE(secondLayer, good.end());
    const uint32_t formSize = static_cast<uint32_t>(secondLayer - good.begin()) - 8;
    for (int i = 0; i < 4; ++i)
        shortForm[4 + i] = static_cast<uint8_t>(formSize >> (24 - 8 * i));
    EXPECT_TRUE(object->LoadLightWaveFromMemory(shortForm.data(), shortForm.size(), nullptr));
    EXPECT_NE(object->FindLayer(7), nullptr);
    EXPECT_EQ(object->FindLayer(3), nullptr);
    object->Release();
}

} // namespace ObjectTests
