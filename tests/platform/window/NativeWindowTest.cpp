#include "platform/window/NativeWindow.h"

#include "platform/window/GLContext.h"
#include "platform/window/MessageQueue.h"
#include "platform/window/WindowMessages.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <vector>

namespace Orvane::Platform {
namespace {

struct Received {
    WindowHandle window;
    uint32_t message;
    uint64_t wParam;
    int64_t lParam;
};

std::vector<Received> g_received;
int64_t g_createAnswer = 0;

int64_t RecordingProc(WindowHandle window, uint32_t message, uint64_t wParam, int64_t lParam)
{
    g_received.push_back({window, message, wParam, lParam});
    if (message == WM_CREATE)
        return g_createAnswer;
    return DefWindowProc(window, message, wParam, lParam);
}

int64_t OtherProc(WindowHandle, uint32_t, uint64_t, int64_t)
{
    return 7;
}

class NativeWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_received.clear();
        g_createAnswer = 0;
        ClearMessageQueue();
        WindowClass cls;
        cls.name = "TestWindowClass";
        cls.proc = &RecordingProc;
        ASSERT_TRUE(RegisterWindowClass(cls));
    }

    void TearDown() override
    {
        for (WindowHandle window : m_windows)
            DestroyWindow(window);
        EXPECT_TRUE(UnregisterWindowClass("TestWindowClass"));
        ClearMessageQueue();
    }

    WindowHandle Make(uint32_t style, int32_t x, int32_t y, int32_t width, int32_t height)
    {
        WindowHandle window = CreateWindow("TestWindowClass", "test", style, x, y, width, height, nullptr);
        if (window)
            m_windows.push_back(window);
        return window;
    }

    std::vector<WindowHandle> m_windows;
};

TEST_F(NativeWindowTest, ClassesAreRegisteredOnceByNameWithoutRegardToCase)
{
    WindowClass cls;
    cls.name = "testwindowCLASS";
    cls.proc = &RecordingProc;
    EXPECT_FALSE(RegisterWindowClass(cls));
    EXPECT_TRUE(IsWindowClassRegistered("TESTWINDOWCLASS"));
    cls.name = "";
    EXPECT_FALSE(RegisterWindowClass(cls));
    cls.name = "NoProc";
    cls.proc = nullptr;
    EXPECT_FALSE(RegisterWindowClass(cls));
    EXPECT_FALSE(UnregisterWindowClass("NoSuchClass"));
    EXPECT_EQ(CreateWindow("NoSuchClass", "x", WS_POPUP, 0, 0, 10, 10, nullptr), nullptr);

    // A class with windows stays until the last of them is gone.
    WindowHandle window = Make(WS_POPUP, 0, 0, 32, 32);
    ASSERT_NE(window, nullptr);
    EXPECT_FALSE(UnregisterWindowClass("TestWindowClass"));
}

TEST_F(NativeWindowTest, CreationSendsCreateAndAMinusOneAnswerRefusesTheWindow)
{
    WindowHandle window = Make(WS_POPUP, 0, 0, 64, 48);
    ASSERT_NE(window, nullptr);
    ASSERT_FALSE(g_received.empty());
    EXPECT_EQ(g_received[0].message, WM_CREATE);
    EXPECT_EQ(g_received[0].window, window);

    g_createAnswer = -1;
    g_received.clear();
    EXPECT_EQ(Make(WS_POPUP, 0, 0, 64, 48), nullptr);
    // The refused window was destroyed again.
    ASSERT_EQ(g_received.size(), 2u);
    EXPECT_EQ(g_received[1].message, WM_DESTROY);
}

TEST_F(NativeWindowTest, WindowsCarryTheOpenGLFlag)
{
    WindowHandle window = Make(WS_POPUP, 0, 0, 32, 32);
    ASSERT_NE(window, nullptr);
    EXPECT_NE(SDL_GetWindowFlags(GetSDLWindow(window)) & SDL_WINDOW_OPENGL, 0u);
    EXPECT_EQ(FindWindowFromSDL(GetSDLWindow(window)), window);
}

