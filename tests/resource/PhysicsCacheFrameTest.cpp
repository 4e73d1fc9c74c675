// Blender point-cache frames written by the particle export.

#include "resource/PhysicsCacheFrame.h"

#include "Core/System/FileTestSupport.h"
#include "WriteLimit.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace Orvane::OrvaneResource {
namespace {

float FloatAt(const std::string& bytes, size_t offset)
{
    float value;
    std::memcpy(&value, bytes.data() + offset, 4);
    return value;
}

TEST(PhysicsCacheFrameTest, TwoPointsMakeA153ByteFile)
{
    // w of a position: age (0 for a dead particle); w of a velocity: life time.
    const float positions[8] = {1, 2, 3, 0.5f, 4, 5, 6, 0};
    const float velocities[8] = {7, 8, 9, 3.0f, 10, 11, 12, 2.0f};
    PhysicsCacheFrame frame;
    ASSERT_TRUE(frame.FillFromParticles(positions, velocities, 2, 0.25f));
    EXPECT_EQ(frame.m_pointCount, 2u);
    ::Orvane::Test::TempFolder folder;
    ASSERT_TRUE(frame.Write(folder.Path("cache_000003.bphys")));
    const std::string bytes = ::Orvane::Test::ReadBytes(folder.Native("cache_000003.bphys"));
    ASSERT_EQ(bytes.size(), 153u);
    EXPECT_EQ(bytes.substr(0, 9), std::string("BPHYSICS\x01", 9));

    const struct {
        size_t offset;
        float value;
    } first[] = {
        {4, 1.0f},  {12, 3.0f},  {16, 7.0f},         {40, 1.0f}, // rotation w
        {44, 0.0f}, {56, 1.0f},  {60, 3.0f - 0.5f + 0.25f}, {64, 3.0f}, {68, 0.5f + 0.25f},
    };
    for (const auto& f : first)
        EXPECT_EQ(FloatAt(bytes, 9 + f.offset), f.value) << f.offset;
    uint32_t index = 0;
    std::memcpy(&index, bytes.data() + 9 + 72, 4);
    EXPECT_EQ(index, 1u);
    // A particle of age 0 gets birth time 0.
    EXPECT_EQ(FloatAt(bytes, 9 + 72 + 60), 0.0f);
    EXPECT_EQ(FloatAt(bytes, 9 + 72 + 64), 2.0f);
    EXPECT_EQ(FloatAt(bytes, 9 + 72 + 68), 0.25f);
}

TEST(PhysicsCacheFrameTest, FailedWritesAnswerFalse)
{
    const float zeros[400] = {};
    PhysicsCacheFrame frame;
    frame.FillFromParticles(zeros, zeros, 100, 0.0f);
    ::Orvane::Test::TempFolder folder;
    EXPECT_FALSE(frame.Write(folder.Path("missing\\x.bphys")));
    ::Orvane::Test::WriteLimit limit(1000);
    EXPECT_FALSE(frame.Write(folder.Path("cut.bphys")));
}

} // namespace
} // namespace Orvane::OrvaneResource
