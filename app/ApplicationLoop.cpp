// The main loop: the output window's message filter, the message pump, the keyboard, mouse
// and touch events for the scene being played, and the idle pass that advances, renders
// and presents one frame.
#include "app/Application.h"

#include "Core/Renderer/BaseRenderDevice.h"
#include "FXBase/Application/BaseInputEvent.h"
#include "FXBase/Application/CommsManager.h"
#include "FXBase/Application/Document.h"
#include "FXBase/Application/MouseEvent.h"
#include "FXBase/Application/OutputFeedManager.h"
#include "FXBase/Application/Scene.h"
#include "app/DocumentRunner.h"
#include "app/WebGui.h"
#include "platform/window/Input.h"
#include "platform/window/MessageQueue.h"
#include "platform/window/NativeWindow.h"
#include "platform/window/Touch.h"
#include "platform/window/WindowMessages.h"

namespace Orvane::FXApplication {

namespace {

// The id of the Alt+Enter hot key of the output window.
constexpr int32_t kFullscreenHotKey = 0xD000;

bool IsKeyHeld(uint32_t virtualKey)
{
    return Platform::GetAsyncKeyState(static_cast<int32_t>(virtualKey)) != 0;
}

// The scene of the document at the launch scene index; null when there is none.
FXBase::Scene* LaunchScene(const DocumentRunner* runner, int32_t sceneIndex)
{
    return Application::SceneAtIndex(runner ? runner->GetDocument() : nullptr, sceneIndex);
}

// Input events carry the document's playback position, so that in-range tests see the
// frame being shown.
void SendInput(FXBase::Scene* scene, const DocumentRunner* runner, FXBase::BaseInputEvent& event)
{
    FXBase::Document::SetCurrent(runner->GetDocument());
    event.m_live = true;
    event.SetTime(static_cast<double>(runner->GetDocument()->m_playbackTime));
    scene->SendEvent(&event);
}

} // namespace

// ---- the filter ----------------------------------------------------------------------------------

Core::Window* Application::GetFirstWindow() const
{
    return m_windows.GetCount() > 0 ? *m_windows.At(0) : nullptr;
}

bool Application::FilterMessage(Core::Window* /*window*/, uint32_t message, uint64_t wParam, int64_t lParam)
{
    using namespace Platform;
    Core::Window* first = GetFirstWindow();
    const bool fullscreen = first && first->IsFullscreen();
    switch (message) {
    case WM_SIZE:
        if (wParam == SIZE_MAXIMIZED) {
            m_toggleFullscreen = true;
            return true;
        }
        if (wParam == SIZE_MINIMIZED) {
            if (first)
                ShowWindow(first->GetHandle(), SW_MINIMIZE);
            return true;
        }
        return false;
    case WM_KEYDOWN: {
        const uint32_t key = LoWord(wParam);
        if (key == VK_ESCAPE) {
            if (m_launchSettings.m_fixedViewport)
                return false;
            PostQuitMessage(0);
            return true;
        }
        if (key == 'Q' && IsKeyHeld(VK_CONTROL)) {
            PostQuitMessage(0);
            return true;
        }
        return key == VK_F4;
    }
    case WM_SYSCOMMAND:
        switch (wParam) {
        case SC_SIZE:
        case SC_MOVE:
        case SC_MAXIMIZE:
        case SC_KEYMENU:
        case SC_MONITORPOWER: return fullscreen;
        default: return false;
        }
    case WM_NCHITTEST:
        return fullscreen;
    case WM_TOUCH:
        return HandleTouchMessage(wParam, lParam);
    case WM_HOTKEY:
        if (wParam != static_cast<uint64_t>(kFullscreenHotKey))
            return false;
        m_toggleFullscreen = true;
        return true;
    default:
        return false;
    }
}

bool Application::HandleTouchMessage(uint64_t wParam, int64_t lParam)
{
    Core::Window* first = GetFirstWindow();
    if (!m_touchInput.HandleMessage(first ? first->GetHandle() : nullptr, Platform::LoWord(wParam), lParam))
        return false;
    if (!m_renderDevice)
        return true;
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;
    m_renderDevice->GetViewportRect(x, y, width, height);
    uint32_t modifiers = 0;
    if (IsKeyHeld(Platform::VK_SHIFT))
        modifiers |= FXBase::WindowsTouchEvent::kShift;
    if (IsKeyHeld(Platform::VK_CONTROL))
        modifiers |= FXBase::WindowsTouchEvent::kControl;
    if (IsKeyHeld(Platform::VK_MENU))
        modifiers |= FXBase::WindowsTouchEvent::kAlt;
    const DocumentRunner* last = m_runners.GetCount() > 0 ? *m_runners.At(m_runners.GetCount() - 1) : nullptr;
    if (FXBase::Scene* scene = LaunchScene(last, m_launchSettings.m_sceneIndex)) {
        FXBase::WindowsTouchEvent event;
        event.m_touchSource = &m_touchInput;
        event.m_viewportWidth = width;
        event.m_viewportHeight = height;
        event.m_modifiers = modifiers;
        SendInput(scene, last, event);
    }
    return true;
}

// ---- keyboard and mouse ------------------------------------------------------------------------------

void Application::SendKeyboardEvent(uint64_t wParam)
{
    if (FXBase::Scene* scene = LaunchScene(m_loopRunner, m_launchSettings.m_sceneIndex)) {
        FXBase::KeyboardEvent event;
        event.m_key = static_cast<int32_t>(Platform::LoWord(wParam));
        SendInput(scene, m_loopRunner, event);
    }
}

void Application::SendMouseEvent(uint32_t message, uint64_t wParam, int64_t lParam)
{
    using namespace Platform;
    if (!m_renderDevice)
        return;
    const int32_t x = GetXLParam(lParam);
    const int32_t y = GetYLParam(lParam);
    int32_t left = 0;
    int32_t top = 0;
    int32_t width = 0;
    int32_t height = 0;
    m_renderDevice->GetViewportRect(left, top, width, height);
    // An empty viewport has no inside to normalise into: the position stays where it was.
    if (width > 0 && height > 0) {
        m_mouseX = static_cast<float>(x - left) / static_cast<float>(width) * 2.0f - 1.0f;
        m_mouseY = -(static_cast<float>(y - top) / static_cast<float>(height) * 2.0f - 1.0f);
    }
    switch (message) {
    case WM_LBUTTONDOWN: m_leftButtonDown = true; break;
    case WM_LBUTTONUP: m_leftButtonDown = false; break;
    case WM_RBUTTONDOWN: m_rightButtonDown = true; break;
    case WM_RBUTTONUP: m_rightButtonDown = false; break;
    default: break;
    }
    const int32_t wheel = message == WM_MOUSEWHEEL ? GetWheelDeltaWParam(wParam) : 0;

    const DocumentRunner* last = m_runners.GetCount() > 0 ? *m_runners.At(m_runners.GetCount() - 1) : nullptr;
    if (FXBase::Scene* scene = LaunchScene(last, m_launchSettings.m_sceneIndex)) {
        FXBase::MouseEvent event;
        event.m_x = event.m_x2 = m_mouseX;
        event.m_y = event.m_y2 = m_mouseY;
        event.m_buttons[0] = m_leftButtonDown;
        event.m_buttons[1] = m_rightButtonDown;
        event.m_wheel = wheel;
        event.m_pixelX = event.m_pixelX2 = x;
        event.m_pixelY = event.m_pixelY2 = y;
        event.m_dx = x - m_mousePixelX;
        event.m_dy = y - m_mousePixelY;
        SendInput(scene, last, event);
    }
    m_mousePixelX = x;
    m_mousePixelY = y;
}

void Application::HandleInputMessage(const Platform::Message& message)
{
    using namespace Platform;
    switch (message.message) {
    case WM_KEYDOWN: SendKeyboardEvent(message.wParam); break;
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_MOUSEWHEEL: SendMouseEvent(message.message, message.wParam, message.lParam); break;
    default: break;
    }
}

// ---- the loop --------------------------------------------------------------------------------------

bool Application::RunIdlePass()
{
    if (m_toggleFullscreen) {
        if (m_renderDevice)
            m_renderDevice->ToggleFullscreen();
        m_toggleFullscreen = false;
    }
    Platform::SetCursor(IsCursorVisible() ? Platform::LoadArrowCursor() : nullptr);

    bool quit = false;
    DocumentRunner* runner = m_loopRunner;
    if (runner) {
        if (m_settings.GetNetworkEnabled()) {
            // The player never starts the connection's server, so nothing is reported here.
            if (FXBase::CommsManager* comms = FXBase::CommsManager::GetInstance()) {
                int32_t changes = 0;
                comms->Poll(changes);
            }
        }
        if (m_webGui)
            m_webGui->ApplyPendingValues();
        runner->UpdateTime();
        runner->UpdateFrame();
        quit = runner->IsQuitRequested();
        if (runner->HasCaptureFailed())
            m_captureFailed = true;
    }

    if (m_renderDevice) {
        const Core::Window* first = GetFirstWindow();
        const bool fullscreen = first ? first->IsFullscreen() : !m_launchSettings.m_windowed;
        const int32_t vblanks = fullscreen ? 1 : m_launchSettings.m_vblanksPerPresent;
        FXBase::Document* document = runner ? runner->GetDocument() : nullptr;
        m_renderDevice->PresentFeeds(document ? document->GetOutputFeedManager() : nullptr, vblanks);
        m_renderDevice->UpdateFrameTiming();
    }
    return quit;
}

int32_t Application::Run()
{
    using namespace Platform;
    Core::Window* first = GetFirstWindow();
    if (first)
        RegisterHotKey(first->GetHandle(), kFullscreenHotKey, MOD_ALT, VK_RETURN);
    Message message;
    // Makes the queue; a quit asked for during start-up ends the run before the loop.
    const bool quitBeforeLoop =
        PeekMessage(&message, nullptr, 0, 0, PM_NOREMOVE) && message.message == WM_QUIT;
    if (!IsCursorVisible())
        ShowCursor(false);
    m_loopRunner = FindRunner(1);
    m_captureFailed = false;
    if (m_loopRunner)
        m_loopRunner->Start();

    // The exit code: the quit message's word parameter when the loop ends on it; when the
    // runner ends the loop, 0, or 1 when the frame it was to capture could not be written.
    int32_t exitCode = 0;
    bool done = quitBeforeLoop;
    if (quitBeforeLoop)
        exitCode = static_cast<int32_t>(static_cast<uint32_t>(message.wParam));
    while (!done) {
        bool taken = false;
        bool quitMessage = false;
        if (!first || first->IsShown()) {
            taken = PeekMessage(&message, nullptr, 0, 0, PM_REMOVE);
            quitMessage = taken && message.message == WM_QUIT;
        } else {
            // Minimised: nothing renders until a message arrives.
            quitMessage = GetMessage(&message, nullptr, 0, 0) == 0;
            taken = !quitMessage;
        }
        if (quitMessage) {
            exitCode = static_cast<int32_t>(static_cast<uint32_t>(message.wParam));
            break;
        }
        if (taken) {
            HandleInputMessage(message);
            TranslateMessage(&message);
            DispatchMessage(&message);
            continue;
        }
        if (RunIdlePass()) {
            exitCode = m_captureFailed ? 1 : 0;
            done = true;
        }
    }
    if (first)
        UnregisterHotKey(first->GetHandle(), kFullscreenHotKey);
    if (!IsCursorVisible())
        ShowCursor(true);
    m_loopRunner = nullptr;
    Shutdown();
    return exitCode;
}

} // namespace Orvane::FXApplication
