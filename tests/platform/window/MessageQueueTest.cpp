#include "platform/window/MessageQueue.h"

#include "platform/window/NativeWindow.h"
#include "platform/window/WindowMessages.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace Orvane::Platform {
namespace {

int64_t QuietProc(WindowHandle window, uint32_t message, uint64_t wParam, int64_t lParam)
{
    return DefWindowProc(window, message, wParam, lParam);
}

// Messages taken from the queue, in order.
std::vector<Message> Drain()
{
    std::vector<Message> out;
    Message message;
    while (PeekMessage(&message, nullptr, 0, 0, PM_REMOVE))
        out.push_back(message);
    return out;
}

std::vector<Message> Only(const std::vector<Message>& all, uint32_t id)
{
    std::vector<Message> out;
    for (const Message& m : all)
        if (m.message == id)
            out.push_back(m);
    return out;
}

class MessageQueueTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        WindowClass cls;
        cls.name = "QueueTestClass";
        cls.style = CS_DBLCLKS;
        cls.proc = &QuietProc;
        ASSERT_TRUE(RegisterWindowClass(cls));
        m_window = CreateWindow("QueueTestClass", "q", WS_POPUP | WS_VISIBLE, 20, 30, 160, 120, nullptr);
        ASSERT_NE(m_window, nullptr);
        m_sdlId = SDL_GetWindowID(GetSDLWindow(m_window));
        Drain(); // what SDL reported about the new window
        ClearMessageQueue();
    }

    void TearDown() override
    {
        DestroyWindow(m_window);
        DestroyWindow(m_second);
        UnregisterWindowClass("QueueTestClass");
        Drain();
        ClearMessageQueue();
    }

    void PushWindowEvent(uint8_t event, uint32_t sdlId, int32_t data1 = 0, int32_t data2 = 0)
    {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = event;
        e.window.windowID = sdlId;
        e.window.data1 = data1;
        e.window.data2 = data2;
        ASSERT_EQ(SDL_PushEvent(&e), 1);
    }

    void PushKey(bool down, SDL_Keycode sym, SDL_Scancode scancode, uint16_t mod = KMOD_NONE, bool repeat = false)
    {
        SDL_Event e{};
        e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.windowID = m_sdlId;
        e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
        e.key.repeat = repeat ? 1 : 0;
        e.key.keysym.sym = sym;
        e.key.keysym.scancode = scancode;
        e.key.keysym.mod = mod;
        ASSERT_EQ(SDL_PushEvent(&e), 1);
    }

    WindowHandle m_window = nullptr;
    WindowHandle m_second = nullptr;
    uint32_t m_sdlId = 0;
};

