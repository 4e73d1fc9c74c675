// The setup dialog: its initialisation over fake adapters, displays and sound devices, its
// commands, the resolution helpers, the headless path, and the form itself.
#include "FakeAdapters.h"
#include "app/SetupDialog.h"

#include "Core/System/StartupValues.h"
#include "LogCapture.h"
#include "app/Client.h"
#include "app/LaunchSettings.h"
#include "d3d11/RenderDevice.h"
#include "platform/gpu/Dxgi.h"
#include "platform/window/Display.h"
#include "platform/window/GLContext.h"
#include "platform/window/MessageBox.h"
#include "platform/window/ModalForm.h"
#include "platform/window/WindowMessages.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace Orvane::FXApplication {
namespace {

using Strings = std::vector<std::string>;

// A desktop of 1920 x 1080 with a 2560 x 1440 display to its right.
class FakeDisplays : public Platform::DisplayProvider {
public:
    std::vector<Platform::DisplayInfo> ListDisplays() override
    {
        Platform::DisplayInfo first;
        first.monitor = first.work = Platform::Rect{0, 0, 1920, 1080};
        first.primary = true;
        first.deviceName = "\\\\.\\DISPLAY1";
        Platform::DisplayInfo second;
        second.monitor = second.work = Platform::Rect{1920, 0, 4480, 1440};
        second.deviceName = "\\\\.\\DISPLAY2";
        return {first, second};
    }
};

// Lists three outputs, numbered from 2.
class FakeSoundDevice : public FXBase::SoundDevice {
public:
    bool EnumDevices(std::vector<DeviceEntry>& devices) override
    {
        devices.push_back({2, "Speakers"});
        devices.push_back({3, "Headphones"});
        devices.push_back({4, "HDMI"});
        return true;
    }
};
FXBase::SoundDevice* MakeFakeSoundDevice()
{
    return new FakeSoundDevice();
}

class SetupDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Gpu::SetAdapterProvider(&m_adapters);
        Platform::SetDisplayProvider(&m_displays);
    }
    void TearDown() override
    {
        m_device.reset();
        Gpu::SetAdapterProvider(nullptr);
        Platform::SetDisplayProvider(nullptr);
    }
    void MakeDevice() { m_device = std::make_unique<D3D11::RenderDevice>(); }

    SetupDialog::List& List(SetupDialog& dialog, int32_t id) { return *dialog.FindList(id); }
    SetupDialog::CheckBox& Box(SetupDialog& dialog, int32_t id) { return *dialog.FindCheckBox(id); }

    Testing::FakeAdapters m_adapters;
    FakeDisplays m_displays;
    std::unique_ptr<D3D11::RenderDevice> m_device;
    LaunchSettings m_settings;
};

// ---- initialisation ---------------------------------------------------------------------------

TEST_F(SetupDialogTest, AdaptersDisplaysAndResolutions)
{
    m_adapters.Add("Intel(R) UHD Graphics 630", 2);
    m_adapters.Add("NVIDIA GeForce RTX 3080", 3);
    MakeDevice();
    m_settings.m_title = "My Show";
    SetupDialog dialog(&MakeFakeSoundDevice);
    EXPECT_EQ(dialog.Initialise(&m_settings), 1);
    EXPECT_EQ(dialog.GetCaption(), "My Show");

    // The maker's adapter is preselected.
    EXPECT_EQ(List(dialog, kSetupAdapterList).m_items,
              (Strings{"Intel(R) UHD Graphics 630 (0)", "NVIDIA GeForce RTX 3080 (1)"}));
    EXPECT_EQ(List(dialog, kSetupAdapterList).m_selected, 1);
    // Displays are those of the first adapter; with two the key display is the second.
    EXPECT_EQ(List(dialog, kSetupDisplayList).m_items, (Strings{"\\\\.\\DISPLAY1", "\\\\.\\DISPLAY2"}));
    EXPECT_EQ(List(dialog, kSetupKeyDisplayList).m_items, List(dialog, kSetupDisplayList).m_items);
    EXPECT_EQ(List(dialog, kSetupDisplayList).m_selected, 0);
    EXPECT_EQ(List(dialog, kSetupKeyDisplayList).m_selected, 1);
    // The key display list is usable only with key and fill.
    EXPECT_FALSE(List(dialog, kSetupKeyDisplayList).m_enabled);

    const SetupDialog::List& resolutions = List(dialog, kSetupResolutionList);
    ASSERT_EQ(resolutions.m_items.size(), 21u);
    EXPECT_EQ(resolutions.m_items.front(), "<Desktop>");
    EXPECT_EQ(resolutions.m_selected, 11);
    EXPECT_EQ(resolutions.m_items[11], "1920x1080");

    EXPECT_EQ(List(dialog, kSetupSoundList).m_items, (Strings{"Speakers", "Headphones", "HDMI"}));
    EXPECT_EQ(List(dialog, kSetupSoundList).m_selected, 0);
}

