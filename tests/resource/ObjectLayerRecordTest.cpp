// The binary layer record: a full layer written and read back, the header's fields in
// place, the record's rules (material numbers against the object, weight maps only with
// entries, the point-level animation before the morphs), its refusals, and damaged records
// that must fail without reading outside the data or allocating what they claim.

#include "CpuLoaderHandler.h"
#include "LogCapture.h"
#include "resource/Object.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>
#include <string>

namespace Orvane::OrvaneResource {
namespace LayerRecordTests {

using Test::At;
using Test::Bytes;
using Test::ReadFrom;
using Test::Written;
using Test::CpuLoaderHandler;
using Test::CpuMorph;
using Test::LogCapture;
using Test::SetAt;

// Sizes of the parts of the full layer below.
constexpr size_t kHeader = 1384;
constexpr size_t kBone = 1100;
constexpr size_t kMaterials = 4;              // one layer material
constexpr size_t kMesh = 84 + 4 * (2 + 1 + 3); // A 2, B 1, C 3
constexpr size_t kVertices = 4 * 64;
constexpr size_t kCorners = 10;
constexpr size_t kPolygons = 3 * 8 + kCorners * (4 + 12 + 16 + 3 * 8);
constexpr size_t kWeights = 2 * 1024 + 3 * 8 + 4 * 8;
constexpr size_t kMorph = 516 + 4 * 16;
constexpr size_t kAtCorners = kHeader + kBone + kMaterials + kMesh + kVertices + 3 * 8;
constexpr size_t kAtRanges = kHeader + kBone + kMaterials + kMesh + kVertices + kPolygons + 2 * 1024 + 3 * 8;

struct LayerRecordFixture : testing::Test {
    LayerRecordFixture()
    {
        m_object->GetSurfaces().resize(3);
        m_object->GetSurfaces()[1].m_name = "Paint";
    }
    ~LayerRecordFixture() override { m_object->Release(); }

    Material& Surface(size_t i) { return m_object->GetSurfaces()[i]; }

    // Four vertices, a quad and two triangles with three named UV sets, one part, a bone,
    // two weight maps and a morph.
    void Fill(ObjectLayer& layer)
    {
        layer.m_name = "Hull layer";
        layer.m_number = 3;
        layer.m_pivot[0] = 1.0f;
        layer.m_pivot[2] = -3.0f;
        layer.m_numVertices = 4;
        layer.m_vertices.resize(4);
        for (uint32_t v = 0; v < 4; ++v) {
            ObjectVertex& vertex = layer.m_vertices[v];
            vertex.m_position[0] = static_cast<float>(v);
            vertex.m_position[1] = static_cast<float>(v * 2);
            vertex.m_colour = 0xFF102030u + v;
            vertex.m_scalar = 0.5f;
            vertex.m_boneWeights[0] = 1.0f;
            vertex.m_boneIndices[0] = 0;
        }
        const std::string setNames[3] = {"first map", "second map", "third map"};
        for (uint32_t set = 0; set < 3; ++set) {
            layer.m_polygons.AddUVSet(set);
            layer.m_uvSetNames[set] = setNames[set];
        }
        const int32_t channels[4] = {2, 1, 0, 3};
        std::memcpy(layer.m_textureChannelSets, channels, sizeof channels);
        // The third polygon's material is not in the object: it reads back as none.
        const uint32_t corners[3][4] = {{0, 1, 2, 3}, {1, 2, 3, 0}, {0, 2, 3, 0}};
        const uint32_t sizes[3] = {4, 3, 3};
        const int32_t materials[3] = {2, -1, 7};
        for (uint32_t p = 0; p < 3; ++p) {
            const uint32_t at = layer.m_polygons.AddPolygon(sizes[p], materials[p]);
            for (uint32_t c = 0; c < sizes[p]; ++c) {
                layer.m_polygons.GetIndices(at)[c] = corners[p][c];
                layer.m_polygons.GetNormals(at)[c * 3 + 2] = 1.0f;
                layer.m_polygons.GetTangents(at)[c * 4] = static_cast<float>(p);
                for (uint32_t set = 0; set < 3; ++set)
                    layer.m_polygons.GetUVs(at, set)[c * 2] = static_cast<float>(set * 10 + c);
            }
        }
        auto* mesh = new Mesh();
        mesh->m_layer = &layer;
        mesh->m_material = &Surface(1);
        mesh->m_boundsMin[0] = -2.0f;
        mesh->m_boundsMax[1] = 5.0f;
        mesh->m_meshGeometry = new MeshGeometry();
        mesh->m_meshGeometry->m_vertexMap = {0, 1};
        mesh->m_meshGeometry->m_polygonSizes = {3};
        mesh->m_meshGeometry->m_polygonIndices = {0, 1, 0};
        mesh->m_meshGeometry->m_numTriangles = 1;
        layer.m_meshes.push_back(mesh);
        layer.AddMaterial(&Surface(1));

        BoneRecord bone;
        bone.m_name = "Spine";
        bone.m_weightMapName = "SpineWeight";
        bone.m_bindMatrix[12] = 4.0f;
        bone.m_extra[2] = 0.25f;
        layer.m_bones.push_back(bone);

        layer.m_weightMapNames = {"SpineWeight", "Other"};
        layer.m_weightMapEntries = {{0, 1.0f}, {0, 0.5f}, {1, 0.5f}};
        layer.m_weightMapLists = {{1, 0}, {2, 1}, {0, 3}, {0, 3}};

        auto* morph = new CpuMorph();
        morph->m_name = "Smile";
        morph->m_pointCount = 4;
        morph->m_points.assign(16, 0.0f);
        morph->m_points[15] = 1.0f;
        layer.m_morphs.push_back(morph);
    }

