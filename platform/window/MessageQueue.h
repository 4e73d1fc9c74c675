#pragma once
// The application's message queue, Win32-shaped: posted messages, the quit message, peeking,
// waiting and dispatching to window procedures. Input and window events of SDL are turned
// into Win32-numbered messages for the windows they belong to whenever the queue is read:
//
//   window shown / hidden          WM_SHOWWINDOW (TRUE / FALSE)
//   minimised                      WM_SIZE (SIZE_MINIMIZED, 0)
//   maximised, restored, resized   WM_SIZE (SIZE_MAXIMIZED / SIZE_RESTORED, client width | height << 16)
//   moved                          WM_MOVE (0, client x | y << 16)
//   exposed                        WM_PAINT
//   close request                  WM_CLOSE
//   focus gained / lost            WM_ACTIVATEAPP to every window when the application as a
//                                  whole becomes active or inactive, then WM_ACTIVATE and
//                                  WM_SETFOCUS / WM_KILLFOCUS
//   keys                           WM_KEYDOWN / WM_KEYUP (WM_SYSKEYDOWN / WM_SYSKEYUP with Alt
//                                  or F10) with the virtual-key code and Win32 long parameter bits;
//                                  a registered hot key gives WM_HOTKEY instead (Input.h)
//   text input, Return, Backspace,
//   Tab, Escape                    WM_CHAR, one per UTF-16 code unit
//   mouse                          WM_MOUSEMOVE, WM_[LRMX]BUTTON{DOWN,UP,DBLCLK}, WM_MOUSEWHEEL,
//                                  WM_MOUSEHWHEEL with MK_* flags and client (wheel: desktop)
//                                  coordinates
//   finger down, motion, up        WM_TOUCH (1 point, touch-input handle; see Touch.h)
//   termination request (signal)   the quit message with exit code 0
//
// The queue belongs to the main thread; PostMessage and PostQuitMessage may be called from
// any thread.
#include "platform/window/WindowTypes.h"

namespace Orvane::Platform {

struct Message {
    WindowHandle window = nullptr; // null for thread messages (WM_QUIT and the like)
    uint32_t message = 0;
    uint64_t wParam = 0;
    int64_t lParam = 0;
    uint32_t time = 0; // milliseconds since SDL started
};

// Appends a message for the window (or a thread message when null). Always succeeds; a
// message for a window that no longer exists is dropped when it is dispatched.
bool PostMessage(WindowHandle window, uint32_t message, uint64_t wParam, int64_t lParam);
// Asks the message loop to end: once no other message waits, the queue answers WM_QUIT with
// the exit code as its word parameter.
void PostQuitMessage(int32_t exitCode);

// Answers the first waiting message for the window (null: any) whose id lies in
// [first, last] (both 0: any), removing it with PM_REMOVE. False when none waits.
bool PeekMessage(Message* message, WindowHandle window, uint32_t first, uint32_t last, uint32_t removeFlags);
// Waits for a message and removes it: 0 for WM_QUIT, 1 for any other message.
int32_t GetMessage(Message* message, WindowHandle window, uint32_t first, uint32_t last);
// Character messages are produced as the events arrive, so there is nothing left to
// translate; answers whether the message is a key message.
bool TranslateMessage(const Message* message);
// Calls the window's procedure and answers its result (0 for thread messages and windows
// that no longer exist).
int64_t DispatchMessage(const Message* message);
// Calls the window's procedure at once.
int64_t SendMessage(WindowHandle window, uint32_t message, uint64_t wParam, int64_t lParam);

// Drops every waiting message and a pending quit request (for tests and restarts).
void ClearMessageQueue();

// The virtual-key code of an SDL key (SDL_Keycode and SDL_Scancode values); 0 when unknown.
uint32_t VirtualKeyFromSDL(int32_t keycode, int32_t scancode);

} // namespace Orvane::Platform
