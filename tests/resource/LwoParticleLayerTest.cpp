// The particle export's LightWave layer: live particles become points with one-point
// polygons and a colour map.

#include "resource/lightwave/LwoAssembler.h"

#include "LwoTestSupport.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cstring>
#include <vector>

namespace Orvane::OrvaneResource {
namespace {

uint32_t U4(const uint8_t* p)
{
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
}

float F4(const uint8_t* p)
{
    const uint32_t bits = U4(p);
    float value;
    std::memcpy(&value, &bits, 4);
    return value;
}

// The chunks of a section: id, body.
std::vector<std::pair<uint32_t, std::vector<uint8_t>>> Chunks(const LwoChunkBuffer& buffer)
{
    std::vector<std::pair<uint32_t, std::vector<uint8_t>>> chunks;
    const uint8_t* p = buffer.GetData();
    uint32_t at = 0;
    while (at + 8 <= buffer.GetSize()) {
        const uint32_t size = U4(p + at + 4);
        chunks.push_back({U4(p + at), std::vector<uint8_t>(p + at + 8, p + at + 8 + size)});
        at += 8 + size + (size & 1);
    }
    return chunks;
}

TEST(LwoParticleLayerTest, NoLiveParticleGivesEmptyChunks)
{
    const float positions[8] = {1, 2, 3, 0, 4, 5, 6, -1};
    const uint16_t colours[8] = {};
    LwoAssembler assembler;
    EXPECT_TRUE(assembler.AddParticleLayer(positions, colours, 2, 0));
    const auto chunks = Chunks(assembler.GetSection(2));
    ASSERT_EQ(chunks.size(), 5u);
    EXPECT_EQ(chunks[0].first, LwoId("LAYR"));
    EXPECT_EQ(chunks[0].second, (std::vector<uint8_t>{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF}));
    EXPECT_EQ(chunks[1].first, LwoId("PNTS"));
    EXPECT_TRUE(chunks[1].second.empty());
    EXPECT_EQ(chunks[2].first, LwoId("BBOX"));
    ASSERT_EQ(chunks[2].second.size(), 24u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(F4(chunks[2].second.data() + i * 4), 3.4028235e38f);
        EXPECT_EQ(F4(chunks[2].second.data() + 12 + i * 4), -3.4028235e38f);
    }
    EXPECT_EQ(chunks[3].first, LwoId("POLS"));
    EXPECT_EQ(chunks[3].second, (std::vector<uint8_t>{'F', 'A', 'C', 'E'}));
    EXPECT_EQ(chunks[4].first, LwoId("VMAP"));
    const char header[] = "RGB \0\3ParticleColours";
    EXPECT_EQ(chunks[4].second, std::vector<uint8_t>(header, header + sizeof(header))); // name, zero, no pad
}

TEST(LwoParticleLayerTest, LiveParticlesReadBack)
{
    // Particles 1 and 3 are dead: the points stay numbered 0, 1, 2.
    const float positions[20] = {1, 2, 3, 1, 9, 9, 9, 0, -4, 5, 6, 0.5f, 9, 9, 9, -2, 0, -1, 8, 2};
    const uint16_t colours[20] = {510, 51, 0, 0, 1, 1, 1, 1, 255, 0, 128, 0, 7, 7, 7, 7, 0, 300, 65535, 0};
    LwoAssembler assembler;
    assembler.AddParticleLayer(positions, colours, 5, 0);
    assembler.Assemble();
    const LwoChunkBuffer& file = assembler.GetFileBuffer();

    ::Orvane::Test::LwoRead read(std::vector<uint8_t>(file.GetData(), file.GetData() + file.GetSize()),
                                 "\\exports\\particles.lwo");
    ASSERT_TRUE(read.Ok());
    const LwoLayer* layer = read.Layer(0);
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->m_number, 0);
    EXPECT_EQ(layer->m_parent, -1);
    ASSERT_EQ(layer->m_pointCount, 3);
    EXPECT_EQ(layer->m_points[1].m_position[0], -4.0f);
    EXPECT_EQ(layer->m_points[2].m_position[2], 8.0f);
    const float box[6] = {-4, -1, 3, 1, 5, 8};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(layer->m_boundingBox[i], box[i]) << i;
    ASSERT_EQ(layer->m_polygonCount, 3);
    for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(layer->m_polygons[i].m_cornerCount, 1);
        EXPECT_EQ(layer->m_polygons[i].m_corners[0].m_point, i);
    }
    const LwoVertexMap* map = layer->m_vertexMaps;
    ASSERT_NE(map, nullptr);
    EXPECT_STREQ(map->m_name, "ParticleColours");
    EXPECT_EQ(map->m_type, LwoId("RGB "));
    ASSERT_EQ(map->m_dimension, 3);
    ASSERT_EQ(map->m_recordCount, 3);
    const float expected[9] = {1.0f, 0.2f, 0.0f, 1.0f, 0.0f, 128.0f / 255.0f, 0.0f, 1.0f, 1.0f};
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(map->m_values[i], expected[i]) << i;
    EXPECT_EQ(map->m_points[2], 2);
}

} // namespace
} // namespace Orvane::OrvaneResource