    Bytes Write(const ObjectLayer& layer)
    {
        return Written([&](Core::Stream& s) { layer.WriteRecord(s); });
    }

    Bytes FullRecord()
    {
        ObjectLayer layer(m_object);
        Fill(layer);
        return Write(layer);
    }

    // Reads the bytes into a fresh layer of the object.
    bool Read(Bytes& bytes, std::unique_ptr<ObjectLayer>& layer, Core::MemStream* streamOut = nullptr)
    {
        layer = std::make_unique<ObjectLayer>(m_object);
        Core::MemStream local;
        Core::MemStream& stream = streamOut ? *streamOut : local;
        ReadFrom(stream, bytes);
        return layer->ReadRecord(stream, m_handler);
    }

    Object* m_object = new Object();
    CpuLoaderHandler m_handler;
};

TEST_F(LayerRecordFixture, AFullLayerRoundTrips)
{
    Bytes bytes = FullRecord();
    ASSERT_EQ(bytes.size(), kHeader + kBone + kMaterials + kMesh + kVertices + kPolygons + kWeights + kMorph);
    EXPECT_EQ(At<int32_t>(bytes, 0), 1001);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes.data() + 4)), "Hull layer");
    EXPECT_EQ(At<uint32_t>(bytes, 304), 3u);  // polygons
    EXPECT_EQ(At<uint32_t>(bytes, 312), 10u); // corners
    EXPECT_EQ(At<uint32_t>(bytes, 316), 3u);  // UV sets
    EXPECT_EQ(At<int32_t>(bytes, 356), 3);    // all four channel sets are written
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes.data() + 360 + 512)), "third map");
    EXPECT_EQ(At<int32_t>(bytes, kHeader + kBone), 1); // the layer's material, "Paint"
    // The out-of-range polygon material is written as -1.
    EXPECT_EQ(At<int32_t>(bytes, kAtCorners - 4), -1);

    std::unique_ptr<ObjectLayer> layer;
    Core::MemStream stream;
    LogCapture log;
    ASSERT_TRUE(Read(bytes, layer, &stream));
    EXPECT_TRUE(log.Records().empty());
    EXPECT_EQ(stream.Tell(), bytes.size());

    EXPECT_EQ(layer->m_name, "Hull layer");
    EXPECT_EQ(layer->m_number, 3);
    EXPECT_EQ(layer->m_pivot[2], -3.0f);
    EXPECT_EQ(layer->GetPointCount(), 4u);
    ASSERT_EQ(layer->m_vertices.size(), 4u);
    EXPECT_EQ(layer->m_vertices[3].m_position[1], 6.0f);
    EXPECT_EQ(layer->m_vertices[2].m_colour, 0xFF102032u);
    EXPECT_EQ(layer->m_vertices[1].m_boneIndices[0], 0);

    // UV sets: three, names in full, channel indices of those three.
    for (uint32_t set = 0; set < 3; ++set)
        EXPECT_TRUE(layer->m_polygons.HasUVSet(set)) << set;
    EXPECT_FALSE(layer->m_polygons.HasUVSet(3));
    EXPECT_EQ(layer->m_uvSetNames[0], "first map");
    EXPECT_EQ(layer->m_uvSetNames[2], "third map");
    EXPECT_EQ(layer->m_textureChannelSets[0], 2);
    EXPECT_EQ(layer->m_textureChannelSets[1], 1);
    EXPECT_EQ(layer->m_textureChannelSets[2], 0);
    EXPECT_EQ(layer->m_textureChannelSets[3], 0);

    const PolygonContainer& polygons = layer->m_polygons;
    ASSERT_EQ(polygons.GetPolygonCount(), 3u);
    EXPECT_EQ(polygons.GetPolygon(0).m_numVertices, 4u);
    EXPECT_EQ(polygons.GetPolygon(0).m_material, 2);
    EXPECT_EQ(polygons.GetPolygon(1).m_material, -1);
    EXPECT_EQ(polygons.GetPolygon(2).m_material, -1);
    EXPECT_EQ(polygons.GetIndices(1)[0], 1u);
    EXPECT_EQ(polygons.GetIndices(2)[1], 2u);
    EXPECT_EQ(polygons.GetNormals(2)[2], 1.0f);
    EXPECT_EQ(polygons.GetTangents(2)[0], 2.0f);
    EXPECT_EQ(polygons.GetUVs(2, 2)[4], 22.0f);

    ASSERT_EQ(layer->m_meshes.size(), 1u);
    EXPECT_EQ(layer->m_meshes[0]->m_layer, layer.get());
    EXPECT_EQ(layer->m_meshes[0]->m_material, &Surface(1));
    EXPECT_EQ(layer->m_meshes[0]->m_meshGeometry->m_polygonIndices, (std::vector<uint32_t>{0, 1, 0}));
    EXPECT_EQ(layer->m_materials, (std::vector<Material*>{&Surface(1)}));

    ASSERT_EQ(layer->m_bones.size(), 1u);
    EXPECT_EQ(layer->m_bones[0].m_name, "Spine");
    EXPECT_EQ(layer->m_bones[0].m_weightMapName, "SpineWeight");
    EXPECT_EQ(layer->m_bones[0].m_bindMatrix[12], 4.0f);
    EXPECT_EQ(layer->m_bones[0].m_bindMatrix[15], 1.0f);
    EXPECT_EQ(layer->m_bones[0].m_extra[2], 0.25f);
    EXPECT_EQ(layer->m_bones[0].m_boneNode, nullptr);

    EXPECT_EQ(layer->GetWeightMapNames(), (std::vector<std::string>{"SpineWeight", "Other"}));
    ASSERT_EQ(layer->m_weightMapEntries.size(), 3u);
    EXPECT_EQ(layer->m_weightMapEntries[2].m_map, 1u);
    EXPECT_EQ(layer->m_weightMapEntries[1].m_weight, 0.5f);
    ASSERT_EQ(layer->m_weightMapLists.size(), 4u);
    EXPECT_EQ(layer->m_weightMapLists[1].m_count, 2u);
    EXPECT_EQ(layer->m_weightMapLists[1].m_offset, 1u);

    ASSERT_EQ(layer->m_morphs.size(), 1u);
    EXPECT_EQ(layer->m_morphs[0]->m_name, "Smile");
    EXPECT_EQ(layer->m_morphs[0]->m_pointCount, 4u);
    EXPECT_EQ(layer->m_morphs[0]->m_points[15], 1.0f);
    EXPECT_EQ(layer->m_pointLevelAnimation, nullptr);
    EXPECT_EQ(m_handler.m_made, (std::vector<std::string>{"morph"}));

    // Writing the read layer gives the same bytes, but for the fourth channel set (only the
    // recorded sets' are read) and the part's geometry id (a new geometry's).
    Bytes again = Write(*layer);
    ASSERT_EQ(again.size(), bytes.size());
    EXPECT_EQ(At<int32_t>(again, 356), 0);
    EXPECT_EQ(At<uint32_t>(again, kHeader + kBone + kMaterials + 36), layer->m_meshes[0]->m_meshGeometry->m_uniqueId);
    for (const size_t at : {size_t(356), kHeader + kBone + kMaterials + 36})
        SetAt<uint32_t>(again, at, At<uint32_t>(bytes, at));
    EXPECT_EQ(again, bytes);
}

