#include "Core/System/BVHAnimation.h"

#include "FileTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace BVHAnimationTests {

using Orvane::Core::BVHAnimation;

// A skeleton of three joints (6 + 3 + 3 channels) with one End Site and two frames of 12
// numbers, indented with spaces.
const char* const kSample = "HIERARCHY\n"
                            "ROOT Hips\n"
                            "{\n"
                            "  OFFSET 0 0 0\n"
                            "  CHANNELS 6 Xposition Yposition Zposition Zrotation Xrotation Yrotation\n"
                            "  JOINT Spine\n"
                            "  {\n"
                            "    OFFSET 0 5.5 -1\n"
                            "    CHANNELS 3 Zrotation Xrotation Yrotation\n"
                            "    JOINT Head\n"
                            "    {\n"
                            "      OFFSET 0.25 4 0\n"
                            "      CHANNELS 3 Zrotation Xrotation Yrotation\n"
                            "      End Site\n"
                            "      {\n"
                            "        OFFSET 0 3 0\n"
                            "      }\n"
                            "    }\n"
                            "  }\n"
                            "}\n"
                            "MOTION\n"
                            "Frames: 2\n"
                            "Frame Time: 0.0333333\n"
                            "1 2 3 4 5 6 7 8 9 10 11 12\n"
                            "13 14 15 16 17 18 19 20 21 22 23 24\n";