TEST_F(NativeWindowTest, OuterRectangleIsClientPlusTheFrameOfTheStyle)
{
    struct Case {
        uint32_t style;
        bool framed;
    };
    const Case cases[] = {
        {WS_POPUP, false},
        {WS_POPUP | WS_CAPTION | WS_SYSMENU, true},
        {WS_POPUP | WS_CAPTION | WS_THICKFRAME, true},
        {WS_POPUP | WS_BORDER, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.style);
        Rect outer{0, 0, 200, 100};
        ASSERT_TRUE(AdjustWindowRect(&outer, c.style, false));
        EXPECT_EQ(outer.Width() != 200, c.framed);
        WindowHandle window = Make(c.style, 30, 40, outer.Width(), outer.Height());
        ASSERT_NE(window, nullptr);
        Rect client;
        ASSERT_TRUE(GetClientRect(window, &client));
        EXPECT_EQ(client.left, 0);
        EXPECT_EQ(client.right, 200);
        EXPECT_EQ(client.bottom, 100);
        Rect rect;
        ASSERT_TRUE(GetWindowRect(window, &rect));
        EXPECT_EQ(rect.left, 30);
        EXPECT_EQ(rect.top, 40);
        EXPECT_EQ(rect.Width(), outer.Width());
        EXPECT_EQ(rect.Height(), outer.Height());
    }
}

TEST_F(NativeWindowTest, SetWindowPosMovesAndSizesByTheOuterRectangle)
{
    WindowHandle window = Make(WS_POPUP | WS_CAPTION, 0, 0, 300, 200);
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(SetWindowPos(window, nullptr, 100, 50, 400, 300, 0));
    Rect rect;
    GetWindowRect(window, &rect);
    EXPECT_EQ(rect.left, 100);
    EXPECT_EQ(rect.top, 50);
    EXPECT_EQ(rect.Width(), 400);
    EXPECT_EQ(rect.Height(), 300);

    ASSERT_TRUE(SetWindowPos(window, nullptr, 7, 9, 0, 0, SWP_NOSIZE));
    GetWindowRect(window, &rect);
    EXPECT_EQ(rect.left, 7);
    EXPECT_EQ(rect.Width(), 400);
    ASSERT_TRUE(SetWindowPos(window, nullptr, 0, 0, 120, 90, SWP_NOMOVE));
    GetWindowRect(window, &rect);
    EXPECT_EQ(rect.left, 7);
    EXPECT_EQ(rect.Width(), 120);
}

TEST_F(NativeWindowTest, StylesVisibilityAndText)
{
    WindowHandle window = Make(WS_POPUP | WS_CAPTION, 0, 0, 100, 100);
    ASSERT_NE(window, nullptr);
    EXPECT_FALSE(IsWindowVisible(window));
    EXPECT_EQ(GetWindowStyle(window), WS_POPUP | WS_CAPTION);

    EXPECT_FALSE(ShowWindow(window, SW_SHOW));
    EXPECT_TRUE(IsWindowVisible(window));
    EXPECT_EQ(SetWindowStyle(window, WS_POPUP | WS_VISIBLE), WS_POPUP | WS_CAPTION | WS_VISIBLE);
    EXPECT_EQ(GetWindowStyle(window), WS_POPUP | WS_VISIBLE);
    // The frame went with the caption: outer and client rectangles are now the same.
    Rect client, rect;
    GetClientRect(window, &client);
    GetWindowRect(window, &rect);
    EXPECT_EQ(rect.Width(), client.Width());

    SetWindowStyle(window, WS_POPUP);
    EXPECT_FALSE(IsWindowVisible(window));
    EXPECT_TRUE(ShowWindow(window, SW_HIDE) == false);

    EXPECT_TRUE(SetWindowText(window, "Title"));
    EXPECT_EQ(GetWindowText(window), "Title");
}