TEST_F(LayerRecordFixture, FinaliseGivesAnEmptyLayerTheInvertedBox)
{
    ObjectLayer layer(m_object);
    layer.Finalise();
    for (int axis = 0; axis < 3; ++axis) {
        EXPECT_EQ(layer.m_boundsMin[axis], 100000.0f);
        EXPECT_EQ(layer.m_boundsMax[axis], -100000.0f);
    }
}

TEST_F(LayerRecordFixture, AMaterialTheObjectDoesNotListIsRefusedOnReading)
{
    Material stray;
    ObjectLayer layer(m_object);
    layer.AddMaterial(&stray);
    layer.AddMaterial(&stray); // once only
    Bytes bytes = Write(layer);
    ASSERT_EQ(bytes.size(), kHeader + 4);
    EXPECT_EQ(At<int32_t>(bytes, kHeader), -1);

    std::unique_ptr<ObjectLayer> read;
    LogCapture log;
    EXPECT_FALSE(Read(bytes, read));
    ASSERT_EQ(log.Records().size(), 1u);
    EXPECT_EQ(log.Records()[0].level, 1);
    EXPECT_EQ(log.Records()[0].file, "ObjectLayer");
    EXPECT_EQ(log.Records()[0].expression, "");
    EXPECT_EQ(log.Records()[0].text, "Invalid submaterial index.");
}

