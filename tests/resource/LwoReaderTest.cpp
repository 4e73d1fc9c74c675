// Reading LightWave objects: layers, points, polygons, tags, vertex maps, the derived
// data and the bounds on malformed files.

#include "LwoTestSupport.h"

#include "LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace Orvane::OrvaneResource {
namespace {

using ::Orvane::Test::LwoBuilder;
using ::Orvane::Test::LwoRead;

TEST(LwoReaderTest, HookAndArenaAreRequired)
{
    LWLibAllocator arena;
    LwoFile* file = nullptr;
    LwoFileAccess = nullptr;
    EXPECT_FALSE(ReadLwoFile("\\a.lwo", &file));
    LwoFileAccess = [](const char*, int32_t, uint8_t**, uint32_t*) { return false; };
    EXPECT_FALSE(ReadLwoFile("\\a.lwo", &file));
    EXPECT_EQ(file, nullptr);
    LwoFileAccess = nullptr;
}

TEST(LwoReaderTest, ReadWithoutArenaIsRefused)
{
    ::Orvane::Test::LogCapture log;
    ::Orvane::Test::LwoMemoryFiles::Bytes() = LwoBuilder().Bytes();
    LwoFileAccess = &::Orvane::Test::LwoMemoryFiles::Hook;
    LwoFile* file = nullptr;
    EXPECT_FALSE(ReadLwoFile("\\a.lwo", &file));
    LwoFileAccess = nullptr;
    EXPECT_EQ(::Orvane::Test::LwoMemoryFiles::Acquired(), 0);
    ASSERT_EQ(log.Records().size(), 1u);
    EXPECT_EQ(log.Records()[0].expression, "LWLibAllocator::GetInstance()");
}

TEST(LwoReaderTest, FileWithoutLayerChunkHasOneLayer)
{
    LwoRead read(LwoBuilder().Points({0, 0, 0, 1, 0, 0, 0, 1, 0}).Faces({{0, 1, 2}}).Bytes());
    ASSERT_TRUE(read.Ok());
    EXPECT_EQ(::Orvane::Test::LwoMemoryFiles::Acquired(), 0); // released
    LwoFile* file = read.File();
    EXPECT_STREQ(file->m_fileName, "\\objects\\test.lwo");
    EXPECT_EQ(file->m_layerCount, 1);
    LwoLayer* layer = file->m_layers;
    EXPECT_EQ(layer->m_next, nullptr);
    EXPECT_EQ(layer->m_pointCount, 3);
    EXPECT_EQ(layer->m_polygonCount, 1);
    EXPECT_EQ(layer->m_polygons[0].m_type, LwoId("FACE"));
    // No tags: the polygon has no surface.
    EXPECT_EQ(layer->m_polygons[0].m_surface, nullptr);
    EXPECT_EQ(file->m_surfaceCount, 0);
}

TEST(LwoReaderTest, LayersTakeTheirChunkFields)
{
    LwoBuilder b;
    b.Layer(0, "first");
    b.Begin("LAYR").U2(7).U2(1).F4s({1, 2, 3}).S0("child").U2(0).End();
    b.Points({5, 5, 5});
    LwoRead read(b.Bytes());
    LwoFile* file = read.File();
    ASSERT_EQ(file->m_layerCount, 2);
    EXPECT_STREQ(read.Layer(0)->m_name, "first");
    EXPECT_EQ(read.Layer(0)->m_parent, -1);
    EXPECT_EQ(read.Layer(0)->m_pointCount, 0);
    LwoLayer* child = read.Layer(1);
    EXPECT_EQ(child->m_number, 7);
    EXPECT_EQ(child->m_flags, 1u);
    EXPECT_EQ(child->m_pivot[2], 3.0f);
    EXPECT_EQ(child->m_parent, 0);
    EXPECT_EQ(child->m_pointCount, 1);
}

TEST(LwoReaderTest, SecondPointChunkOffsetsTheNextPolygons)
{
    LwoBuilder b;
    b.Points({0, 0, 0, 1, 0, 0, 0, 1, 0});
    b.Faces({{0, 1, 2}});
    b.Points({0, 0, 1, 1, 0, 1, 0, 1, 1});
    b.Faces({{0, 1, 2}, {2, 1, 0}});
    LwoRead read(b.Bytes());
    LwoLayer* layer = read.Layer();
    ASSERT_EQ(layer->m_pointCount, 6);
    EXPECT_EQ(layer->m_pointOffset, 3);
    EXPECT_EQ(layer->m_points[4].m_position[0], 1.0f);
    EXPECT_EQ(layer->m_points[4].m_position[2], 1.0f);
    ASSERT_EQ(layer->m_polygonCount, 3);
    EXPECT_EQ(layer->m_polygonOffset, 1);
    EXPECT_EQ(layer->m_cornerCount, 9);
    EXPECT_EQ(layer->m_polygons[0].m_corners[2].m_point, 2);
    EXPECT_EQ(layer->m_polygons[1].m_corners[0].m_point, 3);
    EXPECT_EQ(layer->m_polygons[2].m_corners[0].m_point, 5);
    // Slices stay contiguous after the corner array grew.
    EXPECT_EQ(layer->m_polygons[0].m_corners, layer->m_corners);
    EXPECT_EQ(layer->m_polygons[2].m_corners, layer->m_corners + 6);
    // One run per chunk, newest first, each pointing at its polygons in the final array.
    ASSERT_NE(layer->m_runs, nullptr);
    EXPECT_EQ(layer->m_runs->m_firstPolygon, 1u);
    EXPECT_EQ(layer->m_runs->m_polygonCount, 2);
    EXPECT_EQ(layer->m_runs->m_polygons, layer->m_polygons + 1);
    ASSERT_NE(layer->m_runs->m_next, nullptr);
    EXPECT_EQ(layer->m_runs->m_next->m_polygons, layer->m_polygons);
    // Points list the polygons using them.
    ASSERT_EQ(layer->m_points[3].m_polygonCount, 2);
    EXPECT_EQ(layer->m_points[3].m_polygons[0], 1);
    EXPECT_EQ(layer->m_points[3].m_polygons[1], 2);
}

TEST(LwoReaderTest, VertexCountWordCarriesFlags)
{
    LwoBuilder b;
    b.Points({0, 0, 0, 1, 0, 0, 0, 1, 0});
    b.Begin("POLS").ID("CURV").U2(0x8003).VX(0).VX(1).VX(2).End();
    LwoRead read(b.Bytes());
    const LwoPolygon& polygon = read.Layer()->m_polygons[0];
    EXPECT_EQ(polygon.m_flags, 0x8000u);
    EXPECT_EQ(polygon.m_cornerCount, 3);
    EXPECT_EQ(polygon.m_type, LwoId("CURV"));
    EXPECT_EQ(read.Layer()->m_polygonType, LwoId("CURV"));
}

TEST(LwoReaderTest, ZeroBoundingBoxIsComputedOtherStands)
{
    {
        LwoBuilder b;
        b.Points({-1, 2, 3, 4, -5, 6});
        b.Begin("BBOX").F4s({0, 0, 0, 0, 0, 0}).End();
        LwoRead read(b.Bytes());
        const float* box = read.Layer()->m_boundingBox;
        const std::vector<float> got(box, box + 6);
        EXPECT_EQ(got, (std::vector<float>{-1, -5, 3, 4, 2, 6}));
    }
    {
        LwoBuilder b;
        b.Points({-1, 2, 3, 4, -5, 6});
        b.Begin("BBOX").F4s({0, 0, 0, 9, 0, 0}).End();
        LwoRead read(b.Bytes());
        const float* box = read.Layer()->m_boundingBox;
        EXPECT_EQ(std::vector<float>(box, box + 6), (std::vector<float>{0, 0, 0, 9, 0, 0}));
    }
}

TEST(LwoReaderTest, PolygonNormalFollowsFirstSecondAndLastCorners)
{
    LwoBuilder b;
    b.Points({0, 0, 0, 2, 0, 0, 2, 2, 0, 0, 2, 0});
    b.Faces({{0, 1, 2, 3}, {0, 1}});
    LwoRead read(b.Bytes());
    const LwoPolygon* polygons = read.Layer()->m_polygons;
    EXPECT_EQ(polygons[0].m_normal[0], 0.0f);
    EXPECT_EQ(polygons[0].m_normal[1], 0.0f);
    EXPECT_EQ(polygons[0].m_normal[2], 1.0f);
    EXPECT_EQ(polygons[1].m_normal[2], 0.0f);
}

TEST(LwoReaderTest, TagsWithoutSurfaceGetDefaultSurfaces)
{
    LwoBuilder b;
    b.Tags({"Plain", "Paint"});
    b.Points({0, 0, 0, 1, 0, 0, 0, 1, 0});
    b.Faces({{0, 1, 2}, {2, 1, 0}, {0, 2, 1}});
    b.PolygonTags("SURF", {{1, 1}, {2, 5}});
    b.Begin("SURF").S0("Paint").S0("").Sub("DIFF").F4(0.25f).VX(0).EndSub().End();
    b.Begin("SURF").S0("Paint").S0("").Sub("DIFF").F4(0.5f).VX(0).EndSub().End();
    LwoRead read(b.Bytes(), "\\m\\car.lwo");
    LwoFile* file = read.File();
    EXPECT_EQ(file->m_surfaceCount, 3);

    LwoSurface* plain = read.Surface("car.Plain");
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->m_colour.m_value[0], 0.78431f);
    EXPECT_EQ(plain->m_colour.m_value[1], 0.78431f);
    EXPECT_EQ(plain->m_colour.m_value[2], 0.78431f);
    EXPECT_EQ(plain->m_diffuse.m_value[0], 1.0f);
    EXPECT_EQ(plain->m_glossiness.m_value[0], 0.4f);
    EXPECT_EQ(plain->m_bump.m_value[0], 1.0f);
    EXPECT_EQ(plain->m_refractionIndex.m_value[0], 1.0f);
    EXPECT_EQ(plain->m_sides, 1);
    EXPECT_EQ(plain->m_specularity.m_value[0], 0.0f);
    EXPECT_EQ(plain->m_smoothingAngle, 0.0f);

