#pragma once
// Private to platform/window: the table of live windows that the window services and the
// message queue share. Main thread only.
#include "platform/window/WindowTypes.h"

#include <map>
#include <string>
#include <vector>

struct SDL_Window;

namespace Orvane::Platform::Detail {

struct WindowData {
    WindowHandle handle = nullptr;
    SDL_Window* sdlWindow = nullptr;
    uint32_t sdlId = 0;
    std::string className;
    uint32_t classStyle = 0;
    WindowProc proc = nullptr;
    uint32_t style = 0;
    WindowHandle parent = nullptr;
    std::map<std::string, void*> properties;
    bool destroying = false;
};

WindowData* FindWindow(WindowHandle window);
WindowData* FindWindowBySDLId(uint32_t sdlId);
// Handles of every live window in creation order.
std::vector<WindowHandle> AllWindows();

// Keyboard focus as the focus messages reported it.
WindowHandle GetFocusWindow();
// Called when a window goes away (focus and pending state forget it).
void ForgetWindowInQueue(WindowHandle window);

// Frame sizes of a style: left, top, right, bottom insets between outer and client area.
Rect FrameInsets(uint32_t style);

} // namespace Orvane::Platform::Detail
