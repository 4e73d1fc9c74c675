#include "platform/window/MessageQueue.h"

#include "platform/window/Input.h"
#include "platform/window/NativeWindow.h"
#include "platform/window/Touch.h"
#include "platform/window/WindowMessages.h"
#include "platform/window/WindowRegistry.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <deque>
#include <map>
#include <mutex>
#include <thread>

namespace Orvane::Platform {

namespace {

// --- queue (any thread may post) -----------------------------------------------------
struct Queue {
    std::mutex lock;
    std::deque<Message> messages;
    bool quitPending = false;
    int32_t exitCode = 0;
};

Queue& GetQueue()
{
    static Queue queue;
    return queue;
}

// --- state of the event translation (main thread) ------------------------------------
struct InputState {
    WindowHandle focus = nullptr;
    bool applicationActive = false;
    bool deactivationPending = false; // focus left a window; decided at the end of the batch
    uint32_t mouseButtons = 0;        // MK_*BUTTON bits as the mouse events reported them
};

InputState g_input;

uint32_t Now()
{
    return SDL_WasInit(SDL_INIT_TIMER | SDL_INIT_VIDEO) ? SDL_GetTicks() : 0;
}

void Post(WindowHandle window, uint32_t message, uint64_t wParam, int64_t lParam, uint32_t time)
{
    Queue& queue = GetQueue();
    std::lock_guard<std::mutex> guard(queue.lock);
    queue.messages.push_back(Message{window, message, wParam, lParam, time});
}

void BroadcastActivateApp(bool active, uint32_t time)
{
    for (WindowHandle window : Detail::AllWindows())
        Post(window, WM_ACTIVATEAPP, active ? 1u : 0u, 0, time);
}

uint32_t ModifierFlags()
{
    const SDL_Keymod mod = SDL_GetModState();
    uint32_t flags = 0;
    if (mod & KMOD_SHIFT)
        flags |= MK_SHIFT;
    if (mod & KMOD_CTRL)
        flags |= MK_CONTROL;
    return flags;
}

uint32_t ButtonFlagsFromSDLState(uint32_t state)
{
    uint32_t flags = 0;
    if (state & SDL_BUTTON_LMASK)
        flags |= MK_LBUTTON;
    if (state & SDL_BUTTON_RMASK)
        flags |= MK_RBUTTON;
    if (state & SDL_BUTTON_MMASK)
        flags |= MK_MBUTTON;
    if (state & SDL_BUTTON_X1MASK)
        flags |= MK_XBUTTON1;
    if (state & SDL_BUTTON_X2MASK)
        flags |= MK_XBUTTON2;
    return flags;
}

int64_t ClientSizeParam(WindowHandle window)
{
    Rect client;
    GetClientRect(window, &client);
    return MakeLParam(client.right, client.bottom);
}

// --- window events -------------------------------------------------------------------
void TranslateWindowEvent(const SDL_WindowEvent& event, WindowHandle window)
{
    const uint32_t time = event.timestamp;
    switch (event.event) {
    case SDL_WINDOWEVENT_SHOWN:
        Post(window, WM_SHOWWINDOW, 1, 0, time);
        break;
    case SDL_WINDOWEVENT_HIDDEN:
        Post(window, WM_SHOWWINDOW, 0, 0, time);
        break;
    case SDL_WINDOWEVENT_EXPOSED:
        Post(window, WM_PAINT, 0, 0, time);
        break;
    case SDL_WINDOWEVENT_MOVED:
        Post(window, WM_MOVE, 0, MakeLParam(event.data1, event.data2), time);
        break;
    case SDL_WINDOWEVENT_SIZE_CHANGED: {
        const uint32_t flags = SDL_GetWindowFlags(GetSDLWindow(window));
        if (flags & SDL_WINDOW_MINIMIZED)
            break; // reported by the minimise event
        const uint32_t type = (flags & SDL_WINDOW_MAXIMIZED) ? SIZE_MAXIMIZED : SIZE_RESTORED;
        Post(window, WM_SIZE, type, MakeLParam(event.data1, event.data2), time);
        break;
    }
    case SDL_WINDOWEVENT_MINIMIZED:
        Post(window, WM_SIZE, SIZE_MINIMIZED, 0, time);
        break;
    case SDL_WINDOWEVENT_MAXIMIZED:
        Post(window, WM_SIZE, SIZE_MAXIMIZED, ClientSizeParam(window), time);
        break;
    case SDL_WINDOWEVENT_RESTORED:
        Post(window, WM_SIZE, SIZE_RESTORED, ClientSizeParam(window), time);
        break;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
        if (!g_input.applicationActive) {
            g_input.applicationActive = true;
            BroadcastActivateApp(true, time);
        }
        g_input.deactivationPending = false;
        g_input.focus = window;
        Post(window, WM_ACTIVATE, WA_ACTIVE, 0, time);
        Post(window, WM_SETFOCUS, 0, 0, time);
        break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
        if (g_input.focus == window)
            g_input.focus = nullptr;
        Post(window, WM_KILLFOCUS, 0, 0, time);
        Post(window, WM_ACTIVATE, WA_INACTIVE, 0, time);
        g_input.deactivationPending = true;
        break;
    case SDL_WINDOWEVENT_CLOSE:
        Post(window, WM_CLOSE, 0, 0, time);
        break;
    default:
        break;
    }
}

// --- keyboard ------------------------------------------------------------------------
bool IsExtendedKey(SDL_Scancode scancode)
{
    switch (scancode) {
    case SDL_SCANCODE_RCTRL:
    case SDL_SCANCODE_RALT:
    case SDL_SCANCODE_INSERT:
    case SDL_SCANCODE_DELETE:
    case SDL_SCANCODE_HOME:
    case SDL_SCANCODE_END:
    case SDL_SCANCODE_PAGEUP:
    case SDL_SCANCODE_PAGEDOWN:
    case SDL_SCANCODE_LEFT:
    case SDL_SCANCODE_RIGHT:
    case SDL_SCANCODE_UP:
    case SDL_SCANCODE_DOWN:
    case SDL_SCANCODE_NUMLOCKCLEAR:
    case SDL_SCANCODE_KP_DIVIDE:
    case SDL_SCANCODE_KP_ENTER:
    case SDL_SCANCODE_PRINTSCREEN:
    case SDL_SCANCODE_LGUI:
    case SDL_SCANCODE_RGUI:
    case SDL_SCANCODE_APPLICATION:
        return true;
    default:
        return false;
    }
}

// Characters that Win32's translation makes from keys rather than from text input.
uint32_t ControlCharacter(SDL_Scancode scancode)
{
    switch (scancode) {
    case SDL_SCANCODE_RETURN:
    case SDL_SCANCODE_KP_ENTER:
        return '\r';
    case SDL_SCANCODE_BACKSPACE:
        return '\b';
    case SDL_SCANCODE_TAB:
        return '\t';
    case SDL_SCANCODE_ESCAPE:
        return 0x1B;
    default:
        return 0;
    }
}

void TranslateKey(const SDL_KeyboardEvent& event, WindowHandle window)
{
    const uint32_t vk = VirtualKeyFromSDL(event.keysym.sym, event.keysym.scancode);
    if (vk == 0)
        return;
    const bool down = event.type == SDL_KEYDOWN;
    const bool alt = (event.keysym.mod & KMOD_ALT) != 0;
    const bool ctrl = (event.keysym.mod & KMOD_CTRL) != 0;
    // Alt (without Ctrl), the Alt key itself and F10 make system keys, as on Win32.
    const bool system = (alt && !ctrl) || vk == VK_MENU || vk == VK_F10;

    uint32_t bits = 1; // repeat count
    if (IsExtendedKey(event.keysym.scancode))
        bits |= KF_EXTENDED_BIT;
    if (alt)
        bits |= KF_ALTDOWN_BIT;
    if (!down)
        bits |= KF_REPEAT_BIT | KF_UP_BIT;
    else if (event.repeat)
        bits |= KF_REPEAT_BIT;

    // A registered hot key arrives as WM_HOTKEY at its window instead of the key-down.
    if (down) {
        uint32_t modifiers = 0;
        if (alt)
            modifiers |= MOD_ALT;
        if (ctrl)
            modifiers |= MOD_CONTROL;
        if (event.keysym.mod & KMOD_SHIFT)
            modifiers |= MOD_SHIFT;
        WindowHandle target = nullptr;
        int32_t id = 0;
        if (FindHotKey(vk, modifiers, &target, &id)) {
            Post(target, WM_HOTKEY, static_cast<uint64_t>(static_cast<uint32_t>(id)),
                 MakeLParam(static_cast<int32_t>(modifiers), static_cast<int32_t>(vk)), event.timestamp);
            return;
        }
    }

    const uint32_t message = down ? (system ? WM_SYSKEYDOWN : WM_KEYDOWN) : (system ? WM_SYSKEYUP : WM_KEYUP);
    Post(window, message, vk, static_cast<int64_t>(bits), event.timestamp);

    if (down && !alt && !ctrl) {
        const uint32_t character = ControlCharacter(event.keysym.scancode);
        if (character != 0)
            Post(window, WM_CHAR, character, static_cast<int64_t>(bits), event.timestamp);
    }
}

// Decodes one UTF-8 sequence; invalid bytes give U+FFFD and advance by one.
uint32_t NextCodePoint(const unsigned char*& p)
{
    const uint32_t c = *p++;
    int extra = 0;
    uint32_t code = 0;
    if (c < 0x80)
        return c;
    if ((c & 0xE0) == 0xC0) {
        extra = 1;
        code = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
        extra = 2;
        code = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
        extra = 3;
        code = c & 0x07;
    } else {
        return 0xFFFD;
    }
    for (int i = 0; i < extra; ++i) {
        if ((*p & 0xC0) != 0x80)
            return 0xFFFD;
        code = (code << 6) | (*p++ & 0x3F);
    }
    return code > 0x10FFFF ? 0xFFFD : code;
}

void TranslateText(const SDL_TextInputEvent& event, WindowHandle window)
{
    const unsigned char* p = reinterpret_cast<const unsigned char*>(event.text);
    while (*p) {
        const uint32_t code = NextCodePoint(p);
        if (code >= 0x10000) {
            const uint32_t v = code - 0x10000;
            Post(window, WM_CHAR, 0xD800 + (v >> 10), 1, event.timestamp);
            Post(window, WM_CHAR, 0xDC00 + (v & 0x3FF), 1, event.timestamp);
        } else {
            Post(window, WM_CHAR, code, 1, event.timestamp);
        }
    }
}

// --- mouse ---------------------------------------------------------------------------
uint32_t ButtonFlag(uint8_t button)
{
    switch (button) {
    case SDL_BUTTON_LEFT: return MK_LBUTTON;
    case SDL_BUTTON_RIGHT: return MK_RBUTTON;
    case SDL_BUTTON_MIDDLE: return MK_MBUTTON;
    case SDL_BUTTON_X1: return MK_XBUTTON1;
    case SDL_BUTTON_X2: return MK_XBUTTON2;
    default: return 0;
    }
}

void TranslateMouseButton(const SDL_MouseButtonEvent& event, WindowHandle window, uint32_t classStyle)
{
    const uint32_t flag = ButtonFlag(event.button);
    if (flag == 0)
        return;
    const bool down = event.type == SDL_MOUSEBUTTONDOWN;
    if (down)
        g_input.mouseButtons |= flag;
    else
        g_input.mouseButtons &= ~flag;
    // Double clicks only for classes that ask for them; the second press of a pair.
    const bool doubleClick = down && (classStyle & CS_DBLCLKS) != 0 && event.clicks >= 2 && event.clicks % 2 == 0;

    uint32_t message = 0;
    uint32_t high = 0;
    switch (event.button) {
    case SDL_BUTTON_LEFT:
        message = doubleClick ? WM_LBUTTONDBLCLK : (down ? WM_LBUTTONDOWN : WM_LBUTTONUP);
        break;
    case SDL_BUTTON_RIGHT:
        message = doubleClick ? WM_RBUTTONDBLCLK : (down ? WM_RBUTTONDOWN : WM_RBUTTONUP);
        break;
    case SDL_BUTTON_MIDDLE:
        message = doubleClick ? WM_MBUTTONDBLCLK : (down ? WM_MBUTTONDOWN : WM_MBUTTONUP);
        break;
    default:
        message = doubleClick ? WM_XBUTTONDBLCLK : (down ? WM_XBUTTONDOWN : WM_XBUTTONUP);
        high = event.button == SDL_BUTTON_X1 ? XBUTTON1 : XBUTTON2;
        break;
    }
    const uint64_t wParam = MakeWParam(g_input.mouseButtons | ModifierFlags(), high);
    Post(window, message, wParam, MakeLParam(event.x, event.y), event.timestamp);
}

void TranslateMouseWheel(const SDL_MouseWheelEvent& event, WindowHandle window)
{
    const float sign = event.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f;
    const int32_t vertical = static_cast<int32_t>(std::lround(event.preciseY * sign * WHEEL_DELTA));
    const int32_t horizontal = static_cast<int32_t>(std::lround(event.preciseX * sign * WHEEL_DELTA));
    // Wheel messages carry desktop coordinates.
    int x = 0, y = 0;
    SDL_GetWindowPosition(GetSDLWindow(window), &x, &y);
    const int64_t lParam = MakeLParam(x + event.mouseX, y + event.mouseY);
    const uint32_t keys = g_input.mouseButtons | ModifierFlags();
    if (vertical != 0)
        Post(window, WM_MOUSEWHEEL, MakeWParam(keys, static_cast<uint32_t>(vertical)), lParam, event.timestamp);
    if (horizontal != 0)
        Post(window, WM_MOUSEHWHEEL, MakeWParam(keys, static_cast<uint32_t>(horizontal)), lParam, event.timestamp);
}

// --- touch -------------------------------------------------------------------------
// SDL finger ids as point ids: a 32-bit number other than 0 for each finger while it touches.
std::map<SDL_FingerID, uint32_t> g_fingerIds;
uint32_t g_nextFingerId = 1;

uint32_t PointIdOf(SDL_FingerID finger)
{
    const auto found = g_fingerIds.find(finger);
    if (found != g_fingerIds.end())
        return found->second;
    const uint32_t id = g_nextFingerId++;
    // 0 is no point, and an id of all ones would read as -1 (no id) where ids are signed.
    if (g_nextFingerId == 0xFFFFFFFFu)
        g_nextFingerId = 1;
    g_fingerIds[finger] = id;
    return id;
}

// One WM_TOUCH per finger event, the point in hundredths of a desktop pixel.
void TranslateFinger(const SDL_TouchFingerEvent& event, WindowHandle window)
{
    int x = 0, y = 0, width = 0, height = 0;
    SDL_GetWindowPosition(GetSDLWindow(window), &x, &y);
    SDL_GetWindowSize(GetSDLWindow(window), &width, &height);
    // Positions are fractions of the window; keep them near it so the sums stay in range.
    auto hundredths = [](int32_t origin, int32_t size, float fraction) {
        const double f = std::isfinite(fraction) ? std::clamp(static_cast<double>(fraction), -4.0, 5.0) : 0.0;
        return static_cast<int32_t>(std::lround((origin + f * size) * 100.0));
    };
    TOUCHINPUT input;
    input.x = hundredths(x, width, event.x);
    input.y = hundredths(y, height, event.y);
    input.hSource = static_cast<uint64_t>(event.touchId);
    input.dwID = PointIdOf(event.fingerId);
    input.dwFlags = event.type == SDL_FINGERDOWN ? TOUCHEVENTF_DOWN | TOUCHEVENTF_INRANGE
                    : event.type == SDL_FINGERUP ? TOUCHEVENTF_UP
                                                 : TOUCHEVENTF_MOVE | TOUCHEVENTF_INRANGE;
    input.dwTime = event.timestamp;
    if (event.type == SDL_FINGERUP)
        g_fingerIds.erase(event.fingerId);
    Post(window, WM_TOUCH, 1, CreateTouchInputHandle(&input, 1), event.timestamp);
}

// --- event pump ----------------------------------------------------------------------
void TranslateEvent(const SDL_Event& event)
{
    if (event.type == SDL_QUIT) {
        // A termination request of the system (a signal) ends the message loop.
        PostQuitMessage(0);
        return;
    }
    uint32_t windowId = 0;
    switch (event.type) {
    case SDL_WINDOWEVENT: windowId = event.window.windowID; break;
    case SDL_KEYDOWN:
    case SDL_KEYUP: windowId = event.key.windowID; break;
    case SDL_TEXTINPUT: windowId = event.text.windowID; break;
    case SDL_MOUSEMOTION: windowId = event.motion.windowID; break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: windowId = event.button.windowID; break;
    case SDL_MOUSEWHEEL: windowId = event.wheel.windowID; break;
    case SDL_FINGERDOWN:
    case SDL_FINGERUP:
    case SDL_FINGERMOTION: windowId = event.tfinger.windowID; break;
    default: return;
    }
    // Keyboard events without a window go to the window that has the focus.
    Detail::WindowData* data = windowId != 0 ? Detail::FindWindowBySDLId(windowId) : Detail::FindWindow(g_input.focus);
    if (!data)
        return; // another part of the process owns that window (the GL context's hidden one)
    const WindowHandle window = data->handle;

    switch (event.type) {
    case SDL_WINDOWEVENT:
        TranslateWindowEvent(event.window, window);
        break;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        TranslateKey(event.key, window);
        break;
    case SDL_TEXTINPUT:
        TranslateText(event.text, window);
        break;
    case SDL_MOUSEMOTION:
        g_input.mouseButtons = ButtonFlagsFromSDLState(event.motion.state);
        Post(window, WM_MOUSEMOVE, g_input.mouseButtons | ModifierFlags(), MakeLParam(event.motion.x, event.motion.y),
             event.motion.timestamp);
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        TranslateMouseButton(event.button, window, data->classStyle);
        break;
    case SDL_MOUSEWHEEL:
        TranslateMouseWheel(event.wheel, window);
        break;
    case SDL_FINGERDOWN:
    case SDL_FINGERUP:
    case SDL_FINGERMOTION:
        TranslateFinger(event.tfinger, window);
        break;
    default:
        break;
    }
}

void PumpEvents()
{
    if (!SDL_WasInit(SDL_INIT_VIDEO))
        return;
    SDL_PumpEvents();
    SDL_Event events[64];
    for (;;) {
        const int count = SDL_PeepEvents(events, 64, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT);
        if (count <= 0)
            break;
        for (int i = 0; i < count; ++i)
            TranslateEvent(events[i]);
    }
    // Focus moving between two windows of the application arrives as a loss and a gain; only
    // a loss that no gain followed deactivates the application.
    if (g_input.deactivationPending && !g_input.focus && g_input.applicationActive) {
        g_input.applicationActive = false;
        BroadcastActivateApp(false, Now());
    }
    g_input.deactivationPending = false;
}

bool InRange(uint32_t message, uint32_t first, uint32_t last)
{
    return (first == 0 && last == 0) || (message >= first && message <= last);
}

} // namespace

// ------------------------------------------------------------------------------------
// shared with the window services
// ------------------------------------------------------------------------------------

namespace Detail {

WindowHandle GetFocusWindow()
{
    return IsWindow(g_input.focus) ? g_input.focus : nullptr;
}

void ForgetWindowInQueue(WindowHandle window)
{
    if (g_input.focus == window)
        g_input.focus = nullptr;
}

} // namespace Detail

// ------------------------------------------------------------------------------------
// queue
// ------------------------------------------------------------------------------------

bool PostMessage(WindowHandle window, uint32_t message, uint64_t wParam, int64_t lParam)
{
    Post(window, message, wParam, lParam, Now());
    return true;
}

void PostQuitMessage(int32_t exitCode)
{
    Queue& queue = GetQueue();
    std::lock_guard<std::mutex> guard(queue.lock);
    queue.quitPending = true;
    queue.exitCode = exitCode;
}

bool PeekMessage(Message* message, WindowHandle window, uint32_t first, uint32_t last, uint32_t removeFlags)
{
    if (!message)
        return false;
    PumpEvents();
    Queue& queue = GetQueue();
    std::lock_guard<std::mutex> guard(queue.lock);
    for (auto it = queue.messages.begin(); it != queue.messages.end(); ++it) {
        if ((window && it->window != window) || !InRange(it->message, first, last))
            continue;
        *message = *it;
        if (removeFlags & PM_REMOVE)
            queue.messages.erase(it);
        return true;
    }
    // The quit request is answered once nothing else waits.
    if (queue.quitPending && InRange(WM_QUIT, first, last)) {
        *message = Message{nullptr, WM_QUIT, static_cast<uint64_t>(static_cast<int64_t>(queue.exitCode)), 0, Now()};
        if (removeFlags & PM_REMOVE)
            queue.quitPending = false;
        return true;
    }
    return false;
}

int32_t GetMessage(Message* message, WindowHandle window, uint32_t first, uint32_t last)
{
    if (!message)
        return 0;
    for (;;) {
        if (PeekMessage(message, window, first, last, PM_REMOVE))
            return message->message == WM_QUIT ? 0 : 1;
        // Posts from other threads do not wake the SDL wait, hence the short timeout.
        if (SDL_WasInit(SDL_INIT_VIDEO))
            SDL_WaitEventTimeout(nullptr, 10);
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

bool TranslateMessage(const Message* message)
{
    if (!message)
        return false;
    switch (message->message) {
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_SYSKEYDOWN:
    case WM_SYSKEYUP:
        return true;
    default:
        return false;
    }
}

int64_t DispatchMessage(const Message* message)
{
    if (!message || !message->window)
        return 0;
    return SendMessage(message->window, message->message, message->wParam, message->lParam);
}

int64_t SendMessage(WindowHandle window, uint32_t message, uint64_t wParam, int64_t lParam)
{
    const WindowProc proc = GetWindowProc(window);
    return proc ? proc(window, message, wParam, lParam) : 0;
}

void ClearMessageQueue()
{
    Queue& queue = GetQueue();
    std::lock_guard<std::mutex> guard(queue.lock);
    for (const Message& message : queue.messages)
        if (message.message == WM_TOUCH)
            CloseTouchInputHandle(message.lParam);
    queue.messages.clear();
    queue.quitPending = false;
    queue.exitCode = 0;
}

// ------------------------------------------------------------------------------------
// virtual keys
// ------------------------------------------------------------------------------------

uint32_t VirtualKeyFromSDL(int32_t keycode, int32_t scancodeValue)
{
    // Letters follow the keyboard layout, as Win32's virtual keys do.
    if (keycode >= 'a' && keycode <= 'z')
        return static_cast<uint32_t>(keycode - 'a' + 'A');

    const auto scancode = static_cast<SDL_Scancode>(scancodeValue);
    if (scancode >= SDL_SCANCODE_A && scancode <= SDL_SCANCODE_Z)
        return 'A' + static_cast<uint32_t>(scancode - SDL_SCANCODE_A);
    // Top-row digits keep their virtual keys whatever the layout prints on them.
    if (scancode >= SDL_SCANCODE_1 && scancode <= SDL_SCANCODE_9)
        return '1' + static_cast<uint32_t>(scancode - SDL_SCANCODE_1);
    if (scancode == SDL_SCANCODE_0)
        return '0';
    if (scancode >= SDL_SCANCODE_F1 && scancode <= SDL_SCANCODE_F12)
        return VK_F1 + static_cast<uint32_t>(scancode - SDL_SCANCODE_F1);
    if (scancode >= SDL_SCANCODE_F13 && scancode <= SDL_SCANCODE_F24)
        return VK_F1 + 12 + static_cast<uint32_t>(scancode - SDL_SCANCODE_F13);
    if (scancode >= SDL_SCANCODE_KP_1 && scancode <= SDL_SCANCODE_KP_9)
        return VK_NUMPAD1 + static_cast<uint32_t>(scancode - SDL_SCANCODE_KP_1);

    switch (scancode) {
    case SDL_SCANCODE_RETURN: return VK_RETURN;
    case SDL_SCANCODE_ESCAPE: return VK_ESCAPE;
    case SDL_SCANCODE_BACKSPACE: return VK_BACK;
    case SDL_SCANCODE_TAB: return VK_TAB;
    case SDL_SCANCODE_SPACE: return VK_SPACE;
    case SDL_SCANCODE_MINUS: return VK_OEM_MINUS;
    case SDL_SCANCODE_EQUALS: return VK_OEM_PLUS;
    case SDL_SCANCODE_LEFTBRACKET: return VK_OEM_4;
    case SDL_SCANCODE_RIGHTBRACKET: return VK_OEM_6;
    case SDL_SCANCODE_BACKSLASH: return VK_OEM_5;
    case SDL_SCANCODE_NONUSHASH: return VK_OEM_5;
    case SDL_SCANCODE_SEMICOLON: return VK_OEM_1;
    case SDL_SCANCODE_APOSTROPHE: return VK_OEM_7;
    case SDL_SCANCODE_GRAVE: return VK_OEM_3;
    case SDL_SCANCODE_COMMA: return VK_OEM_COMMA;
    case SDL_SCANCODE_PERIOD: return VK_OEM_PERIOD;
    case SDL_SCANCODE_SLASH: return VK_OEM_2;
    case SDL_SCANCODE_NONUSBACKSLASH: return VK_OEM_102;
    case SDL_SCANCODE_CAPSLOCK: return VK_CAPITAL;
    case SDL_SCANCODE_PRINTSCREEN: return VK_SNAPSHOT;
    case SDL_SCANCODE_SCROLLLOCK: return VK_SCROLL;
    case SDL_SCANCODE_PAUSE: return VK_PAUSE;
    case SDL_SCANCODE_INSERT: return VK_INSERT;
    case SDL_SCANCODE_HOME: return VK_HOME;
    case SDL_SCANCODE_PAGEUP: return VK_PRIOR;
    case SDL_SCANCODE_DELETE: return VK_DELETE;
    case SDL_SCANCODE_END: return VK_END;
    case SDL_SCANCODE_PAGEDOWN: return VK_NEXT;
    case SDL_SCANCODE_RIGHT: return VK_RIGHT;
    case SDL_SCANCODE_LEFT: return VK_LEFT;
    case SDL_SCANCODE_DOWN: return VK_DOWN;
    case SDL_SCANCODE_UP: return VK_UP;
    case SDL_SCANCODE_NUMLOCKCLEAR: return VK_NUMLOCK;
    case SDL_SCANCODE_KP_DIVIDE: return VK_DIVIDE;
    case SDL_SCANCODE_KP_MULTIPLY: return VK_MULTIPLY;
    case SDL_SCANCODE_KP_MINUS: return VK_SUBTRACT;
    case SDL_SCANCODE_KP_PLUS: return VK_ADD;
    case SDL_SCANCODE_KP_ENTER: return VK_RETURN;
    case SDL_SCANCODE_KP_0: return VK_NUMPAD0;
    case SDL_SCANCODE_KP_PERIOD: return VK_DECIMAL;
    case SDL_SCANCODE_APPLICATION: return VK_APPS;
    case SDL_SCANCODE_HELP: return VK_HELP;
    case SDL_SCANCODE_SELECT: return VK_SELECT;
    case SDL_SCANCODE_EXECUTE: return VK_EXECUTE;
    case SDL_SCANCODE_MUTE: return VK_VOLUME_MUTE;
    case SDL_SCANCODE_VOLUMEUP: return VK_VOLUME_UP;
    case SDL_SCANCODE_VOLUMEDOWN: return VK_VOLUME_DOWN;
    case SDL_SCANCODE_AUDIONEXT: return VK_MEDIA_NEXT_TRACK;
    case SDL_SCANCODE_AUDIOPREV: return VK_MEDIA_PREV_TRACK;
    case SDL_SCANCODE_AUDIOSTOP: return VK_MEDIA_STOP;
    case SDL_SCANCODE_AUDIOPLAY: return VK_MEDIA_PLAY_PAUSE;
    case SDL_SCANCODE_SLEEP: return VK_SLEEP;
    case SDL_SCANCODE_LCTRL:
    case SDL_SCANCODE_RCTRL: return VK_CONTROL;
    case SDL_SCANCODE_LSHIFT:
    case SDL_SCANCODE_RSHIFT: return VK_SHIFT;
    case SDL_SCANCODE_LALT:
    case SDL_SCANCODE_RALT: return VK_MENU;
    case SDL_SCANCODE_LGUI: return VK_LWIN;
    case SDL_SCANCODE_RGUI: return VK_RWIN;
    default: return 0;
    }
}

} // namespace Orvane::Platform
