#pragma once
// A small modal form of our own in place of a dialog-box resource: group boxes, labels,
// drop-down lists, check boxes and push buttons placed in dialog units, drawn into a window
// of its own with SDL's software renderer (no GL), text through the glyph rasterizer.
//
// The caller describes the controls and their state; the form shows them, lets the user
// change selections and checks, and after every change or button press hands the control's
// id to the caller's handler, which may change any control and ends the form by answering
// a code other than 0. Enter stands for the default button, Esc and closing the window for
// id 2 (the cancel button).
//
// Main thread only. Events of other windows that arrive meanwhile are kept and handed
// back to the queue when the form closes.
#include "platform/window/WindowTypes.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace Orvane::Platform {

enum class FormControlKind {
    GroupBox,
    Label,
    DropDownList,
    CheckBox,
    Button,
    DefaultButton,
};

struct FormControl {
    int32_t id = 0; // 0 for controls that send nothing (labels, group boxes)
    FormControlKind kind = FormControlKind::Label;
    // "&&" shows one ampersand; a single "&" marks the next letter and is not shown.
    std::string text;
    // Position and size in dialog units; a drop-down list's height is that of the open list.
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;
    std::vector<std::string> items; // drop-down lists
    int32_t selected = -1;          // drop-down lists; -1 for none
    bool checked = false;           // check boxes
    bool enabled = true;
};

struct FormDescription {
    std::string caption;
    std::string fontName = "Tahoma";
    int32_t fontPoints = 8;
    // Client size in dialog units.
    int32_t width = 0;
    int32_t height = 0;
    std::vector<FormControl> controls;
    // Window icon (RGBA, top row first), or none.
    int32_t iconWidth = 0;
    int32_t iconHeight = 0;
    const uint8_t* iconRgba = nullptr;
};

// Told the id of a control the user changed or pressed; answers 0 to go on, else the
// form's result.
using FormCommandHandler = std::function<int32_t(int32_t id, FormDescription& form)>;

// Shows the form and runs it until the handler ends it; answers the handler's result, or
// -1 (logged) when no window can be made.
int32_t RunModalForm(FormDescription& form, const FormCommandHandler& handler);

// Queue input for the form that is open or opens next, taken in order once it shows, as
// if typed or clicked; scripted runs and tests drive forms this way. Keys: VK_RETURN,
// VK_ESCAPE, VK_UP, VK_DOWN. Clicks: the left button at a point in dialog units.
void QueueModalFormKey(uint32_t virtualKey);
void QueueModalFormClick(int32_t x, int32_t y);

// The text a caption shows: "&&" as "&", other "&" left out.
std::string FormDisplayText(const std::string& text);

} // namespace Orvane::Platform
