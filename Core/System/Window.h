#pragma once
// The output window: one top-level window that shows the rendered frames. It registers the
// window class "ORVANEWINDOW", creates and closes its window (or adopts one that another
// part of the process made), turns window messages into the shown and active flags,
// forwards every message to its event listeners and switches between its own style and a
// borderless full-screen style. One window procedure serves every instance and finds the
// object through the window property "ORVANE".
//
// Main thread only.
#include "Core/System/RefCounter.h"
#include "platform/window/WindowTypes.h"

#include <cstdint>
#include <vector>

namespace Orvane::Core {

class Window : public RefCounter {
public:
    class EventListener {
    public:
        virtual ~EventListener() = default;
        // Called for every message the window receives; the answer is not used.
        virtual int64_t OnWindowEvent(Window* window, uint32_t message, uint64_t wParam, int64_t lParam) = 0;
    };

    // Style flags of Create.
    static constexpr uint32_t kStyleVisible = 1;
    static constexpr uint32_t kStyleCaption = 2;
    static constexpr uint32_t kStyleSystemMenu = 4;
    static constexpr uint32_t kStyleMinMaxBoxes = 8;
    static constexpr uint32_t kStyleSizingBorder = 16;
    static constexpr uint32_t kStyleFullscreen = 32; // only kStyleVisible is honoured with it

    Window();
    ~Window() override;
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // Width and height are the client size. Every window is a pop-up window.
    bool Create(uint32_t width, uint32_t height, const char* title, uint32_t styleFlags, int32_t x, int32_t y);
    // Adopts a window made elsewhere; with subclass the window's messages reach this object
    // first and then the window's own procedure.
    bool CreateFromHandle(Platform::WindowHandle handle, bool subclass);
    void Close();

    bool IsShown() const { return m_shown; }
    bool IsActive() const { return m_active; }
    bool IsOwner() const { return m_isOwner; }
    bool IsFullscreen() const { return m_fullscreen; }
    Platform::WindowHandle GetHandle() const { return m_handle; }
    uint32_t GetWidth() const { return m_width; }
    uint32_t GetHeight() const { return m_height; }
    uint32_t GetStyle() const { return m_style; }
    Platform::WindowProc GetPreviousWindowProc() const { return m_previousWindowProc; }

    // Centres the window in its parent (on the desktop without one); answers the result of
    // moving it (non-zero on success).
    int32_t CenterInParent();
    void SetFocus();
    void SetFullscreen(bool on);
    void ToggleFullscreen();
    // Position used by SetFullscreen; the window does not move.
    void SetPosition(int32_t x, int32_t y);

    bool AddEventListener(EventListener* listener);
    void RemoveEventListener(EventListener* listener);
    // Calls every listener in registration order; answers false.
    bool NotifyListeners(uint32_t message, uint64_t wParam, int64_t lParam);

    // Non-zero when the message was handled; zero passes it on to the default handling (or
    // to the adopted window's own procedure).
    virtual int32_t HandleMessage(Platform::WindowHandle handle, uint32_t message, uint64_t wParam, int64_t lParam);

    // The procedure shared by every window of the class.
    static int64_t WindowProc(Platform::WindowHandle handle, uint32_t message, uint64_t wParam, int64_t lParam);

private:
    Platform::WindowHandle m_handle = nullptr;
    uint32_t m_width = 0;
    uint32_t m_height = 0;
    int32_t m_x = 0;
    int32_t m_y = 0;
    bool m_isOwner = false;
    bool m_shown = false;
    bool m_active = false;
    std::vector<EventListener*> m_eventListeners;
    uint32_t m_style = 0;
    bool m_fullscreen = false;
    Platform::WindowProc m_previousWindowProc = nullptr;
};

} // namespace Orvane::Core
