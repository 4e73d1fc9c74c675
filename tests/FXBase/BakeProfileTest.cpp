// Bake profiles: their XML line, reading it back, and Reset.
#include "FXBase/Application/BakeProfile.h"

#include "Core/System/MemStream.h"
#include "Core/System/XmlDocument.h"
#include "FXBase/Application/SaveContext.h"
#include "LogCapture.h"
#include "StreamFeeder.h"

#include <gtest/gtest.h>

#include <string>

namespace BakeProfileTests {

using namespace Orvane;
using FXBase::BakeProfile;
using FXBase::Testing::Contents;
using FXBase::Testing::Crlf;

std::string SaveLine(const BakeProfile& profile)
{
    Core::MemStream stream;
    FXBase::SaveContext context(&stream);
    EXPECT_TRUE(profile.Save(&context));
    return Contents(stream);
}

TEST(BakeProfileTest, TheLineAndReadingItBack)
{
    BakeProfile profile;
    profile.m_name = "Shot";
    EXPECT_EQ(SaveLine(profile), Crlf("\t\t<BakeProfile name=\"Shot\" maxFrames=\"16777216\" fps=\"30.000000\" "
                                      "exportType=\"0\" startTime=\"0\" endTime=\"0\" simulationRateScale=\"1\" />\n"));

    BakeProfile changed;
    changed.m_name = "Take \"2\"";
    changed.m_fps = 25.0;
    changed.m_exportType = BakeProfile::kExportBlenderCache;
    changed.m_startTime = -40;
    changed.m_endTime = 9000;
    changed.m_simulationRateScale = 4;
    changed.m_maxFrames = 100;
    const std::string line = SaveLine(changed);
    EXPECT_EQ(line, Crlf("\t\t<BakeProfile name=\"Take &quot;2&quot;\" maxFrames=\"100\" fps=\"25.000000\" "
                         "exportType=\"2\" startTime=\"-40\" endTime=\"9000\" simulationRateScale=\"4\" />\n"));

    // Read back, directly and as the first child of an element; the frame limit is not read.
    for (const std::string& text : {line, "<Node>" + line + "</Node>"}) {
        SCOPED_TRACE(text);
        Core::XmlDocument document;
        ASSERT_TRUE(document.Parse(text.c_str(), 0));
        BakeProfile loaded;
        loaded.m_maxFrames = 7;
        EXPECT_TRUE(loaded.Load(document.GetRoot()));
        EXPECT_EQ(loaded.m_name, "Take \"2\"");
        EXPECT_EQ(loaded.m_fps, 25.0);
        EXPECT_EQ(loaded.m_exportType, 2);
        EXPECT_EQ(loaded.m_startTime, -40);
        EXPECT_EQ(loaded.m_endTime, 9000);
        EXPECT_EQ(loaded.m_simulationRateScale, 4);
        EXPECT_EQ(loaded.m_maxFrames, 7);
    }

    // Missing attributes leave their fields; names are compared ignoring case.
    Core::XmlDocument partial;
    ASSERT_TRUE(partial.Parse("<BakeProfile FPS=\"60\" endtime=\"12\"/>", 0));
    BakeProfile kept = changed;
    EXPECT_TRUE(kept.Load(partial.GetRoot()));
    EXPECT_EQ(kept.m_fps, 60.0);
    EXPECT_EQ(kept.m_endTime, 12);
    EXPECT_EQ(kept.m_name, changed.m_name);
    EXPECT_EQ(kept.m_startTime, -40);
}

TEST(BakeProfileTest, ResetKeepsTheNamesAndSavingNeedsAStream)
{
    BakeProfile profile;
    profile.m_name = "Shot";
    profile.m_bakeFileName = "bake.pcache";
    profile.m_fps = 12.0;
    profile.m_exportType = 3;
    profile.m_startTime = 5;
    profile.m_endTime = 6;
    profile.m_simulationRateScale = 2;
    profile.m_maxFrames = 3;
    BakeProfile copy = profile; // a plain record: nodes hold it by value
    profile.Reset();
    EXPECT_EQ(profile.m_name, "Shot");
    EXPECT_EQ(profile.m_bakeFileName, "bake.pcache");
    EXPECT_EQ(profile.m_fps, 30.0);
    EXPECT_EQ(profile.m_exportType, 0);
    EXPECT_EQ(profile.m_startTime, 0);
    EXPECT_EQ(profile.m_endTime, 0);
    EXPECT_EQ(profile.m_simulationRateScale, 1);
    EXPECT_EQ(profile.m_maxFrames, 16777216);
    EXPECT_EQ(copy.m_fps, 12.0);

    Orvane::Test::LogCapture capture;
    EXPECT_FALSE(profile.Save(nullptr));
    FXBase::SaveContext noStream;
    EXPECT_FALSE(profile.Save(&noStream));
    const auto records = capture.Records();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].text, "invalid saveCtx");
    EXPECT_EQ(records[0].file, "Application\\BakeProfile");
    EXPECT_EQ(records[0].line, 45);
    EXPECT_EQ(records[1].text, "invalid scriptStream");
    EXPECT_EQ(records[1].line, 52);
}

} // namespace BakeProfileTests
