#pragma once
// The small types of the Win32-shaped window services: window handles, window procedures,
// rectangles and the numeric style, show and position constants the system's code passes.
// Kept apart so that widely used headers can name a window without pulling in the services.
#include <cstdint>

namespace Orvane::Platform {

// A window handle is an opaque, never reused number (null = no window). Handles of destroyed
// windows stay harmless: every service looks the number up before touching anything.
struct NativeWindow;
using WindowHandle = NativeWindow*;

// A window procedure: window, message id, word parameter, long parameter -> message result.
using WindowProc = int64_t (*)(WindowHandle window, uint32_t message, uint64_t wParam, int64_t lParam);

// left, top, right, bottom; right and bottom are exclusive.
struct Rect {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;

    int32_t Width() const { return right - left; }
    int32_t Height() const { return bottom - top; }
};

struct Point {
    int32_t x = 0;
    int32_t y = 0;
};

// Window styles (Win32 values).
constexpr uint32_t WS_OVERLAPPED = 0x00000000u;
constexpr uint32_t WS_POPUP = 0x80000000u;
constexpr uint32_t WS_CHILD = 0x40000000u;
constexpr uint32_t WS_MINIMIZE = 0x20000000u;
constexpr uint32_t WS_VISIBLE = 0x10000000u;
constexpr uint32_t WS_MAXIMIZE = 0x01000000u;
constexpr uint32_t WS_BORDER = 0x00800000u;
constexpr uint32_t WS_DLGFRAME = 0x00400000u;
constexpr uint32_t WS_CAPTION = WS_BORDER | WS_DLGFRAME;
constexpr uint32_t WS_SYSMENU = 0x00080000u;
constexpr uint32_t WS_THICKFRAME = 0x00040000u;
constexpr uint32_t WS_MINIMIZEBOX = 0x00020000u;
constexpr uint32_t WS_MAXIMIZEBOX = 0x00010000u;

// Class styles.
constexpr uint32_t CS_VREDRAW = 0x0001u;
constexpr uint32_t CS_HREDRAW = 0x0002u;
constexpr uint32_t CS_DBLCLKS = 0x0008u;
constexpr uint32_t CS_OWNDC = 0x0020u;

// Show commands.
constexpr int32_t SW_HIDE = 0;
constexpr int32_t SW_SHOWNORMAL = 1;
constexpr int32_t SW_SHOWMINIMIZED = 2;
constexpr int32_t SW_SHOWMAXIMIZED = 3;
constexpr int32_t SW_SHOWNOACTIVATE = 4;
constexpr int32_t SW_SHOW = 5;
constexpr int32_t SW_MINIMIZE = 6;
constexpr int32_t SW_SHOWMINNOACTIVE = 7;
constexpr int32_t SW_SHOWNA = 8;
constexpr int32_t SW_RESTORE = 9;
constexpr int32_t SW_SHOWDEFAULT = 10;

// SetWindowPos flags.
constexpr uint32_t SWP_NOSIZE = 0x0001u;
constexpr uint32_t SWP_NOMOVE = 0x0002u;
constexpr uint32_t SWP_NOZORDER = 0x0004u;
constexpr uint32_t SWP_NOACTIVATE = 0x0010u;
constexpr uint32_t SWP_FRAMECHANGED = 0x0020u;
constexpr uint32_t SWP_SHOWWINDOW = 0x0040u;
constexpr uint32_t SWP_HIDEWINDOW = 0x0080u;

// Position that lets the system choose (CreateWindow).
constexpr int32_t CW_USEDEFAULT = static_cast<int32_t>(0x80000000u);

} // namespace Orvane::Platform
