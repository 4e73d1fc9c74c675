#include "platform/window/WindowGrab.h"

#include "platform/window/NativeWindow.h"

#include <SDL.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstring>

namespace Orvane::Platform {

namespace {

// One colour channel of an X11 pixel, scaled to 8 bits.
uint8_t Channel(unsigned long pixel, unsigned long mask)
{
    if (mask == 0)
        return 0;
    const int shift = __builtin_ctzl(mask);
    const unsigned long maximum = mask >> shift;
    const unsigned long value = (pixel & mask) >> shift;
    return static_cast<uint8_t>(value * 255u / maximum);
}

// Reads the X11 root window. The window's own pixels are where it sits on the desktop, so a
// window's position is added to the grab's origin.
class X11GrabProvider final : public WindowGrabProvider {
public:
    ~X11GrabProvider() override
    {
        if (m_display)
            XCloseDisplay(m_display);
    }

    bool Grab(WindowHandle window, int32_t x, int32_t y, uint32_t width, uint32_t height, uint8_t* pixels) override
    {
        const char* driver = SDL_GetCurrentVideoDriver();
        if (!driver || std::strcmp(driver, "x11") != 0 || !pixels || width == 0 || height == 0)
            return false;
        if (!m_display)
            m_display = XOpenDisplay(nullptr);
        if (!m_display)
            return false;
        if (window) {
            Rect rect;
            if (!GetWindowRect(window, &rect))
                return false;
            x += rect.left;
            y += rect.top;
        }
        XImage* image = XGetImage(m_display, DefaultRootWindow(m_display), x, y, width, height, AllPlanes, ZPixmap);
        if (!image)
            return false;
        for (uint32_t row = 0; row < height; ++row) {
            uint8_t* out = pixels + static_cast<size_t>(row) * width * 4;
            for (uint32_t column = 0; column < width; ++column) {
                const unsigned long pixel = XGetPixel(image, static_cast<int>(column), static_cast<int>(row));
                out[column * 4 + 0] = Channel(pixel, image->blue_mask);
                out[column * 4 + 1] = Channel(pixel, image->green_mask);
                out[column * 4 + 2] = Channel(pixel, image->red_mask);
                out[column * 4 + 3] = 0;
            }
        }
        XDestroyImage(image);
        return true;
    }

private:
    Display* m_display = nullptr;
};

WindowGrabProvider* g_provider = nullptr;

WindowGrabProvider& Provider()
{
    static X11GrabProvider x11;
    return g_provider ? *g_provider : x11;
}

} // namespace

void SetWindowGrabProvider(WindowGrabProvider* provider)
{
    g_provider = provider;
}

bool GrabWindowPixels(WindowHandle window, int32_t x, int32_t y, uint32_t width, uint32_t height, uint8_t* pixels)
{
    return Provider().Grab(window, x, y, width, height, pixels);
}

} // namespace Orvane::Platform
