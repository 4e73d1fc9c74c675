#include "platform/window/NativeWindow.h"

#include "Core/System/Log.h"
#include "platform/window/GLContext.h"
#include "platform/window/Touch.h"
#include "platform/window/WindowMessages.h"
#include "platform/window/WindowRegistry.h"

#include <SDL.h>

#include <algorithm>
#include <memory>

namespace Orvane::Platform {

namespace {

constexpr const char* kModule = "Platform\\Window";

// Nominal frame sizes (pixels) used for outer rectangles.
constexpr int32_t kBorder = 1;       // WS_BORDER alone
constexpr int32_t kDialogFrame = 3;  // WS_DLGFRAME / caption windows
constexpr int32_t kCaption = 23;     // title bar
constexpr int32_t kSizingFrame = 5;  // added by WS_THICKFRAME

// Client size for windows made with CW_USEDEFAULT as their size.
constexpr int32_t kDefaultWidth = 640;
constexpr int32_t kDefaultHeight = 480;

struct ClassData {
    WindowClass windowClass;
};

// Class names and property names compare without regard to ASCII case, as Win32 atoms do.
std::string FoldCase(const char* text)
{
    std::string out = text ? text : "";
    for (char& c : out)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return out;
}

struct Registry {
    std::map<std::string, ClassData> classes;
    std::map<uintptr_t, std::unique_ptr<Detail::WindowData>> windows; // keyed by handle number
    std::map<uint32_t, uintptr_t> bySdlId;
    uintptr_t nextHandle = 1;
};

Registry& GetRegistry()
{
    static Registry registry;
    return registry;
}

uintptr_t HandleNumber(WindowHandle window)
{
    return reinterpret_cast<uintptr_t>(window);
}

bool HasFrame(uint32_t style)
{
    return (style & (WS_BORDER | WS_DLGFRAME | WS_THICKFRAME)) != 0;
}

SDL_Window* SdlOf(WindowHandle window)
{
    Detail::WindowData* data = Detail::FindWindow(window);
    return data ? data->sdlWindow : nullptr;
}

bool IsShownNow(SDL_Window* window)
{
    return (SDL_GetWindowFlags(window) & SDL_WINDOW_SHOWN) != 0;
}

void ApplyFrameStyle(SDL_Window* window, uint32_t style)
{
    SDL_SetWindowBordered(window, HasFrame(style) ? SDL_TRUE : SDL_FALSE);
    SDL_SetWindowResizable(window, (style & WS_THICKFRAME) ? SDL_TRUE : SDL_FALSE);
}

// SDL video and the GL library stay loaded from the first window to the end of the process:
// the windows come and go with the output, and unloading the GL driver each time the last
// window closes would cost a driver start-up at the next and strand the driver's own
// allocations in an unloaded library.
bool EnsureVideoAndGL()
{
    static bool ready = false;
    if (ready)
        return true;
    if (!StartVideo())
        return false;
    // Closing the last window is a window message like any other; the application decides.
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    if (SDL_GL_LoadLibrary(nullptr) != 0) {
        ORV_LOG(1, kModule) << "Unable to load the GL library: " << SDL_GetError();
        StopVideo();
        return false;
    }
    ready = true;
    return true;
}

} // namespace

// ------------------------------------------------------------------------------------
// registry (shared with the message queue)
// ------------------------------------------------------------------------------------

namespace Detail {

WindowData* FindWindow(WindowHandle window)
{
    if (!window)
        return nullptr;
    Registry& registry = GetRegistry();
    const auto it = registry.windows.find(HandleNumber(window));
    return it == registry.windows.end() ? nullptr : it->second.get();
}

WindowData* FindWindowBySDLId(uint32_t sdlId)
{
    Registry& registry = GetRegistry();
    const auto it = registry.bySdlId.find(sdlId);
    if (it == registry.bySdlId.end())
        return nullptr;
    return FindWindow(reinterpret_cast<WindowHandle>(it->second));
}

std::vector<WindowHandle> AllWindows()
{
    std::vector<WindowHandle> out;
    for (const auto& entry : GetRegistry().windows)
        out.push_back(entry.second->handle);
    return out;
}

Rect FrameInsets(uint32_t style)
{
    int32_t side = 0;
    int32_t top = 0;
    if ((style & WS_DLGFRAME) != 0) {
        side = kDialogFrame;
        top = kDialogFrame + ((style & WS_CAPTION) == WS_CAPTION ? kCaption : 0);
    } else if ((style & WS_BORDER) != 0) {
        side = kBorder;
        top = kBorder;
    }
    if ((style & WS_THICKFRAME) != 0) {
        side += kSizingFrame;
        top += kSizingFrame;
    }
    return Rect{side, top, side, side};
}

} // namespace Detail

// ------------------------------------------------------------------------------------
// classes
// ------------------------------------------------------------------------------------

bool RegisterWindowClass(const WindowClass& windowClass)
{
    if (windowClass.name.empty() || !windowClass.proc)
        return false;
    Registry& registry = GetRegistry();
    const std::string key = FoldCase(windowClass.name.c_str());
    if (registry.classes.count(key) != 0)
        return false;
    registry.classes[key] = ClassData{windowClass};
    return true;
}

bool UnregisterWindowClass(const char* name)
{
    Registry& registry = GetRegistry();
    const std::string key = FoldCase(name);
    const auto it = registry.classes.find(key);
    if (it == registry.classes.end())
        return false;
    for (const auto& entry : registry.windows)
        if (FoldCase(entry.second->className.c_str()) == key)
            return false;
    registry.classes.erase(it);
    return true;
}

bool IsWindowClassRegistered(const char* name)
{
    return GetRegistry().classes.count(FoldCase(name)) != 0;
}

// ------------------------------------------------------------------------------------
// creation and destruction
// ------------------------------------------------------------------------------------

WindowHandle CreateWindow(const char* className, const char* title, uint32_t style, int32_t x, int32_t y,
                          int32_t width, int32_t height, WindowHandle parent)
{
    Registry& registry = GetRegistry();
    const auto cls = registry.classes.find(FoldCase(className));
    if (cls == registry.classes.end()) {
        ORV_LOG(1, kModule) << "CreateWindow: no window class \"" << (className ? className : "") << "\"";
        return nullptr;
    }
    if (!EnsureVideoAndGL())
        return nullptr;

    const Rect insets = Detail::FrameInsets(style);
    int32_t clientWidth = width == CW_USEDEFAULT ? kDefaultWidth : width - insets.left - insets.right;
    int32_t clientHeight = height == CW_USEDEFAULT ? kDefaultHeight : height - insets.top - insets.bottom;
    clientWidth = std::max(clientWidth, 1);
    clientHeight = std::max(clientHeight, 1);
    const int clientX = x == CW_USEDEFAULT ? static_cast<int>(SDL_WINDOWPOS_UNDEFINED) : x + insets.left;
    const int clientY = y == CW_USEDEFAULT ? static_cast<int>(SDL_WINDOWPOS_UNDEFINED) : y + insets.top;

    uint32_t flags = GLContext::WindowFlags() | SDL_WINDOW_OPENGL;
    flags |= (style & WS_VISIBLE) ? SDL_WINDOW_SHOWN : SDL_WINDOW_HIDDEN;
    if (!HasFrame(style))
        flags |= SDL_WINDOW_BORDERLESS;
    if (style & WS_THICKFRAME)
        flags |= SDL_WINDOW_RESIZABLE;
    if (style & WS_MINIMIZE)
        flags |= SDL_WINDOW_MINIMIZED;
    if (style & WS_MAXIMIZE)
        flags |= SDL_WINDOW_MAXIMIZED;

    SDL_Window* sdlWindow = SDL_CreateWindow(title ? title : "", clientX, clientY, clientWidth, clientHeight, flags);
    if (!sdlWindow) {
        ORV_LOG(1, kModule) << "CreateWindow: " << SDL_GetError();
        return nullptr;
    }

    auto data = std::make_unique<Detail::WindowData>();
    const uintptr_t number = registry.nextHandle++;
    data->handle = reinterpret_cast<WindowHandle>(number);
    data->sdlWindow = sdlWindow;
    data->sdlId = SDL_GetWindowID(sdlWindow);
    data->className = cls->second.windowClass.name;
    data->classStyle = cls->second.windowClass.style;
    data->proc = cls->second.windowClass.proc;
    data->style = style;
    data->parent = IsWindow(parent) ? parent : nullptr;
    const WindowHandle handle = data->handle;
    registry.bySdlId[data->sdlId] = number;
    registry.windows[number] = std::move(data);

    // As on Win32, a procedure answering -1 to WM_CREATE refuses the window.
    if (CallWindowProc(GetWindowProc(handle), handle, WM_CREATE, 0, 0) == -1) {
        DestroyWindow(handle);
        return nullptr;
    }
    return handle;
}

bool DestroyWindow(WindowHandle window)
{
    Detail::WindowData* data = Detail::FindWindow(window);
    if (!data || data->destroying)
        return false;
    data->destroying = true;
    CallWindowProc(data->proc, window, WM_DESTROY, 0, 0);

    // The procedure may have replaced itself or touched the window, but cannot have removed it.
    data = Detail::FindWindow(window);
    SDL_Window* sdlWindow = data->sdlWindow;
    if (GLContext::Exists() && GLContext::GetCurrentWindow() == sdlWindow)
        GLContext::MakeCurrent(nullptr);

    Registry& registry = GetRegistry();
    registry.bySdlId.erase(data->sdlId);
    registry.windows.erase(HandleNumber(window));
    Detail::ForgetWindowInQueue(window);
    SDL_DestroyWindow(sdlWindow);
    return true;
}

bool IsWindow(WindowHandle window)
{
    return Detail::FindWindow(window) != nullptr;
}

// ------------------------------------------------------------------------------------
// procedures
// ------------------------------------------------------------------------------------

WindowProc GetWindowProc(WindowHandle window)
{
    Detail::WindowData* data = Detail::FindWindow(window);
    return data ? data->proc : nullptr;
}

WindowProc SetWindowProc(WindowHandle window, WindowProc proc)
{
    Detail::WindowData* data = Detail::FindWindow(window);
    if (!data || !proc)
        return nullptr;
    WindowProc previous = data->proc;
    data->proc = proc;
    return previous;
}

int64_t CallWindowProc(WindowProc proc, WindowHandle window, uint32_t message, uint64_t wParam, int64_t lParam)
{
    return proc ? proc(window, message, wParam, lParam) : 0;
}

int64_t DefWindowProc(WindowHandle window, uint32_t message, uint64_t wParam, int64_t lParam)
{
    switch (message) {
    case WM_CLOSE:
        DestroyWindow(window);
        return 0;
    case WM_TOUCH:
        CloseTouchInputHandle(lParam);
        return 0;
    case WM_SYSKEYDOWN:
        if (wParam == VK_F4 && (static_cast<uint64_t>(lParam) & KF_ALTDOWN_BIT) != 0)
            CallWindowProc(GetWindowProc(window), window, WM_CLOSE, 0, 0);
        return 0;
    default:
        return 0;
    }
}

// ------------------------------------------------------------------------------------
// properties
// ------------------------------------------------------------------------------------

bool SetProp(WindowHandle window, const char* name, void* value)
{
    Detail::WindowData* data = Detail::FindWindow(window);
    if (!data || !name)
        return false;
    data->properties[FoldCase(name)] = value;
    return true;
}

void* GetProp(WindowHandle window, const char* name)
{
    Detail::WindowData* data = Detail::FindWindow(window);
    if (!data || !name)
        return nullptr;
    const auto it = data->properties.find(FoldCase(name));
    return it == data->properties.end() ? nullptr : it->second;
}

void* RemoveProp(WindowHandle window, const char* name)
{
    Detail::WindowData* data = Detail::FindWindow(window);
    if (!data || !name)
        return nullptr;
    const auto it = data->properties.find(FoldCase(name));
    if (it == data->properties.end())
        return nullptr;
    void* value = it->second;
    data->properties.erase(it);
    return value;
}

// ------------------------------------------------------------------------------------
// rectangles, position, style
// ------------------------------------------------------------------------------------

bool GetWindowRect(WindowHandle window, Rect* rect)
{
    Detail::WindowData* data = Detail::FindWindow(window);
    if (!data || !rect)
        return false;
    int x = 0, y = 0, w = 0, h = 0;
    SDL_GetWindowPosition(data->sdlWindow, &x, &y);
    SDL_GetWindowSize(data->sdlWindow, &w, &h);
    const Rect insets = Detail::FrameInsets(data->style);
    rect->left = x - insets.left;
    rect->top = y - insets.top;
    rect->right = x + w + insets.right;
    rect->bottom = y + h + insets.bottom;
    return true;
}

bool GetClientRect(WindowHandle window, Rect* rect)
{
    Detail::WindowData* data = Detail::FindWindow(window);
    if (!data || !rect)
        return false;
    int w = 0, h = 0;
    SDL_GetWindowSize(data->sdlWindow, &w, &h);
    *rect = Rect{0, 0, w, h};
    return true;
}

bool ScreenToClient(WindowHandle window, Point* point)
{
    Detail::WindowData* data = Detail::FindWindow(window);
    if (!data || !point)
        return false;
    // SDL places windows by their client area.
    int x = 0, y = 0;
    SDL_GetWindowPosition(data->sdlWindow, &x, &y);
    point->x -= x;
    point->y -= y;
    return true;
}

bool AdjustWindowRect(Rect* rect, uint32_t style, bool /*menu: windows here have no menu bar*/)
{
    if (!rect)
        return false;
    const Rect insets = Detail::FrameInsets(style);
    rect->left -= insets.left;
    rect->top -= insets.top;
    rect->right += insets.right;
    rect->bottom += insets.bottom;
    return true;
}

bool SetWindowPos(WindowHandle window, WindowHandle /*insertAfter*/, int32_t x, int32_t y, int32_t width,
                  int32_t height, uint32_t flags)
{
    Detail::WindowData* data = Detail::FindWindow(window);
    if (!data)
        return false;
    const Rect insets = Detail::FrameInsets(data->style);
    if ((flags & SWP_NOSIZE) == 0) {
        const int32_t w = std::max(width - insets.left - insets.right, 1);
        const int32_t h = std::max(height - insets.top - insets.bottom, 1);
        SDL_SetWindowSize(data->sdlWindow, w, h);
    }
    if ((flags & SWP_NOMOVE) == 0)
        SDL_SetWindowPosition(data->sdlWindow, x + insets.left, y + insets.top);
    if (flags & SWP_SHOWWINDOW)
        SDL_ShowWindow(data->sdlWindow);
    else if (flags & SWP_HIDEWINDOW)
        SDL_HideWindow(data->sdlWindow);
    return true;
}

uint32_t GetWindowStyle(WindowHandle window)
{
    Detail::WindowData* data = Detail::FindWindow(window);
    if (!data)
        return 0;
    // The visible bit follows the window's actual state, as on Win32.
    return (data->style & ~WS_VISIBLE) | (IsShownNow(data->sdlWindow) ? WS_VISIBLE : 0u);
}

uint32_t SetWindowStyle(WindowHandle window, uint32_t style)
{
    Detail::WindowData* data = Detail::FindWindow(window);
    if (!data)
        return 0;
    const uint32_t previous = GetWindowStyle(window);
    data->style = style;
    ApplyFrameStyle(data->sdlWindow, style);
    const bool shown = IsShownNow(data->sdlWindow);
    if ((style & WS_VISIBLE) && !shown)
        SDL_ShowWindow(data->sdlWindow);
    else if (!(style & WS_VISIBLE) && shown)
        SDL_HideWindow(data->sdlWindow);
    return previous;
}

WindowHandle GetParent(WindowHandle window)
{
    Detail::WindowData* data = Detail::FindWindow(window);
    return data && IsWindow(data->parent) ? data->parent : nullptr;
}

bool SetWindowText(WindowHandle window, const char* text)
{
    SDL_Window* sdlWindow = SdlOf(window);
    if (!sdlWindow)
        return false;
    SDL_SetWindowTitle(sdlWindow, text ? text : "");
    return true;
}

std::string GetWindowText(WindowHandle window)
{
    SDL_Window* sdlWindow = SdlOf(window);
    return sdlWindow ? std::string(SDL_GetWindowTitle(sdlWindow)) : std::string();
}

bool SetWindowIcon(WindowHandle window, int32_t width, int32_t height, const uint8_t* rgba)
{
    SDL_Window* sdlWindow = SdlOf(window);
    if (!sdlWindow || !rgba || width <= 0 || height <= 0 || width > 1024 || height > 1024)
        return false;
    // SDL copies the pixels into the window's icon; the surface only borrows them.
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(rgba), width, height, 32,
                                                              width * 4, SDL_PIXELFORMAT_RGBA32);
    if (!surface)
        return false;
    SDL_SetWindowIcon(sdlWindow, surface);
    SDL_FreeSurface(surface);
    return true;
}

