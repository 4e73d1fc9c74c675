#pragma once
// The choices with which one run of the player starts: the project to open, the window
// caption, windowed or full screen, the output size, the graphics adapter, the display and
// the key display, vertical sync, sound, looping, and the values of the remaining
// command-line options. Filled in order by the command line, the project's settings and
// either the setup dialog or the automatic output choice (SelectOutputs); read by the
// device creation, the window, the sound device, the frame loop and the document runner.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace Orvane::FXApplication {

struct LaunchSettings {
    // A desktop rectangle of a display; right and bottom exclusive.
    struct DisplayRect {
        int32_t m_left = 0;
        int32_t m_top = 0;
        int32_t m_right = 0;
        int32_t m_bottom = 0;

        bool operator==(const DisplayRect&) const = default;
    };

    static constexpr uint32_t kMaxArtnetOffsets = 32;

    LaunchSettings();
    ~LaunchSettings();

    // Chooses the adapter, display and key display from the render device's adapter list.
    // `adapterIndex` -1 picks the adapter named m_adapterName (adapter 0 when none is); a
    // `displayIndex` or `keyDisplayIndex` of -1 picks the output named m_displayName
    // (output 0 when none is), and an automatic key display moves to the next output when
    // it equals the display. Fills the adapter and display names, the display rectangle,
    // the number of displays, appends every output rectangle of the adapter to
    // m_displayRects and sets m_keyDisplayIndex. Without a render device, or when it lists
    // no adapter, nothing changes.
    void SelectOutputs(uint32_t adapterIndex, int32_t displayIndex, int32_t keyDisplayIndex);

    std::string m_projectPath;
    std::string m_title = "Orvane-Ryllic";
    bool m_windowed = true;
    bool m_showSetup = true;
    bool m_deleteSource = false;
    bool m_debug = false;
    int32_t m_width = 640;
    int32_t m_height = 480;
    std::string m_adapterName;
    std::string m_displayName;
    DisplayRect m_displayRect;
    // Display index of the automatic choice; -1 chooses by name.
    int32_t m_monitorIndex = -1;
    // Rectangles of every display of the chosen adapter (appended by each SelectOutputs).
    std::vector<DisplayRect> m_displayRects;
    bool m_vsync = true;
    // Handed unchanged to the render device's creation record.
    int32_t m_deviceNumbers[2] = {0, 0};
    // Sound output: the chosen device's number, 0 for no sound, 1 for autodetect.
    int32_t m_soundDevice = 1;
    bool m_autodetectSound = true;
    bool m_noSound = false;
    bool m_reservedFlag = false;
    float m_rate = 1.0f;
    int32_t m_sceneIndex = 0;
    int32_t m_reservedInt = 2;
    int32_t m_aspectMode = 1;
    bool m_allowPerformanceSettings = false;
    bool m_allowAA = true;
    bool m_webcamEnabled = false;
    // Kept for the adapter enumeration; this system's enumeration takes no flag.
    bool m_enumerationFlag = false;
    int32_t m_directShowDevice = -1;
    bool m_looping = false;
    int32_t m_numDisplays = 1;
    // When false the output fills the whole back buffer.
    bool m_fitOutput = true;
    bool m_anaglyph = false;
    // Stereo output is asked for only when this and m_anaglyph are both set.
    bool m_anaglyphCompanion = false;
    bool m_depthCamera = false;
    bool m_fixedViewport = false;
    int32_t m_fixedViewportWidth = 256;
    int32_t m_fixedViewportHeight = 1024;
    int32_t m_artnetOffset = -1;
    int32_t m_artnetChangeOffset = -1;
    std::array<int32_t, kMaxArtnetOffsets> m_artnetOffsetList{};
    int32_t m_artnetOffsetCount = 0;
    bool m_exposeColoursAsColours = false;
    int32_t m_vblanksPerPresent = 1;
    int32_t m_proxyReceiverPort = 0;
    bool m_keyAndFill = false;
    int32_t m_keyDisplayIndex = -1;
    bool m_disableNdi = false;
    bool m_liveStreamEnabled = false;
    std::string m_liveStream;
    bool m_automatedTesting = false;
    int32_t m_automatedTestingNumber = 0;
    std::string m_automatedTestingText;
    std::string m_ncamServer;
    int32_t m_ncamPort = 38860;
    bool m_showMouseCursor = false;
};

} // namespace Orvane::FXApplication
