// RealFlow BIN particle files: reading one frame, and the particle export's writer.

#include "resource/RealflowBinFrame.h"

#include "Core/System/FileTestSupport.h"
#include "LogCapture.h"
#include "WriteLimit.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace Orvane::OrvaneResource {
namespace {

using ::Orvane::Test::TempFolder;

template <typename T>
T At(const std::string& bytes, size_t offset)
{
    T value;
    std::memcpy(&value, bytes.data() + offset, sizeof(T));
    return value;
}

template <typename T>
void Put(std::string& bytes, size_t offset, T value)
{
    std::memcpy(bytes.data() + offset, &value, sizeof(T));
}

// A BIN file of the given version with particles of ids 10, 11, ...
std::string BinFile(int16_t version, int32_t statedCount, int32_t presentCount)
{
    std::string bytes(320, '\0');
    Put<uint32_t>(bytes, 0, 0x00FABADA);
    Put<int16_t>(bytes, 254, version);
    Put<int32_t>(bytes, 276, statedCount);
    if (version > 6) {
        std::string emitter(36, '\0');
        for (int i = 0; i < 9; ++i)
            Put<float>(emitter, static_cast<size_t>(i) * 4, static_cast<float>(i + 1));
        bytes += emitter;
    }
    for (int32_t i = 0; i < presentCount; ++i) {
        std::string particle(110, '\x7F');
        for (int k = 0; k < 6; ++k)
            Put<float>(particle, static_cast<size_t>(k) * 4, static_cast<float>(i * 10 + k));
        Put<float>(particle, 78, 0.5f + static_cast<float>(i));
        Put<int32_t>(particle, 106, 10 + i);
        bytes += particle;
    }
    return bytes;
}

TEST(RealflowBinFrameTest, ReadsVersionsWithAndWithoutEmitter)
{
    for (int16_t version : {6, 7, 11}) {
        SCOPED_TRACE(version);
        TempFolder folder;
        ::Orvane::Test::WriteBytes(folder.Native("f00001.bin"), BinFile(version, 2, 2));
        RealflowBinFrame frame;
        ASSERT_TRUE(frame.Read(folder.Path("f00001.bin")));
        ASSERT_EQ(frame.m_particleCount, 2);
        ASSERT_EQ(frame.m_particles.size(), 2u);
        const RealflowBinFrame::Particle& p = frame.m_particles[1];
        EXPECT_EQ(p.m_position[2], 12.0f);
        EXPECT_EQ(p.m_velocity[0], 13.0f);
        EXPECT_EQ(p.m_age, 1.5f);
        EXPECT_EQ(p.m_id, 11);
        EXPECT_EQ(frame.m_emitterPosition[0], version > 6 ? 1.0f : 0.0f);
        EXPECT_EQ(frame.m_emitterScale[2], version > 6 ? 9.0f : 0.0f);
    }
}

TEST(RealflowBinFrameTest, RejectsAndBounds)
{
    TempFolder folder;
    RealflowBinFrame frame;
    EXPECT_FALSE(frame.Read(folder.Path("none.bin")));
    std::string wrong = BinFile(9, 1, 1);
    Put<uint32_t>(wrong, 0, 0x00FABADB);
    ::Orvane::Test::WriteBytes(folder.Native("wrong.bin"), wrong);
    EXPECT_FALSE(frame.Read(folder.Path("wrong.bin")));
    EXPECT_TRUE(frame.m_particles.empty());

    // A count beyond the file keeps the particles present; a negative count reads none.
    const struct {
        int32_t stated;
        int32_t present;
        size_t kept;
        bool warns;
    } cases[] = {{1000000000, 3, 3, true}, {-7, 2, 0, false}, {2, 3, 2, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stated);
        ::Orvane::Test::WriteBytes(folder.Native("c.bin"), BinFile(9, c.stated, c.present));
        ::Orvane::Test::LogCapture log;
        RealflowBinFrame counted;
        ASSERT_TRUE(counted.Read(folder.Path("c.bin")));
        EXPECT_EQ(counted.m_particles.size(), c.kept);
        EXPECT_EQ(counted.m_particleCount, static_cast<int32_t>(c.kept));
        EXPECT_EQ(!log.Records().empty(), c.warns);
    }
}

TEST(RealflowBinFrameTest, ExportWritesTheDocumentedLayout)
{
    const float positions[12] = {1, 2, 3, 1, 4, 5, 6, 1, 7, 8, 9, 0};
    const float velocities[12] = {-1, -2, -3, 0, -4, -5, -6, 0, -7, -8, -9, 0};
    RealflowBinFrame frame;
    ASSERT_TRUE(frame.FillFromParticles(positions, velocities, 3, 12, 30));
    TempFolder folder;
    ASSERT_TRUE(frame.Write(folder.Path("export000012.bin")));
    const std::string bytes = ::Orvane::Test::ReadBytes(folder.Native("export000012.bin"));
    ASSERT_EQ(bytes.size(), 686u);
    EXPECT_EQ(At<uint32_t>(bytes, 0), 0x00FABADAu);
    EXPECT_EQ(std::string(bytes.data() + 4), "OrvaneParticles");
    EXPECT_EQ(At<int16_t>(bytes, 254), 9);
    EXPECT_EQ(At<float>(bytes, 256), 1.0f);
    EXPECT_EQ(At<float>(bytes, 264), 12.0f / 30.0f);
    EXPECT_EQ(At<int32_t>(bytes, 268), 12);
    EXPECT_EQ(At<int32_t>(bytes, 272), 30);
    EXPECT_EQ(At<int32_t>(bytes, 276), 3);
    EXPECT_EQ(At<float>(bytes, 316), 1.0f);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const size_t p = 356 + static_cast<size_t>(i) * 110;
        EXPECT_EQ(At<float>(bytes, p + 4), positions[i * 4 + 1]);
        EXPECT_EQ(At<float>(bytes, p + 20), velocities[i * 4 + 2]);
        EXPECT_EQ(At<float>(bytes, p + 56), 1.0f); // normal z
        EXPECT_EQ(At<int32_t>(bytes, p + 60), 1);
        EXPECT_EQ(At<float>(bytes, p + 78), 1.0f / 30.0f);
        EXPECT_EQ(At<float>(bytes, p + 82), 0.0f);
        EXPECT_EQ(At<float>(bytes, p + 102), 1.0f);
        EXPECT_EQ(At<int32_t>(bytes, p + 106), i);
    }

    // The written file reads back.
    RealflowBinFrame back;
    ASSERT_TRUE(back.Read(folder.Path("export000012.bin")));
    ASSERT_EQ(back.m_particles.size(), 3u);
    EXPECT_EQ(back.m_particles[2].m_position[0], 7.0f);
    EXPECT_EQ(back.m_particles[2].m_id, 2);
}

TEST(RealflowBinFrameTest, FailedWritesAnswerFalse)
{
    const float zeros[400] = {};
    RealflowBinFrame frame;
    frame.FillFromParticles(zeros, zeros, 100, 0, 25);
    TempFolder folder;
    EXPECT_FALSE(frame.Write(folder.Path("missing\\f.bin")));
    ::Orvane::Test::WriteLimit limit(1000);
    EXPECT_FALSE(frame.Write(folder.Path("cut.bin")));
}

} // namespace
} // namespace Orvane::OrvaneResource
