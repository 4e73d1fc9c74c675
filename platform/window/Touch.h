#pragma once
// Touch input, Win32-shaped. The message queue turns each SDL finger event into one
// WM_TOUCH message for the window it belongs to: the low 16 bits of wParam carry the point
// count, lParam a touch-input handle. GetTouchInputInfo reads the handle's points as
// TOUCHINPUT records; CloseTouchInputHandle frees it (the default window procedure closes
// the handles of messages nobody took). SDL finger ids become non-zero 32-bit point ids.
//
// Main thread only, like the message queue.
#include "platform/window/WindowTypes.h"

#include <cstdint>

namespace Orvane::Platform {

constexpr uint32_t WM_TOUCH = 0x0240;

// TOUCHINPUT flags.
constexpr uint32_t TOUCHEVENTF_MOVE = 0x0001;
constexpr uint32_t TOUCHEVENTF_DOWN = 0x0002;
constexpr uint32_t TOUCHEVENTF_UP = 0x0004;
constexpr uint32_t TOUCHEVENTF_INRANGE = 0x0008;
constexpr uint32_t TOUCHEVENTF_PRIMARY = 0x0010;

// One touch point in the system's 48-byte layout.
struct TOUCHINPUT {
    int32_t x = 0;            // hundredths of a desktop pixel
    int32_t y = 0;
    uint64_t hSource = 0;
    uint32_t dwID = 0;        // the point's id while it touches; never 0 from the queue
    uint32_t dwFlags = 0;     // TOUCHEVENTF_*
    uint32_t dwMask = 0;
    uint32_t dwTime = 0;      // milliseconds
    uint64_t dwExtraInfo = 0;
    uint32_t cxContact = 0;
    uint32_t cyContact = 0;
};
static_assert(sizeof(TOUCHINPUT) == 48, "TOUCHINPUT keeps the system's layout");

// A touch-input handle as a WM_TOUCH lParam carries it; 0 is no handle.
using HTOUCHINPUT = int64_t;

// A new handle over copies of the points (what the queue makes for each message).
HTOUCHINPUT CreateTouchInputHandle(const TOUCHINPUT* inputs, uint32_t count);
// Copies the handle's first `count` points. False for an unknown handle, no buffer, a
// count of 0 or above the points the handle holds, or a record size other than 48.
bool GetTouchInputInfo(HTOUCHINPUT handle, uint32_t count, TOUCHINPUT* inputs, int32_t size);
// False for an unknown handle.
bool CloseTouchInputHandle(HTOUCHINPUT handle);
// Handles made and not yet closed.
uint32_t GetOpenTouchInputHandleCount();

// Every window receives touch messages: accepted for any window, with nothing to do.
bool RegisterTouchWindow(WindowHandle window, uint32_t flags);

} // namespace Orvane::Platform