TEST_F(NativeWindowTest, PropertiesAreNamedWithoutRegardToCase)
{
    WindowHandle window = Make(WS_POPUP, 0, 0, 10, 10);
    ASSERT_NE(window, nullptr);
    int value = 0;
    EXPECT_EQ(GetProp(window, "ORVANE"), nullptr);
    EXPECT_TRUE(SetProp(window, "ORVANE", &value));
    EXPECT_EQ(GetProp(window, "orvane"), &value);
    EXPECT_EQ(RemoveProp(window, "Orvane"), &value);
    EXPECT_EQ(GetProp(window, "ORVANE"), nullptr);
    EXPECT_EQ(RemoveProp(window, "ORVANE"), nullptr);
}

TEST_F(NativeWindowTest, SubclassingReturnsThePreviousProcedure)
{
    WindowHandle window = Make(WS_POPUP, 0, 0, 10, 10);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(SetWindowProc(window, &OtherProc), &RecordingProc);
    EXPECT_EQ(SendMessage(window, WM_USER, 0, 0), 7);
    EXPECT_EQ(CallWindowProc(&RecordingProc, window, WM_USER + 1, 2, 3), 0);
    ASSERT_FALSE(g_received.empty());
    EXPECT_EQ(g_received.back().message, WM_USER + 1u);
    EXPECT_EQ(SetWindowProc(window, &RecordingProc), &OtherProc);
}

TEST_F(NativeWindowTest, DestroyedHandlesAreHarmlessAndNeverReused)
{
    WindowHandle window = Make(WS_POPUP, 0, 0, 10, 10);
    ASSERT_NE(window, nullptr);
    g_received.clear();
    EXPECT_TRUE(DestroyWindow(window));
    ASSERT_EQ(g_received.size(), 1u);
    EXPECT_EQ(g_received[0].message, WM_DESTROY);
    EXPECT_FALSE(IsWindow(window));
    EXPECT_FALSE(DestroyWindow(window));

    Rect rect;
    EXPECT_FALSE(GetWindowRect(window, &rect));
    EXPECT_FALSE(SetProp(window, "x", nullptr));
    EXPECT_EQ(SetWindowProc(window, &OtherProc), nullptr);
    EXPECT_FALSE(SetWindowPos(window, nullptr, 0, 0, 1, 1, 0));
    EXPECT_EQ(SendMessage(window, WM_USER, 0, 0), 0);
    EXPECT_EQ(GetSDLWindow(window), nullptr);

    WindowHandle next = Make(WS_POPUP, 0, 0, 10, 10);
    ASSERT_NE(next, nullptr);
    EXPECT_NE(next, window);
}

TEST_F(NativeWindowTest, CloseMessageDestroysThroughTheDefaultProcedure)
{
    WindowHandle window = Make(WS_POPUP, 0, 0, 10, 10);
    ASSERT_NE(window, nullptr);
    SendMessage(window, WM_CLOSE, 0, 0);
    EXPECT_FALSE(IsWindow(window));
}

TEST_F(NativeWindowTest, ParentIsKeptForCentring)
{
    WindowHandle parent = Make(WS_POPUP, 0, 0, 10, 10);
    WindowHandle child = CreateWindow("TestWindowClass", "c", WS_POPUP, 0, 0, 5, 5, parent);
    ASSERT_NE(child, nullptr);
    m_windows.push_back(child);
    EXPECT_EQ(GetParent(child), parent);
    EXPECT_EQ(GetParent(parent), nullptr);
}

TEST_F(NativeWindowTest, TheGLContextPresentsIntoOurWindows)
{
    if (!GLContext::Create(false))
        GTEST_SKIP() << "no GL context";
    WindowHandle window = Make(WS_POPUP | WS_VISIBLE, 0, 0, 64, 64);
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(GLContext::MakeCurrent(GetSDLWindow(window)));
    EXPECT_EQ(GLContext::GetCurrentWindow(), GetSDLWindow(window));
    // Destroying the window the context is current on hands the context back to its own window.
    m_windows.clear();
    EXPECT_TRUE(DestroyWindow(window));
    EXPECT_EQ(GLContext::GetCurrentWindow(), GLContext::GetHiddenWindow());
    GLContext::Destroy();
}

} // namespace
} // namespace Orvane::Platform
