#include "platform/window/Display.h"

#include "platform/window/GLContext.h"
#include "platform/window/NativeWindow.h"

#include <SDL.h>

#include <climits>
#include <cstdint>

namespace Orvane::Platform {

namespace {

// Display queries need SDL video; the first query starts it and keeps it for the process.
bool EnsureVideo()
{
    static bool started = false;
    if (!started)
        started = StartVideo();
    return started;
}

Rect ToRect(const SDL_Rect& r)
{
    return Rect{r.x, r.y, r.x + r.w, r.y + r.h};
}

int64_t DistanceSquared(const Rect& r, int32_t x, int32_t y)
{
    int64_t dx = 0;
    int64_t dy = 0;
    if (x < r.left)
        dx = static_cast<int64_t>(r.left) - x;
    else if (x >= r.right)
        dx = static_cast<int64_t>(x) - (r.right - 1);
    if (y < r.top)
        dy = static_cast<int64_t>(r.top) - y;
    else if (y >= r.bottom)
        dy = static_cast<int64_t>(y) - (r.bottom - 1);
    return dx * dx + dy * dy;
}

DisplayProvider* g_displayProvider = nullptr;

} // namespace

void SetDisplayProvider(DisplayProvider* provider)
{
    g_displayProvider = provider;
}

int32_t GetDisplayCount()
{
    if (g_displayProvider)
        return static_cast<int32_t>(g_displayProvider->ListDisplays().size());
    if (!EnsureVideo())
        return 0;
    const int count = SDL_GetNumVideoDisplays();
    return count > 0 ? count : 0;
}

bool GetDisplayInfo(int32_t display, DisplayInfo* info)
{
    if (!info || display < 0 || display >= GetDisplayCount())
        return false;
    if (g_displayProvider) {
        *info = g_displayProvider->ListDisplays()[static_cast<size_t>(display)];
        return true;
    }
    SDL_Rect bounds;
    if (SDL_GetDisplayBounds(display, &bounds) != 0)
        return false;
    SDL_Rect usable;
    if (SDL_GetDisplayUsableBounds(display, &usable) != 0)
        usable = bounds;
    info->monitor = ToRect(bounds);
    info->work = ToRect(usable);
    info->primary = bounds.x == 0 && bounds.y == 0;
    info->deviceName = "\\\\.\\DISPLAY" + std::to_string(display + 1);
    const char* name = SDL_GetDisplayName(display);
    info->name = name ? name : "";
    return true;
}

int32_t DisplayFromPoint(int32_t x, int32_t y)
{
    const int32_t count = GetDisplayCount();
    int32_t best = -1;
    int64_t bestDistance = INT64_MAX;
    DisplayInfo info;
    for (int32_t i = 0; i < count; ++i) {
        if (!GetDisplayInfo(i, &info))
            continue;
        const int64_t distance = DistanceSquared(info.monitor, x, y);
        if (distance < bestDistance) {
            bestDistance = distance;
            best = i;
        }
    }
    return best;
}

int32_t DisplayFromRect(const Rect& rect)
{
    // Halves of each coordinate first, so that extreme rectangles cannot overflow.
    const int32_t cx = rect.left / 2 + rect.right / 2 + (rect.left % 2 + rect.right % 2) / 2;
    const int32_t cy = rect.top / 2 + rect.bottom / 2 + (rect.top % 2 + rect.bottom % 2) / 2;
    return DisplayFromPoint(cx, cy);
}

int32_t DisplayFromWindow(WindowHandle window)
{
    Rect rect;
    if (!GetWindowRect(window, &rect))
        return -1;
    return DisplayFromRect(rect);
}

bool GetDesktopRect(Rect* rect)
{
    if (!rect)
        return false;
    const int32_t count = GetDisplayCount();
    DisplayInfo info;
    for (int32_t i = 0; i < count; ++i) {
        if (GetDisplayInfo(i, &info) && info.primary) {
            *rect = info.monitor;
            return true;
        }
    }
    // Without a display at the origin the first one stands for the desktop.
    if (count > 0 && GetDisplayInfo(0, &info)) {
        *rect = info.monitor;
        return true;
    }
    return false;
}

} // namespace Orvane::Platform
