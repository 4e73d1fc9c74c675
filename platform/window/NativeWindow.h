#pragma once
// Win32-shaped window services over SDL2 windows: window classes by name, windows with a
// replaceable procedure, named properties, default message handling, rectangles, moving,
// sizing, styles, showing, focus and raising.
//
// Every window is an SDL window made with the OpenGL flag, so the device layer can present
// into it. Coordinates are desktop pixels. A window's outer rectangle is its client area
// grown by a nominal frame for its style (AdjustWindowRect): SDL leaves the decoration to
// the window manager, so these frame sizes keep the Win32 arithmetic (outer = client + frame)
// exact even where the drawn decoration differs. Pop-up windows without caption or border
// have no frame, so their outer and client rectangles are the same.
//
// Main thread only (the thread that runs the message loop), like the window code that uses it.
#include "platform/window/WindowTypes.h"

#include <string>

struct SDL_Window;

namespace Orvane::Platform {

// --- classes -------------------------------------------------------------------------
struct WindowClass {
    std::string name;
    uint32_t style = 0;          // CS_* flags
    WindowProc proc = nullptr;   // procedure of every window made with the class
};

// False when the name is empty, the procedure is missing or the class exists already.
bool RegisterWindowClass(const WindowClass& windowClass);
// False when the class does not exist or windows of it still exist.
bool UnregisterWindowClass(const char* name);
bool IsWindowClassRegistered(const char* name);

// --- creation ------------------------------------------------------------------------
// Makes a window of a registered class. x, y, width and height are the outer rectangle
// (CW_USEDEFAULT lets the system place it); WS_VISIBLE shows it at once. The parent is kept
// for GetParent only: SDL windows are all top-level. WM_CREATE is sent to the class's
// procedure before the call returns. Null on failure (logged).
WindowHandle CreateWindow(const char* className, const char* title, uint32_t style, int32_t x, int32_t y,
                          int32_t width, int32_t height, WindowHandle parent);
// Sends WM_DESTROY, then destroys the window. False for a handle that is no window.
bool DestroyWindow(WindowHandle window);
bool IsWindow(WindowHandle window);

// --- procedures and default handling -------------------------------------------------
WindowProc GetWindowProc(WindowHandle window);
// Installs a new procedure and answers the one it replaces (null when the handle is no window).
WindowProc SetWindowProc(WindowHandle window, WindowProc proc);
// Calls the given procedure for the window, as a subclassing procedure passes messages on.
int64_t CallWindowProc(WindowProc proc, WindowHandle window, uint32_t message, uint64_t wParam, int64_t lParam);
// Default handling: WM_CLOSE destroys the window, Alt+F4 asks it to close, WM_TOUCH
// closes the message's touch-input handle; everything else answers 0.
int64_t DefWindowProc(WindowHandle window, uint32_t message, uint64_t wParam, int64_t lParam);

// --- properties ----------------------------------------------------------------------
bool SetProp(WindowHandle window, const char* name, void* value);
void* GetProp(WindowHandle window, const char* name);
// Answers the value that was removed (null when there was none).
void* RemoveProp(WindowHandle window, const char* name);

// --- rectangles, position, style -----------------------------------------------------
// Outer rectangle in desktop coordinates.
bool GetWindowRect(WindowHandle window, Rect* rect);
// Client rectangle: 0, 0, client width, client height.
bool GetClientRect(WindowHandle window, Rect* rect);
// Desktop coordinates to the window's client coordinates (its client area's top-left
// corner is 0, 0); false for a handle that is no window.
bool ScreenToClient(WindowHandle window, Point* point);
// Grows a client rectangle to the outer rectangle of a window with the style.
bool AdjustWindowRect(Rect* rect, uint32_t style, bool menu);
// Moves and sizes by the outer rectangle; SWP_* flags as Win32 (NOSIZE, NOMOVE, SHOWWINDOW,
// HIDEWINDOW; z-order and frame flags are accepted and need nothing further). The
// insert-after window is not used: SDL has no z-order control beyond raising.
bool SetWindowPos(WindowHandle window, WindowHandle insertAfter, int32_t x, int32_t y, int32_t width,
                  int32_t height, uint32_t flags);
uint32_t GetWindowStyle(WindowHandle window);
// Applies caption/border, sizing border and visibility of the new style at once and answers
// the old style (0 when the handle is no window).
uint32_t SetWindowStyle(WindowHandle window, uint32_t style);
WindowHandle GetParent(WindowHandle window);
bool SetWindowText(WindowHandle window, const char* text);
std::string GetWindowText(WindowHandle window);
// The window's icon from RGBA bytes, top row first (sizes 1 to 1024); the pixels are
// copied. False for a handle that is no window or a missing picture.
bool SetWindowIcon(WindowHandle window, int32_t width, int32_t height, const uint8_t* rgba);

// --- showing, focus ------------------------------------------------------------------
// Answers whether the window was visible before the call.
bool ShowWindow(WindowHandle window, int32_t showCommand);
// Nothing to paint ahead of time: the device presents into the window. Answers IsWindow.
bool UpdateWindow(WindowHandle window);
bool IsWindowVisible(WindowHandle window);
// Raises the window and asks for the input focus.
bool SetForegroundWindow(WindowHandle window);
// Asks for the keyboard focus; answers the window that had it.
WindowHandle SetFocus(WindowHandle window);
// The window of the application that has the keyboard focus, as the focus messages said.
WindowHandle GetFocus();

// --- SDL side ------------------------------------------------------------------------
// The SDL window behind a handle (for the GL context and presentation), null when none.
SDL_Window* GetSDLWindow(WindowHandle window);
WindowHandle FindWindowFromSDL(SDL_Window* window);
WindowHandle FindWindowFromSDLId(uint32_t windowId);

} // namespace Orvane::Platform
