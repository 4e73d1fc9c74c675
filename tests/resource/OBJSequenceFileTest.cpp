// Numbered OBJ series: frames found from the chosen file's number, read into one object with
// a point-level animation, registered with the handler and listed with their files.
#include "CpuLoaderHandler.h"

#include "Core/System/FileTestSupport.h"
#include "LogCapture.h"
#include "resource/OBJSequenceFile.h"
#include "resource/Object.h"
#include "resource/ObjectLayer.h"
#include "resource/ObjectLoadOptions.h"
#include "resource/PointLevelAnimation.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace OBJSequenceFileTests {

namespace Res = Orvane::OrvaneResource;
using Orvane::Test::CpuLoaderHandler;
using Orvane::Test::LogCapture;
using Orvane::Test::TempFolder;

// A triangle whose first point sits at x.
std::string Frame(float x)
{
    return "v " + std::to_string(x) + " 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n";
}

TEST(OBJSequenceFile, SplitsTheTrailingNumberOfTheName)
{
    struct Case {
        const char* path;
        bool numbered;
        const char* prefix;
        uint32_t number, digits;
        const char* extension;
    };
    const Case cases[] = {
        {"/m/walk_0001.obj", true, "/m/walk_", 1, 4, ".obj"},
        {"C:\\m\\run12.OBJ", true, "C:\\m\\run", 12, 2, ".OBJ"},
        {"/m/7", true, "/m/", 7, 1, ""},
        {"/m/walk.obj", false, "", 0, 0, ""},
        {"/m2/walk_1a.obj", false, "", 0, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        std::string prefix;
        std::string extension;
        uint32_t number = 0;
        uint32_t digits = 0;
        ASSERT_EQ(Res::OBJSequenceFile::SplitNumberedName(c.path, prefix, number, digits, extension), c.numbered);
        if (!c.numbered)
            continue;
        EXPECT_EQ(prefix, c.prefix);
        EXPECT_EQ(number, c.number);
        EXPECT_EQ(digits, c.digits);
        EXPECT_EQ(extension, c.extension);
    }
}

TEST(OBJSequenceFile, ReadsTheNumberedFramesFromTheChosenOneIntoOneAnimatedObject)
{
    TempFolder folder;
    // Frames 1, 2, 3 and, after a gap, 5; the differently padded file is not one of them.
    const float xs[] = {0.0f, 0.5f, 1.5f};
    for (int f = 0; f < 3; ++f)
        Orvane::Test::WriteBytes(folder.Native("walk_000" + std::to_string(f + 1) + ".obj"), Frame(xs[f]));
    Orvane::Test::WriteBytes(folder.Native("walk_0005.obj"), Frame(3.0f));
    Orvane::Test::WriteBytes(folder.Native("walk_04.obj"), Frame(9.0f));

    CpuLoaderHandler* handler = new CpuLoaderHandler();
    Res::ObjectLoadOptions options;
    handler->m_importSettings = &options;
    {
        Res::OBJSequenceFile sequence;
        ASSERT_TRUE(sequence.Load(handler, folder.Path("walk_0001.obj"), true, true));
        EXPECT_TRUE(sequence.m_success);
        EXPECT_EQ(handler->m_importSettings, &options);
        const std::vector<std::string> expected = {folder.Path("walk_0001.obj"), folder.Path("walk_0002.obj"),
                                                   folder.Path("walk_0003.obj"), folder.Path("walk_0005.obj")};
        EXPECT_EQ(sequence.GetFrameFiles(), expected);
        EXPECT_DOUBLE_EQ(sequence.m_endTime, 4.0 / 25.0);

        ASSERT_NE(sequence.m_objectEntry, nullptr);
        Res::Object* object = *sequence.m_objectEntry;
        ASSERT_EQ(object, sequence.GetObject());
        ASSERT_EQ(object->GetLayers().size(), 1u);
        const Res::PointLevelAnimation* animation = object->GetLayers()[0]->m_pointLevelAnimation;
        ASSERT_NE(animation, nullptr);
        EXPECT_EQ(animation->m_frameCount, 4u);
        EXPECT_EQ(animation->m_pointCount, 3u);
        EXPECT_FLOAT_EQ(animation->m_frameTimes[1], 1.0f / 25.0f);
        EXPECT_FLOAT_EQ(animation->m_positions[2 * 9], 1.5f);
        EXPECT_FLOAT_EQ(animation->m_positions[3 * 9], 3.0f);
        EXPECT_TRUE(animation->HasTopology());

        std::vector<std::string> files;
        sequence.GetFiles(files, "");
        EXPECT_EQ(files, expected);
    }
    // The handler's entry was given back.
    handler->m_importSettings = nullptr;
    handler->Release();
}

TEST(OBJSequenceFile, FailsWithoutANumberOrAnyFrame)
{
    TempFolder folder;
    Orvane::Test::WriteBytes(folder.Native("walk.obj"), Frame(0.0f));
    CpuLoaderHandler* handler = new CpuLoaderHandler();
    Res::ObjectLoadOptions options;
    handler->m_importSettings = &options;
    for (const char* name : {"walk.obj", "none_0001.obj"}) {
        SCOPED_TRACE(name);
        Res::OBJSequenceFile sequence;
        LogCapture log;
        EXPECT_FALSE(sequence.Load(handler, folder.Path(name), true, true));
        EXPECT_EQ(log.Records().size(), 1u);
        EXPECT_FALSE(sequence.m_success);
        EXPECT_EQ(sequence.GetFrameCount(), 0u);
        EXPECT_EQ(sequence.GetObject(), nullptr);
    }
    handler->Release();
}

} // namespace OBJSequenceFileTests
