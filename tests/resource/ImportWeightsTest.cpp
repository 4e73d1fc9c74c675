#include "ImportTestSupport.h"
#include "LogCapture.h"
#include "resource/ObjectImportWeights.h"
#include "resource/ObjectLayer.h"

#include <gtest/gtest.h>

namespace Orvane::Test {

namespace {

// Points with weight blocks over named map records.
class WeightedPoints {
public:
    explicit WeightedPoints(uint32_t count) : m_points(count), m_blocks(count) {}

    Res::ImportMapRecord* Record(const std::string& name)
    {
        for (Res::ImportMapRecord& record : m_records)
            if (record.m_name == name)
                return &record;
        m_records.emplace_back().m_name = name;
        return &m_records.back();
    }
    void Weigh(uint32_t point, std::vector<std::pair<std::string, float>> weights)
    {
        Res::WeightBlock& block = m_blocks[point];
        block = Res::WeightBlock{};
        for (const auto& [name, weight] : weights)
            block.m_entries[block.m_count++] = {name.empty() ? nullptr : Record(name), weight, weight};
        m_points[point].m_weights = &block;
    }
    Res::ImportPoint* Points() { return m_points.data(); }
    Res::ImportPoint& Point(uint32_t i) { return m_points[i]; }
    uint32_t Count() const { return static_cast<uint32_t>(m_points.size()); }

private:
    std::vector<Res::ImportPoint> m_points;
    std::vector<Res::WeightBlock> m_blocks;
    std::deque<Res::ImportMapRecord> m_records;
};

void AddBones(Res::ObjectLayer& layer, std::vector<std::string> weightMaps)
{
    layer.m_bones.push_back(Res::BoneRecord{});
    for (const std::string& name : weightMaps) {
        Res::BoneRecord bone;
        bone.m_weightMapName = name;
        layer.m_bones.push_back(bone);
    }
}

} // namespace

TEST(ImportBoneTable, NamesFromPosition256OnAreReportedAndKept)
{
    WeightedPoints points(2);
    std::vector<std::string> names{""};
    for (int i = 1; i < 256; ++i)
        names.push_back("bone" + std::to_string(i));
    points.Weigh(0, {{"bone7", 0.5f}, {"", 0.5f}});
    points.Weigh(1, {{"extra", 1.0f}});
    LogCapture log;
    Res::BuildBoneTable(points.Count(), points.Points(), names, true);
    ASSERT_EQ(names.size(), 257u);
    EXPECT_EQ(names[256], "extra");
    auto records = log.Records();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].file, "ObjectLoadHelpers");
    EXPECT_EQ(records[0].expression, "0");
    EXPECT_EQ(records[0].text, "Error: max bones allowed per object exceeded");

    // Without additions a new name is only reported.
    log.Clear();
    points.Weigh(1, {{"other", 1.0f}});
    Res::BuildBoneTable(points.Count(), points.Points(), names, false);
    EXPECT_EQ(names.size(), 257u);
    records = log.Records();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].text, "Missing Bone");
}

TEST(ImportRetainedVertices, FourWeightsAVertexClampedAndNeverEmpty)
{
    WeightedPoints points(5);
    points.Weigh(0, {{"A", 0.7f}, {"B", 0.7f}});
    points.Weigh(1, {{"A", -1.0f}});
    points.Weigh(2, {{"A", 0.1f}, {"B", 0.2f}, {"C", 0.3f}, {"D", 0.4f}, {"E", 0.5f}});
    points.Weigh(3, {{"Unbound", 0.5f}});
    points.Point(0).m_position[1] = 3.0f;
    points.Point(0).m_pointNormal[0] = 1.0f;
    points.Point(0).m_growthTime = 0.5f;
    points.Point(0).m_discontinuousWeight = 0.25f;
    Res::MeshVertex instance{};
    instance.m_colour[0] = 1.0f;
    instance.m_colour[3] = 1.0f;
    points.Point(0).m_vertexInstances = &instance;
    Res::ObjectLayer layer;
    AddBones(layer, {"A", "B", "C", "D", "E"});
    HandlerRef handler;
    LogCapture log;
    Res::BuildRetainedVertexData(layer, points.Count(), points.Points(), *handler.handler);

    ASSERT_EQ(layer.m_vertices.size(), 5u);
    EXPECT_EQ(layer.m_numVertices, 5u);
    struct Expect {
        float weights[4];
        int16_t bones[4];
    } expected[] = {
        {{0.7f, 0.7f, 0, 0}, {1, 2, 0, 0}},
        {{1, 0, 0, 0}, {1, 0, 0, 0}},
        {{0.1f, 0.2f, 0.3f, 0.4f}, {1, 2, 3, 4}},
        {{0.5f, 0, 0, 0}, {-1, 0, 0, 0}},
        {{1, 0, 0, 0}, {0, 0, 0, 0}},
    };
    for (uint32_t i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        for (int j = 0; j < 4; ++j) {
            EXPECT_FLOAT_EQ(layer.m_vertices[i].m_boneWeights[j], expected[i].weights[j]);
            EXPECT_EQ(layer.m_vertices[i].m_boneIndices[j], expected[i].bones[j]);
        }
    }
    const Res::ObjectVertex& v0 = layer.m_vertices[0];
    EXPECT_EQ(v0.m_position[1], 3.0f);
    EXPECT_EQ(v0.m_normal[0], 1.0f);
    EXPECT_EQ(v0.m_colour, 0xFFFF0000u);
    EXPECT_EQ(v0.m_scalar, 0.5f);
    float discontinuous = 0.0f;
    std::memcpy(&discontinuous, &v0.m_subpatchWeight, sizeof(float));
    EXPECT_EQ(discontinuous, 0.25f);
    EXPECT_EQ(layer.m_vertices[4].m_colour, 0xFFFFFFFFu);
    EXPECT_EQ(layer.m_vertices[4].m_normal[2], 0.0f); // the point normal replaces (0, 0, 1)
    EXPECT_EQ(layer.m_vertices[4].m_scalar, -1.0f);

    auto records = log.Records();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].level, 1);
    EXPECT_EQ(records[0].expression, "");
    EXPECT_EQ(records[0].text, "Missing Bone");

    // The five weights are all in the weight-map data; the unweighted point has no entries.
    EXPECT_EQ(layer.m_weightMapNames, (std::vector<std::string>{"A", "B", "C", "D", "E", "Unbound"}));
    ASSERT_EQ(layer.m_weightMapLists.size(), 5u);
    EXPECT_EQ(layer.m_weightMapLists[2].m_count, 5u);
    EXPECT_EQ(layer.m_weightMapLists[2].m_offset, 3u);
    EXPECT_EQ(layer.m_weightMapEntries[7].m_map, 4u);
    EXPECT_FLOAT_EQ(layer.m_weightMapEntries[7].m_weight, 0.5f);
    EXPECT_EQ(layer.m_weightMapLists[4].m_count, 0u);
    EXPECT_EQ(layer.m_weightMapEntries.size(), 9u);

    // A second call finds the vertex array and changes nothing, silently.
    log.Clear();
    points.Point(0).m_position[1] = 9.0f;
    Res::BuildRetainedVertexData(layer, points.Count(), points.Points(), *handler.handler);
    EXPECT_EQ(layer.m_vertices[0].m_position[1], 3.0f);
    EXPECT_EQ(layer.m_weightMapEntries.size(), 9u);
    EXPECT_TRUE(log.Records().empty());
}

