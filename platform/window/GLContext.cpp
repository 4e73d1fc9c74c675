#include "platform/window/GLContext.h"

#include "Core/System/Log.h"

#include <SDL.h>
#include <epoxy/gl.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>

namespace Orvane::Platform {

namespace {

constexpr const char* kModule = "Platform\\Window";

struct ContextData {
    SDL_Window* hiddenWindow = nullptr;
    SDL_GLContext context = nullptr;
    SDL_Window* currentWindow = nullptr;
    std::thread::id owner;
    bool debug = false;
    GLenum resetStatus = GL_NO_ERROR;
    std::string renderer;
    std::string version;
};

ContextData g_data;
int g_videoUsers = 0;
bool g_libraryHeld = false;
std::mutex g_videoLock;
std::atomic<uint64_t> g_errorCount{0};

const char* DebugSourceName(GLenum source)
{
    switch (source) {
    case GL_DEBUG_SOURCE_API: return "API";
    case GL_DEBUG_SOURCE_WINDOW_SYSTEM: return "window system";
    case GL_DEBUG_SOURCE_SHADER_COMPILER: return "shader compiler";
    case GL_DEBUG_SOURCE_THIRD_PARTY: return "third party";
    case GL_DEBUG_SOURCE_APPLICATION: return "application";
    default: return "other";
    }
}

// KHR_debug messages go to the log: errors as warnings (and counted, so tests can fail on
// them), high and medium severity others as messages; the chatter of low severities and
// notifications is dropped.
void GLAPIENTRY DebugCallback(GLenum source, GLenum type, GLuint id, GLenum severity, GLsizei length,
                              const GLchar* message, const void*)
{
    const std::string text = length >= 0 ? std::string(message, static_cast<size_t>(length)) : std::string(message);
    if (type == GL_DEBUG_TYPE_ERROR) {
        ++g_errorCount;
        ORV_LOG(1, kModule) << "GL error (" << DebugSourceName(source) << ", id " << id << "): " << text;
        return;
    }
    if (severity == GL_DEBUG_SEVERITY_HIGH || severity == GL_DEBUG_SEVERITY_MEDIUM)
        ORV_LOG(0, kModule) << "GL (" << DebugSourceName(source) << ", id " << id << "): " << text;
}

void SetAttributes(bool debug, bool robust)
{
    SDL_GL_ResetAttributes();
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 4);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 5);
    int flags = SDL_GL_CONTEXT_FORWARD_COMPATIBLE_FLAG;
    if (debug)
        flags |= SDL_GL_CONTEXT_DEBUG_FLAG;
    if (robust) {
        flags |= SDL_GL_CONTEXT_ROBUST_ACCESS_FLAG;
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_RESET_NOTIFICATION, SDL_GL_CONTEXT_RESET_LOSE_CONTEXT);
    }
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_FLAGS, flags);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 0);
    // Rendering goes to our own framebuffers; the windows' own buffers only receive the
    // presented image.
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, 0);
}

int GetInt(GLenum name)
{
    GLint value = 0;
    glGetIntegerv(name, &value);
    return value;
}

void LogRendererOnce()
{
    ORV_LOG(0, kModule) << "GL context: " << g_data.version << ", renderer " << g_data.renderer
                        << (g_data.debug ? " (debug)" : "");
    ORV_LOG(0, kModule) << "GL limits: samples " << GetInt(GL_MAX_SAMPLES) << ", texture units per stage "
                        << GetInt(GL_MAX_TEXTURE_IMAGE_UNITS) << ", storage blocks per stage "
                        << GetInt(GL_MAX_FRAGMENT_SHADER_STORAGE_BLOCKS) << ", image units "
                        << GetInt(GL_MAX_IMAGE_UNITS) << ", texture size " << GetInt(GL_MAX_TEXTURE_SIZE);
    const GLint strategy = GetInt(GL_RESET_NOTIFICATION_STRATEGY);
    if (strategy != GL_LOSE_CONTEXT_ON_RESET)
        ORV_LOG(0, kModule) << "GL context without reset notification: device removal is not detected";
}