// ------------------------------------------------------------------------------------
// showing, focus
// ------------------------------------------------------------------------------------

bool ShowWindow(WindowHandle window, int32_t showCommand)
{
    SDL_Window* sdlWindow = SdlOf(window);
    if (!sdlWindow)
        return false;
    const bool wasVisible = IsShownNow(sdlWindow);
    const uint32_t flags = SDL_GetWindowFlags(sdlWindow);
    switch (showCommand) {
    case SW_HIDE:
        SDL_HideWindow(sdlWindow);
        break;
    case SW_SHOWMINIMIZED:
    case SW_MINIMIZE:
    case SW_SHOWMINNOACTIVE:
        SDL_ShowWindow(sdlWindow);
        SDL_MinimizeWindow(sdlWindow);
        break;
    case SW_SHOWMAXIMIZED:
        SDL_ShowWindow(sdlWindow);
        SDL_MaximizeWindow(sdlWindow);
        break;
    case SW_SHOWNORMAL:
    case SW_RESTORE:
    case SW_SHOWDEFAULT:
        SDL_ShowWindow(sdlWindow);
        if (flags & (SDL_WINDOW_MINIMIZED | SDL_WINDOW_MAXIMIZED))
            SDL_RestoreWindow(sdlWindow);
        break;
    default: // SW_SHOW, SW_SHOWNA, SW_SHOWNOACTIVATE
        SDL_ShowWindow(sdlWindow);
        break;
    }
    return wasVisible;
}