    // Of two surfaces with one name the later serves the tag.
    const LwoPolygon* polygons = read.Layer()->m_polygons;
    EXPECT_EQ(polygons[0].m_surface, plain); // no PTAG: tag 0
    ASSERT_NE(polygons[1].m_surface, nullptr);
    EXPECT_STREQ(polygons[1].m_surface->m_name, "car.Paint");
    EXPECT_EQ(polygons[1].m_surface->m_diffuse.m_value[0], 0.5f);
    // A tag index beyond the tags gives no surface.
    EXPECT_EQ(polygons[2].m_surfaceIndex, 5);
    EXPECT_EQ(polygons[2].m_surface, nullptr);
}

TEST(LwoReaderTest, TagsOfALaterChunkAreOffset)
{
    LwoBuilder b;
    b.Tags({"A"});
    b.Tags({"B", "C"});
    b.Points({0, 0, 0, 1, 0, 0, 0, 1, 0});
    b.Faces({{0, 1, 2}, {0, 1, 2}});
    b.PolygonTags("SURF", {{1, 1}});
    b.PolygonTags("PART", {{0, 0}});
    b.PolygonTags("SMGP", {{1, 0}});
    b.PolygonTags("COLR", {{0, 1}});
    LwoRead read(b.Bytes(), "x.lwo");
    LwoFile* file = read.File();
    EXPECT_EQ(file->m_tagCount, 3);
    EXPECT_EQ(file->m_tagOffset, 1);
    const LwoPolygon* polygons = read.Layer()->m_polygons;
    EXPECT_STREQ(polygons[1].m_surface->m_name, "x.C");
    EXPECT_EQ(polygons[0].m_part, 1);
    EXPECT_EQ(polygons[1].m_smoothingGroup, 1);
}

