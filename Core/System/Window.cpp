#include "Core/System/Window.h"

#include "Core/System/Log.h"
#include "platform/window/Display.h"
#include "platform/window/MessageQueue.h"
#include "platform/window/NativeWindow.h"
#include "platform/window/WindowMessages.h"

#include <algorithm>

namespace Orvane::Core {

namespace {

constexpr const char* kModule = "System\\Window";
constexpr const char* kClassName = "ORVANEWINDOW";
constexpr const char* kPropertyName = "ORVANE";

// Halves rounded down, also for negative values.
int32_t FloorHalf(int64_t value)
{
    return static_cast<int32_t>(value >= 0 ? value / 2 : -((-value + 1) / 2));
}

uint32_t StyleFromFlags(uint32_t flags)
{
    using namespace Platform;
    uint32_t style = WS_POPUP;
    if (flags & Window::kStyleVisible)
        style |= WS_VISIBLE;
    if (flags & Window::kStyleFullscreen)
        return style; // only the visible bit counts for a full-screen window
    if (flags & Window::kStyleCaption)
        style |= WS_CAPTION;
    if (flags & Window::kStyleSystemMenu)
        style |= WS_SYSMENU;
    if (flags & Window::kStyleMinMaxBoxes)
        style |= WS_MINIMIZEBOX | WS_MAXIMIZEBOX;
    if (flags & Window::kStyleSizingBorder)
        style |= WS_THICKFRAME;
    return style;
}

} // namespace

Window::Window() = default;

Window::~Window()
{
    Close();
    ORV_ASSERT_AT(kModule, 74, m_eventListeners.size() == 0) << "event listener leak";
}

bool Window::Create(uint32_t width, uint32_t height, const char* title, uint32_t styleFlags, int32_t x, int32_t y)
{
    using namespace Platform;
    ORV_LOG_AT(0, kModule, 80, "") << "Creating window, width: " << width << " height: " << height;
    m_width = width;
    m_height = height;

    if (!IsWindowClassRegistered(kClassName)) {
        WindowClass windowClass;
        windowClass.name = kClassName;
        windowClass.style = CS_HREDRAW | CS_VREDRAW | CS_OWNDC;
        windowClass.proc = &Window::WindowProc;
        if (!RegisterWindowClass(windowClass)) {
            ORV_LOG_AT(2, kModule, 108, "false") << "unable to register window class";
            return false;
        }
    }

    m_style = StyleFromFlags(styleFlags);
    if (styleFlags & kStyleFullscreen)
        m_fullscreen = true;
    Rect rect{0, 0, static_cast<int32_t>(width), static_cast<int32_t>(height)};
    AdjustWindowRect(&rect, m_style, false);

    m_handle = CreateWindow(kClassName, title, m_style, x, y, rect.Width(), rect.Height(), nullptr);
    if (!m_handle) {
        ORV_LOG_AT(2, kModule, 206, "false") << "unable to create window";
        return false;
    }
    m_isOwner = true;
    SetProp(m_handle, kPropertyName, this);
    ShowWindow(m_handle, SW_SHOWDEFAULT);
    UpdateWindow(m_handle);
    m_shown = true;
    m_active = true;
    return true;
}

bool Window::CreateFromHandle(Platform::WindowHandle handle, bool subclass)
{
    using namespace Platform;
    if (!handle) {
        ORV_LOG_AT(2, kModule, 224, "hwnd != 0") << "illegal hwnd ptr";
        ORV_LOG_AT(0, kModule, 227, "") << "invalid hwnd ptr";
        return false;
    }
    Rect rect;
    GetWindowRect(handle, &rect);
    ORV_LOG_AT(0, kModule, 234, "") << "Creating window from hwnd, width: " << rect.Width()
                                    << " height: " << rect.Height();
    m_handle = handle;
    m_isOwner = false;
    m_shown = true;
    m_active = true;
    if (subclass) {
        m_previousWindowProc = SetWindowProc(handle, &Window::WindowProc);
        // A window that already runs the shared procedure has nothing further to pass on to;
        // keeping it would make unanswered messages loop back forever.
        if (m_previousWindowProc == &Window::WindowProc)
            m_previousWindowProc = nullptr;
        SetProp(handle, kPropertyName, this);
    }
    return true;
}

void Window::Close()
{
    using namespace Platform;
    ORV_LOG_AT(0, kModule, 255, "") << "Closing window";
    if (m_handle) {
        RemoveProp(m_handle, kPropertyName);
        if (m_isOwner) {
            DestroyWindow(m_handle);
            // Fails while other windows of the class exist; the last one to close removes it.
            UnregisterWindowClass(kClassName);
        } else if (m_previousWindowProc) {
            SetWindowProc(m_handle, m_previousWindowProc);
        }
    }
    m_handle = nullptr;
    m_width = 0;
    m_height = 0;
    m_isOwner = false;
    m_fullscreen = false;
    m_previousWindowProc = nullptr;
}

int32_t Window::CenterInParent()
{
    using namespace Platform;
    Rect rect;
    const WindowHandle parent = GetParent(m_handle);
    if (parent)
        GetWindowRect(parent, &rect);
    else
        GetDesktopRect(&rect);
    const int32_t x = rect.left + FloorHalf(rect.Width()) - FloorHalf(m_width);
    const int32_t y = rect.top + FloorHalf(rect.Height()) - FloorHalf(m_height);
    return SetWindowPos(m_handle, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER) ? 1 : 0;
}

void Window::SetFocus()
{
    Platform::SetFocus(m_handle);
}

void Window::SetFullscreen(bool on)
{
    using namespace Platform;
    m_fullscreen = on;
    if (!m_isOwner)
        return;
    SetWindowStyle(m_handle, on ? (WS_POPUP | WS_VISIBLE) : m_style);
    SetWindowPos(m_handle, nullptr, m_x, m_y, static_cast<int32_t>(m_width), static_cast<int32_t>(m_height),
                 SWP_FRAMECHANGED);
    SetForegroundWindow(m_handle);
    Platform::SetFocus(m_handle);
}

void Window::ToggleFullscreen()
{
    ORV_ASSERT_AT(kModule, 386, m_isOwner) << "can only toggle fullscreen styles on isOwner windows";
    SetFullscreen(!m_fullscreen);
}

void Window::SetPosition(int32_t x, int32_t y)
{
    m_x = x;
    m_y = y;
}

bool Window::AddEventListener(EventListener* listener)
{
    if (std::find(m_eventListeners.begin(), m_eventListeners.end(), listener) != m_eventListeners.end()) {
        ORV_LOG_AT(2, kModule, 346, "false") << "listener allready registred";
        return false;
    }
    m_eventListeners.push_back(listener);
    return true;
}

void Window::RemoveEventListener(EventListener* listener)
{
    const auto it = std::find(m_eventListeners.begin(), m_eventListeners.end(), listener);
    if (it == m_eventListeners.end()) {
        ORV_LOG_AT(2, kModule, 367, "false") << "listener doesn't exist";
        return;
    }
    m_eventListeners.erase(it);
}

bool Window::NotifyListeners(uint32_t message, uint64_t wParam, int64_t lParam)
{
    // A listener may add or remove listeners while it is called: walk a copy.
    const std::vector<EventListener*> listeners = m_eventListeners;
    for (EventListener* listener : listeners)
        listener->OnWindowEvent(this, message, wParam, lParam);
    return false;
}

int32_t Window::HandleMessage(Platform::WindowHandle /*handle*/, uint32_t message, uint64_t wParam, int64_t lParam)
{
    using namespace Platform;
    NotifyListeners(message, wParam, lParam);
    switch (message) {
    case WM_CREATE:
        return 1;
    case WM_DESTROY:
        if (!m_isOwner)
            return 0;
        PostQuitMessage(0);
        return 1;
    case WM_SIZE:
        m_shown = !(wParam == SIZE_MINIMIZED || wParam == SIZE_MAXHIDE);
        return 0;
    case WM_ACTIVATEAPP:
        m_active = wParam != 0;
        return 0;
    default:
        return 0;
    }
}

int64_t Window::WindowProc(Platform::WindowHandle handle, uint32_t message, uint64_t wParam, int64_t lParam)
{
    using namespace Platform;
    auto* window = static_cast<Window*>(GetProp(handle, kPropertyName));
    if (!window)
        return DefWindowProc(handle, message, wParam, lParam);
    // Read before the call: a listener may close or release the object while it runs.
    const bool adopted = !window->m_isOwner;
    const Platform::WindowProc previous = window->m_previousWindowProc;
    const int32_t result = window->HandleMessage(handle, message, wParam, lParam);
    if (result != 0)
        return result;
    if (adopted && previous)
        return CallWindowProc(previous, handle, message, wParam, lParam);
    return DefWindowProc(handle, message, wParam, lParam);
}

} // namespace Orvane::Core