TEST_F(SetupDialogTest, WithoutAMakerWordTheFirstAdapterAndOneDisplay)
{
    m_adapters.Add("Generic Display Adapter", 1);
    m_adapters.Add("Another Card", 2);
    MakeDevice();
    SetupDialog dialog(&MakeFakeSoundDevice);
    dialog.Initialise(&m_settings);
    EXPECT_EQ(List(dialog, kSetupAdapterList).m_selected, 0);
    EXPECT_EQ(List(dialog, kSetupDisplayList).m_items.size(), 1u);
    EXPECT_EQ(List(dialog, kSetupKeyDisplayList).m_selected, 0);
}

TEST_F(SetupDialogTest, CheckBoxesMirrorTheLaunchSettings)
{
    m_adapters.Add("Card", 1);
    MakeDevice();
    const struct {
        bool windowed, keyAndFill, vsync, cursor, noSound, autodetect, looping;
        int32_t blanks;
    } cases[] = {
        {true, false, true, false, false, true, false, 1},
        {false, true, false, true, true, false, true, 2},
    };
    for (const auto& c : cases) {
        LaunchSettings settings;
        settings.m_windowed = c.windowed;
        settings.m_keyAndFill = c.keyAndFill;
        settings.m_vsync = c.vsync;
        settings.m_showMouseCursor = c.cursor;
        settings.m_noSound = c.noSound;
        settings.m_autodetectSound = c.autodetect;
        settings.m_looping = c.looping;
        settings.m_vblanksPerPresent = c.blanks;
        SetupDialog dialog(&MakeFakeSoundDevice);
        dialog.Initialise(&settings);
        EXPECT_EQ(Box(dialog, kSetupFullscreenBox).m_checked, !c.windowed);
        EXPECT_EQ(Box(dialog, kSetupKeyAndFillBox).m_checked, c.keyAndFill);
        EXPECT_EQ(List(dialog, kSetupKeyDisplayList).m_enabled, c.keyAndFill);
        EXPECT_EQ(Box(dialog, kSetupVSyncBox).m_checked, c.vsync);
        EXPECT_EQ(Box(dialog, kSetupDoubleVBlankBox).m_checked, c.blanks == 2);
        EXPECT_EQ(Box(dialog, kSetupShowCursorBox).m_checked, c.cursor);
        EXPECT_EQ(Box(dialog, kSetupNoSoundBox).m_checked, c.noSound);
        EXPECT_EQ(Box(dialog, kSetupAutodetectBox).m_checked, c.autodetect);
        EXPECT_EQ(Box(dialog, kSetupLoopingBox).m_checked, c.looping);
    }
}

TEST_F(SetupDialogTest, AFailingSoundListingGivesOneEntry)
{
    m_adapters.Add("Card", 1);
    MakeDevice();
    SetupDialog dialog; // a plain sound device: no audio library
    dialog.Initialise(&m_settings);
    EXPECT_EQ(List(dialog, kSetupSoundList).m_items, (Strings{"Bass.dll not found - audio playback disabled"}));
    EXPECT_EQ(List(dialog, kSetupSoundList).m_selected, 0);

    // Run then takes device 0 from the empty device list, unless autodetect gives 1.
    Box(dialog, kSetupAutodetectBox).m_checked = false;
    dialog.Command(kSetupRunButton);
    EXPECT_EQ(m_settings.m_soundDevice, 0);
}

