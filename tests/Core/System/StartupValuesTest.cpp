#include "Core/System/StartupValues.h"

#include "Core/System/DynamicArray.h"
#include "Core/System/Timer.h"
#include "Core/System/WideString.h"
#include "platform/window/Display.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace Orvane::Core {
namespace {

TEST(StartupValuesTest, ResolutionPresetsAndAspectTexts)
{
    ASSERT_EQ(kResolutionPresetCount, 21);
    EXPECT_STREQ(g_resolutionPresets[0], "<Desktop>");
    EXPECT_STREQ(g_resolutionPresets[1], "640x480");
    EXPECT_STREQ(g_resolutionPresets[kDefaultResolutionPreset], "1920x1080");
    EXPECT_STREQ(g_resolutionPresets[13], "1024x384");
    EXPECT_STREQ(g_resolutionPresets[20], "720x1280");
    const char* aspects[] = {"4:3", "16:9", "16:10", "5:4", "2x4:3"};
    for (int i = 0; i < kAspectRatioNameCount; ++i)
        EXPECT_STREQ(g_aspectRatioNames[i], aspects[i]);
    EXPECT_STREQ(g_invalidName, "invalid");
}

TEST(StartupValuesTest, ValuesExistBeforeTheEntryPoint)
{
    ASSERT_NE(g_documentList, nullptr);
    EXPECT_EQ(g_documentList->GetCount(), 0u);
    EXPECT_FALSE(g_loadingScreenTimer.IsRunning());
}

TEST(StartupValuesTest, ResolutionTextsGiveWidthAndHeight)
{
    const Platform::Rect anywhere{0, 0, 10, 10};
    int32_t width = 0;
    int32_t height = 0;
    for (int i = 1; i < kResolutionPresetCount; ++i) {
        SCOPED_TRACE(g_resolutionPresets[i]);
        ASSERT_TRUE(ResolutionFromPreset(g_resolutionPresets[i], anywhere, &width, &height));
        EXPECT_EQ(std::to_string(width) + "x" + std::to_string(height), g_resolutionPresets[i]);
    }
    width = height = 7;
    for (const char* bad : {"", "abc", "0x480", "640x", "-640x480"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(ResolutionFromPreset(bad, anywhere, &width, &height));
    }
    EXPECT_EQ(width, 7);
}

TEST(StartupValuesTest, DesktopIsTheSizeOfTheDisplayHoldingTheAreaCentre)
{
    Platform::DisplayInfo info;
    ASSERT_TRUE(Platform::GetDisplayInfo(0, &info));
    int32_t width = 0;
    int32_t height = 0;
    ASSERT_TRUE(ResolutionFromPreset("<Desktop>", info.monitor, &width, &height));
    EXPECT_EQ(width, info.monitor.Width());
    EXPECT_EQ(height, info.monitor.Height());
}

TEST(WideStringTest, RoundTripsAndReplacesMalformedInput)
{
    const std::string text = "A\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"; // A, e-acute, euro, emoji
    const std::wstring wide = g_wideStringConverter.FromBytes(text);
    ASSERT_EQ(wide.size(), sizeof(wchar_t) >= 4 ? 4u : 5u);
    EXPECT_EQ(wide[0], L'A');
    EXPECT_EQ(static_cast<uint32_t>(wide[1]), 0xE9u);
    EXPECT_EQ(g_wideStringConverter.ToBytes(wide), text);

    // Truncated, over-long and stray continuation bytes each become U+FFFD.
    const std::wstring bad = g_wideStringConverter.FromBytes(std::string("x\xC3", 2) + "\xC0\xAF" + "\x80y");
    const std::wstring expected = {L'x', 0xFFFD, 0xFFFD, 0xFFFD, 0xFFFD, L'y'};
    EXPECT_EQ(bad, expected);
    EXPECT_EQ(g_wideStringConverter.ToBytes(std::wstring(1, static_cast<wchar_t>(0xD800))), "\xEF\xBF\xBD");
    EXPECT_EQ(g_wideStringConverter.FromBytes(static_cast<const char*>(nullptr)), L"");
}

} // namespace
} // namespace Orvane::Core