// Two faces sharing the edge along x, their normals 60 degrees apart.
std::vector<uint8_t> HingeFile(float smoothingDegrees)
{
    const float angle = 60.0f * 3.14159265f / 180.0f;
    LwoBuilder b;
    b.Tags({"Hinge"});
    b.Points({0, 0, 0, 1, 0, 0, 0, 1, 0, 0, -std::cos(angle), std::sin(angle)});
    b.Faces({{0, 1, 2}, {1, 0, 3}});
    b.Begin("SURF").S0("Hinge").S0("").Sub("SMAN").F4(smoothingDegrees * 3.14159265f / 180.0f).EndSub().End();
    return b.Bytes();
}

TEST(LwoReaderTest, SmoothingAngleDecidesSharedCornerNormals)
{
    {
        LwoRead read(HingeFile(89.0f));
        const LwoLayer* layer = read.Layer();
        const LwoCorner& a = layer->m_polygons[0].m_corners[0]; // point 0
        const LwoCorner& b = layer->m_polygons[1].m_corners[1]; // point 0
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(a.m_normal[i], b.m_normal[i], 1e-6f);
        EXPECT_NEAR(a.m_normal[0] * a.m_normal[0] + a.m_normal[1] * a.m_normal[1] + a.m_normal[2] * a.m_normal[2],
                    1.0f, 1e-5f);
        // The corner at point 2 belongs to one face only and keeps its normal.
        const LwoCorner& lone = layer->m_polygons[0].m_corners[2];
        EXPECT_EQ(lone.m_normal[2], layer->m_polygons[0].m_normal[2]);
    }
    {
        LwoRead read(HingeFile(45.0f));
        const LwoLayer* layer = read.Layer();
        for (int p = 0; p < 2; ++p) {
            for (int c = 0; c < 3; ++c) {
                for (int i = 0; i < 3; ++i)
                    EXPECT_EQ(layer->m_polygons[p].m_corners[c].m_normal[i], layer->m_polygons[p].m_normal[i]);
            }
        }
    }
}