// Drivers that show windows on a display.
bool IsDisplayDriver(const char* driver)
{
    return driver && (std::strcmp(driver, "x11") == 0 || std::strcmp(driver, "wayland") == 0 ||
                      std::strcmp(driver, "KMSDRM") == 0);
}

// Starts SDL video. Without a display, and with no driver chosen by the user, the process
// still runs: video restarts on the offscreen driver (GL on llvmpipe, frames can be
// captured), and one line says so.
bool InitVideoDriver()
{
    const char* chosen = std::getenv("SDL_VIDEODRIVER");
    const bool userChoice = chosen && *chosen;
    bool started = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
    if (!userChoice && !(started && IsDisplayDriver(SDL_GetCurrentVideoDriver()))) {
        const std::string reason = started ? std::string("driver ") + SDL_GetCurrentVideoDriver() : SDL_GetError();
        const bool offscreen = started && std::strcmp(SDL_GetCurrentVideoDriver(), "offscreen") == 0;
        if (started && !offscreen) {
            SDL_QuitSubSystem(SDL_INIT_VIDEO);
            started = false;
        }
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
        if (!started)
            started = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
        static bool logged = false;
        if (started && !logged) {
            logged = true;
            ORV_LOG(0, kModule) << "No display (" << reason << "): video runs on the offscreen driver";
        }
    }
    if (!started)
        ORV_LOG(1, kModule) << "Unable to start SDL video: " << SDL_GetError();
    return started;
}

} // namespace

bool StartVideo()
{
    std::lock_guard<std::mutex> guard(g_videoLock);
    if (g_videoUsers == 0) {
        if (!InitVideoDriver())
            return false;
        // Windows take their framebuffer configuration when they are made: windows made
        // before the GL context must already have the one the context is created with,
        // or the context cannot go current on them.
        if (!g_data.context)
            SetAttributes(false, true);
    }
    ++g_videoUsers;
    return true;
}

void StopVideo()
{
    std::lock_guard<std::mutex> guard(g_videoLock);
    if (g_videoUsers == 0)
        return;
    if (--g_videoUsers == 0) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        g_libraryHeld = false;
    }
}