TEST_F(SetupDialogTest, WithoutARenderDeviceTheListsStayEmpty)
{
    SetupDialog dialog(&MakeFakeSoundDevice);
    Orvane::Test::LogCapture capture;
    EXPECT_EQ(dialog.Initialise(&m_settings), 0);
    const auto records = capture.Records();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].level, 2);
    EXPECT_EQ(records[0].file, "Setup");
    EXPECT_EQ(records[0].line, 150);
    EXPECT_EQ(records[0].expression, "Core::BaseRenderDevice::GetInstance()");
    EXPECT_TRUE(List(dialog, kSetupAdapterList).m_items.empty());
    EXPECT_TRUE(List(dialog, kSetupResolutionList).m_items.empty());
    EXPECT_TRUE(List(dialog, kSetupSoundList).m_items.empty());
}

// ---- commands ---------------------------------------------------------------------------------

TEST_F(SetupDialogTest, KeyAndFillSwitchesTheKeyDisplayListAtOnce)
{
    m_adapters.Add("Card", 2);
    MakeDevice();
    m_settings.m_keyAndFill = true;
    SetupDialog dialog(&MakeFakeSoundDevice);
    dialog.Initialise(&m_settings);
    ASSERT_TRUE(List(dialog, kSetupKeyDisplayList).m_enabled);
    Box(dialog, kSetupKeyAndFillBox).m_checked = false;
    EXPECT_EQ(dialog.Command(kSetupKeyAndFillBox), 0);
    EXPECT_FALSE(List(dialog, kSetupKeyDisplayList).m_enabled);
    EXPECT_FALSE(m_settings.m_keyAndFill);
    EXPECT_EQ(dialog.GetResult(), 0);
}

TEST_F(SetupDialogTest, RunStoresEveryChoice)
{
    m_adapters.Add("Card", 2);
    MakeDevice();
    for (const bool doubleBlank : {false, true}) {
        SCOPED_TRACE(doubleBlank);
        LaunchSettings settings;
        SetupDialog dialog(&MakeFakeSoundDevice);
        dialog.Initialise(&settings);
        Box(dialog, kSetupFullscreenBox).m_checked = true;
        Box(dialog, kSetupVSyncBox).m_checked = false;
        Box(dialog, kSetupKeyAndFillBox).m_checked = true;
        Box(dialog, kSetupShowCursorBox).m_checked = true;
        Box(dialog, kSetupLoopingBox).m_checked = true;
        Box(dialog, kSetupDoubleVBlankBox).m_checked = doubleBlank;
        // The second display with "<Desktop>": the size of the display at its centre.
        List(dialog, kSetupDisplayList).m_selected = 1;
        List(dialog, kSetupKeyDisplayList).m_selected = 0;
        List(dialog, kSetupResolutionList).m_selected = 0;
        EXPECT_EQ(dialog.Command(kSetupRunButton), 1);
        EXPECT_EQ(dialog.GetResult(), kSetupResultRun);

        EXPECT_FALSE(settings.m_windowed);
        EXPECT_FALSE(settings.m_vsync);
        EXPECT_TRUE(settings.m_keyAndFill);
        EXPECT_TRUE(settings.m_showMouseCursor);
        EXPECT_TRUE(settings.m_looping);
        EXPECT_EQ(settings.m_vblanksPerPresent, doubleBlank ? 2 : 1);
        EXPECT_EQ(settings.m_adapterName, "Card (0)");
        EXPECT_EQ(settings.m_displayName, "\\\\.\\DISPLAY2");
        EXPECT_EQ(settings.m_keyDisplayIndex, 0);
        EXPECT_EQ(settings.m_width, 2560);
        EXPECT_EQ(settings.m_height, 1440);
    }
}