TEST_F(MessageQueueTest, PostedMessagesComeInOrderAndFiltersSelect)
{
    PostMessage(m_window, WM_USER + 1, 1, 2);
    PostMessage(nullptr, WM_APP, 3, 4);
    PostMessage(m_window, WM_USER + 2, 5, 6);

    Message message;
    // Peeking without removal leaves the message in place.
    ASSERT_TRUE(PeekMessage(&message, nullptr, 0, 0, PM_NOREMOVE));
    EXPECT_EQ(message.message, WM_USER + 1);
    // A range skips what lies outside it; a window filter skips thread messages.
    ASSERT_TRUE(PeekMessage(&message, nullptr, WM_USER + 2, WM_USER + 2, PM_REMOVE));
    EXPECT_EQ(message.wParam, 5u);
    EXPECT_EQ(message.lParam, 6);
    ASSERT_TRUE(PeekMessage(&message, m_window, 0, 0, PM_REMOVE));
    EXPECT_EQ(message.message, WM_USER + 1);
    EXPECT_FALSE(PeekMessage(&message, m_window, 0, 0, PM_REMOVE));
    ASSERT_TRUE(PeekMessage(&message, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(message.window, nullptr);
    EXPECT_EQ(message.message, WM_APP);
    EXPECT_FALSE(PeekMessage(&message, nullptr, 0, 0, PM_REMOVE));
}

TEST_F(MessageQueueTest, QuitComesAfterEveryOtherMessageWithItsExitCode)
{
    PostQuitMessage(3);
    PostMessage(m_window, WM_USER, 0, 0);
    Message message;
    ASSERT_TRUE(PeekMessage(&message, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(message.message, WM_USER);
    ASSERT_TRUE(PeekMessage(&message, nullptr, 0, 0, PM_NOREMOVE));
    EXPECT_EQ(message.message, WM_QUIT);
    EXPECT_EQ(GetMessage(&message, nullptr, 0, 0), 0);
    EXPECT_EQ(message.wParam, 3u);
    EXPECT_FALSE(PeekMessage(&message, nullptr, 0, 0, PM_REMOVE));
}

TEST_F(MessageQueueTest, DispatchReachesTheProcedureOfLiveWindowsOnly)
{
    static int calls = 0;
    calls = 0;
    SetWindowProc(m_window, [](WindowHandle, uint32_t message, uint64_t, int64_t) -> int64_t {
        ++calls;
        return message == WM_USER ? 42 : 0;
    });
    Message message{m_window, WM_USER, 0, 0, 0};
    EXPECT_EQ(DispatchMessage(&message), 42);
    EXPECT_TRUE(TranslateMessage(&message) == false);
    SetWindowProc(m_window, &QuietProc);
    DestroyWindow(m_window);
    EXPECT_EQ(DispatchMessage(&message), 0);
    EXPECT_EQ(calls, 1);
}

TEST_F(MessageQueueTest, WindowEventsBecomeSizeMoveShowPaintAndClose)
{
    struct Case {
        uint8_t event;
        int32_t data1, data2;
        uint32_t message;
        uint64_t wParam;
        int64_t lParam;
    };
    const Case cases[] = {
        {SDL_WINDOWEVENT_MINIMIZED, 0, 0, WM_SIZE, SIZE_MINIMIZED, 0},
        {SDL_WINDOWEVENT_RESTORED, 0, 0, WM_SIZE, SIZE_RESTORED, MakeLParam(160, 120)},
        {SDL_WINDOWEVENT_MAXIMIZED, 0, 0, WM_SIZE, SIZE_MAXIMIZED, MakeLParam(160, 120)},
        {SDL_WINDOWEVENT_SIZE_CHANGED, 300, 200, WM_SIZE, SIZE_RESTORED, MakeLParam(300, 200)},
        {SDL_WINDOWEVENT_MOVED, -5, 40, WM_MOVE, 0, MakeLParam(-5, 40)},
        {SDL_WINDOWEVENT_SHOWN, 0, 0, WM_SHOWWINDOW, 1, 0},
        {SDL_WINDOWEVENT_HIDDEN, 0, 0, WM_SHOWWINDOW, 0, 0},
        {SDL_WINDOWEVENT_EXPOSED, 0, 0, WM_PAINT, 0, 0},
        {SDL_WINDOWEVENT_CLOSE, 0, 0, WM_CLOSE, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.event));
        PushWindowEvent(c.event, m_sdlId, c.data1, c.data2);
        const auto messages = Drain();
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0].window, m_window);
        EXPECT_EQ(messages[0].message, c.message);
        EXPECT_EQ(messages[0].wParam, c.wParam);
        EXPECT_EQ(messages[0].lParam, c.lParam);
    }
    EXPECT_EQ(GetXLParam(MakeLParam(-5, 40)), -5);
    // Events of windows that are not ours are dropped.
    PushWindowEvent(SDL_WINDOWEVENT_MINIMIZED, 999999);
    EXPECT_TRUE(Drain().empty());
}

TEST_F(MessageQueueTest, FocusActivatesTheApplicationOnceAcrossItsWindows)
{
    m_second = CreateWindow("QueueTestClass", "q2", WS_POPUP, 0, 0, 10, 10, nullptr);
    ASSERT_NE(m_second, nullptr);
    const uint32_t secondId = SDL_GetWindowID(GetSDLWindow(m_second));
    Drain();

    PushWindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED, m_sdlId);
    auto messages = Drain();
    auto activateApp = Only(messages, WM_ACTIVATEAPP);
    ASSERT_EQ(activateApp.size(), 2u); // every window hears it
    EXPECT_EQ(activateApp[0].wParam, 1u);
    ASSERT_EQ(Only(messages, WM_ACTIVATE).size(), 1u);
    EXPECT_EQ(Only(messages, WM_ACTIVATE)[0].wParam, WA_ACTIVE);
    EXPECT_EQ(Only(messages, WM_SETFOCUS).size(), 1u);
    EXPECT_EQ(GetFocus(), m_window);

    // Focus moving to the other window of the application does not deactivate it.
    PushWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST, m_sdlId);
    PushWindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED, secondId);
    messages = Drain();
    EXPECT_TRUE(Only(messages, WM_ACTIVATEAPP).empty());
    EXPECT_EQ(Only(messages, WM_KILLFOCUS).size(), 1u);
    EXPECT_EQ(GetFocus(), m_second);

    PushWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST, secondId);
    messages = Drain();
    activateApp = Only(messages, WM_ACTIVATEAPP);
    ASSERT_EQ(activateApp.size(), 2u);
    EXPECT_EQ(activateApp[0].wParam, 0u);
    EXPECT_EQ(Only(messages, WM_ACTIVATE)[0].wParam, WA_INACTIVE);
    EXPECT_EQ(GetFocus(), nullptr);
}

