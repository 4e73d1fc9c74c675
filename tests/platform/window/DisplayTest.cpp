#include "platform/window/Display.h"

#include "platform/window/MessageBox.h"

#include <gtest/gtest.h>

namespace Orvane::Platform {
namespace {

TEST(DisplayTest, DisplaysHaveRectanglesAndTheNearestHoldsAPoint)
{
    const int32_t count = GetDisplayCount();
    ASSERT_GE(count, 1);
    DisplayInfo info;
    ASSERT_TRUE(GetDisplayInfo(0, &info));
    EXPECT_GT(info.monitor.Width(), 0);
    EXPECT_GT(info.monitor.Height(), 0);
    EXPECT_EQ(info.deviceName, "\\\\.\\DISPLAY1");
    EXPECT_FALSE(GetDisplayInfo(count, &info));
    EXPECT_FALSE(GetDisplayInfo(-1, &info));

    GetDisplayInfo(0, &info);
    EXPECT_EQ(DisplayFromPoint(info.monitor.left + 1, info.monitor.top + 1), 0);
    // Far outside every display: the nearest one.
    EXPECT_GE(DisplayFromPoint(-100000, -100000), 0);
    EXPECT_EQ(DisplayFromRect(info.monitor), 0);
    EXPECT_EQ(DisplayFromWindow(nullptr), -1);

    Rect desktop;
    ASSERT_TRUE(GetDesktopRect(&desktop));
    EXPECT_GT(desktop.Width(), 0);
}

TEST(MessageBoxTest, HeadlessBoxesAnswerTheirDefaultButtonAndWriteALine)
{
    ASSERT_TRUE(IsHeadless()); // tests run with SDL's offscreen driver
    struct Case {
        uint32_t type;
        int32_t answer;
    };
    const Case cases[] = {
        {MB_OK | MB_ICONERROR, IDOK},
        {MB_YESNO, IDYES},
        {MB_YESNO | MB_DEFBUTTON2, IDNO},
        {MB_OKCANCEL | MB_DEFBUTTON3, IDOK}, // no third button: the first
        {MB_YESNOCANCEL | MB_DEFBUTTON3, IDCANCEL},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        testing::internal::CaptureStderr();
        EXPECT_EQ(MessageBox(nullptr, "Something happened", "Player", c.type), c.answer);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "Player: Something happened\n");
    }
}

} // namespace
} // namespace Orvane::Platform