TEST_F(LayerRecordFixture, AnotherVersionIsRefusedAfterTheHeader)
{
    Bytes bytes = FullRecord();
    SetAt<int32_t>(bytes, 0, 1000);
    std::unique_ptr<ObjectLayer> layer;
    Core::MemStream stream;
    LogCapture log;
    EXPECT_FALSE(Read(bytes, layer, &stream));
    EXPECT_EQ(stream.Tell(), kHeader);
    ASSERT_EQ(log.Records().size(), 1u);
    EXPECT_EQ(log.Records()[0].level, 1);
    EXPECT_EQ(log.Records()[0].file, "ObjectLayer");
    EXPECT_EQ(log.Records()[0].text, "Bad version on object layer.");
    EXPECT_TRUE(layer->m_name.empty());
    EXPECT_TRUE(layer->m_meshes.empty());
}

TEST_F(LayerRecordFixture, VerticesWithoutPolygonsComeBackWithoutAPolygonStore)
{
    ObjectLayer layer(m_object);
    layer.m_numVertices = 2;
    layer.m_vertices.resize(2);
    layer.m_vertices[1].m_position[2] = 7.0f;
    Bytes bytes = Write(layer);
    EXPECT_EQ(bytes.size(), kHeader + 2 * 64);
    std::unique_ptr<ObjectLayer> read;
    ASSERT_TRUE(Read(bytes, read));
    ASSERT_EQ(read->m_vertices.size(), 2u);
    EXPECT_EQ(read->m_vertices[1].m_position[2], 7.0f);
    EXPECT_EQ(read->m_polygons.GetPolygonCount(), 0u);
    EXPECT_EQ(read->m_polygons.GetCornerCount(), 0u);
}