TEST_F(MessageQueueTest, KeysCarryVirtualKeysAndWin32Bits)
{
    PushKey(true, SDLK_a, SDL_SCANCODE_A);
    PushKey(true, SDLK_a, SDL_SCANCODE_A, KMOD_NONE, true);
    PushKey(false, SDLK_a, SDL_SCANCODE_A);
    PushKey(true, SDLK_LEFT, SDL_SCANCODE_LEFT);
    PushKey(true, SDLK_RSHIFT, SDL_SCANCODE_RSHIFT, KMOD_RSHIFT);
    auto messages = Drain();
    ASSERT_EQ(messages.size(), 5u);
    EXPECT_EQ(messages[0].message, WM_KEYDOWN);
    EXPECT_EQ(messages[0].wParam, 'A');
    EXPECT_EQ(messages[0].lParam, 1);
    EXPECT_EQ(messages[1].lParam, static_cast<int64_t>(1u | KF_REPEAT_BIT));
    EXPECT_EQ(messages[2].message, WM_KEYUP);
    EXPECT_EQ(messages[2].lParam, static_cast<int64_t>(1u | KF_REPEAT_BIT | KF_UP_BIT));
    EXPECT_EQ(messages[3].wParam, VK_LEFT);
    EXPECT_EQ(messages[3].lParam, static_cast<int64_t>(1u | KF_EXTENDED_BIT));
    EXPECT_EQ(messages[4].wParam, VK_SHIFT);

    // Return also makes its character; Alt makes system keys.
    PushKey(true, SDLK_RETURN, SDL_SCANCODE_RETURN);
    PushKey(true, SDLK_x, SDL_SCANCODE_X, KMOD_LALT);
    messages = Drain();
    ASSERT_EQ(messages.size(), 3u);
    EXPECT_EQ(messages[0].wParam, VK_RETURN);
    EXPECT_EQ(messages[1].message, WM_CHAR);
    EXPECT_EQ(messages[1].wParam, static_cast<uint64_t>('\r'));
    EXPECT_EQ(messages[2].message, WM_SYSKEYDOWN);
    EXPECT_EQ(messages[2].wParam, 'X');
    EXPECT_NE(static_cast<uint64_t>(messages[2].lParam) & KF_ALTDOWN_BIT, 0u);
}

TEST_F(MessageQueueTest, AltF4ClosesTheWindowThroughDefaultHandling)
{
    PushKey(true, SDLK_F4, SDL_SCANCODE_F4, KMOD_LALT);
    Message message;
    while (PeekMessage(&message, nullptr, 0, 0, PM_REMOVE))
        DispatchMessage(&message);
    EXPECT_FALSE(IsWindow(m_window));
}

TEST_F(MessageQueueTest, TextInputBecomesUtf16Characters)
{
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    e.text.windowID = m_sdlId;
    std::strcpy(e.text.text, "a\xC3\xA9\xF0\x9F\x98\x80"); // a, e-acute, an emoji
    ASSERT_EQ(SDL_PushEvent(&e), 1);
    const auto messages = Drain();
    ASSERT_EQ(messages.size(), 4u);
    const uint64_t expected[] = {'a', 0xE9, 0xD83D, 0xDE00};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(messages[i].message, WM_CHAR);
        EXPECT_EQ(messages[i].wParam, expected[i]);
    }
}