TEST_F(SetupDialogTest, SoundChoice)
{
    m_adapters.Add("Card", 1);
    MakeDevice();
    const struct {
        bool noSound, autodetect;
        int32_t expected;
    } cases[] = {{true, true, 0}, {true, false, 0}, {false, true, 1}, {false, false, 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        LaunchSettings settings;
        SetupDialog dialog(&MakeFakeSoundDevice);
        dialog.Initialise(&settings);
        List(dialog, kSetupSoundList).m_selected = 1; // "Headphones", number 3
        Box(dialog, kSetupNoSoundBox).m_checked = c.noSound;
        Box(dialog, kSetupAutodetectBox).m_checked = c.autodetect;
        dialog.Command(kSetupRunButton);
        EXPECT_EQ(settings.m_soundDevice, c.expected);
        EXPECT_EQ(settings.m_noSound, c.noSound);
        EXPECT_EQ(settings.m_autodetectSound, c.autodetect);
    }
}

TEST_F(SetupDialogTest, ExitEndsWithTwoAndStoresNothing)
{
    m_adapters.Add("Card", 1);
    MakeDevice();
    SetupDialog dialog(&MakeFakeSoundDevice);
    dialog.Initialise(&m_settings);
    Box(dialog, kSetupFullscreenBox).m_checked = true;
    EXPECT_EQ(dialog.Command(kSetupExitButton), 1);
    EXPECT_EQ(dialog.GetResult(), kSetupResultExit);
    EXPECT_TRUE(m_settings.m_windowed);
    EXPECT_EQ(dialog.Command(1003), 0);
}

// ---- helpers ----------------------------------------------------------------------------------

TEST_F(SetupDialogTest, ParseResolutionAndRectCentre)
{
    int32_t width = 7;
    int32_t height = 8;
    EXPECT_TRUE(ParseResolution("<Desktop>", &width, &height, Platform::Point{3000, 700}));
    EXPECT_EQ(width, 2560);
    EXPECT_EQ(height, 1440);
    // A point outside every display takes the first display.
    EXPECT_TRUE(ParseResolution("<Desktop>", &width, &height, Platform::Point{-5000, 99999}));
    EXPECT_EQ(width, 1920);
    EXPECT_EQ(height, 1080);
    EXPECT_TRUE(ParseResolution("1280x720", &width, &height, Platform::Point{}));
    EXPECT_EQ(width, 1280);
    EXPECT_EQ(height, 720);
    for (const char* junk : {"", "wide", "x720", "<desktop>"}) {
        SCOPED_TRACE(junk);
        EXPECT_FALSE(ParseResolution(junk, &width, &height, Platform::Point{}));
        EXPECT_EQ(width, 1280);
        EXPECT_EQ(height, 720);
    }

    const Platform::Point centre = RectCentre(Platform::Rect{-100, 0, 101, 11});
    EXPECT_EQ(centre.x, 0);
    EXPECT_EQ(centre.y, 5);
    const Platform::Point far = RectCentre(Platform::Rect{INT32_MAX - 1, 0, INT32_MAX, 0});
    EXPECT_EQ(far.x, INT32_MAX - 1);
}

// ---- showing it ------------------------------------------------------------------------------

TEST_F(SetupDialogTest, HeadlessTheDialogIsNotShown)
{
    ASSERT_TRUE(Platform::IsHeadless());
    m_adapters.Add("Card", 1);
    MakeDevice();
    Ryllic::Client client;
    LaunchSettings settings;
    settings.m_windowed = false;
    Orvane::Test::LogCapture capture;
    EXPECT_EQ(client.ShowSetupDialog(settings), kSetupResultNotShown);
    ASSERT_EQ(capture.Records().size(), 1u);
    EXPECT_NE(capture.Records()[0].text.find("not shown"), std::string::npos);
    // Nothing was read from the (never initialised) dialog.
    EXPECT_FALSE(settings.m_windowed);
    EXPECT_TRUE(settings.m_adapterName.empty());
}

TEST_F(SetupDialogTest, TheFormRunsWithEnterAndEndsWithEsc)
{
    if (Platform::GetDisplayCount() == 0)
        GTEST_SKIP() << "no display";
    // The process's GL context, as in the player: the drivers SDL loads for windows then
    // stay loaded (and their allocations known to the leak checker) after the form closes.
    ASSERT_TRUE(Platform::GLContext::Create(false));
    m_adapters.Add("Plain Adapter", 1);
    m_adapters.Add("Radeon Pro", 2);
    MakeDevice();

    // Enter presses Run with the preselected values.
    LaunchSettings settings;
    settings.m_title = "Form Test";
    SetupDialog dialog(&MakeFakeSoundDevice);
    Platform::QueueModalFormKey(Platform::VK_RETURN);
    const int32_t run = RunSetupDialog(dialog, settings);
    if (run == kSetupResultNotShown)
        GTEST_SKIP() << "no form window can be made here";
    EXPECT_EQ(run, kSetupResultRun);
    EXPECT_EQ(settings.m_adapterName, "Radeon Pro (1)");
    EXPECT_EQ(settings.m_width, 1920);
    EXPECT_EQ(settings.m_height, 1080);
    EXPECT_EQ(settings.m_soundDevice, 1);

    // Esc is Exit: nothing is stored.
    LaunchSettings untouched;
    SetupDialog second(&MakeFakeSoundDevice);
    Platform::QueueModalFormKey(Platform::VK_ESCAPE);
    EXPECT_EQ(RunSetupDialog(second, untouched), kSetupResultExit);
    EXPECT_TRUE(untouched.m_adapterName.empty());
}

TEST_F(SetupDialogTest, TheFormTakesClicksAndListChoices)
{
    if (Platform::GetDisplayCount() == 0)
        GTEST_SKIP() << "no display";
    ASSERT_TRUE(Platform::GLContext::Create(false));
    m_adapters.Add("Card", 2);
    MakeDevice();

    // Points in dialog units: the check boxes, the resolution and key display lists and
    // the first row of an open list below its box.
    Platform::QueueModalFormClick(14, 100); // "Key && Fill": the key display list opens up
    Platform::QueueModalFormClick(67, 100); // "Fullscreen"
    Platform::QueueModalFormClick(70, 40);  // resolution list opens at "1920x1080"
    Platform::QueueModalFormKey(Platform::VK_DOWN);
    Platform::QueueModalFormKey(Platform::VK_RETURN); // "1920x1200"
    Platform::QueueModalFormClick(70, 76);  // key display list
    Platform::QueueModalFormClick(70, 85);  // its first row
    Platform::QueueModalFormClick(158, 193); // Run
    LaunchSettings settings;
    SetupDialog dialog(&MakeFakeSoundDevice);
    const int32_t result = RunSetupDialog(dialog, settings);
    if (result == kSetupResultNotShown)
        GTEST_SKIP() << "no form window can be made here";
    EXPECT_EQ(result, kSetupResultRun);
    EXPECT_TRUE(settings.m_keyAndFill);
    EXPECT_FALSE(settings.m_windowed);
    EXPECT_EQ(settings.m_width, 1920);
    EXPECT_EQ(settings.m_height, 1200);
    EXPECT_EQ(settings.m_keyDisplayIndex, 0);

    // A click on a disabled list does nothing; Exit ends the form.
    LaunchSettings untouched;
    SetupDialog second(&MakeFakeSoundDevice);
    Platform::QueueModalFormClick(70, 76);
    Platform::QueueModalFormClick(224, 193);
    EXPECT_EQ(RunSetupDialog(second, untouched), kSetupResultExit);
    EXPECT_EQ(untouched.m_keyDisplayIndex, -1);
}

TEST(FormDisplayText, AmpersandsAsACaptionShowsThem)
{
    EXPECT_EQ(Platform::FormDisplayText("Key && Fill"), "Key & Fill");
    EXPECT_EQ(Platform::FormDisplayText("&Run"), "Run");
    EXPECT_EQ(Platform::FormDisplayText("E&xit"), "Exit");
    EXPECT_EQ(Platform::FormDisplayText("trailing&"), "trailing");
}

} // namespace
} // namespace Orvane::FXApplication
