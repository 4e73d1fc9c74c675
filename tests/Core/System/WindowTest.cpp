#include "Core/System/Window.h"

#include "LogCapture.h"
#include "platform/window/Display.h"
#include "platform/window/MessageQueue.h"
#include "platform/window/NativeWindow.h"
#include "platform/window/WindowMessages.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <vector>

namespace Orvane::Core {
namespace {

using namespace Orvane::Platform;

struct RecordingListener : Window::EventListener {
    std::vector<uint32_t> messages;
    int64_t OnWindowEvent(Window*, uint32_t message, uint64_t, int64_t) override
    {
        messages.push_back(message);
        return 0;
    }
    bool Saw(uint32_t message) const
    {
        for (uint32_t m : messages)
            if (m == message)
                return true;
        return false;
    }
};

// The procedure of a window that another part of the process made.
std::vector<uint32_t> g_foreignMessages;
int64_t ForeignProc(WindowHandle window, uint32_t message, uint64_t wParam, int64_t lParam)
{
    g_foreignMessages.push_back(message);
    return DefWindowProc(window, message, wParam, lParam);
}

bool ForeignSaw(uint32_t message)
{
    for (uint32_t m : g_foreignMessages)
        if (m == message)
            return true;
    return false;
}

class WindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ClearMessageQueue();
        g_foreignMessages.clear();
    }

    void TearDown() override
    {
        if (m_foreign)
            DestroyWindow(m_foreign);
        UnregisterWindowClass("ForeignClass");
        Pump();
        ClearMessageQueue();
    }

    // Dispatches everything waiting; answers whether the quit message came.
    static bool Pump()
    {
        bool quit = false;
        Message message;
        while (PeekMessage(&message, nullptr, 0, 0, PM_REMOVE)) {
            if (message.message == WM_QUIT)
                quit = true;
            else
                DispatchMessage(&message);
        }
        return quit;
    }

    static void PushWindowEvent(const Window& window, uint8_t event)
    {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = event;
        e.window.windowID = SDL_GetWindowID(GetSDLWindow(window.GetHandle()));
        ASSERT_EQ(SDL_PushEvent(&e), 1);
    }

    WindowHandle MakeForeignWindow()
    {
        WindowClass cls;
        cls.name = "ForeignClass";
        cls.proc = &ForeignProc;
        RegisterWindowClass(cls);
        m_foreign = CreateWindow("ForeignClass", "host", WS_POPUP | WS_VISIBLE, 10, 20, 300, 200, nullptr);
        return m_foreign;
    }

    WindowHandle m_foreign = nullptr;
};

TEST_F(WindowTest, CreateMakesAVisibleBorderlessPopupOfTheClientSize)
{
    Orvane::Test::LogCapture cap;
    auto* window = new Window();
    ASSERT_TRUE(window->Create(640, 480, "Output", 1, 0, 0));
    const auto records = cap.Records();
    ASSERT_FALSE(records.empty());
    EXPECT_EQ(records[0].level, 0);
    EXPECT_EQ(records[0].file, "System\\Window");
    EXPECT_EQ(records[0].line, 80);
    EXPECT_EQ(records[0].text, "Creating window, width: 640 height: 480");

    const WindowHandle handle = window->GetHandle();
    Rect client, outer;
    ASSERT_TRUE(GetClientRect(handle, &client));
    ASSERT_TRUE(GetWindowRect(handle, &outer));
    EXPECT_EQ(client.Width(), 640);
    EXPECT_EQ(client.Height(), 480);
    EXPECT_EQ(outer.Width(), 640); // no border, no caption
    EXPECT_EQ(GetWindowStyle(handle), WS_POPUP | WS_VISIBLE);
    EXPECT_NE(SDL_GetWindowFlags(GetSDLWindow(handle)) & SDL_WINDOW_BORDERLESS, 0u);
    EXPECT_NE(SDL_GetWindowFlags(GetSDLWindow(handle)) & SDL_WINDOW_OPENGL, 0u);
    EXPECT_TRUE(IsWindowVisible(handle));
    EXPECT_TRUE(window->IsShown());
    EXPECT_TRUE(window->IsActive());
    EXPECT_TRUE(window->IsOwner());
    EXPECT_EQ(GetProp(handle, "ORVANE"), window);
    EXPECT_TRUE(IsWindowClassRegistered("ORVANEWINDOW"));

    cap.Clear();
    window->Release();
    EXPECT_TRUE(cap.Contains("Closing window"));
    EXPECT_FALSE(IsWindow(handle));
    EXPECT_FALSE(IsWindowClassRegistered("ORVANEWINDOW"));
    // Closing removes the property first: the destruction does not end the message loop.
    EXPECT_FALSE(Pump());
}