TEST_F(LayerRecordFixture, WeightMapsGoWithTheirEntriesOnly)
{
    ObjectLayer layer(m_object);
    layer.m_numVertices = 1;
    layer.m_vertices.resize(1);
    layer.m_weightMapNames = {"Orphan"};
    Bytes bytes = Write(layer);
    EXPECT_EQ(bytes.size(), kHeader + 64);
    EXPECT_EQ(At<uint32_t>(bytes, 328), 0u);
    EXPECT_EQ(At<uint32_t>(bytes, 332), 0u);
    std::unique_ptr<ObjectLayer> read;
    ASSERT_TRUE(Read(bytes, read));
    EXPECT_TRUE(read->GetWeightMapNames().empty());
    EXPECT_TRUE(read->m_weightMapLists.empty());
}

TEST_F(LayerRecordFixture, TheAnimationIsMadeThroughTheHandlerBeforeTheMorphs)
{
    ObjectLayer layer(m_object);
    auto* animation = new PointLevelAnimation();
    animation->m_pointCount = 2;
    animation->m_frameCount = 1;
    animation->m_frameTimes = {0.25f};
    animation->m_positions = {1, 2, 3, 4, 5, 6};
    layer.m_pointLevelAnimation = animation;
    // A morph without points is only its header.
    auto* morph = new CpuMorph();
    morph->m_name = std::string(600, 'm'); // cut to 511 characters
    layer.m_morphs.push_back(morph);
    Bytes bytes = Write(layer);
    EXPECT_EQ(At<uint32_t>(bytes, 340), 1u);
    ASSERT_EQ(bytes.size(), kHeader + (32 + 24 + 4) + 516);
    EXPECT_EQ(bytes[kHeader + 60 + 510], 'm');
    EXPECT_EQ(bytes[kHeader + 60 + 511], 0);

    std::unique_ptr<ObjectLayer> read;
    ASSERT_TRUE(Read(bytes, read));
    EXPECT_EQ(m_handler.m_made, (std::vector<std::string>{"animation", "morph"}));
    ASSERT_NE(read->m_pointLevelAnimation, nullptr);
    EXPECT_EQ(read->m_pointLevelAnimation->m_positions, animation->m_positions);
    EXPECT_EQ(read->m_pointLevelAnimation->m_frameTimes, animation->m_frameTimes);
    ASSERT_EQ(read->m_morphs.size(), 1u);
    EXPECT_EQ(read->m_morphs[0]->m_name, std::string(511, 'm'));
    EXPECT_TRUE(read->m_morphs[0]->m_points.empty());
}

TEST_F(LayerRecordFixture, NamesAreCutToTheirFields)
{
    ObjectLayer layer(m_object);
    layer.m_name = std::string(300, 'n');
    layer.m_uvSetNames[3] = std::string(300, 'u');
    Bytes bytes = Write(layer);
    // The layer name fills its 256 bytes without a terminator; a set name keeps one.
    EXPECT_EQ(bytes[4 + 255], 'n');
    EXPECT_EQ(bytes[360 + 3 * 256 + 254], 'u');
    EXPECT_EQ(bytes[360 + 3 * 256 + 255], 0);
    std::unique_ptr<ObjectLayer> read;
    ASSERT_TRUE(Read(bytes, read));
    EXPECT_EQ(read->m_name, std::string(256, 'n'));
}

