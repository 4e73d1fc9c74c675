// Baked lightmap animations: the header checks, and the picture decoded from the tiles'
// keyed patches with the animated grain.
#include "resource/BakedLightmapAnimationData.h"

#include "Core/Math/Matrix.h"
#include "Core/System/MemStream.h"
#include "LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace BakedLightmapAnimationDataTests {

namespace Core = Orvane::Core;
using Orvane::OrvaneResource::BakedLightmapAnimationData;

void Put(std::string& bytes, uint32_t value)
{
    bytes.append(reinterpret_cast<const char*>(&value), 4);
}

// A 32 x 16 animation (two tiles) at 10 frames a second over 20 frames. Frame f's projection
// holds f in its first value. Tile 0 keys patch 0 (texels 100) at frame 0 and patch 1
// (texels 200) at frame 10; tile 1 keys patch 2 (texels 50) at frame 0.
std::string Animation(uint32_t version = 1)
{
    std::string bytes;
    for (uint32_t value : {version, 32u, 16u, 10u, 20u, 3u})
        Put(bytes, value);
    for (uint32_t f = 0; f < 20; ++f) {
        float record[17] = {static_cast<float>(f), 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0};
        bytes.append(reinterpret_cast<const char*>(record), sizeof(record));
    }
    for (uint32_t value : {0u, 2u, 2u, 1u}) // tiles: first patch, count
        Put(bytes, value);
    for (uint32_t value : {0u, 10u, 0u}) // key frames
        Put(bytes, value);
    for (char texel : {char(100), char(200), char(50)})
        bytes.append(256, texel);
    return bytes;
}

bool Read(BakedLightmapAnimationData& data, const std::string& bytes)
{
    Core::MemStream stream;
    stream.Write(bytes.data(), bytes.size());
    stream.Seek(0, Core::SEEK_ORIGIN_BEGIN);
    return data.Read(stream);
}

// The grain factor of a grain index, from the decoder's hash.
uint32_t Grain(uint32_t index)
{
    return ((BakedLightmapAnimationData::GrainHash(index + 1) >> 2) & 63u) + 191u;
}

// The texel the decoder writes for a value at a grain position of the call's sequence.
uint8_t Grained(uint32_t value, uint32_t call, uint32_t position)
{
    const uint32_t index = (BakedLightmapAnimationData::GrainHash(call) + position) & 0x3FFF;
    return static_cast<uint8_t>((value * Grain(index)) >> 8);
}

TEST(BakedLightmapAnimationDataTest, TheGrainHashFollowsItsSteps)
{
    // a = (1 ^ 0xBC602F) * 0x9E3779B9, a ^= rotl(a, 6), a *= 0x9E3779B9, a + ((a >> 12) ^ (a << 5)).
    uint32_t a = (1u ^ 0xBC602Fu) * 0x9E3779B9u;
    a ^= (a << 6) | (a >> 26);
    a *= 0x9E3779B9u;
    EXPECT_EQ(BakedLightmapAnimationData::GrainHash(1), a + ((a >> 12) ^ (a << 5)));
    for (uint32_t k = 0; k < 16384; k += 97) {
        EXPECT_GE(Grain(k), 191u);
        EXPECT_LE(Grain(k), 254u);
    }
}

