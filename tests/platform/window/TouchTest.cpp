// Touch glue: SDL finger events as WM_TOUCH messages with touch-input handles, client
// coordinates, and a display list of the test's choosing.
#include "platform/window/Display.h"
#include "platform/window/MessageQueue.h"
#include "platform/window/NativeWindow.h"
#include "platform/window/Touch.h"
#include "platform/window/WindowMessages.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <vector>

namespace Orvane::Platform {
namespace {

class TouchTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        WindowClass cls;
        cls.name = "TouchTestClass";
        cls.proc = &DefWindowProc;
        ASSERT_TRUE(RegisterWindowClass(cls));
        m_window = CreateWindow("TouchTestClass", "t", WS_POPUP | WS_VISIBLE, 20, 30, 160, 120, nullptr);
        ASSERT_NE(m_window, nullptr);
        m_sdlId = SDL_GetWindowID(GetSDLWindow(m_window));
        Drain();
        ClearMessageQueue();
    }
    void TearDown() override
    {
        DestroyWindow(m_window);
        UnregisterWindowClass("TouchTestClass");
        Drain();
        ClearMessageQueue();
    }

    std::vector<Message> Drain()
    {
        std::vector<Message> out;
        Message message;
        while (PeekMessage(&message, nullptr, 0, 0, PM_REMOVE))
            out.push_back(message);
        return out;
    }

    void PushFinger(uint32_t type, SDL_FingerID finger, float x, float y)
    {
        SDL_Event e{};
        e.type = type;
        e.tfinger.touchId = 1;
        e.tfinger.fingerId = finger;
        e.tfinger.x = x;
        e.tfinger.y = y;
        e.tfinger.windowID = m_sdlId;
        ASSERT_EQ(SDL_PushEvent(&e), 1);
    }

    TOUCHINPUT ReadPoint(const Message& message)
    {
        TOUCHINPUT input;
        EXPECT_EQ(message.message, WM_TOUCH);
        EXPECT_EQ(message.wParam & 0xFFFF, 1u);
        EXPECT_TRUE(GetTouchInputInfo(message.lParam, 1, &input, sizeof(TOUCHINPUT)));
        return input;
    }

    WindowHandle m_window = nullptr;
    uint32_t m_sdlId = 0;
};

TEST_F(TouchTest, FingersBecomeTouchMessagesWithNonZeroIds)
{
    const uint32_t open = GetOpenTouchInputHandleCount();
    PushFinger(SDL_FINGERDOWN, 0, 0.5f, 0.25f);
    PushFinger(SDL_FINGERMOTION, 0, 1.0f, 1.0f);
    PushFinger(SDL_FINGERUP, 0, 1.0f, 1.0f);
    const std::vector<Message> messages = Drain();
    ASSERT_EQ(messages.size(), 3u);
    const TOUCHINPUT down = ReadPoint(messages[0]);
    EXPECT_NE(down.dwID, 0u);
    EXPECT_TRUE(down.dwFlags & TOUCHEVENTF_DOWN);
    EXPECT_EQ(down.x, (20 + 80) * 100);
    EXPECT_EQ(down.y, (30 + 30) * 100);
    const TOUCHINPUT move = ReadPoint(messages[1]);
    EXPECT_EQ(move.dwID, down.dwID);
    EXPECT_TRUE(move.dwFlags & TOUCHEVENTF_MOVE);
    EXPECT_EQ(move.x, (20 + 160) * 100);
    const TOUCHINPUT up = ReadPoint(messages[2]);
    EXPECT_EQ(up.dwID, down.dwID);
    EXPECT_EQ(up.dwFlags, TOUCHEVENTF_UP);
    EXPECT_EQ(GetOpenTouchInputHandleCount(), open + 3);

    // Nobody took them: the default handling closes each handle.
    for (const Message& message : messages)
        DispatchMessage(&message);
    EXPECT_EQ(GetOpenTouchInputHandleCount(), open);
    EXPECT_FALSE(CloseTouchInputHandle(messages[0].lParam));

    // A finger that touches again after lifting gets a new id.
    PushFinger(SDL_FINGERDOWN, 0, 0.0f, 0.0f);
    const std::vector<Message> again = Drain();
    ASSERT_EQ(again.size(), 1u);
    EXPECT_NE(ReadPoint(again[0]).dwID, down.dwID);
    ClearMessageQueue(); // closes the handles of what it drops
    EXPECT_EQ(GetOpenTouchInputHandleCount(), open + 1);
    CloseTouchInputHandle(again[0].lParam);
}

TEST_F(TouchTest, HandlesAndClientCoordinates)
{
    const TOUCHINPUT points[2] = {};
    const HTOUCHINPUT handle = CreateTouchInputHandle(points, 2);
    TOUCHINPUT read[3];
    EXPECT_TRUE(GetTouchInputInfo(handle, 2, read, sizeof(TOUCHINPUT)));
    EXPECT_TRUE(GetTouchInputInfo(handle, 1, read, sizeof(TOUCHINPUT)));
    EXPECT_FALSE(GetTouchInputInfo(handle, 3, read, sizeof(TOUCHINPUT)));
    EXPECT_FALSE(GetTouchInputInfo(handle, 0, read, sizeof(TOUCHINPUT)));
    EXPECT_FALSE(GetTouchInputInfo(handle, 2, read, 40));
    EXPECT_FALSE(GetTouchInputInfo(handle, 2, nullptr, sizeof(TOUCHINPUT)));
    EXPECT_TRUE(CloseTouchInputHandle(handle));
    EXPECT_FALSE(GetTouchInputInfo(handle, 2, read, sizeof(TOUCHINPUT)));

    Point client{25, 31};
    EXPECT_TRUE(ScreenToClient(m_window, &client));
    EXPECT_EQ(client.x, 5);
    EXPECT_EQ(client.y, 1);
    EXPECT_FALSE(ScreenToClient(nullptr, &client));
    EXPECT_TRUE(RegisterTouchWindow(m_window, 0));
    EXPECT_FALSE(RegisterTouchWindow(nullptr, 0));
}

class TwoDisplays : public DisplayProvider {
public:
    std::vector<DisplayInfo> ListDisplays() override
    {
        DisplayInfo left;
        left.monitor = left.work = Rect{-1280, 0, 0, 1024};
        left.deviceName = "\\\\.\\DISPLAY1";
        DisplayInfo main;
        main.monitor = main.work = Rect{0, 0, 2560, 1440};
        main.primary = true;
        main.deviceName = "\\\\.\\DISPLAY2";
        return {left, main};
    }
};

TEST(DisplayProvider, QueriesReadTheInstalledList)
{
    TwoDisplays displays;
    SetDisplayProvider(&displays);
    EXPECT_EQ(GetDisplayCount(), 2);
    DisplayInfo info;
    ASSERT_TRUE(GetDisplayInfo(1, &info));
    EXPECT_EQ(info.monitor.Width(), 2560);
    EXPECT_FALSE(GetDisplayInfo(2, &info));
    EXPECT_EQ(DisplayFromPoint(-10, 10), 0);
    EXPECT_EQ(DisplayFromPoint(5000, 10), 1); // nearest
    Rect desktop;
    ASSERT_TRUE(GetDesktopRect(&desktop));
    EXPECT_EQ(desktop.right, 2560);
    SetDisplayProvider(nullptr);
    EXPECT_NE(GetDisplayCount(), 2);
}

} // namespace
} // namespace Orvane::Platform