bool UpdateWindow(WindowHandle window)
{
    return IsWindow(window);
}

bool IsWindowVisible(WindowHandle window)
{
    SDL_Window* sdlWindow = SdlOf(window);
    return sdlWindow && IsShownNow(sdlWindow);
}

bool SetForegroundWindow(WindowHandle window)
{
    SDL_Window* sdlWindow = SdlOf(window);
    if (!sdlWindow)
        return false;
    SDL_RaiseWindow(sdlWindow);
    return true;
}

WindowHandle SetFocus(WindowHandle window)
{
    const WindowHandle previous = Detail::GetFocusWindow();
    SDL_Window* sdlWindow = SdlOf(window);
    if (!sdlWindow)
        return previous;
    // Only some video drivers can move the input focus; the focus messages report the outcome.
    if (SDL_SetWindowInputFocus(sdlWindow) != 0)
        SDL_ClearError();
    return previous;
}

WindowHandle GetFocus()
{
    return Detail::GetFocusWindow();
}

// ------------------------------------------------------------------------------------
// SDL side
// ------------------------------------------------------------------------------------

SDL_Window* GetSDLWindow(WindowHandle window)
{
    return SdlOf(window);
}

WindowHandle FindWindowFromSDL(SDL_Window* window)
{
    return window ? FindWindowFromSDLId(SDL_GetWindowID(window)) : nullptr;
}

WindowHandle FindWindowFromSDLId(uint32_t windowId)
{
    Detail::WindowData* data = Detail::FindWindowBySDLId(windowId);
    return data ? data->handle : nullptr;
}

} // namespace Orvane::Platform