TEST_F(WindowTest, StyleFlagsGiveTheWin32Styles)
{
    struct Case {
        uint32_t flags;
        uint32_t style;
        bool fullscreen;
    };
    const Case cases[] = {
        {1, WS_POPUP | WS_VISIBLE, false},
        {1 | 2 | 4, WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU, false},
        {8 | 16, WS_POPUP | WS_MINIMIZEBOX | WS_MAXIMIZEBOX | WS_THICKFRAME, false},
        {32 | 1 | 2 | 16, WS_POPUP | WS_VISIBLE, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        Window window;
        ASSERT_TRUE(window.Create(200, 100, "w", c.flags, 5, 6));
        EXPECT_EQ(window.GetStyle(), c.style);
        EXPECT_EQ(window.IsFullscreen(), c.fullscreen);
        // The client area has the asked size whatever the frame.
        Rect client;
        GetClientRect(window.GetHandle(), &client);
        EXPECT_EQ(client.Width(), 200);
        EXPECT_EQ(client.Height(), 100);
        // Shown with the default show command even without the visible flag.
        EXPECT_TRUE(IsWindowVisible(window.GetHandle()));
    }
}

TEST_F(WindowTest, ListenersGetEveryMessageAndMinimiseClearsShown)
{
    Window window;
    ASSERT_TRUE(window.Create(320, 240, "w", 1, 0, 0));
    RecordingListener listener;
    ASSERT_TRUE(window.AddEventListener(&listener));
    Pump();
    listener.messages.clear();

    PostMessage(window.GetHandle(), WM_USER + 7, 0, 0);
    PushWindowEvent(window, SDL_WINDOWEVENT_MINIMIZED);
    Pump();
    EXPECT_TRUE(listener.Saw(WM_USER + 7));
    EXPECT_TRUE(listener.Saw(WM_SIZE));
    EXPECT_FALSE(window.IsShown());

    PushWindowEvent(window, SDL_WINDOWEVENT_RESTORED);
    Pump();
    EXPECT_TRUE(window.IsShown());

    // Messages the window answers itself reach the listeners too.
    listener.messages.clear();
    EXPECT_EQ(SendMessage(window.GetHandle(), WM_CREATE, 0, 0), 1);
    EXPECT_TRUE(listener.Saw(WM_CREATE));

    PushWindowEvent(window, SDL_WINDOWEVENT_FOCUS_GAINED);
    Pump();
    EXPECT_TRUE(window.IsActive());
    PushWindowEvent(window, SDL_WINDOWEVENT_FOCUS_LOST);
    Pump();
    EXPECT_TRUE(listener.Saw(WM_ACTIVATEAPP));
    EXPECT_FALSE(window.IsActive());

    window.RemoveEventListener(&listener);
}

TEST_F(WindowTest, DestroyingAnOwnedWindowPostsQuit)
{
    Window window;
    ASSERT_TRUE(window.Create(64, 64, "w", 1, 0, 0));
    RecordingListener listener;
    window.AddEventListener(&listener);
    Pump();
    // The user closes the window: the default handling destroys it.
    PushWindowEvent(window, SDL_WINDOWEVENT_CLOSE);
    EXPECT_TRUE(Pump());
    EXPECT_TRUE(listener.Saw(WM_CLOSE));
    EXPECT_TRUE(listener.Saw(WM_DESTROY));
    EXPECT_FALSE(IsWindow(window.GetHandle()));
    window.RemoveEventListener(&listener);
    window.Close(); // a window that is already gone closes quietly
}

TEST_F(WindowTest, SubclassedAdoptedWindowPassesUnansweredMessagesOnAndSurvivesClose)
{
    const WindowHandle host = MakeForeignWindow();
    ASSERT_NE(host, nullptr);
    Orvane::Test::LogCapture cap;
    Window window;
    ASSERT_TRUE(window.CreateFromHandle(host, true));
    EXPECT_TRUE(cap.Contains("Creating window from hwnd, width: 300 height: 200"));
    EXPECT_FALSE(window.IsOwner());
    EXPECT_TRUE(window.IsShown());
    EXPECT_EQ(window.GetPreviousWindowProc(), &ForeignProc);
    EXPECT_EQ(window.GetWidth(), 0u); // the stored size is not changed

    RecordingListener listener;
    window.AddEventListener(&listener);
    g_foreignMessages.clear();
    PostMessage(host, WM_USER + 3, 0, 0);
    Pump();
    EXPECT_TRUE(listener.Saw(WM_USER + 3));
    EXPECT_TRUE(ForeignSaw(WM_USER + 3));
    // What the window answers itself does not reach the old procedure.
    SendMessage(host, WM_CREATE, 0, 0);
    EXPECT_TRUE(listener.Saw(WM_CREATE));
    EXPECT_FALSE(ForeignSaw(WM_CREATE));

    window.RemoveEventListener(&listener);
    window.Close();
    EXPECT_TRUE(IsWindow(host));
    EXPECT_EQ(GetWindowProc(host), &ForeignProc);
    EXPECT_EQ(GetProp(host, "ORVANE"), nullptr);
    EXPECT_EQ(window.GetHandle(), nullptr);
    EXPECT_EQ(window.GetPreviousWindowProc(), nullptr);
}

TEST_F(WindowTest, DestroyingAnAdoptedWindowPostsNoQuit)
{
    const WindowHandle host = MakeForeignWindow();
    ASSERT_NE(host, nullptr);
    Window window;
    ASSERT_TRUE(window.CreateFromHandle(host, true));
    Pump();
    DestroyWindow(host);
    m_foreign = nullptr;
    EXPECT_TRUE(ForeignSaw(WM_DESTROY)); // passed on to the window's own procedure
    EXPECT_FALSE(Pump());
    window.Close();
}

TEST_F(WindowTest, AdoptingWithoutSubclassingReceivesNothing)
{
    const WindowHandle host = MakeForeignWindow();
    Window window;
    ASSERT_TRUE(window.CreateFromHandle(host, false));
    EXPECT_EQ(GetWindowProc(host), &ForeignProc);
    EXPECT_EQ(GetProp(host, "ORVANE"), nullptr);
    window.Close();
    EXPECT_TRUE(IsWindow(host));
}

TEST_F(WindowTest, FullscreenMovesToThePositionAndLeavingRestoresTheStyle)
{
    Window window;
    ASSERT_TRUE(window.Create(300, 200, "w", 1 | 2 | 4, 20, 30));
    const uint32_t created = GetWindowStyle(window.GetHandle());
    EXPECT_EQ(created, WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU);

    window.SetPosition(100, 50);
    Rect rect;
    GetWindowRect(window.GetHandle(), &rect);
    EXPECT_EQ(rect.left, 20); // storing the position does not move the window

    window.SetFullscreen(true);
    EXPECT_TRUE(window.IsFullscreen());
    EXPECT_EQ(GetWindowStyle(window.GetHandle()), WS_POPUP | WS_VISIBLE);
    GetWindowRect(window.GetHandle(), &rect);
    EXPECT_EQ(rect.left, 100);
    EXPECT_EQ(rect.top, 50);
    EXPECT_EQ(rect.Width(), 300);
    EXPECT_EQ(rect.Height(), 200);

    window.SetFullscreen(false);
    EXPECT_FALSE(window.IsFullscreen());
    EXPECT_EQ(GetWindowStyle(window.GetHandle()), created);

    // Toggling twice ends where it started.
    window.ToggleFullscreen();
    window.ToggleFullscreen();
    EXPECT_FALSE(window.IsFullscreen());
    EXPECT_EQ(GetWindowStyle(window.GetHandle()), created);
}

TEST_F(WindowTest, CenterInParentCentresOnTheDesktop)
{
    Window window;
    ASSERT_TRUE(window.Create(301, 201, "w", 1, 0, 0));
    Rect desktop;
    ASSERT_TRUE(GetDesktopRect(&desktop));
    EXPECT_NE(window.CenterInParent(), 0);
    Rect rect;
    GetWindowRect(window.GetHandle(), &rect);
    EXPECT_EQ(rect.left, desktop.left + desktop.Width() / 2 - 150);
    EXPECT_EQ(rect.top, desktop.top + desktop.Height() / 2 - 100);
    EXPECT_EQ(rect.Width(), 301);
}

TEST_F(WindowTest, MisuseIsReportedWithItsTexts)
{
    struct Expected {
        int level;
        int line;
        const char* expression;
        const char* text;
    };
    auto expectRecords = [](const Orvane::Test::LogCapture& cap, std::vector<Expected> expected) {
        const auto records = cap.Records();
        ASSERT_EQ(records.size(), expected.size());
        for (size_t i = 0; i < expected.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(records[i].file, "System\\Window");
            EXPECT_EQ(records[i].level, expected[i].level);
            EXPECT_EQ(records[i].line, expected[i].line);
            EXPECT_EQ(records[i].expression, expected[i].expression);
            EXPECT_EQ(records[i].text, expected[i].text);
        }
    };

    RecordingListener listener;
    {
        auto* window = new Window();
        ASSERT_TRUE(window->AddEventListener(&listener));
        Orvane::Test::LogCapture cap;
        EXPECT_FALSE(window->AddEventListener(&listener));
        window->RemoveEventListener(&listener);
        window->RemoveEventListener(&listener);
        expectRecords(cap, {{2, 346, "false", "listener allready registred"},
                            {2, 367, "false", "listener doesn't exist"}});

        // A window destroyed with a listener left reports the leak.
        window->AddEventListener(&listener);
        cap.Clear();
        window->Release();
        expectRecords(cap, {{0, 255, "", "Closing window"},
                            {2, 74, "m_eventListeners.size() == 0", "event listener leak"}});
    }
    {
        Window window;
        Orvane::Test::LogCapture cap;
        EXPECT_FALSE(window.CreateFromHandle(nullptr, true));
        expectRecords(cap, {{2, 224, "hwnd != 0", "illegal hwnd ptr"}, {0, 227, "", "invalid hwnd ptr"}});
        EXPECT_FALSE(window.IsOwner());
        EXPECT_FALSE(window.IsShown());
        EXPECT_EQ(window.GetHandle(), nullptr);
    }
    {
        const WindowHandle host = MakeForeignWindow();
        Window window;
        ASSERT_TRUE(window.CreateFromHandle(host, false));
        Rect before;
        GetWindowRect(host, &before);
        Orvane::Test::LogCapture cap;
        window.ToggleFullscreen();
        expectRecords(cap, {{2, 386, "m_isOwner", "can only toggle fullscreen styles on isOwner windows"}});
        // The flag still flips; style and position of the adopted window stay.
        EXPECT_TRUE(window.IsFullscreen());
        Rect after;
        GetWindowRect(host, &after);
        EXPECT_EQ(after.left, before.left);
        EXPECT_EQ(GetWindowStyle(host), WS_POPUP | WS_VISIBLE);
    }
}

TEST_F(WindowTest, TwoOutputWindowsShareTheClassUntilTheLastCloses)
{
    Window first;
    Window second;
    ASSERT_TRUE(first.Create(32, 32, "a", 1, 0, 0));
    ASSERT_TRUE(second.Create(32, 32, "b", 1, 40, 0));
    first.Close();
    EXPECT_TRUE(IsWindowClassRegistered("ORVANEWINDOW"));
    EXPECT_TRUE(IsWindow(second.GetHandle()));
    // After closing, the object can create a window again.
    ASSERT_TRUE(first.Create(16, 16, "c", 1, 0, 0));
    first.Close();
    second.Close();
    EXPECT_FALSE(IsWindowClassRegistered("ORVANEWINDOW"));
}

} // namespace
} // namespace Orvane::Core
