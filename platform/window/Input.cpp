#include "platform/window/Input.h"

#include "platform/window/NativeWindow.h"
#include "platform/window/WindowMessages.h"

#include <SDL.h>

#include <vector>

namespace Orvane::Platform {

// The arrow is SDL's default cursor, asked for each time it is set: SDL frees its cursors
// when video stops, so none is kept here.
struct CursorShape {
    int kind = 0;
};

namespace {

struct HotKey {
    WindowHandle window = nullptr;
    int32_t id = 0;
    uint32_t modifiers = 0;
    uint32_t virtualKey = 0;
};

std::vector<HotKey> g_hotKeys;
int32_t g_cursorCount = 0;
CursorShape g_arrow;
CursorHandle g_currentCursor = nullptr;
bool g_cursorHidden = false;

constexpr uint32_t kModifierMask = MOD_ALT | MOD_CONTROL | MOD_SHIFT;

bool VideoRunning()
{
    return SDL_WasInit(SDL_INIT_VIDEO) != 0;
}

// The cursor shows while the display count is not negative and a shape is set.
void ApplyCursorVisibility()
{
    if (!VideoRunning())
        return;
    const bool hide = g_cursorCount < 0 || g_cursorHidden;
    SDL_ShowCursor(hide ? SDL_DISABLE : SDL_ENABLE);
}

} // namespace

// ---- hot keys --------------------------------------------------------------------------

bool RegisterHotKey(WindowHandle window, int32_t id, uint32_t modifiers, uint32_t virtualKey)
{
    if (!IsWindow(window) || virtualKey == 0)
        return false;
    modifiers &= kModifierMask;
    for (auto it = g_hotKeys.begin(); it != g_hotKeys.end();) {
        // Hot keys of windows that are gone no longer hold their keys.
        if (!IsWindow(it->window)) {
            it = g_hotKeys.erase(it);
            continue;
        }
        if (it->modifiers == modifiers && it->virtualKey == virtualKey)
            return false;
        ++it;
    }
    g_hotKeys.push_back(HotKey{window, id, modifiers, virtualKey});
    return true;
}

bool UnregisterHotKey(WindowHandle window, int32_t id)
{
    for (auto it = g_hotKeys.begin(); it != g_hotKeys.end(); ++it) {
        if (it->window == window && it->id == id) {
            g_hotKeys.erase(it);
            return true;
        }
    }
    return false;
}

bool FindHotKey(uint32_t virtualKey, uint32_t modifiers, WindowHandle* window, int32_t* id)
{
    modifiers &= kModifierMask;
    for (const HotKey& hotKey : g_hotKeys) {
        if (hotKey.virtualKey != virtualKey || hotKey.modifiers != modifiers || !IsWindow(hotKey.window))
            continue;
        if (window)
            *window = hotKey.window;
        if (id)
            *id = hotKey.id;
        return true;
    }
    return false;
}

// ---- modifier keys ---------------------------------------------------------------------

uint32_t GetHeldModifiers()
{
    if (!VideoRunning())
        return 0;
    const SDL_Keymod mod = SDL_GetModState();
    uint32_t modifiers = 0;
    if (mod & KMOD_ALT)
        modifiers |= MOD_ALT;
    if (mod & KMOD_CTRL)
        modifiers |= MOD_CONTROL;
    if (mod & KMOD_SHIFT)
        modifiers |= MOD_SHIFT;
    return modifiers;
}

void SetHeldModifiers(uint32_t modifiers)
{
    if (!VideoRunning())
        return;
    int mod = SDL_GetModState() & ~(KMOD_ALT | KMOD_CTRL | KMOD_SHIFT);
    if (modifiers & MOD_ALT)
        mod |= KMOD_LALT;
    if (modifiers & MOD_CONTROL)
        mod |= KMOD_LCTRL;
    if (modifiers & MOD_SHIFT)
        mod |= KMOD_LSHIFT;
    SDL_SetModState(static_cast<SDL_Keymod>(mod));
}

int16_t GetAsyncKeyState(int32_t virtualKey)
{
    if (!VideoRunning())
        return 0;
    const SDL_Keymod mod = SDL_GetModState();
    int held = 0;
    switch (static_cast<uint32_t>(virtualKey)) {
    case VK_SHIFT: held = mod & KMOD_SHIFT; break;
    case VK_LSHIFT: held = mod & KMOD_LSHIFT; break;
    case VK_RSHIFT: held = mod & KMOD_RSHIFT; break;
    case VK_CONTROL: held = mod & KMOD_CTRL; break;
    case VK_LCONTROL: held = mod & KMOD_LCTRL; break;
    case VK_RCONTROL: held = mod & KMOD_RCTRL; break;
    case VK_MENU: held = mod & KMOD_ALT; break;
    case VK_LMENU: held = mod & KMOD_LALT; break;
    case VK_RMENU: held = mod & KMOD_RALT; break;
    default: break;
    }
    return held ? static_cast<int16_t>(0x8000) : static_cast<int16_t>(0);
}

// ---- cursor ----------------------------------------------------------------------------

int32_t ShowCursor(bool show)
{
    g_cursorCount += show ? 1 : -1;
    ApplyCursorVisibility();
    return g_cursorCount;
}

CursorHandle LoadArrowCursor()
{
    return &g_arrow;
}

CursorHandle SetCursor(CursorHandle cursor)
{
    const CursorHandle previous = g_currentCursor;
    g_currentCursor = cursor;
    g_cursorHidden = cursor == nullptr;
    if (cursor && VideoRunning()) {
        if (SDL_Cursor* arrow = SDL_GetDefaultCursor())
            SDL_SetCursor(arrow);
    }
    ApplyCursorVisibility();
    return previous;
}

CursorHandle GetCursor()
{
    return g_currentCursor;
}

} // namespace Orvane::Platform
