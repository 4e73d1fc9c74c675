#pragma once
// Message boxes, Win32-shaped. Every box also writes one line to standard error; where no
// display can show a box (headless runs, SDL's offscreen or dummy drivers) nothing blocks and
// the box answers its default button.
#include "platform/window/WindowTypes.h"

namespace Orvane::Platform {

// Buttons.
constexpr uint32_t MB_OK = 0x00000000u;
constexpr uint32_t MB_OKCANCEL = 0x00000001u;
constexpr uint32_t MB_YESNOCANCEL = 0x00000003u;
constexpr uint32_t MB_YESNO = 0x00000004u;
constexpr uint32_t MB_RETRYCANCEL = 0x00000005u;
// Icons.
constexpr uint32_t MB_ICONERROR = 0x00000010u;
constexpr uint32_t MB_ICONQUESTION = 0x00000020u;
constexpr uint32_t MB_ICONWARNING = 0x00000030u;
constexpr uint32_t MB_ICONINFORMATION = 0x00000040u;
// Default button.
constexpr uint32_t MB_DEFBUTTON2 = 0x00000100u;
constexpr uint32_t MB_DEFBUTTON3 = 0x00000200u;

// Answers.
constexpr int32_t IDOK = 1;
constexpr int32_t IDCANCEL = 2;
constexpr int32_t IDRETRY = 4;
constexpr int32_t IDYES = 6;
constexpr int32_t IDNO = 7;

// Shows the text with the caption (owner may be null) and answers the pressed button's id.
int32_t MessageBox(WindowHandle owner, const char* text, const char* caption, uint32_t type);

// True when no message box can be shown.
bool IsHeadless();

} // namespace Orvane::Platform