// Every cut of the record fails cleanly (the stream reads an exactly sized copy, so the
// sanitizer build catches any access past it), and no mutation leads a reader astray.
TEST_F(LayerRecordFixture, TruncatedRecordsFailAndMutatedOnesStayInsideTheirArrays)
{
    const Bytes whole = FullRecord();
    LogCapture quiet;
    for (size_t length = 0; length < whole.size(); length += 3) {
        SCOPED_TRACE(length);
        Bytes bytes(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(length));
        std::unique_ptr<ObjectLayer> layer;
        EXPECT_FALSE(Read(bytes, layer));
    }
    // Mutated copies either fail or give a layer whose indices all land inside its arrays.
    std::mt19937 random(20261217);
    for (int round = 0; round < 400; ++round) {
        SCOPED_TRACE(round);
        Bytes bytes = whole;
        for (int change = 0; change < 1 + round % 6; ++change)
            bytes[random() % bytes.size()] = static_cast<uint8_t>(random());
        std::unique_ptr<ObjectLayer> layer;
        if (!Read(bytes, layer))
            continue;
        const PolygonContainer& polygons = layer->m_polygons;
        for (uint32_t p = 0; p < polygons.GetPolygonCount(); ++p)
            for (uint32_t c = 0; c < polygons.GetPolygon(p).m_numVertices; ++c)
                ASSERT_LT(polygons.GetIndices(p)[c], layer->m_vertices.size());
        for (const WeightMapList& range : layer->m_weightMapLists)
            ASSERT_LE(uint64_t(range.m_offset) + range.m_count, layer->m_weightMapEntries.size());
    }
}

TEST_F(LayerRecordFixture, CountsAndStoredIndicesAreChecked)
{
    const char* const truncated = "Object layer record is truncated.";
    const char* const outOfRange = "Object layer record holds an index out of range.";
    struct Case {
        const char* name;
        size_t offset;
        uint32_t value;
        const char* message;
    };
    const Case cases[] = {
        {"five UV sets", 316, 5, outOfRange},
        {"corner past the vertices", kAtCorners, 4, outOfRange},
        {"weight range past the entries", kAtRanges + 4, 3, outOfRange},
        {"huge bone count", 324, 0xFFFFFFFFu, truncated},
        {"huge mesh count", 300, 0xFFFFFFFFu, truncated},
        {"huge vertex count", 308, 0x10000000u, truncated},
        {"huge corner count", 312, 0xFFFFFFFFu, truncated},
        {"huge weight entry count", 328, 0xFFFFFFFFu, truncated},
        {"huge weight map count", 332, 0xFFFFFFFFu, truncated},
        {"huge morph count", 336, 0xFFFFFFFFu, truncated},
        {"huge morph point count", kHeader + kBone + kMaterials + kMesh + kVertices + kPolygons + kWeights + 512,
         0xFFFFFFFFu, truncated},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes bytes = FullRecord();
        SetAt<uint32_t>(bytes, c.offset, c.value);
        std::unique_ptr<ObjectLayer> layer;
        LogCapture log;
        EXPECT_FALSE(Read(bytes, layer));
        EXPECT_TRUE(log.Contains(c.message));
    }

    // Polygons claiming more corners than the record holds: the designed assertion, then
    // the record is refused rather than read past its corner arrays.
    Bytes bytes = FullRecord();
    SetAt<uint32_t>(bytes, kAtCorners - 8, 9); // the third polygon's corner count
    std::unique_ptr<ObjectLayer> layer;
    LogCapture log;
    EXPECT_FALSE(Read(bytes, layer));
    bool asserted = false;
    for (const auto& record : log.Records())
        asserted = asserted || (record.level == 2 && record.expression == "offset == header.m_numVertexIndices");
    EXPECT_TRUE(asserted);

    // Fewer corners claimed than held: the assertion, and the layer is kept.
    bytes = FullRecord();
    SetAt<uint32_t>(bytes, kAtCorners - 8, 2);
    log.Clear();
    EXPECT_TRUE(Read(bytes, layer));
    ASSERT_EQ(log.Records().size(), 1u);
    EXPECT_EQ(log.Records()[0].level, 2);
    EXPECT_EQ(log.Records()[0].file, "ObjectLayer");
    EXPECT_EQ(log.Records()[0].expression, "offset == header.m_numVertexIndices");
    EXPECT_EQ(layer->m_polygons.GetPolygon(2).m_numVertices, 2u);
}

} // namespace LayerRecordTests
} // namespace Orvane::OrvaneResource