bool GLContext::Create(bool debug)
{
    if (g_data.context)
        return true;
    if (!StartVideo())
        return false;
    // One reference of the GL library for as long as video runs: SDL would otherwise unload
    // the driver with the last GL window, and drivers are not made to be unloaded and
    // reloaded (their leak reports at exit could then not name them either).
    if (!g_libraryHeld) {
        if (SDL_GL_LoadLibrary(nullptr) == 0)
            g_libraryHeld = true;
        else
            ORV_LOG(1, kModule) << "Unable to load the GL library: " << SDL_GetError();
    }

    // A robust context is asked for first; drivers that refuse the flag still get a plain one.
    for (const bool robust : {true, false}) {
        SetAttributes(debug, robust);
        g_data.hiddenWindow = SDL_CreateWindow("Orvane GL", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, 1, 1,
                                               SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        if (!g_data.hiddenWindow) {
            ORV_LOG(1, kModule) << "Unable to create the GL window: " << SDL_GetError();
            StopVideo();
            return false;
        }
        g_data.context = SDL_GL_CreateContext(g_data.hiddenWindow);
        if (g_data.context)
            break;
        ORV_LOG(1, kModule) << "Unable to create a GL 4.5 core context" << (robust ? " with robust access" : "")
                            << ": " << SDL_GetError();
        SDL_DestroyWindow(g_data.hiddenWindow);
        g_data.hiddenWindow = nullptr;
    }
    if (!g_data.context) {
        StopVideo();
        return false;
    }
    if (epoxy_gl_version() < 45) {
        ORV_LOG(1, kModule) << "GL 4.5 is needed; the driver offers " << epoxy_gl_version() / 10 << "."
                            << epoxy_gl_version() % 10;
        SDL_GL_DeleteContext(g_data.context);
        SDL_DestroyWindow(g_data.hiddenWindow);
        g_data = ContextData();
        StopVideo();
        return false;
    }

    g_data.owner = std::this_thread::get_id();
    g_data.currentWindow = g_data.hiddenWindow;
    g_data.debug = debug;
    g_data.renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    g_data.version = reinterpret_cast<const char*>(glGetString(GL_VERSION));

    if (debug) {
        glEnable(GL_DEBUG_OUTPUT);
        glEnable(GL_DEBUG_OUTPUT_SYNCHRONOUS);
        glDebugMessageCallback(&DebugCallback, nullptr);
        glDebugMessageControl(GL_DONT_CARE, GL_DONT_CARE, GL_DEBUG_SEVERITY_NOTIFICATION, 0, nullptr, GL_FALSE);
    }
    // Direct3D's clip space and depth range hold unchanged; only the present flips.
    glClipControl(GL_UPPER_LEFT, GL_ZERO_TO_ONE);
    LogRendererOnce();
    return true;
}

void GLContext::Destroy()
{
    if (!g_data.context)
        return;
    if (g_data.debug)
        glDebugMessageCallback(nullptr, nullptr);
    SDL_GL_MakeCurrent(nullptr, nullptr);
    SDL_GL_DeleteContext(g_data.context);
    SDL_DestroyWindow(g_data.hiddenWindow);
    g_data = ContextData();
    StopVideo();
}

bool GLContext::Exists()
{
    return g_data.context != nullptr;
}

bool GLContext::IsDebug()
{
    return g_data.debug;
}

bool GLContext::MakeCurrent(SDL_Window* window)
{
    if (!g_data.context)
        return false;
    SDL_Window* target = window ? window : g_data.hiddenWindow;
    if (target == g_data.currentWindow)
        return true;
    if (SDL_GL_MakeCurrent(target, g_data.context) != 0) {
        ORV_LOG(1, kModule) << "Unable to make the GL context current on a window: " << SDL_GetError();
        return false;
    }
    g_data.currentWindow = target;
    return true;
}

SDL_Window* GLContext::GetCurrentWindow()
{
    return g_data.currentWindow;
}

SDL_Window* GLContext::GetHiddenWindow()
{
    return g_data.hiddenWindow;
}

uint32_t GLContext::WindowFlags()
{
    return SDL_WINDOW_OPENGL;
}

bool GLContext::SetSwapInterval(int interval)
{
    if (!g_data.context)
        return false;
    if (SDL_GL_SetSwapInterval(interval) == 0)
        return true;
    // Adaptive sync is optional; fall back to plain vertical sync.
    return interval < 0 && SDL_GL_SetSwapInterval(1) == 0;
}

void GLContext::Swap(SDL_Window* window)
{
    if (g_data.context && window)
        SDL_GL_SwapWindow(window);
}

bool GLContext::IsOwnerThread()
{
    return g_data.context && std::this_thread::get_id() == g_data.owner;
}

uint64_t GLContext::GetErrorCount()
{
    return g_errorCount.load();
}

uint32_t GLContext::PollError(const char* where)
{
    if (!g_data.context)
        return GL_NO_ERROR;
    const GLenum first = glGetError();
    if (first == GL_NO_ERROR)
        return GL_NO_ERROR;
    // Debug contexts already reported (and counted) the error through the callback.
    if (!g_data.debug)
        ++g_errorCount;
    ORV_LOG(1, kModule) << "GL error 0x" << std::hex << first << std::dec << " after " << (where ? where : "a call");
    while (glGetError() != GL_NO_ERROR) {
    }
    return first;
}

uint32_t GLContext::GetResetStatus()
{
    if (!g_data.context)
        return GL_NO_ERROR;
    if (g_data.resetStatus == GL_NO_ERROR)
        g_data.resetStatus = glGetGraphicsResetStatus();
    return g_data.resetStatus;
}

const std::string& GLContext::GetRendererName()
{
    return g_data.renderer;
}

const std::string& GLContext::GetVersionString()
{
    return g_data.version;
}

} // namespace Orvane::Platform
