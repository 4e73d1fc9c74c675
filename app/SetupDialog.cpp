#include "app/SetupDialog.h"

#include "Core/Renderer/BaseRenderDevice.h"
#include "Core/System/Log.h"
#include "Core/System/StartupValues.h"
#include "Core/System/StringUtils.h"
#include "app/LaunchSettings.h"
#include "platform/window/Display.h"
#include "platform/window/ModalForm.h"

#include <cstring>
#include <memory>

namespace Orvane::FXApplication {

namespace {

constexpr const char* kModule = "Setup";
constexpr const char* kNoSoundLibrary = "Bass.dll not found - audio playback disabled";

// Words of graphics makers whose adapters are preferred over the rest.
constexpr const char* kMakerWords[] = {"nvidia", "geforce", "quadro", "radeon", "firepro", "amd"};

// The dialog's controls: id, kind, text, position and size in dialog units. Labels carry
// no id.
struct ControlLayout {
    int32_t id;
    Platform::FormControlKind kind;
    const char* text;
    int32_t x, y, width, height;
};

using Kind = Platform::FormControlKind;
constexpr ControlLayout kLayout[] = {
    {kSetupVideoGroup, Kind::GroupBox, "Video", 6, 7, 264, 121},
    {0, Kind::Label, "Device:", 12, 21, 52, 8},
    {kSetupAdapterList, Kind::DropDownList, "", 66, 19, 198, 62},
    {0, Kind::Label, "Resolution:", 12, 38, 52, 8},
    {kSetupResolutionList, Kind::DropDownList, "", 66, 36, 198, 130},
    {0, Kind::Label, "Display:", 12, 56, 52, 8},
    {kSetupDisplayList, Kind::DropDownList, "", 66, 54, 198, 130},
    {0, Kind::Label, "Display 2 (Key):", 12, 74, 52, 8},
    {kSetupKeyDisplayList, Kind::DropDownList, "", 66, 72, 198, 130},
    {kSetupKeyAndFillBox, Kind::CheckBox, "Key && Fill", 12, 96, 49, 10},
    {kSetupFullscreenBox, Kind::CheckBox, "Fullscreen", 65, 96, 46, 10},
    {kSetupVSyncBox, Kind::CheckBox, "VSync", 115, 96, 31, 10},
    {kSetupDoubleVBlankBox, Kind::CheckBox, "Double VBlank", 156, 96, 62, 10},
    {kSetupLoopingBox, Kind::CheckBox, "Looping", 222, 96, 42, 10},
    {kSetupShowCursorBox, Kind::CheckBox, "Show Mouse Cursor", 12, 111, 80, 10},
    {kSetupAudioGroup, Kind::GroupBox, "Audio", 6, 132, 264, 50},
    {0, Kind::Label, "Device:", 12, 146, 46, 8},
    {kSetupSoundList, Kind::DropDownList, "", 60, 144, 204, 30},
    {kSetupAutodetectBox, Kind::CheckBox, "Autodetect", 12, 162, 54, 10},
    {kSetupNoSoundBox, Kind::CheckBox, "No Sound", 72, 162, 54, 10},
    {kSetupRunButton, Kind::DefaultButton, "&Run", 156, 191, 50, 14},
    {kSetupExitButton, Kind::Button, "E&xit", 222, 191, 50, 14},
};
constexpr int32_t kDialogWidth = 275;
constexpr int32_t kDialogHeight = 212;

bool Holds(const Platform::Rect& rect, const Platform::Point& point)
{
    return point.x >= rect.left && point.x < rect.right && point.y >= rect.top && point.y < rect.bottom;
}

int32_t Preselect(const std::vector<std::string>& items, int32_t index)
{
    return index >= 0 && index < static_cast<int32_t>(items.size()) ? index : -1;
}

} // namespace

// ---- helpers ------------------------------------------------------------------------------

Platform::Point RectCentre(const Platform::Rect& rect)
{
    // In 64 bits, so that the sums of extreme coordinates cannot overflow.
    return Platform::Point{static_cast<int32_t>((static_cast<int64_t>(rect.left) + rect.right) / 2),
                           static_cast<int32_t>((static_cast<int64_t>(rect.top) + rect.bottom) / 2)};
}

bool ParseResolution(const char* text, int32_t* width, int32_t* height, Platform::Point point)
{
    if (!text || !width || !height)
        return false;
    if (std::strcmp(text, Core::g_desktopResolution) != 0)
        return Core::ResolutionFromPreset(text, Platform::Rect{}, width, height);
    // The display that holds the point; the first display when none does.
    const int32_t count = Platform::GetDisplayCount();
    Platform::DisplayInfo info;
    int32_t display = 0;
    for (int32_t i = 0; i < count; ++i) {
        if (Platform::GetDisplayInfo(i, &info) && Holds(info.monitor, point)) {
            display = i;
            break;
        }
    }
    if (!Platform::GetDisplayInfo(display, &info))
        return false;
    return Core::ResolutionFromPreset(text, info.monitor, width, height);
}

// ---- the model ----------------------------------------------------------------------------

SetupDialog::SetupDialog(SoundDeviceMaker soundDeviceMaker) : m_soundDeviceMaker(soundDeviceMaker)
{
    for (const ControlLayout& control : kLayout) {
        if (control.kind == Kind::DropDownList)
            m_lists[control.id] = List();
        else if (control.kind == Kind::CheckBox)
            m_checkBoxes[control.id] = CheckBox();
    }
    LoadIconResource(kWindowIconResource, m_icon);
}

SetupDialog::~SetupDialog() = default;

SetupDialog::List* SetupDialog::FindList(int32_t id)
{
    const auto found = m_lists.find(id);
    return found != m_lists.end() ? &found->second : nullptr;
}

SetupDialog::CheckBox* SetupDialog::FindCheckBox(int32_t id)
{
    const auto found = m_checkBoxes.find(id);
    return found != m_checkBoxes.end() ? &found->second : nullptr;
}

int32_t SetupDialog::Initialise(LaunchSettings* settings)
{
    m_settings = settings;
    if (settings)
        m_caption = settings->m_title;
    Core::BaseRenderDevice* device = Core::BaseRenderDevice::GetInstance();
    if (!device || !settings) {
        ORV_LOG_AT(2, kModule, 150, "Core::BaseRenderDevice::GetInstance()") << "";
        return 0;
    }

    // Adapters, the first of a graphics maker preselected.
    m_adapters.Free();
    device->EnumDevices(&m_adapters);
    List& adapters = m_lists[kSetupAdapterList];
    adapters.m_items.clear();
    int32_t preferred = -1;
    for (uint32_t i = 0; i < m_adapters.GetCount(); ++i) {
        const std::string& name = m_adapters.At(i)->name;
        adapters.m_items.push_back(name);
        const std::string lower = Core::ToLower(name);
        if (preferred < 0)
            for (const char* word : kMakerWords)
                if (lower.find(word) != std::string::npos)
                    preferred = static_cast<int32_t>(i);
    }
    adapters.m_selected = Preselect(adapters.m_items, preferred < 0 ? 0 : preferred);

    // Displays of the first adapter, for the output and for the key.
    List& displays = m_lists[kSetupDisplayList];
    List& keyDisplays = m_lists[kSetupKeyDisplayList];
    displays.m_items.clear();
    if (m_adapters.GetCount() > 0) {
        const Core::AdapterInfo& first = *m_adapters.At(0);
        for (uint32_t i = 0; i < first.outputs.GetCount(); ++i)
            displays.m_items.push_back(first.outputs.At(i)->deviceName);
    }
    keyDisplays.m_items = displays.m_items;
    displays.m_selected = Preselect(displays.m_items, 0);
    keyDisplays.m_selected = Preselect(keyDisplays.m_items, displays.m_items.size() > 1 ? 1 : 0);

    List& resolutions = m_lists[kSetupResolutionList];
    resolutions.m_items.assign(Core::g_resolutionPresets, Core::g_resolutionPresets + Core::kResolutionPresetCount);
    resolutions.m_selected = Core::kDefaultResolutionPreset;

    m_checkBoxes[kSetupFullscreenBox].m_checked = !settings->m_windowed;
    m_checkBoxes[kSetupKeyAndFillBox].m_checked = settings->m_keyAndFill;
    m_checkBoxes[kSetupVSyncBox].m_checked = settings->m_vsync;
    m_checkBoxes[kSetupDoubleVBlankBox].m_checked = settings->m_vblanksPerPresent == 2;
    m_checkBoxes[kSetupShowCursorBox].m_checked = settings->m_showMouseCursor;

    // Sound outputs, listed by a sound device of its own.
    List& sounds = m_lists[kSetupSoundList];
    sounds.m_items.clear();
    m_soundDevices.clear();
    {
        std::unique_ptr<FXBase::SoundDevice> lister(m_soundDeviceMaker ? m_soundDeviceMaker()
                                                                        : new FXBase::SoundDevice());
        if (lister && lister->EnumDevices(m_soundDevices)) {
            for (const FXBase::SoundDevice::DeviceEntry& entry : m_soundDevices)
                sounds.m_items.push_back(entry.m_name);
        } else {
            m_soundDevices.clear();
            sounds.m_items.push_back(kNoSoundLibrary);
        }
    }
    sounds.m_selected = Preselect(sounds.m_items, 0);

    m_checkBoxes[kSetupNoSoundBox].m_checked = settings->m_noSound;
    m_checkBoxes[kSetupAutodetectBox].m_checked = settings->m_autodetectSound;
    m_checkBoxes[kSetupLoopingBox].m_checked = settings->m_looping;
    UpdateKeyDisplayList();
    return 1;
}

void SetupDialog::UpdateKeyDisplayList()
{
    m_lists[kSetupKeyDisplayList].m_enabled = m_checkBoxes[kSetupKeyAndFillBox].m_checked;
}

int32_t SetupDialog::Command(int32_t id)
{
    switch (id) {
    case kSetupKeyAndFillBox:
        if (m_settings)
            m_settings->m_keyAndFill = m_checkBoxes[kSetupKeyAndFillBox].m_checked;
        UpdateKeyDisplayList();
        return 0;
    case kSetupRunButton: {
        if (m_settings) {
            LaunchSettings& s = *m_settings;
            const int32_t adapter = m_lists[kSetupAdapterList].m_selected;
            const int32_t display = m_lists[kSetupDisplayList].m_selected;
            const int32_t keyDisplay = m_lists[kSetupKeyDisplayList].m_selected;
            s.m_keyAndFill = m_checkBoxes[kSetupKeyAndFillBox].m_checked;
            s.m_windowed = !m_checkBoxes[kSetupFullscreenBox].m_checked;
            s.m_vsync = m_checkBoxes[kSetupVSyncBox].m_checked;
            s.m_vblanksPerPresent = m_checkBoxes[kSetupDoubleVBlankBox].m_checked ? 2 : 1;
            s.m_showMouseCursor = m_checkBoxes[kSetupShowCursorBox].m_checked;

            s.SelectOutputs(static_cast<uint32_t>(adapter), display, keyDisplay);
            const List& resolutions = m_lists[kSetupResolutionList];
            const int32_t resolution = resolutions.m_selected;
            if (resolution >= 0 && resolution < static_cast<int32_t>(resolutions.m_items.size())) {
                const Platform::Rect rect{s.m_displayRect.m_left, s.m_displayRect.m_top, s.m_displayRect.m_right,
                                          s.m_displayRect.m_bottom};
                ParseResolution(resolutions.m_items[static_cast<size_t>(resolution)].c_str(), &s.m_width, &s.m_height,
                                RectCentre(rect));
            }

            const int32_t sound = m_lists[kSetupSoundList].m_selected;
            s.m_soundDevice = sound >= 0 && sound < static_cast<int32_t>(m_soundDevices.size())
                                  ? m_soundDevices[static_cast<size_t>(sound)].m_number
                                  : 0;
            s.m_autodetectSound = m_checkBoxes[kSetupAutodetectBox].m_checked;
            s.m_noSound = m_checkBoxes[kSetupNoSoundBox].m_checked;
            if (s.m_noSound)
                s.m_soundDevice = 0;
            else if (s.m_autodetectSound)
                s.m_soundDevice = 1;
            s.m_looping = m_checkBoxes[kSetupLoopingBox].m_checked;
            s.m_reservedInt = 2;
        }
        m_result = kSetupResultRun;
        return 1;
    }
    case kSetupExitButton:
        m_result = kSetupResultExit;
        return 1;
    default:
        return 0;
    }
}

// ---- the form -----------------------------------------------------------------------------

void SetupDialog::MakeForm(Platform::FormDescription& form) const
{
    form.caption = m_caption;
    form.fontName = "Tahoma";
    form.fontPoints = 8;
    form.width = kDialogWidth;
    form.height = kDialogHeight;
    form.controls.clear();
    for (const ControlLayout& layout : kLayout) {
        Platform::FormControl control;
        control.id = layout.id;
        control.kind = layout.kind;
        control.text = layout.text;
        control.x = layout.x;
        control.y = layout.y;
        control.width = layout.width;
        control.height = layout.height;
        form.controls.push_back(control);
    }
    form.iconWidth = m_icon.m_width;
    form.iconHeight = m_icon.m_height;
    form.iconRgba = m_icon.m_rgba.empty() ? nullptr : m_icon.m_rgba.data();
    WriteForm(form);
}

void SetupDialog::ReadForm(const Platform::FormDescription& form)
{
    for (const Platform::FormControl& control : form.controls) {
        if (const auto list = m_lists.find(control.id); list != m_lists.end())
            list->second.m_selected = control.selected;
        else if (const auto box = m_checkBoxes.find(control.id); box != m_checkBoxes.end())
            box->second.m_checked = control.checked;
    }
}

void SetupDialog::WriteForm(Platform::FormDescription& form) const
{
    for (Platform::FormControl& control : form.controls) {
        if (const auto list = m_lists.find(control.id); list != m_lists.end()) {
            control.items = list->second.m_items;
            control.selected = list->second.m_selected;
            control.enabled = list->second.m_enabled;
        } else if (const auto box = m_checkBoxes.find(control.id); box != m_checkBoxes.end()) {
            control.checked = box->second.m_checked;
            control.enabled = box->second.m_enabled;
        }
    }
}

int32_t RunSetupDialog(SetupDialog& dialog, LaunchSettings& settings)
{
    dialog.Initialise(&settings);
    Platform::FormDescription form;
    dialog.MakeForm(form);
    const int32_t result = Platform::RunModalForm(form, [&dialog](int32_t id, Platform::FormDescription& shown) {
        dialog.ReadForm(shown);
        dialog.Command(id);
        dialog.WriteForm(shown);
        return dialog.GetResult();
    });
    return result < 0 ? kSetupResultNotShown : result;
}

} // namespace Orvane::FXApplication
