#pragma once
// Grabbing what a window (in practice the whole desktop) shows, for the window capture.
//
// A grab goes through a provider. The default one reads the X11 root window when SDL runs on
// X11; elsewhere (offscreen, Wayland) it has nothing to read and answers false, which leaves
// the caller's previous pixels in place as a failed grab does. Tests install providers of
// their own. Main thread only.
#include "platform/window/WindowTypes.h"

#include <cstdint>

namespace Orvane::Platform {

class WindowGrabProvider {
public:
    virtual ~WindowGrabProvider() = default;
    // Copies width x height pixels starting at (x, y) of the window (null: the desktop) into
    // pixels: rows top first, width x 4 bytes per row, blue, green, red and an unused fourth
    // byte. False when nothing could be read (pixels untouched).
    virtual bool Grab(WindowHandle window, int32_t x, int32_t y, uint32_t width, uint32_t height,
                      uint8_t* pixels) = 0;
};

// Installs the provider of the grabs made from now on (not owned; null: the default one).
void SetWindowGrabProvider(WindowGrabProvider* provider);

// Grabs through the installed provider.
bool GrabWindowPixels(WindowHandle window, int32_t x, int32_t y, uint32_t width, uint32_t height, uint8_t* pixels);

} // namespace Orvane::Platform