std::string Replace(std::string text, const std::string& from, const std::string& to)
{
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

class BVHAnimationTest : public ::testing::Test {
protected:
    bool LoadText(const std::string& text)
    {
        Orvane::Test::WriteBytes(m_folder.Native("motion.bvh"), text);
        return m_animation.Load(m_folder.Path("motion.bvh"));
    }

    std::vector<std::string> JointNames() const
    {
        std::vector<std::string> names;
        for (const auto& joint : m_animation.GetJoints())
            names.push_back(joint.m_name);
        return names;
    }

    Orvane::Test::TempFolder m_folder;
    BVHAnimation m_animation;
};

TEST_F(BVHAnimationTest, TheSampleGivesJointsChannelsAndFrames)
{
    ASSERT_TRUE(LoadText(kSample));
    EXPECT_EQ(m_animation.GetPath(), m_folder.Path("motion.bvh"));

    const auto& joints = m_animation.GetJoints();
    ASSERT_EQ(joints.size(), 3u);
    EXPECT_EQ(JointNames(), (std::vector<std::string>{"Hips", "Spine", "Head"}));
    EXPECT_EQ(joints[0].m_firstChannel, 0u);
    EXPECT_EQ(joints[1].m_firstChannel, 6u);
    EXPECT_EQ(joints[2].m_firstChannel, 9u);
    EXPECT_EQ(joints[0].m_numChannels, 6);
    EXPECT_EQ(joints[2].m_numChannels, 3);
    EXPECT_FLOAT_EQ(joints[1].m_offset[1], 5.5f);
    EXPECT_FLOAT_EQ(joints[1].m_offset[2], -1.0f);
    // The End Site's offset belongs to no joint.
    EXPECT_FLOAT_EQ(joints[2].m_offset[0], 0.25f);
    EXPECT_FLOAT_EQ(joints[2].m_offset[1], 4.0f);

    ASSERT_EQ(m_animation.GetValues().size(), 24u);
    EXPECT_EQ(m_animation.GetValues()[0], 1.0f);
    EXPECT_EQ(m_animation.GetValues()[23], 24.0f);
    EXPECT_EQ(m_animation.GetFrameStarts(), (std::vector<uint32_t>{0, 12}));
    EXPECT_EQ(m_animation.GetNumFrames(), 2u);
    EXPECT_FLOAT_EQ(m_animation.GetFrameTime(), 0.0333333f);
}

// Tab indentation, tab-separated values and every kind of line end read as the sample.
TEST_F(BVHAnimationTest, TabsAndLineEndsReadAsSpacesAndLineFeeds)
{
    const std::string tabbed = Replace(Replace(Replace(kSample, "  ", "\t"), "OFFSET ", "OFFSET\t"), "4 5 6", "4\t5\t6");
    const struct {
        const char* name;
        std::string text;
    } cases[] = {
        {"tabs", tabbed},
        {"tabs and spaces between values", Replace(kSample, "7 8 9", "7 \t 8\t\t9")},
        {"CRLF", Replace(kSample, "\n", "\r\n")},
        {"CR", Replace(kSample, "\n", "\r")},
        {"blank lines", Replace(kSample, "\n", "\n   \n\t\n")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(LoadText(c.text));
        EXPECT_EQ(JointNames(), (std::vector<std::string>{"Hips", "Spine", "Head"}));
        ASSERT_EQ(m_animation.GetJoints().size(), 3u);
        EXPECT_EQ(m_animation.GetJoints()[2].m_firstChannel, 9u);
        EXPECT_FLOAT_EQ(m_animation.GetJoints()[1].m_offset[1], 5.5f);
        ASSERT_EQ(m_animation.GetValues().size(), 24u);
        EXPECT_EQ(m_animation.GetValues()[5], 6.0f);
        EXPECT_EQ(m_animation.GetFrameStarts(), (std::vector<uint32_t>{0, 12}));
        EXPECT_FLOAT_EQ(m_animation.GetFrameTime(), 0.0333333f);
    }
}

TEST_F(BVHAnimationTest, TheMotionLinesGiveTheFrameCount)
{
    std::string text = Replace(kSample, "Frames: 2", "Frames: 100");
    text = text.substr(0, text.find("1 2 3"));
    for (int frame = 0; frame < 50; ++frame)
        text += "0 1 2 3 4 5 6 7 8 9 10 11\n";
    ASSERT_TRUE(LoadText(text));
    EXPECT_EQ(m_animation.GetNumFrames(), 50u);
    EXPECT_EQ(m_animation.GetFrameStarts().back(), 49u * 12u);
    EXPECT_EQ(m_animation.GetValues().size(), 600u);
}

TEST_F(BVHAnimationTest, OnlyAWholeHierarchyLineStartsTheSkeleton)
{
    ASSERT_TRUE(LoadText(Replace(kSample, "HIERARCHY", "hierarchy")));
    EXPECT_EQ(m_animation.GetJoints().size(), 3u);

    ASSERT_TRUE(LoadText(Replace(kSample, "HIERARCHY", "HIERARCHY ")));
    EXPECT_TRUE(m_animation.GetJoints().empty());
    EXPECT_TRUE(m_animation.GetValues().empty());
    EXPECT_EQ(m_animation.GetNumFrames(), 0u);
}

// A second skeleton gets no joints of its own, but its channels still count, so the
// joints of both stay aligned with the motion lines.
TEST_F(BVHAnimationTest, ASecondRootAddsNoJointButItsChannelsCount)
{
    const std::string text = "HIERARCHY\n"
                             "ROOT First\n{\n  OFFSET 0 0 0\n  CHANNELS 6 a b c d e f\n"
                             "  End Site\n  {\n    OFFSET 0 1 0\n  }\n}\n"
                             "ROOT Second\n{\n  OFFSET 0 0 0\n  CHANNELS 6 a b c d e f\n"
                             "  JOINT Arm\n  {\n    OFFSET 1 0 0\n    CHANNELS 3 a b c\n"
                             "    End Site\n    {\n      OFFSET 0 1 0\n    }\n  }\n}\n"
                             "MOTION\nFrames: 1\nFrame Time: 0.5\n"
                             "1 2 3 4 5 6 7 8 9 10 11 12 13 14 15\n";
    ASSERT_TRUE(LoadText(text));
    EXPECT_EQ(JointNames(), (std::vector<std::string>{"First", "Arm"}));
    ASSERT_EQ(m_animation.GetJoints().size(), 2u);
    EXPECT_EQ(m_animation.GetJoints()[1].m_firstChannel, 12u);
    EXPECT_EQ(m_animation.GetValues().size(), 15u);
}

TEST_F(BVHAnimationTest, UnreadableNumbersCountAsZeroAndAMissingFileFails)
{
    std::string text = Replace(kSample, "Frame Time: 0.0333333\n", "");
    text = Replace(text, "1 2 3", "x 2 nope");
    ASSERT_TRUE(LoadText(text));
    EXPECT_EQ(m_animation.GetFrameTime(), 0.0f);
    ASSERT_EQ(m_animation.GetValues().size(), 24u);
    EXPECT_EQ(m_animation.GetValues()[0], 0.0f);
    EXPECT_EQ(m_animation.GetValues()[1], 2.0f);
    EXPECT_EQ(m_animation.GetValues()[2], 0.0f);

    // A load that fails leaves nothing of the earlier file.
    EXPECT_FALSE(m_animation.Load(m_folder.Path("gone.bvh")));
    EXPECT_EQ(m_animation.GetPath(), m_folder.Path("gone.bvh"));
    EXPECT_TRUE(m_animation.GetJoints().empty());
    EXPECT_EQ(m_animation.GetNumFrames(), 0u);
}

} // namespace BVHAnimationTests
