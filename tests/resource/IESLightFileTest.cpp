// IES light profiles: the label test, the tilt rule and the numeric part.

#include "resource/IESLightFile.h"
#include "resource/TextNumbers.h"

#include "Core/System/FileTestSupport.h"
#include "LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace Orvane::OrvaneResource {
namespace {

using ::Orvane::Test::TempFolder;

class CountingIES : public IESLightFile {
public:
    bool OnLoaded() override
    {
        ++m_onLoaded;
        return true;
    }
    int m_onLoaded = 0;
};

bool LoadText(IESLightFile& ies, const std::string& text)
{
    TempFolder folder;
    ::Orvane::Test::WriteBytes(folder.Native("lamp.ies"), text);
    return ies.Load(folder.Path("lamp.ies"));
}

const char* const kHeader = "IESNA:LM-63-2002\r\n[TEST] made by hand\r\n[MANUFAC] nobody\r\nTILT=NONE\r\n";

TEST(IESLightFileTest, ReadsThePhotometricFields)
{
    CountingIES ies;
    ASSERT_TRUE(LoadText(ies, std::string(kHeader) +
                                  "1 1000 1.5 3 2 1 2 0.1 0.2 0.3\r\n1.0 1 60\r\n0 45 90\r\n0 90\r\n"
                                  "100 50 0\r\n80 40 20\r\n"));
    EXPECT_EQ(ies.m_onLoaded, 1);
    EXPECT_EQ(ies.m_numberOfLamps, 1u);
    EXPECT_EQ(ies.m_lumensPerLamp, 1000.0);
    EXPECT_EQ(ies.m_candelaMultiplier, 1.5);
    EXPECT_EQ(ies.m_numberOfVerticalAngles, 3u);
    EXPECT_EQ(ies.m_numberOfHorizontalAngles, 2u);
    EXPECT_EQ(ies.m_photometricType, 1u);
    EXPECT_EQ(ies.m_unitsType, 2u);
    EXPECT_EQ(ies.m_height, 0.3);
    EXPECT_EQ(ies.m_inputWatts, 60.0);
    EXPECT_EQ(ies.m_verticalAngles, (std::vector<double>{0, 45, 90}));
    EXPECT_EQ(ies.m_horizontalAngles, (std::vector<double>{0, 90}));
    ASSERT_EQ(ies.m_candelaValues.size(), 2u);
    EXPECT_EQ(ies.m_candelaValues[1], (std::vector<double>{80, 40, 20}));
}

TEST(IESLightFileTest, CommaSeparators)
{
    // ", " separates; a lone comma joins the two numbers around it.
    CountingIES ies;
    ASSERT_TRUE(LoadText(ies, std::string(kHeader) + "1, 1000, 1, 2, 1, 1, 1, 0, 0, 0, 1, 1, 10, 0, 90, 0, 5,5 7\n"));
    EXPECT_EQ(ies.m_verticalAngles, (std::vector<double>{0, 90}));
    ASSERT_EQ(ies.m_candelaValues.size(), 1u);
    EXPECT_EQ(ies.m_candelaValues[0], (std::vector<double>{55, 7}));
}

TEST(IESLightFileTest, LabelLineAndTiltRule)
{
    const struct {
        const char* text;
        bool ok;
        int onLoaded;
    } cases[] = {
        {"IESNA91\nTILT=NONE\n1 1 1 0 0 1 1 0 0 0 1 1 1\n", true, 1},
        {"A lamp by Example Co\nTILT=NONE\n1\n", true, 1}, // an upper-case letter of IESNA passes
        {"lamp profile\nTILT=NONE\n1\n", false, 0},
        {"", false, 0},
        {"\nTILT=NONE\n1\n", false, 0},
        {"IESNA:LM-63-1995\nTILT=INCLUDE\n1\n2\n0 90\n1 1\n", true, 0},
        {"IESNA:LM-63-1995\nTILT=lamp.tlt\n1 1 1\n", true, 0},
        {"IESNA:LM-63-1995\n[TEST]\n", true, 0},            // no tilt line
        {"IESNA:LM-63-1995\ntilt=NONE\n1 1 1\n", true, 0},  // the keyword is case-sensitive
        {"IESNA:LM-63-1995\nTILT=NONE", true, 0},          // no data follow
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        CountingIES ies;
        ::Orvane::Test::LogCapture log;
        EXPECT_EQ(LoadText(ies, c.text), c.ok);
        EXPECT_EQ(ies.m_onLoaded, c.onLoaded);
        EXPECT_TRUE(log.Records().empty());
    }
    CountingIES ies;
    EXPECT_FALSE(ies.Load("\\no\\such.ies"));
}

TEST(IESLightFileTest, StatedCountsAreNotTrusted)
{
    // Counts far beyond the data: the lists hold what the file has and reading ends with
    // the data. A text that is no number ends the numeric part.
    const struct {
        const char* numbers;
        std::vector<double> vertical;
        size_t rows;
        std::vector<double> lastRow;
    } cases[] = {
        {"1 1 1 4000000000 4000000000 1 1 0 0 0 1 1 1 0 30 60 90", {0, 30, 60, 90}, 0, {}},
        {"1 1 1 3 4000000000 1 1 0 0 0 1 1 1 0 45 90 0 10 20 30 40 50 60 70", {0, 45, 90}, 0, {}},
        {"1 1 1 3 2 1 1 0 0 0 1 1 1 0 45 90 0 90 100 50", {0, 45, 90}, 1, {100, 50}},
        {"1 1 1 3 2 1 1 0 0 0 1 1 1 0 45 90 0 90 100 oops 50 0", {0, 45, 90}, 1, {100}},
        {"1 1 1 0 5 1 1 0 0 0 1 1 1 0 1 2 3 4 5 6", {}, 0, {}},
        {"1 x", {}, 0, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.numbers);
        CountingIES ies;
        ASSERT_TRUE(LoadText(ies, std::string(kHeader) + c.numbers + "\n"));
        EXPECT_EQ(ies.m_verticalAngles, c.vertical);
        ASSERT_EQ(ies.m_candelaValues.size(), c.rows);
        if (c.rows != 0) {
            EXPECT_EQ(ies.m_candelaValues.back(), c.lastRow);
        }
    }
}

TEST(IESLightFileTest, NumberScannerFollowsStreamExtraction)
{
    NumberScanner scanner(" 12.5e1 -3 7x 8");
    double d = 0;
    uint32_t u = 0;
    EXPECT_TRUE(scanner.ReadDouble(d));
    EXPECT_EQ(d, 125.0);
    EXPECT_TRUE(scanner.ReadUnsigned(u));
    EXPECT_EQ(u, 4294967293u);
    EXPECT_TRUE(scanner.ReadUnsigned(u));
    EXPECT_EQ(u, 7u);
    EXPECT_FALSE(scanner.ReadDouble(d)); // "x8"
    EXPECT_FALSE(scanner.ReadDouble(d)); // stays stopped
    EXPECT_TRUE(scanner.AtEnd());

    NumberScanner big("99999999999 1");
    EXPECT_FALSE(big.ReadUnsigned(u));
}

TEST(IESLightFileTest, TextConversionsMatchTheCLibrary)
{
    const struct {
        const char* text;
        double real;
        int32_t integer;
    } cases[] = {
        {"  3.25xyz", 3.25, 3}, {"-.5", -0.5, 0},      {"+7", 7.0, 7},      {"1e3", 1000.0, 1},
        {"1e", 1.0, 1},         {"abc", 0.0, 0},        {"", 0.0, 0},        {"\t-12 4", -12.0, -12},
        {"1e999", HUGE_VAL, 1}, {"-1e-999", -0.0, -1}, {"-3000000000", -3e9, INT32_MIN},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(TextToDouble(c.text), c.real);
        EXPECT_EQ(TextToInt(c.text), c.integer);
    }
    EXPECT_TRUE(std::isinf(TextToDouble(" -Infinity")));
    EXPECT_TRUE(std::isnan(TextToDouble("nan")));
}

} // namespace
} // namespace Orvane::OrvaneResource
