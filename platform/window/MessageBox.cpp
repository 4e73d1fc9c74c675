#include "platform/window/MessageBox.h"

#include "platform/window/NativeWindow.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace Orvane::Platform {

namespace {

struct ButtonSet {
    std::vector<SDL_MessageBoxButtonData> buttons; // in the order they are shown
};

ButtonSet ButtonsFor(uint32_t type)
{
    ButtonSet set;
    switch (type & 0x0Fu) {
    case MB_OKCANCEL:
        set.buttons = {{0, IDOK, "OK"}, {0, IDCANCEL, "Cancel"}};
        break;
    case MB_YESNOCANCEL:
        set.buttons = {{0, IDYES, "Yes"}, {0, IDNO, "No"}, {0, IDCANCEL, "Cancel"}};
        break;
    case MB_YESNO:
        set.buttons = {{0, IDYES, "Yes"}, {0, IDNO, "No"}};
        break;
    case MB_RETRYCANCEL:
        set.buttons = {{0, IDRETRY, "Retry"}, {0, IDCANCEL, "Cancel"}};
        break;
    default:
        set.buttons = {{0, IDOK, "OK"}};
        break;
    }
    return set;
}

size_t DefaultIndex(uint32_t type, size_t count)
{
    size_t index = 0;
    if (type & MB_DEFBUTTON3)
        index = 2;
    else if (type & MB_DEFBUTTON2)
        index = 1;
    return index < count ? index : 0;
}

bool IsHeadlessDriver(const char* driver)
{
    return driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0 ||
                      std::strcmp(driver, "evdev") == 0);
}

} // namespace

bool IsHeadless()
{
    if (SDL_WasInit(SDL_INIT_VIDEO))
        return IsHeadlessDriver(SDL_GetCurrentVideoDriver());
    if (IsHeadlessDriver(std::getenv("SDL_VIDEODRIVER")))
        return true;
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return !(x11 && *x11) && !(wayland && *wayland);
}

int32_t MessageBox(WindowHandle owner, const char* text, const char* caption, uint32_t type)
{
    const char* safeText = text ? text : "";
    const char* safeCaption = caption ? caption : "";
    std::fprintf(stderr, "%s: %s\n", safeCaption, safeText);
    std::fflush(stderr);

    ButtonSet set = ButtonsFor(type);
    const size_t defaultIndex = DefaultIndex(type, set.buttons.size());
    const int32_t defaultAnswer = set.buttons[defaultIndex].buttonid;
    if (IsHeadless())
        return defaultAnswer;

    set.buttons[defaultIndex].flags |= SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT;
    for (auto& button : set.buttons)
        if (button.buttonid == IDCANCEL || (button.buttonid == IDNO && set.buttons.size() == 2))
            button.flags |= SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT;

    uint32_t flags = SDL_MESSAGEBOX_INFORMATION;
    const uint32_t icon = type & 0xF0u;
    if (icon == MB_ICONERROR)
        flags = SDL_MESSAGEBOX_ERROR;
    else if (icon == MB_ICONWARNING)
        flags = SDL_MESSAGEBOX_WARNING;

    SDL_MessageBoxData data{};
    data.flags = flags;
    data.window = GetSDLWindow(owner);
    data.title = safeCaption;
    data.message = safeText;
    data.numbuttons = static_cast<int>(set.buttons.size());
    data.buttons = set.buttons.data();
    int pressed = -1;
    if (SDL_ShowMessageBox(&data, &pressed) != 0)
        return defaultAnswer; // no box could be shown
    if (pressed >= 0)
        return pressed;
    // Closed without a button: Cancel where the box has one, as on Win32.
    for (const auto& button : set.buttons)
        if (button.buttonid == IDCANCEL)
            return IDCANCEL;
    return defaultAnswer;
}

} // namespace Orvane::Platform
