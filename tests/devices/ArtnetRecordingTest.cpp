#include "devices/ArtnetRecording.h"

#include "LogCapture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace Orvane::Core {
namespace {

// Builds ".artnet" files byte by byte.
class RecordingWriter {
public:
    explicit RecordingWriter(uint32_t universes) : m_universes(universes) { Append(&universes, 4); }
    // A record: the time, the flags of the given universes, and for each flagged one 512
    // bytes filled with its fill value.
    void AddRecord(double time, const std::vector<std::pair<uint32_t, uint8_t>>& data)
    {
        Append(&time, 8);
        std::vector<uint8_t> mask(m_universes, 0);
        for (const auto& [universe, fill] : data)
            mask[universe] = 1;
        Append(mask.data(), mask.size());
        for (uint32_t u = 0; u < m_universes; ++u) {
            for (const auto& [universe, fill] : data) {
                if (universe == u) {
                    std::vector<uint8_t> channels(512, fill);
                    Append(channels.data(), channels.size());
                }
            }
        }
    }
    void Truncate(size_t bytes) { m_bytes.resize(m_bytes.size() - bytes); }
    std::string Write(const std::string& name) const
    {
        const std::string path = (std::filesystem::temp_directory_path() / name).string();
        FILE* file = std::fopen(path.c_str(), "wb");
        std::fwrite(m_bytes.data(), 1, m_bytes.size(), file);
        std::fclose(file);
        return path;
    }

private:
    void Append(const void* data, size_t size)
    {
        const auto* bytes = static_cast<const uint8_t*>(data);
        m_bytes.insert(m_bytes.end(), bytes, bytes + size);
    }
    uint32_t m_universes;
    std::vector<uint8_t> m_bytes;
};

TEST(ArtnetRecordingTest, FramesKeepTheLatestDataOfEachUniverse)
{
    RecordingWriter writer(3);
    writer.AddRecord(0.0, {{0, 10}, {2, 30}});
    writer.AddRecord(0.04, {{1, 21}});
    writer.AddRecord(0.08, {{0, 11}});
    const std::string path = writer.Write("orvane_artnet_frames.artnet");

    ArtnetRecording recording;
    ASSERT_TRUE(recording.Load(path));
    EXPECT_EQ(recording.GetNumUniverses(), 3u);
    ASSERT_EQ(recording.GetNumFrames(), 3u);

    const ArtnetRecordingFrame* first = recording.GetFrame(0);
    EXPECT_EQ(first->m_time, 0.0);
    ASSERT_NE(first->m_universes[0], nullptr);
    EXPECT_EQ(first->m_universes[0][511], 10);
    EXPECT_EQ(first->m_universes[1], nullptr);
    EXPECT_EQ(first->m_universes[2][0], 30);
    EXPECT_EQ(first->m_firstData, first->m_mask + 3);

    // Universes not carried by a record keep pointing at their latest data.
    const ArtnetRecordingFrame* second = recording.GetFrame(1);
    EXPECT_EQ(second->m_time, 0.04);
    EXPECT_EQ(second->m_universes[0], first->m_universes[0]);
    EXPECT_EQ(second->m_universes[1][0], 21);
    EXPECT_EQ(second->m_universes[2], first->m_universes[2]);

    const ArtnetRecordingFrame* third = recording.GetFrame(2);
    EXPECT_EQ(third->m_universes[0][0], 11);
    EXPECT_EQ(third->m_universes[1], second->m_universes[1]);
    for (uint32_t u = 3; u < ArtnetRecording::kMaxUniverses; ++u)
        EXPECT_EQ(third->m_universes[u], nullptr);

    EXPECT_EQ(recording.FindFrame(-1.0), first);
    EXPECT_EQ(recording.FindFrame(0.05), second);
    EXPECT_EQ(recording.FindFrame(10.0), third);
    EXPECT_EQ(recording.GetFrame(3), nullptr);
    std::filesystem::remove(path);
}

TEST(ArtnetRecordingTest, ARecordThatDoesNotFitEndsTheRecording)
{
    // Cut inside the data, inside the flags and inside the time of the last record.
    for (size_t cut : {1u, 512u + 1u, 512u + 2u, 512u + 2u + 5u}) {
        SCOPED_TRACE(cut);
        RecordingWriter writer(2);
        writer.AddRecord(0.0, {{0, 1}});
        writer.AddRecord(1.0, {{1, 2}});
        writer.Truncate(cut);
        const std::string path = writer.Write("orvane_artnet_cut.artnet");
        ArtnetRecording recording;
        ASSERT_TRUE(recording.Load(path));
        EXPECT_EQ(recording.GetNumFrames(), 1u);
        std::filesystem::remove(path);
    }
}

TEST(ArtnetRecordingTest, UniverseCountsOutsideTheTableAreRejected)
{
    Orvane::Test::LogCapture capture;
    for (uint32_t count : {65u, 0xFFFFFFFFu}) {
        SCOPED_TRACE(count);
        RecordingWriter writer(0);
        std::vector<uint8_t> body(8 + count % 1024 + 512, 1);
        const std::string path = writer.Write("orvane_artnet_count.artnet");
        FILE* file = std::fopen(path.c_str(), "wb");
        std::fwrite(&count, 4, 1, file);
        std::fwrite(body.data(), 1, body.size(), file);
        std::fclose(file);

        ArtnetRecording recording;
        EXPECT_TRUE(recording.Load(path));
        EXPECT_EQ(recording.GetNumFrames(), 0u);
        EXPECT_EQ(recording.GetNumUniverses(), 0u);
        std::filesystem::remove(path);
    }
    EXPECT_TRUE(capture.Contains("invalid Artnet recording universe count: 65"));

    // 64 universes, all present, is the largest recording.
    std::vector<std::pair<uint32_t, uint8_t>> all;
    for (uint32_t u = 0; u < 64; ++u)
        all.push_back({u, static_cast<uint8_t>(u)});
    RecordingWriter full(64);
    full.AddRecord(0.5, all);
    const std::string path = full.Write("orvane_artnet_full.artnet");
    ArtnetRecording recording;
    ASSERT_TRUE(recording.Load(path));
    ASSERT_EQ(recording.GetNumFrames(), 1u);
    EXPECT_EQ(recording.GetFrame(0)->m_universes[63][0], 63);
    std::filesystem::remove(path);
}

TEST(ArtnetRecordingTest, ShortAndMissingFiles)
{
    const std::string path = (std::filesystem::temp_directory_path() / "orvane_artnet_short.artnet").string();
    FILE* file = std::fopen(path.c_str(), "wb");
    std::fwrite("\x02\x00", 1, 2, file);
    std::fclose(file);
    ArtnetRecording recording;
    EXPECT_TRUE(recording.Load(path));
    EXPECT_EQ(recording.GetNumFrames(), 0u);
    std::filesystem::remove(path);

    EXPECT_FALSE(recording.Load(path));
    EXPECT_EQ(recording.GetNumFrames(), 0u);
}

} // namespace
} // namespace Orvane::Core