TEST(BakedLightmapAnimationDataTest, BadHeadersLeaveNothing)
{
    struct Case {
        const char* name;
        std::string bytes;
        const char* message;
    };
    std::string huge = Animation();
    const uint32_t manyPatches = 0x01000000;
    std::memcpy(&huge[20], &manyPatches, 4);
    const Case cases[] = {
        {"version 2", Animation(2), "Bad baked lightmap animation version"},
        {"version 0", Animation(0), "Bad baked lightmap animation version"},
        {"short header", Animation().substr(0, 20), "Baked lightmap animation file is too short"},
        {"counts past the end", huge, "Baked lightmap animation counts exceed the file"},
        {"arrays cut short", Animation().substr(0, Animation().size() - 1),
         "Baked lightmap animation counts exceed the file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BakedLightmapAnimationData data;
        Orvane::Test::LogCapture capture;
        EXPECT_FALSE(Read(data, c.bytes));
        const auto records = capture.Records();
        ASSERT_EQ(records.size(), 1u);
        EXPECT_EQ(records[0].level, 1);
        EXPECT_EQ(records[0].file, "BakedLightmapAnimation");
        EXPECT_EQ(records[0].text, c.message);
        EXPECT_EQ(data.GetWidth(), 0u);
        EXPECT_EQ(data.GetFrameCount(), 0u);
    }
    Orvane::Test::LogCapture capture;
    BakedLightmapAnimationData data;
    Read(data, Animation(2));
    EXPECT_EQ(capture.Records()[0].line, 86);
}

TEST(BakedLightmapAnimationDataTest, TilesHoldTheirPatchAndBlendOnTheFrameBeforeTheNextKey)
{
    BakedLightmapAnimationData data;
    ASSERT_TRUE(Read(data, Animation()));
    EXPECT_EQ(data.GetWidth(), 32u);
    EXPECT_EQ(data.GetHeight(), 16u);
    EXPECT_EQ(data.GetFrameCount(), 20u);
    EXPECT_EQ(data.GetTileCount(), 2u);

    struct Case {
        float time;
        uint32_t frame;
        uint32_t tile0; // the value before the grain
    };
    // Frame 9 blends with w = 230: (100 x 26 + 200 x 230) >> 8 = 189. From frame 10 the
    // tile shows its first patch again.
    // Times far past the end use the last frame's projection; a time that is no number
    // reads as frame 0.
    const Case cases[] = {{-1.0f, 0, 100}, {0.0f, 0, 100},  {0.55f, 5, 100},
                          {0.95f, 9, 189}, {1.25f, 12, 100}, {1e12f, 19, 100},
                          {std::nanf(""), 0, 100}};
    constexpr uint32_t kPitch = 40; // rows wider than the picture
    uint32_t call = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.time);
        std::vector<uint8_t> out(kPitch * 16, 7);
        Core::Matrix4 projection;
        data.Sample(out.data(), kPitch, c.time, &projection);
        EXPECT_EQ(projection.m[0][0], static_cast<float>(c.frame));
        EXPECT_EQ(projection.m[1][1], 1.0f);
        for (uint32_t row = 0; row < 16; ++row)
            for (uint32_t column = 0; column < 16; ++column) {
                const uint32_t texel = row * 16 + column;
                ASSERT_EQ(out[row * kPitch + column], Grained(c.tile0, call, texel)) << row << "," << column;
                ASSERT_EQ(out[row * kPitch + 16 + column], Grained(50, call, 256 + texel)) << row << "," << column;
            }
        for (uint32_t row = 0; row < 16; ++row)
            for (uint32_t column = 32; column < kPitch; ++column)
                ASSERT_EQ(out[row * kPitch + column], 7) << "outside the picture";
        ++call;
    }

    // The same moment twice gives another grain.
    std::vector<uint8_t> first(32 * 16);
    std::vector<uint8_t> second(32 * 16);
    data.Sample(first.data(), 32, 0.5f, nullptr);
    data.Sample(second.data(), 32, 0.5f, nullptr);
    EXPECT_NE(first, second);
}

TEST(BakedLightmapAnimationDataTest, ThreeKeysAndTilesBeyondThePatches)
{
    // One tile keyed at 0, 10 and 20 (texels 10, 20, 30); a second tile whose keys run past
    // the patches is left alone; a partial tile column is never written.
    std::string bytes;
    for (uint32_t value : {1u, 40u, 16u, 1u, 1u, 3u})
        Put(bytes, value);
    bytes.append(68, '\0');
    for (uint32_t value : {0u, 3u, 2u, 5u})
        Put(bytes, value);
    for (uint32_t value : {0u, 10u, 20u})
        Put(bytes, value);
    for (char texel : {char(10), char(20), char(30)})
        bytes.append(256, texel);
    BakedLightmapAnimationData data;
    ASSERT_TRUE(Read(data, bytes));

    // 1 frame a second: time 15 is frame 15 (the second patch), 19 blends 9/10 toward the
    // third: w = 230, (20 x 26 + 30 x 230) >> 8 = 28. The frame past the records uses the
    // last record.
    const struct {
        float time;
        uint32_t value;
    } cases[] = {{15.0f, 20}, {19.0f, 28}};
    uint32_t call = 1;
    for (const auto& c : cases) {
        std::vector<uint8_t> out(40 * 16, 7);
        Core::Matrix4 projection;
        data.Sample(out.data(), 40, c.time, &projection);
        for (uint32_t texel = 0; texel < 256; ++texel)
            ASSERT_EQ(out[(texel / 16) * 40 + texel % 16], Grained(c.value, call, texel)) << c.time;
        for (uint32_t row = 0; row < 16; ++row)
            for (uint32_t column = 16; column < 40; ++column)
                ASSERT_EQ(out[row * 40 + column], 7);
        ++call;
    }
}

} // namespace BakedLightmapAnimationDataTests