TEST(ImportRetainedVertices, NothingWithoutTheRetainOption)
{
    WeightedPoints points(1);
    Res::ObjectLayer layer;
    HandlerRef handler;
    handler.options.m_retainVertexData = 0;
    Res::BuildRetainedVertexData(layer, points.Count(), points.Points(), *handler.handler);
    EXPECT_TRUE(layer.m_vertices.empty());
}

TEST(ImportWeightMaps, MapsAreNumberedInOrderOfFirstAppearance)
{
    WeightedPoints points(3);
    points.Weigh(0, {{"B", 0.25f}, {"A", 0.5f}});
    points.Weigh(1, {{"A", 0.75f}, {"", 0.5f}, {"C", 1.0f}});
    Res::ObjectLayer layer;
    layer.BuildWeightMapData(points.Count(), points.Points());
    EXPECT_EQ(layer.m_weightMapNames, (std::vector<std::string>{"B", "A", "C"}));
    std::vector<std::pair<uint32_t, float>> entries;
    for (const Res::WeightMapEntry& entry : layer.m_weightMapEntries)
        entries.emplace_back(entry.m_map, entry.m_weight);
    EXPECT_EQ(entries, (std::vector<std::pair<uint32_t, float>>{{0, 0.25f}, {1, 0.5f}, {1, 0.75f}, {2, 1.0f}}));
    ASSERT_EQ(layer.m_weightMapLists.size(), 3u);
    EXPECT_EQ(layer.m_weightMapLists[1].m_count, 2u); // the entry without a record is left out
    EXPECT_EQ(layer.m_weightMapLists[1].m_offset, 2u);
    EXPECT_EQ(layer.m_weightMapLists[2].m_count, 0u);
    EXPECT_EQ(layer.m_weightMapLists[2].m_offset, 4u);

    LogCapture log;
    points.Weigh(2, {{"D", 1.0f}});
    layer.BuildWeightMapData(points.Count(), points.Points());
    EXPECT_EQ(layer.m_weightMapNames.size(), 3u);
    const auto records = log.Records();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].level, 1);
    EXPECT_EQ(records[0].text, "Weightmap data already inited?");
}

TEST(ImportWeightMaps, MoreThan1024DistinctMapsAreKept)
{
    WeightedPoints points(1100);
    for (uint32_t i = 0; i < points.Count(); ++i)
        points.Weigh(i, {{"map" + std::to_string(i), 1.0f}});
    Res::ObjectLayer layer;
    layer.BuildWeightMapData(points.Count(), points.Points());
    ASSERT_EQ(layer.m_weightMapNames.size(), 1100u);
    EXPECT_EQ(layer.m_weightMapNames[1099], "map1099");
    EXPECT_EQ(layer.m_weightMapEntries[1099].m_map, 1099u);
}

TEST(ImportBones, FindBoneByWeightMapIsExactAndNeverMatchesAnEmptyName)
{
    Res::ObjectLayer layer;
    AddBones(layer, {"Arm", "arm", "Arm"});
    EXPECT_EQ(layer.FindBoneByWeightMap("Arm"), 1);
    EXPECT_EQ(layer.FindBoneByWeightMap("arm"), 2);
    EXPECT_EQ(layer.FindBoneByWeightMap("ARM"), -1);
    EXPECT_EQ(layer.FindBoneByWeightMap(""), -1);
}

} // namespace Orvane::Test
