// Baked surface net files (".mba") and baked particle animation files (".pba").

#include "resource/BakedParticleAnimationData.h"
#include "resource/BakedSurfaceNet.h"

#include "Core/System/MemStream.h"
#include "LogCapture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace Orvane::OrvaneResource {
namespace {

using ::Orvane::Test::LogCapture;

// A stream that takes only a limited number of bytes, like a full disk.
class LimitedStream : public Core::MemStream {
public:
    explicit LimitedStream(uint64_t limit) : m_limit(limit) {}
    uint64_t Write(const void* buffer, uint64_t count) override
    {
        const uint64_t room = m_limit > Tell() ? m_limit - Tell() : 0;
        return room == 0 ? 0 : Core::MemStream::Write(buffer, count < room ? count : room);
    }

private:
    uint64_t m_limit;
};

BakedSurfaceNet TwoFrameNet(bool shades)
{
    BakedSurfaceNet net;
    net.m_framesPerSecond = 15;
    net.m_gridSizeX = net.m_gridSizeY = net.m_gridSizeZ = 8;
    net.m_frames = {{0, 3}, {3, 5}};
    for (uint32_t i = 0; i < 8; ++i) {
        net.m_cells.push_back(BakedSurfaceNet::PackCell(i, 7 - i, i / 2, 0x0F + i));
        if (shades)
            net.m_shades.push_back(static_cast<uint8_t>(i * 30));
    }
    net.m_largestCellCount = 99; // recomputed by the writer
    return net;
}

std::vector<uint8_t> StreamBytes(Core::MemStream& stream)
{
    return std::vector<uint8_t>(stream.GetData(), stream.GetData() + stream.GetSize());
}

uint32_t U32(const std::vector<uint8_t>& bytes, size_t offset)
{
    uint32_t value = 0;
    std::memcpy(&value, bytes.data() + offset, 4);
    return value;
}

void PutU32(std::vector<uint8_t>& bytes, size_t offset, uint32_t value)
{
    std::memcpy(bytes.data() + offset, &value, 4);
}

bool ReadNet(BakedSurfaceNet& net, std::vector<uint8_t> bytes)
{
    Core::MemStream stream;
    stream.Attach(bytes.data(), bytes.size(), 0);
    return net.Read(stream);
}

TEST(BakedSurfaceNetTest, WriteStoresLargestAndTotalAndReadsBack)
{
    for (bool shades : {false, true}) {
        SCOPED_TRACE(shades);
        const BakedSurfaceNet net = TwoFrameNet(shades);
        Core::MemStream stream;
        ASSERT_TRUE(net.Write(stream));
        const std::vector<uint8_t> bytes = StreamBytes(stream);
        ASSERT_EQ(bytes.size(), 36u + 8 * 2 + 4 * 8 + (shades ? 8 : 0));
        EXPECT_EQ(U32(bytes, 0), 2u);
        EXPECT_EQ(U32(bytes, 4), 2u);
        EXPECT_EQ(U32(bytes, 8), 15u);
        EXPECT_EQ(U32(bytes, 24), 5u);
        EXPECT_EQ(U32(bytes, 28), 8u);
        EXPECT_EQ(U32(bytes, 32), shades ? 8u : 0u);

        BakedSurfaceNet back;
        LogCapture log;
        ASSERT_TRUE(ReadNet(back, bytes));
        EXPECT_TRUE(log.Records().empty());
        EXPECT_EQ(back.m_frameCount, 2u);
        EXPECT_EQ(back.m_framesPerSecond, 15u);
        EXPECT_EQ(back.m_largestCellCount, 5u);
        EXPECT_EQ(back.m_gridSizeZ, 8u);
        EXPECT_EQ(back.m_cells, net.m_cells);
        ASSERT_EQ(back.m_frames.size(), 2u);
        EXPECT_EQ(back.m_frames[1].m_firstCell, 3u);
        EXPECT_EQ(back.m_frames[1].m_cellCount, 5u);
        EXPECT_EQ(back.m_shades, shades ? net.m_shades : std::vector<uint8_t>(8, 255));
    }
}

TEST(BakedSurfaceNetTest, FailedWritesAnswerFalse)
{
    const BakedSurfaceNet net = TwoFrameNet(true);
    for (uint64_t limit : {0u, 20u, 40u, 90u}) {
        SCOPED_TRACE(limit);
        LimitedStream stream(limit);
        EXPECT_FALSE(net.Write(stream));
    }
    // Frames that name more cells than the record holds write nothing.
    BakedSurfaceNet short_ = TwoFrameNet(false);
    short_.m_cells.resize(7);
    LogCapture log;
    Core::MemStream stream;
    EXPECT_FALSE(short_.Write(stream));
    EXPECT_EQ(stream.GetSize(), 0u);
    EXPECT_EQ(log.Records().size(), 1u);
}

TEST(BakedSurfaceNetTest, ReadRejectsWhatTheFileCannotHold)
{
    Core::MemStream stream;
    ASSERT_TRUE(TwoFrameNet(false).Write(stream));
    const std::vector<uint8_t> good = StreamBytes(stream);
    const struct {
        const char* name;
        size_t offset;
        uint32_t value;
    } cases[] = {
        {"version 3", 0, 3},
        {"frame count beyond the file", 4, 0x20000000},
        {"cell count beyond the file", 28, 9},
        {"shades announced but absent", 32, 8},
        {"grid wider than 256", 12, 257},
        {"cell outside the grid", 16, 7},        // the first cell has y = 7
        {"frame past the cells", 36 + 8, 4},     // frame 1 from cell 4 with 5 cells
        {"huge frame past the cells", 36 + 12, 0xFFFFFFFF},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> bytes = good;
        PutU32(bytes, c.offset, c.value);
        BakedSurfaceNet net;
        LogCapture log;
        EXPECT_FALSE(ReadNet(net, bytes));
        ASSERT_EQ(log.Records().size(), 1u);
        EXPECT_EQ(log.Records()[0].level, 1);
        EXPECT_EQ(log.Records()[0].file, "BakedSurfaceNet");
        EXPECT_TRUE(net.m_cells.empty());
        EXPECT_TRUE(net.m_frames.empty());
        EXPECT_TRUE(net.m_shades.empty());
    }
    // The header's largest count is replaced by the frames' own.
    std::vector<uint8_t> bytes = good;
    PutU32(bytes, 24, 1000000);
    BakedSurfaceNet net;
    ASSERT_TRUE(ReadNet(net, bytes));
    EXPECT_EQ(net.m_largestCellCount, 5u);
}

std::vector<uint8_t> ParticleAnimationFile(uint32_t version, uint32_t frames, uint32_t records)
{
    std::vector<uint8_t> bytes(16 + 8 * frames + 18 * records);
    PutU32(bytes, 0, version);
    PutU32(bytes, 4, frames);
    PutU32(bytes, 8, records);
    PutU32(bytes, 12, 0xABCD1234);
    for (size_t i = 16; i < bytes.size(); ++i)
        bytes[i] = static_cast<uint8_t>(i);
    return bytes;
}

TEST(BakedParticleAnimationDataTest, ReadsTheTablesAsTheyAre)
{
    std::vector<uint8_t> bytes = ParticleAnimationFile(2, 2, 3);
    Core::MemStream stream;
    stream.Attach(bytes.data(), bytes.size(), 0);
    BakedParticleAnimationData data;
    ASSERT_TRUE(data.Read(stream));
    EXPECT_EQ(data.m_frameCount, 2u);
    EXPECT_EQ(data.m_recordCount, 3u);
    EXPECT_EQ(data.m_headerValue, 0xABCD1234u);
    ASSERT_EQ(data.m_records.size(), 3u);
    EXPECT_EQ(std::memcmp(data.m_frames.data(), bytes.data() + 16, 16), 0);
    EXPECT_EQ(std::memcmp(data.m_records.data(), bytes.data() + 32, 48), 0);
    EXPECT_EQ(std::memcmp(data.m_values.data(), bytes.data() + 80, 6), 0);
}

TEST(BakedParticleAnimationDataTest, BadVersionAndCounts)
{
    {
        std::vector<uint8_t> bytes = ParticleAnimationFile(1, 1, 1);
        Core::MemStream stream;
        stream.Attach(bytes.data(), bytes.size(), 0);
        LogCapture log;
        BakedParticleAnimationData data;
        EXPECT_FALSE(data.Read(stream));
        ASSERT_EQ(log.Records().size(), 1u);
        EXPECT_EQ(log.Records()[0].text, "Bad baked particle animation version");
        EXPECT_EQ(log.Records()[0].file, "BakedParticleAnimation");
        EXPECT_EQ(log.Records()[0].line, 85);
        EXPECT_EQ(log.Records()[0].level, 1);
    }
    for (uint32_t records : {4u, 0x10000000u, 0xFFFFFFFFu}) {
        SCOPED_TRACE(records);
        std::vector<uint8_t> bytes = ParticleAnimationFile(2, 1, 3);
        PutU32(bytes, 8, records);
        Core::MemStream stream;
        stream.Attach(bytes.data(), bytes.size(), 0);
        LogCapture log;
        BakedParticleAnimationData data;
        EXPECT_FALSE(data.Read(stream));
        EXPECT_TRUE(data.m_records.empty());
        EXPECT_EQ(log.Records().size(), 1u);
    }
}

} // namespace
} // namespace Orvane::OrvaneResource
