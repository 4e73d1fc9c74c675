#pragma once
// Keyboard and cursor services, Win32-shaped: system-wide hot keys of a window, the state
// of the modifier keys, the cursor's visibility and shape.
//
// A hot key is a key-down with exactly the registered modifiers: the message queue posts
// WM_HOTKEY (word parameter the hot key's id, long parameter the modifiers in the low and
// the virtual key in the high 16 bits) to the registering window in place of the key-down.
//
// Main thread only, like the message queue.
#include "platform/window/WindowTypes.h"

#include <cstdint>

namespace Orvane::Platform {

constexpr uint32_t WM_HOTKEY = 0x0312;

// Hot-key modifiers.
constexpr uint32_t MOD_ALT = 0x0001;
constexpr uint32_t MOD_CONTROL = 0x0002;
constexpr uint32_t MOD_SHIFT = 0x0004;

// False when the window is no window, the key is 0 or the key with these modifiers is
// registered already (by any window).
bool RegisterHotKey(WindowHandle window, int32_t id, uint32_t modifiers, uint32_t virtualKey);
// False when the window registered no hot key with the id.
bool UnregisterHotKey(WindowHandle window, int32_t id);
// Called by the message queue for each key-down: true (with the window and id) when the key
// with the held modifiers (MOD_*) is a registered hot key.
bool FindHotKey(uint32_t virtualKey, uint32_t modifiers, WindowHandle* window, int32_t* id);

// Bit 15 set (a negative answer) while the key is held. Answers for VK_SHIFT, VK_CONTROL
// and VK_MENU and their left and right variants, read from SDL's modifier state; 0 for
// every other key.
int16_t GetAsyncKeyState(int32_t virtualKey);
// The modifiers held now, as MOD_* flags.
uint32_t GetHeldModifiers();
// Replaces SDL's modifier state with the MOD_* flags, as if the keys were pressed or let go
// (for injected input and tests).
void SetHeldModifiers(uint32_t modifiers);

// Raises (true) or lowers the cursor's display count and answers the new count; the cursor
// shows while the count is 0 or more. The count starts at 0.
int32_t ShowCursor(bool show);
// A cursor handle; null is no cursor.
struct CursorShape;
using CursorHandle = CursorShape*;
// The system's arrow cursor.
CursorHandle LoadArrowCursor();
// Sets the cursor shape (null hides the cursor over the application's windows) and answers
// the previous one.
CursorHandle SetCursor(CursorHandle cursor);
CursorHandle GetCursor();

} // namespace Orvane::Platform