TEST(LwoReaderTest, VertexMapsLinkToPointsAndCorners)
{
    LwoBuilder b;
    b.Points({0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 1, 0});
    b.Faces({{0, 1, 2}, {1, 3, 2}});
    b.Begin("VMAP").ID("TXUV").U2(2).S0("uv").VX(2).F4s({0.5f, 0.25f}).VX(0).F4s({1, 2}).End();
    b.Begin("VMAP").ID("WGHT").U2(1).S0("bone").VX(2).F4(0.75f).End();
    b.Begin("VMAD").ID("TXUV").U2(2).S0("uv").VX(2).VX(1).F4s({9, 8}).VX(0).VX(1).F4s({7, 6}).End();
    LwoRead read(b.Bytes());
    LwoLayer* layer = read.Layer();
    ASSERT_EQ(layer->m_vertexMapCount, 3);
    LwoVertexMap* uv = layer->m_vertexMaps;
    EXPECT_STREQ(uv->m_name, "uv");
    EXPECT_EQ(uv->m_type, LwoId("TXUV"));
    EXPECT_EQ(uv->m_dimension, 2);
    EXPECT_EQ(uv->m_recordCount, 2);
    EXPECT_EQ(uv->m_perPolygon, 0u);
    EXPECT_EQ(uv->m_values[1], 0.25f);
    LwoVertexMap* weight = uv->m_next;
    LwoVertexMap* corner = weight->m_next;
    EXPECT_EQ(corner->m_perPolygon, 1u);
    EXPECT_EQ(corner->m_polygons[0], 1);

    // Point 2: the uv record 0, then the weight record 0 (map order, record order).
    const LwoPoint& point = layer->m_points[2];
    ASSERT_EQ(point.m_mapRefCount, 2);
    EXPECT_EQ(point.m_mapRefs[0].m_map, uv);
    EXPECT_EQ(point.m_mapRefs[0].m_index, 0);
    EXPECT_EQ(point.m_mapRefs[1].m_map, weight);
    EXPECT_EQ(layer->m_points[1].m_mapRefCount, 0);

    // The VMAD record of point 2 lands on polygon 1's third corner; the one of point 0
    // names a point that polygon doesn't use and is not linked.
    const LwoCorner& c = layer->m_polygons[1].m_corners[2];
    ASSERT_EQ(c.m_mapRefCount, 1);
    EXPECT_EQ(c.m_mapRefs[0].m_map, corner);
    EXPECT_EQ(c.m_mapRefs[0].m_index, 0);
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ(layer->m_polygons[0].m_corners[k].m_mapRefCount, 0);
}

