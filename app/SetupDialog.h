#pragma once
// The setup dialog's behaviour (dialog 101): before the output window opens, the operator
// picks the graphics adapter, the display and the key display, the resolution, the
// full-screen, vertical-sync, double-vertical-blank, looping and cursor options and the
// sound output. The dialog edits the launch settings in place when Run is pressed.
//
// This is the model without any window: it keeps the state of every control, fills it on
// initialisation and acts on the commands as the dialog procedure does. A presenter shows
// it (MakeForm / ReadForm); tests drive it directly.

#include "Core/Renderer/RenderDeviceSettings.h"
#include "Core/System/DynamicArray.h"
#include "FXBase/Sound/SoundDevice.h"
#include "app/IconResource.h"
#include "platform/window/WindowTypes.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace Orvane::Platform {
struct FormDescription;
}

namespace Orvane::FXApplication {

struct LaunchSettings;

// Control ids of the dialog.
enum SetupControlId : int32_t {
    kSetupRunButton = 1,
    kSetupExitButton = 2,
    kSetupVideoGroup = 1001,
    kSetupAdapterList = 1002,
    kSetupResolutionList = 1003,
    kSetupAudioGroup = 1004,
    kSetupDisplayList = 1005,
    kSetupKeyAndFillBox = 1006,
    kSetupFullscreenBox = 1007,
    kSetupVSyncBox = 1008,
    kSetupLoopingBox = 1009,
    kSetupSoundList = 1010,
    kSetupAutodetectBox = 1011,
    kSetupNoSoundBox = 1012,
    kSetupDoubleVBlankBox = 1013,
    kSetupKeyDisplayList = 1014,
    kSetupShowCursorBox = 1015,
};

// Results of the dialog; "not shown" when no display can show it (start-up then chooses
// the outputs as without the dialog).
constexpr int32_t kSetupResultNotShown = 0;
constexpr int32_t kSetupResultRun = 1;
constexpr int32_t kSetupResultExit = 2;

// The centre of a rectangle, ((left + right) / 2, (top + bottom) / 2) in 32-bit integers.
Platform::Point RectCentre(const Platform::Rect& rect);

// A resolution text of the dialog into width and height. "<Desktop>" gives the size of the
// display that holds the point (display 0 when none does); any other text is read as
// "<width>x<height>". False, with the outputs unchanged, when the text is no resolution or
// no display exists.
bool ParseResolution(const char* text, int32_t* width, int32_t* height, Platform::Point point);

class SetupDialog;

// Shows the dialog over the launch settings and runs it until Run or Exit; answers its
// result, or "not shown" when no window can be made.
int32_t RunSetupDialog(SetupDialog& dialog, LaunchSettings& settings);

class SetupDialog {
public:
    // Makes the temporary sound device that lists the outputs (null: a plain one).
    using SoundDeviceMaker = FXBase::SoundDevice* (*)();

    struct List {
        std::vector<std::string> m_items;
        int32_t m_selected = -1;
        bool m_enabled = true;
    };
    struct CheckBox {
        bool m_checked = false;
        bool m_enabled = true;
    };

    explicit SetupDialog(SoundDeviceMaker soundDeviceMaker = nullptr);
    ~SetupDialog();
    SetupDialog(const SetupDialog&) = delete;
    SetupDialog& operator=(const SetupDialog&) = delete;

    // The dialog's initialisation over the launch settings it edits: caption, adapter,
    // display, resolution and sound lists, check boxes. Without a render device the lists
    // stay empty (reported) and 0 is answered; else 1.
    int32_t Initialise(LaunchSettings* settings);
    // A command of a control: "Key && Fill" (1006) stores its state and enables the key
    // display list with it; Run (1) stores every choice and ends the dialog with 1; Exit (2)
    // ends it with 2. Answers 1 for Run and Exit, else 0.
    int32_t Command(int32_t id);

    // 0 while the dialog runs, else how it ended.
    int32_t GetResult() const { return m_result; }
    const std::string& GetCaption() const { return m_caption; }
    // Null for an id that is no list or check box.
    List* FindList(int32_t id);
    CheckBox* FindCheckBox(int32_t id);

    // The dialog as a form for the presenter, with the current state of every control.
    void MakeForm(Platform::FormDescription& form) const;
    // Takes the selections and check states the user changed in the form.
    void ReadForm(const Platform::FormDescription& form);
    // Gives the form the state the model holds now (after a command).
    void WriteForm(Platform::FormDescription& form) const;

private:
    void UpdateKeyDisplayList();

    SoundDeviceMaker m_soundDeviceMaker;
    LaunchSettings* m_settings = nullptr;
    std::string m_caption = "Orvane Ryllic";
    Core::DynamicArray<Core::AdapterInfo> m_adapters;
    std::vector<FXBase::SoundDevice::DeviceEntry> m_soundDevices;
    std::map<int32_t, List> m_lists;
    std::map<int32_t, CheckBox> m_checkBoxes;
    int32_t m_result = 0;
    IconPicture m_icon;
};

} // namespace Orvane::FXApplication
