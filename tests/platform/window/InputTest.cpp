// Hot keys arriving as WM_HOTKEY in place of their key-down, the modifier keys read from
// SDL's state, and the cursor's display count.
#include "platform/window/Input.h"

#include "platform/window/MessageQueue.h"
#include "platform/window/NativeWindow.h"
#include "platform/window/WindowMessages.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <vector>

namespace Orvane::Platform::InputTests {
namespace {

int64_t InputTestProc(WindowHandle window, uint32_t message, uint64_t wParam, int64_t lParam)
{
    return DefWindowProc(window, message, wParam, lParam);
}

std::vector<Message> DrainInput()
{
    std::vector<Message> out;
    Message message;
    while (PeekMessage(&message, nullptr, 0, 0, PM_REMOVE))
        out.push_back(message);
    return out;
}

class InputTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        WindowClass cls;
        cls.name = "InputTestClass";
        cls.proc = &InputTestProc;
        ASSERT_TRUE(RegisterWindowClass(cls));
        m_window = CreateWindow("InputTestClass", "i", WS_POPUP | WS_VISIBLE, 0, 0, 64, 64, nullptr);
        ASSERT_NE(m_window, nullptr);
        m_sdlId = SDL_GetWindowID(GetSDLWindow(m_window));
        DrainInput();
        ClearMessageQueue();
    }
    void TearDown() override
    {
        UnregisterHotKey(m_window, 0xD000);
        SetHeldModifiers(0);
        DestroyWindow(m_window);
        UnregisterWindowClass("InputTestClass");
        DrainInput();
        ClearMessageQueue();
    }
    void PushKey(SDL_Keycode sym, SDL_Scancode scancode, uint16_t mod)
    {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.windowID = m_sdlId;
        e.key.state = SDL_PRESSED;
        e.key.keysym.sym = sym;
        e.key.keysym.scancode = scancode;
        e.key.keysym.mod = mod;
        ASSERT_EQ(SDL_PushEvent(&e), 1);
    }

    WindowHandle m_window = nullptr;
    uint32_t m_sdlId = 0;
};

TEST_F(InputTest, AltEnterArrivesAsTheHotKeyAndNotAsAKey)
{
    ASSERT_TRUE(RegisterHotKey(m_window, 0xD000, MOD_ALT, VK_RETURN));
    // The same key again is taken; a window that is none cannot register.
    EXPECT_FALSE(RegisterHotKey(m_window, 1, MOD_ALT, VK_RETURN));
    EXPECT_FALSE(RegisterHotKey(nullptr, 2, MOD_ALT, 'X'));

    PushKey(SDLK_RETURN, SDL_SCANCODE_RETURN, KMOD_LALT);
    std::vector<Message> messages = DrainInput();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].message, WM_HOTKEY);
    EXPECT_EQ(messages[0].window, m_window);
    EXPECT_EQ(messages[0].wParam, 0xD000u);
    EXPECT_EQ(messages[0].lParam, MakeLParam(MOD_ALT, VK_RETURN));

    // Enter alone, or with other modifiers, stays a key.
    PushKey(SDLK_RETURN, SDL_SCANCODE_RETURN, KMOD_NONE);
    PushKey(SDLK_RETURN, SDL_SCANCODE_RETURN, KMOD_LALT | KMOD_LCTRL);
    messages = DrainInput();
    ASSERT_GE(messages.size(), 2u);
    for (const Message& message : messages)
        EXPECT_NE(message.message, WM_HOTKEY);

    EXPECT_TRUE(UnregisterHotKey(m_window, 0xD000));
    EXPECT_FALSE(UnregisterHotKey(m_window, 0xD000));
    PushKey(SDLK_RETURN, SDL_SCANCODE_RETURN, KMOD_LALT);
    messages = DrainInput();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].message, WM_SYSKEYDOWN);
}

TEST_F(InputTest, ModifierKeysComeFromSDLsState)
{
    struct Case {
        uint32_t held;
        int32_t key;
        bool down;
    };
    const Case cases[] = {
        {MOD_CONTROL, VK_CONTROL, true}, {MOD_CONTROL, VK_LCONTROL, true}, {MOD_CONTROL, VK_SHIFT, false},
        {MOD_SHIFT, VK_SHIFT, true},     {MOD_ALT, VK_MENU, true},         {MOD_ALT, VK_CONTROL, false},
        {0, VK_CONTROL, false},          {MOD_CONTROL, 'Q', false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        SetHeldModifiers(c.held);
        EXPECT_EQ(GetHeldModifiers(), c.held);
        EXPECT_EQ(GetAsyncKeyState(c.key) < 0, c.down);
    }
}

TEST_F(InputTest, TheCursorCountAndShape)
{
    const int32_t start = ShowCursor(true) - 1;
    EXPECT_EQ(ShowCursor(false), start);
    EXPECT_EQ(ShowCursor(false), start - 1);
    EXPECT_EQ(ShowCursor(true), start);
    const CursorHandle arrow = LoadArrowCursor();
    ASSERT_NE(arrow, nullptr);
    SetCursor(arrow);
    EXPECT_EQ(SetCursor(nullptr), arrow);
    EXPECT_EQ(GetCursor(), nullptr);
    SetCursor(arrow);
}

} // namespace
} // namespace Orvane::Platform::InputTests
