// The LightWave object writer: element encodings, chunk sizes, whole files, and files
// that read back as written.

#include "resource/lightwave/LwoAssembler.h"
#include "resource/lightwave/LwoTextures.h"

#include "Core/System/FileTestSupport.h"
#include "LogCapture.h"
#include "LwoTestSupport.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/resource.h>
#include <vector>

namespace Orvane::OrvaneResource {
namespace {

std::vector<uint8_t> BytesOf(const LwoChunkBuffer& buffer)
{
    return std::vector<uint8_t>(buffer.GetData(), buffer.GetData() + buffer.GetSize());
}

TEST(LwoChunkBufferTest, ElementEncodings)
{
    struct Case {
        const char* name;
        void (*write)(LwoChunkBuffer&);
        std::vector<uint8_t> bytes;
    };
    const Case cases[] = {
        {"VX 65279", [](LwoChunkBuffer& b) { b.WriteVX(65279); }, {0xFE, 0xFF}},
        {"VX 65280", [](LwoChunkBuffer& b) { b.WriteVX(65280); }, {0xFF, 0x00, 0xFF, 0x00}},
        {"VX 0x123456", [](LwoChunkBuffer& b) { b.WriteVX(0x123456); }, {0xFF, 0x12, 0x34, 0x56}},
        {"S0 ab", [](LwoChunkBuffer& b) { b.WriteS0("ab"); }, {0x61, 0x62, 0x00, 0x00}},
        {"S0 abc", [](LwoChunkBuffer& b) { b.WriteS0("abc"); }, {0x61, 0x62, 0x63, 0x00}},
        {"S0 null", [](LwoChunkBuffer& b) { b.WriteS0(nullptr); }, {0x00, 0x00}},
        {"U2", [](LwoChunkBuffer& b) { b.WriteU2(0x1234); }, {0x12, 0x34}},
        {"U4", [](LwoChunkBuffer& b) { b.WriteU4(0x01020304); }, {1, 2, 3, 4}},
        {"ID4", [](LwoChunkBuffer& b) { b.WriteID4(LwoId("PNTS")); }, {'P', 'N', 'T', 'S'}},
        {"F4", [](LwoChunkBuffer& b) { b.WriteF4(-2.0f); }, {0xC0, 0x00, 0x00, 0x00}},
    };
    for (const Case& c : cases) {
        LwoChunkBuffer buffer;
        c.write(buffer);
        EXPECT_EQ(BytesOf(buffer), c.bytes) << c.name;
    }
}

TEST(LwoChunkBufferTest, ChunksCloseWithSizeAndPad)
{
    LwoChunkBuffer buffer;
    buffer.BeginChunk(LwoId("FORM"));
    buffer.BeginChunk(LwoId("ABCD"));
    const uint8_t data[3] = {7, 8, 9};
    buffer.WriteBytes(data, 3);
    EXPECT_EQ(buffer.EndChunk(), 1u);
    EXPECT_EQ(buffer.EndChunk(), 0u);
    const std::vector<uint8_t> expected = {'F', 'O', 'R', 'M', 0, 0, 0, 12, 'A', 'B', 'C', 'D', 0, 0, 0, 3, 7, 8, 9, 0};
    EXPECT_EQ(BytesOf(buffer), expected);
}

TEST(LwoChunkBufferTest, UnbalancedEndChunkIsAnAssertion)
{
    ::Orvane::Test::LogCapture log;
    LwoChunkBuffer buffer;
    buffer.WriteU2(5);
    EXPECT_EQ(buffer.EndChunk(), 0u);
    EXPECT_EQ(BytesOf(buffer), (std::vector<uint8_t>{0, 5}));
    ASSERT_EQ(log.Records().size(), 1u);
    EXPECT_EQ(log.Records()[0].level, 2);
    EXPECT_EQ(log.Records()[0].expression, "m_chunkStack.size() > 0");
}

TEST(LwoAssemblerTest, FormWithOneEmptyTag)
{
    LwoAssembler assembler;
    assembler.GetTags().PushBack(std::string());
    assembler.Assemble();
    const std::vector<uint8_t> expected = {'F', 'O', 'R', 'M', 0,   0,   0,   14,  'L', 'W', 'O',
                                           '2', 'T', 'A', 'G', 'S', 0,   0,   0,   2,   0,   0};
    EXPECT_EQ(BytesOf(assembler.GetFileBuffer()), expected);
}

TEST(LwoAssemblerTest, SectionsFollowInOrderSecondThirdFirst)
{
    LwoAssembler assembler;
    assembler.GetSection(0).WriteU2(0x0101);
    assembler.GetSection(1).WriteU2(0x0202);
    assembler.GetSection(2).WriteU2(0x0303);
    assembler.Assemble();
    const std::vector<uint8_t> expected = {'F', 'O', 'R', 'M', 0, 0, 0, 10, 'L', 'W', 'O', '2', 2, 2, 3, 3, 1, 1};
    EXPECT_EQ(BytesOf(assembler.GetFileBuffer()), expected);
}

TEST(LwoAssemblerTest, WriteToFileReportsFailures)
{
    ::Orvane::Test::TempFolder folder;
    LwoAssembler assembler;
    assembler.GetSection(2).WriteBytes(std::vector<uint8_t>(4000, 0x55).data(), 4000);
    assembler.Assemble();

    EXPECT_TRUE(assembler.WriteToFile(folder.Path("out.lwo")));
    std::ifstream in(folder.Native("out.lwo"), std::ios::binary);
    const std::vector<uint8_t> written((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(written, BytesOf(assembler.GetFileBuffer()));

    EXPECT_FALSE(assembler.WriteToFile(folder.Path("no-such-folder\\out.lwo")));

    // A file-size limit cuts the write short: the answer is false.
    rlimit previous;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &previous), 0);
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limited = previous;
    limited.rlim_cur = 1000;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
    const bool cut = assembler.WriteToFile(folder.Path("cut.lwo"));
    setrlimit(RLIMIT_FSIZE, &previous);
    std::signal(SIGXFSZ, previousHandler);
    EXPECT_FALSE(cut);
}

// A file with two layers, tags, surfaces and maps, assembled the way an export does.
std::vector<uint8_t> AssembledFile()
{
    LwoAssembler assembler;
    for (const char* tag : {"Body", "Glass"})
        assembler.GetTags().PushBack(tag);

    LwoChunkBuffer& surfaces = assembler.GetSection(0);
    surfaces.BeginChunk(LwoId("SURF"));
    surfaces.WriteS0("Glass");
    surfaces.WriteS0("");
    surfaces.WriteID4(LwoId("TRAN"));
    surfaces.WriteU2(6);
    surfaces.WriteF4(0.75f);
    surfaces.WriteVX(0);
    surfaces.EndChunk();

    for (uint16_t number = 0; number < 2; ++number) {
        LwoChunkBuffer& layer = assembler.GetSection(number == 0 ? 1 : 2);
        layer.BeginChunk(LwoId("LAYR"));
        layer.WriteU2(number);
        layer.WriteU2(0);
        for (int i = 0; i < 3; ++i)
            layer.WriteF4(0.0f);
        layer.WriteS0(number == 0 ? "Main" : "Second");
        layer.WriteU2(0xFFFF);
        layer.EndChunk();
        layer.BeginChunk(LwoId("PNTS"));
        const float points[4][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, static_cast<float>(number)}, {0, 1, 0}};
        for (const auto& p : points)
            for (float v : p)
                layer.WriteF4(v);
        layer.EndChunk();
        layer.BeginChunk(LwoId("POLS"));
        layer.WriteID4(LwoId("FACE"));
        layer.WriteU2(4);
        for (uint32_t i = 0; i < 4; ++i)
            layer.WriteVX(i);
        layer.WriteU2(1);
        layer.WriteVX(2);
        layer.EndChunk();
        layer.BeginChunk(LwoId("PTAG"));
        layer.WriteID4(LwoId("SURF"));
        layer.WriteVX(1);
        layer.WriteU2(1);
        layer.EndChunk();
        layer.BeginChunk(LwoId("VMAP"));
        layer.WriteID4(LwoId("RGB "));
        layer.WriteU2(3);
        layer.WriteS0("ParticleColours");
        for (uint32_t i = 0; i < 4; ++i) {
            layer.WriteVX(i);
            for (int c = 0; c < 3; ++c)
                layer.WriteF4(0.25f * static_cast<float>(i + c));
        }
        layer.EndChunk();
        layer.BeginChunk(LwoId("VMAD"));
        layer.WriteID4(LwoId("TXUV"));
        layer.WriteU2(2);
        layer.WriteS0("UV");
        layer.WriteVX(3);
        layer.WriteVX(0);
        layer.WriteF4(0.5f);
        layer.WriteF4(0.125f);
        layer.EndChunk();
    }
    assembler.Assemble();
    return BytesOf(assembler.GetFileBuffer());
}

TEST(LwoAssemblerTest, AssembledFilesReadBackEqual)
{
    ::Orvane::Test::LwoRead read(AssembledFile(), "\\exports\\particles.lwo");
    ASSERT_TRUE(read.Ok());
    LwoFile* file = read.File();
    ASSERT_EQ(file->m_tagCount, 2);
    EXPECT_STREQ(file->m_tags[0], "Body");
    EXPECT_STREQ(file->m_tags[1], "Glass");
    ASSERT_EQ(file->m_layerCount, 2);
    ASSERT_EQ(file->m_surfaceCount, 2);
    LwoSurface* glass = read.Surface("particles.Glass");
    ASSERT_NE(glass, nullptr);
    EXPECT_EQ(glass->m_transparency.m_value[0], 0.75f);
    LwoSurface* body = read.Surface("particles.Body");
    ASSERT_NE(body, nullptr);

    for (int number = 0; number < 2; ++number) {
        SCOPED_TRACE(number);
        LwoLayer* layer = read.Layer(number);
        EXPECT_EQ(layer->m_number, number);
        EXPECT_STREQ(layer->m_name, number == 0 ? "Main" : "Second");
        EXPECT_EQ(layer->m_parent, -1);
        ASSERT_EQ(layer->m_pointCount, 4);
        EXPECT_EQ(layer->m_points[2].m_position[2], static_cast<float>(number));
        ASSERT_EQ(layer->m_polygonCount, 2);
        EXPECT_EQ(layer->m_polygons[0].m_cornerCount, 4);
        EXPECT_EQ(layer->m_polygons[0].m_corners[3].m_point, 3);
        EXPECT_EQ(layer->m_polygons[1].m_corners[0].m_point, 2);
        EXPECT_EQ(layer->m_polygons[0].m_surface, body);
        EXPECT_EQ(layer->m_polygons[1].m_surface, glass);
        EXPECT_EQ(layer->m_boundingBox[3], 1.0f);
        ASSERT_EQ(layer->m_vertexMapCount, 2);
        const LwoVertexMap* colours = layer->m_vertexMaps;
        EXPECT_STREQ(colours->m_name, "ParticleColours");
        EXPECT_EQ(colours->m_type, LwoId("RGB "));
        ASSERT_EQ(colours->m_recordCount, 4);
        EXPECT_EQ(colours->m_values[3 * 3 + 2], 1.25f);
        const LwoVertexMap* uv = colours->m_next;
        ASSERT_EQ(uv->m_recordCount, 1);
        EXPECT_EQ(uv->m_values[1], 0.125f);
        ASSERT_EQ(layer->m_polygons[0].m_corners[3].m_mapRefCount, 1);
        EXPECT_EQ(layer->m_polygons[0].m_corners[3].m_mapRefs[0].m_map, uv);
        EXPECT_EQ(layer->m_points[3].m_mapRefCount, 1);
    }
}

} // namespace
} // namespace Orvane::OrvaneResource