TEST(LwoReaderTest, OutOfRangeIndicesAreDropped)
{
    LwoBuilder b;
    b.Tags({"S"});
    b.Points({0, 0, 0, 1, 0, 0, 0, 1, 0});
    // The second polygon names point 7: it is dropped, and tags of the third still find it.
    b.Faces({{0, 1, 2}, {0, 7, 2}, {2, 1, 0}});
    b.PolygonTags("SMGP", {{2, 4}, {3, 1}, {1, 9}});
    b.Begin("VMAP").ID("WGHT").U2(1).S0("w").VX(5).F4(1).VX(1).F4(2).End();
    b.Begin("VMAD").ID("TXUV").U2(2).S0("uv").VX(0).VX(2).F4s({1, 1}).VX(0).VX(1).F4s({2, 2}).VX(0).VX(3).F4s({3, 3}).End();
    LwoRead read(b.Bytes());
    LwoLayer* layer = read.Layer();
    ASSERT_EQ(layer->m_polygonCount, 2);
    EXPECT_EQ(layer->m_cornerCount, 6);
    EXPECT_EQ(layer->m_polygons[0].m_smoothingGroup, 0);
    EXPECT_EQ(layer->m_polygons[1].m_smoothingGroup, 4);
    EXPECT_EQ(layer->m_polygons[1].m_corners[0].m_point, 2);

    LwoVertexMap* weight = layer->m_vertexMaps;
    ASSERT_EQ(weight->m_recordCount, 1);
    EXPECT_EQ(weight->m_points[0], 1);
    EXPECT_EQ(weight->m_values[0], 2.0f);
    LwoVertexMap* uv = weight->m_next;
    ASSERT_EQ(uv->m_recordCount, 1);
    EXPECT_EQ(uv->m_polygons[0], 1);
    EXPECT_EQ(uv->m_values[0], 1.0f);
}

TEST(LwoReaderTest, CountsAreBoundedByTheBytesPresent)
{
    // Chunks that claim far more than the file holds.
    LwoBuilder b;
    b.Points({0, 0, 0, 1, 0, 0});
    std::vector<uint8_t> bytes = b.Bytes();
    bytes[12 + 4] = 0x7F; // PNTS size 0x7F000018
    {
        LwoRead read(bytes);
        ASSERT_TRUE(read.Ok());
        EXPECT_EQ(read.Layer()->m_pointCount, 2);
    }

    std::vector<uint8_t> tags = LwoBuilder().Tags({"a"}).Bytes();
    tags[16] = 0xFF;
    LwoRead tagRead(tags);
    EXPECT_EQ(tagRead.File()->m_tagCount, 1);
    EXPECT_EQ(tagRead.File()->m_surfaceCount, 1);
}

TEST(LwoReaderTest, ManySmallChunksCostLinearMemory)
{
    // 20,000 chunks of one point and one polygon each: 800 KB of records, not gigabytes
    // of copies.
    LwoBuilder b;
    for (int i = 0; i < 20000; ++i) {
        b.Points({static_cast<float>(i), 0, 0});
        b.Faces({{0}});
    }
    LwoRead read(b.Bytes());
    LwoLayer* layer = read.Layer();
    ASSERT_EQ(layer->m_pointCount, 20000);
    ASSERT_EQ(layer->m_polygonCount, 20000);
    EXPECT_EQ(layer->m_polygons[19999].m_corners[0].m_point, 19999);
    EXPECT_EQ(layer->m_polygons[19999].m_corners, layer->m_corners + 19999);
    EXPECT_LT(read.Arena().GetBlockCount(), 40u);
}

TEST(LwoReaderTest, UnknownChunksAndOddSizesAreSkipped)
{
    LwoBuilder b;
    b.Begin("ZZZZ").Raw({1, 2, 3}).End(); // odd size: the writer's pad is not skipped...
    b.Points({1, 2, 3});
    std::vector<uint8_t> bytes = b.Bytes();
    // ...so without the pad byte the next chunk follows at once.
    bytes.erase(bytes.begin() + 12 + 8 + 3);
    bytes[7] -= 1;
    LwoRead read(bytes);
    ASSERT_EQ(read.Layer()->m_pointCount, 1);
    EXPECT_EQ(read.Layer()->m_points[0].m_position[2], 3.0f);
}

} // namespace
} // namespace Orvane::OrvaneResource
