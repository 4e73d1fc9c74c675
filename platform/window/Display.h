#pragma once
// The displays (monitors) of the desktop, Win32-shaped: their rectangles in desktop
// coordinates, the primary one, and the display that holds a point, a rectangle or a window
// (the nearest one when none holds it). Displays are numbered from 0 as SDL lists them.
// Main thread only.
#include "platform/window/WindowTypes.h"

#include <string>
#include <vector>

namespace Orvane::Platform {

struct DisplayInfo {
    Rect monitor;            // whole display
    Rect work;               // usable area (without task bars)
    bool primary = false;    // the display whose top-left corner is the desktop origin
    std::string deviceName;  // "\\.\DISPLAY1", "\\.\DISPLAY2", ... by display number
    std::string name;        // the name the system gives the display
};

// A display list of the caller's choosing, in place of the system's (tests play desktops
// with several displays this way).
class DisplayProvider {
public:
    virtual ~DisplayProvider() = default;
    // Displays in order; the queries number them from 0.
    virtual std::vector<DisplayInfo> ListDisplays() = 0;
};

// Installs the provider every display query reads from now on (not owned; null: the
// system's displays).
void SetDisplayProvider(DisplayProvider* provider);

// 0 when no video driver can start.
int32_t GetDisplayCount();
bool GetDisplayInfo(int32_t display, DisplayInfo* info);
// The nearest display; -1 when there is none.
int32_t DisplayFromPoint(int32_t x, int32_t y);
// The display that holds the rectangle's centre (nearest when none does).
int32_t DisplayFromRect(const Rect& rect);
int32_t DisplayFromWindow(WindowHandle window);
// The primary display's rectangle (the desktop window's rectangle on Win32).
bool GetDesktopRect(Rect* rect);

} // namespace Orvane::Platform