TEST_F(MessageQueueTest, MouseMessagesCarryButtonsAndCoordinates)
{
    SDL_Event e{};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.windowID = m_sdlId;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.clicks = 1;
    e.button.x = 10;
    e.button.y = 20;
    ASSERT_EQ(SDL_PushEvent(&e), 1);
    e.button.clicks = 2; // the second press of a double click
    ASSERT_EQ(SDL_PushEvent(&e), 1);
    e.type = SDL_MOUSEBUTTONUP;
    ASSERT_EQ(SDL_PushEvent(&e), 1);
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.button = SDL_BUTTON_X2;
    e.button.clicks = 1;
    ASSERT_EQ(SDL_PushEvent(&e), 1);

    SDL_Event motion{};
    motion.type = SDL_MOUSEMOTION;
    motion.motion.windowID = m_sdlId;
    motion.motion.x = -3;
    motion.motion.y = 7;
    motion.motion.state = SDL_BUTTON_RMASK;
    ASSERT_EQ(SDL_PushEvent(&motion), 1);

    SDL_Event wheel{};
    wheel.type = SDL_MOUSEWHEEL;
    wheel.wheel.windowID = m_sdlId;
    wheel.wheel.y = -1;
    wheel.wheel.preciseY = -1.0f;
    wheel.wheel.mouseX = 5;
    wheel.wheel.mouseY = 6;
    ASSERT_EQ(SDL_PushEvent(&wheel), 1);

    const auto messages = Drain();
    ASSERT_EQ(messages.size(), 6u);
    EXPECT_EQ(messages[0].message, WM_LBUTTONDOWN);
    EXPECT_EQ(messages[0].wParam & 0xFFFF, MK_LBUTTON);
    EXPECT_EQ(GetXLParam(messages[0].lParam), 10);
    EXPECT_EQ(GetYLParam(messages[0].lParam), 20);
    EXPECT_EQ(messages[1].message, WM_LBUTTONDBLCLK);
    EXPECT_EQ(messages[2].message, WM_LBUTTONUP);
    EXPECT_EQ(messages[2].wParam & MK_LBUTTON, 0u);
    EXPECT_EQ(messages[3].message, WM_XBUTTONDOWN);
    EXPECT_EQ(HiWord(messages[3].wParam), XBUTTON2);
    EXPECT_EQ(messages[4].message, WM_MOUSEMOVE);
    EXPECT_EQ(messages[4].wParam & 0xFFFF, MK_RBUTTON);
    EXPECT_EQ(GetXLParam(messages[4].lParam), -3);
    EXPECT_EQ(messages[5].message, WM_MOUSEWHEEL);
    EXPECT_EQ(GetWheelDeltaWParam(messages[5].wParam), -WHEEL_DELTA);
    // Wheel messages carry desktop coordinates: the window's client area starts at 20, 30.
    EXPECT_EQ(GetXLParam(messages[5].lParam), 25);
    EXPECT_EQ(GetYLParam(messages[5].lParam), 36);
}

TEST(VirtualKeyTest, SDLKeysMapToWin32Codes)
{
    struct Case {
        SDL_Keycode sym;
        SDL_Scancode scancode;
        uint32_t vk;
    };
    const Case cases[] = {
        {SDLK_q, SDL_SCANCODE_A, 'Q'}, // letters follow the layout
        {SDLK_AMPERSAND, SDL_SCANCODE_1, '1'}, // digits follow the key position
        {SDLK_0, SDL_SCANCODE_0, '0'},
        {SDLK_F1, SDL_SCANCODE_F1, VK_F1},
        {SDLK_F12, SDL_SCANCODE_F12, VK_F12},
        {SDLK_ESCAPE, SDL_SCANCODE_ESCAPE, VK_ESCAPE},
        {SDLK_SPACE, SDL_SCANCODE_SPACE, VK_SPACE},
        {SDLK_LCTRL, SDL_SCANCODE_LCTRL, VK_CONTROL},
        {SDLK_RALT, SDL_SCANCODE_RALT, VK_MENU},
        {SDLK_PAGEDOWN, SDL_SCANCODE_PAGEDOWN, VK_NEXT},
        {SDLK_KP_5, SDL_SCANCODE_KP_5, VK_NUMPAD5},
        {SDLK_KP_0, SDL_SCANCODE_KP_0, VK_NUMPAD0},
        {SDLK_SEMICOLON, SDL_SCANCODE_SEMICOLON, VK_OEM_1},
        {SDLK_UNKNOWN, SDL_SCANCODE_UNKNOWN, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.vk);
        EXPECT_EQ(VirtualKeyFromSDL(c.sym, c.scancode), c.vk);
    }
}

} // namespace
} // namespace Orvane::Platform
