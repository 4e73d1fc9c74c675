#pragma once
// The process's one OpenGL 4.5 core context, made on a hidden 1x1 window so that a device
// exists before any output window. Every window that shows GPU output is made with
// GLContext::WindowFlags() and receives the context with MakeCurrent. All GL calls happen
// on the thread that made the context (the main thread).
//
// Headless runs use SDL's offscreen video driver (EGL on Mesa's llvmpipe).
#include <cstdint>
#include <string>

struct SDL_Window;

namespace Orvane::Platform {

// SDL video start-up, counted: the window code and the GL context share it. Answers false
// (with a log) when no video driver can start.
bool StartVideo();
void StopVideo();

class GLContext {
public:
    // Makes the context when there is none (debug: a debug context whose KHR_debug
    // errors are logged and counted). Robust access is asked for. Answers whether a
    // context exists afterwards. Logs the renderer and its limits once.
    static bool Create(bool debug);
    // Deletes the context and the hidden window.
    static void Destroy();
    static bool Exists();
    static bool IsDebug();

    // Makes the context current on a window made with WindowFlags(); null means the hidden
    // window.
    static bool MakeCurrent(SDL_Window* window);
    static SDL_Window* GetCurrentWindow();
    static SDL_Window* GetHiddenWindow();

    // SDL window flags a window needs to show the context.
    static uint32_t WindowFlags();

    // Swap interval of the current window (0 off, 1 vertical sync, -1 adaptive); answers
    // false when the driver refuses it.
    static bool SetSwapInterval(int interval);
    static void Swap(SDL_Window* window);

    // True on the thread that made the context.
    static bool IsOwnerThread();

    // GL errors reported through KHR_debug (debug contexts) or found by PollError.
    static uint64_t GetErrorCount();
    // glGetError, logged and counted when not GL_NO_ERROR.
    static uint32_t PollError(const char* where);

    // glGetGraphicsResetStatus, kept once it reported a reset.
    static uint32_t GetResetStatus();

    static const std::string& GetRendererName();
    static const std::string& GetVersionString();
};

} // namespace Orvane::Platform
