#pragma once
// The project's own configuration: title, end-of-playback behaviour, the setup dialog,
// output resolution and aspect handling, the render-device plug-in, the precompiled shader
// combinations, and one group of values for each live input or output a project may use.
// Every document owns one record; the application keeps another. The player reads only a
// few values; the groups for devices and servers it does not start are held, copied and
// saved unchanged.

#include "FXBase/Application/ExportVideoProfile.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace Orvane::FXBase {

class LoadContext;
class SaveContext;

// The single values, in declaration order: (type, name, default).
#define ORV_SETTINGS_VALUES(X)                                                     \
    X(std::string, Title, "Untitled Project")                                      \
    X(int32_t, EndBehavior, 1)                                                     \
    X(bool, ShowSetup, true)                                                       \
    X(bool, FadeLoader, true)                                                      \
    X(int32_t, PingPongFirst, 0)                                                   \
    X(int32_t, PingPongSecond, 500)                                                \
    X(bool, LoopMusic, false)                                                      \
    X(int32_t, WidescreenMode, 12)                                                 \
    X(int32_t, PresetResolution, 0)                                                \
    X(bool, AllowAA, true)                                                         \
    X(bool, AllowPerformanceSettings, false)                                       \
    X(bool, WebcamEnabled, false)                                                  \
    X(bool, AllowMultimonitor, false)                                              \
    X(int32_t, LoadingScreenResource, 0)                                           \
    X(int32_t, LoadingScreenResource2, 0)                                          \
    X(int32_t, ExeIconResource, 0)                                                 \
    X(int32_t, RenderDeviceId, 0)                                                  \
    X(bool, Analglyph3dEnabled, false)                                             \
    X(bool, NetworkEnabled, true)                                                  \
    X(int32_t, NetworkPort, 3776)                                                  \
    X(bool, Export64Bit, true)                                                     \
    X(bool, SaveThumbnail, true)                                                   \
    X(bool, EnableLogging, true)                                                   \
    X(bool, WebGuiEnabled, false)                                                  \
    X(bool, ProjectCompression, true)                                              \
    X(int32_t, WebGuiPort, 8910)                                                   \
    X(bool, NdiSenderEnabled, false)                                               \
    X(std::string, NdiSenderName, "Vantrel NDI Sender")                            \
    X(bool, ExposeColoursAsColours, false)                                         \
    X(bool, ExposeRotationsAsDegrees, true)                                        \
    X(bool, PasswordProtectProject, false)                                         \
    X(bool, BackwardsCompatibleProject, false)                                     \
    X(bool, SelectLayersSeparately, true)                                          \
    X(bool, VideoCaptureInPlugin, false)                                           \
    X(int32_t, DisplayNodeLinksAs, 0)                                              \
    X(std::string, PluginName, Settings::kLegacyPluginName)                        \
    X(std::string, SelectedLayer, "")                                              \
    X(int32_t, OutputWidth, 1920)                                                  \
    X(int32_t, OutputHeight, 1080)                                                 \
    X(int32_t, OutputResizeMode, 0)                                                \
    X(int32_t, MinFrameRate, 0)                                                    \
    X(int32_t, MaxFrameRate, 1000)                                                 \
    X(int32_t, VramBudget, -1)                                                     \
    X(bool, OscEnabled, false)                                                     \
    X(bool, OscTransportEnabled, false)                                            \
    X(int32_t, OscPort, 4000)                                                      \
    X(int32_t, OscListenerPort, 9001)                                              \
    X(std::string, OscAddress, "127.0.0.1")                                        \
    X(std::string, ShaderCombinations, "")                                         \
    X(bool, KeyboardTransport, false)

class Settings {
public:
    // The default PluginName: an older render plug-in that no factory of this system
    // carries, so the first factory with a render-device creator is chosen.
    static constexpr const char* kLegacyPluginName = "Legacy Direct3D 9 Render Plug-in";

    struct GridGuideSettings {
        // Editor switches, never written or read.
        bool m_flags[4] = {true, true, true, true};
        int32_t m_secondsGridLines = 1;
        int32_t m_secondsGridSubdivs = 5;
        int32_t m_defaultBpm = 0;
        int32_t m_bpmSubdivs = 0;
        int32_t m_valueGridlines = 10;
        int32_t m_valueGridSubdivs = 5;
        int32_t m_timelineFps = 25;
        // Never written or read.
        int32_t m_extra[4] = {128, 128, 2, 2};
    };
    struct KinectSettings {
        bool m_enabled = false;
        int32_t m_maxNumKinects = 4;
        int32_t m_depthResolution = 640;
        bool m_skeletonEnabled = false;
        bool m_nearModeEnabled = false;
        bool m_colourEnabled = true;
    };
    struct Kinect2Settings {
        bool m_enabled = false;
        bool m_skeletonEnabled = false;
        bool m_colourEnabled = true;
    };
    struct Kinect4Settings {
        bool m_enabled = false;
        bool m_skeletonEnabled = false;
        bool m_bodyIndexEnabled = false;
        bool m_colourEnabled = true;
        bool m_syncDevicesEnabled = false;
    };
    struct RealsenseSettings {
        bool m_enabled = false;
        int32_t m_maxNumSensors = 4;
        bool m_colourEnabled = true;
        bool m_alignColourDepthEnabled = true;
    };
    struct SpoutSettings {
        bool m_sendEnabled = false;
        bool m_receiveEnabled = false;
    };
    struct ArtnetSettings {
        bool m_enabled = false;
        int32_t m_globalOffset = 0;
        std::string m_ipAddr;
        // Integers, not flags.
        int32_t m_transportEnabled = 0;
        int32_t m_layerSelectionEnabled = 0;
        int32_t m_transportChannel = 1;
        int32_t m_layerSelectionChannel = 0;
    };
    struct VideoInDevice {
        std::string m_name;
        int32_t m_width = 0;
        int32_t m_height = 0;
        int32_t m_fps = 0;
    };
    struct VideoInSettings {
        std::array<VideoInDevice, 4> m_devices;
        // Shared by all four devices.
        int32_t m_captureMethod = 1;
    };
    struct VrSettings {
        bool m_oculusEnabled = true;
        bool m_touchRequired = false;
        bool m_useEyeLevel = true;
        bool m_openVREnabled = true;
        std::string m_storeAppId;
    };
    struct AudioSettings {
        std::string m_playbackDevice;
        std::string m_captureDevice;
        std::string m_asioDevice;
        std::string m_exportedPlaybackDevice;
        std::string m_exportedCaptureDevice;
        std::string m_exportedAsioDevice;
        bool m_exportedUseAsio = false;
        std::array<int32_t, 8> m_midiMap = {0, 1, 2, 3, 4, 5, 6, 7};
    };
    struct TrackerServer {
        bool m_enabled = false;
        std::string m_serverAddr = "127.0.0.1";
        int32_t m_port = 0;
    };
    struct TrackerSettings {
        TrackerServer m_ncam{false, "127.0.0.1", 38860};
        TrackerServer m_stype{false, "127.0.0.1", 6301};
        TrackerServer m_motive{false, "127.0.0.1", 1511};
        std::string m_motiveLocalAddr = "127.0.0.1";
        TrackerServer m_blacktrax{false, "127.0.0.1", 1511};
        TrackerServer m_tuio{false, "127.0.0.1", 3333};
        bool m_tuioTcpEnabled = false;
        struct UrgLidar {
            std::string m_serverAddr;
            int32_t m_port = 10940;
        };
        std::array<UrgLidar, 4> m_urgLidar;
    };

    // Every value at its default.
    Settings();
    virtual ~Settings() = default;
    Settings(const Settings&) = default;
    Settings& operator=(const Settings&) = default;

    // Every value back to its default and no authors, except the Kinect, Kinect 2,
    // Kinect 4, RealSense and Spout groups, the two Art-Net channels, useEyeLevel, the
    // capture method and the ProgRes list, which keep their values.
    void SetDefaults();

#define ORV_SETTINGS_ACCESSORS(Type, Name, Default)                              \
    const Type& Get##Name() const { return m_values.m_##Name; }                  \
    void Set##Name(const Type& value) { m_values.m_##Name = value; }
    ORV_SETTINGS_VALUES(ORV_SETTINGS_ACCESSORS)
#undef ORV_SETTINGS_ACCESSORS

    void SetPingPong(int32_t first, int32_t second)
    {
        m_values.m_PingPongFirst = first;
        m_values.m_PingPongSecond = second;
    }

    GridGuideSettings& GetGridGuideSettings() { return m_values.m_gridGuide; }
    KinectSettings& GetKinectSettings() { return m_kinect; }
    Kinect2Settings& GetKinect2Settings() { return m_kinect2; }
    Kinect4Settings& GetKinect4Settings() { return m_kinect4; }
    RealsenseSettings& GetRealsenseSettings() { return m_realsense; }
    SpoutSettings& GetSpoutSettings() { return m_spout; }
    ArtnetSettings& GetArtnetSettings() { return m_values.m_artnet; }
    VideoInSettings& GetVideoInSettings() { return m_values.m_videoIn; }
    VrSettings& GetVrSettings() { return m_values.m_vr; }
    AudioSettings& GetAudioSettings() { return m_values.m_audio; }
    TrackerSettings& GetTrackerSettings() { return m_values.m_tracker; }
    std::vector<int32_t>& GetProgRes() { return m_progRes; }
    // The project's default export profile (written and read) and a second one that is
    // only copied with the record.
    ExportVideoProfile& GetExportVideoProfile() { return m_exportProfile; }
    const ExportVideoProfile& GetExportVideoProfile() const { return m_exportProfile; }
    ExportVideoProfile& GetSecondExportVideoProfile() { return m_secondExportProfile; }

    // Appends the name unless an equal one (ignoring case) is listed.
    void AddAuthor(const std::string& name);
    const std::vector<std::string>& GetAuthors() const { return m_values.m_authors; }
    // Merges a ShaderCombinations text into the stored one: an empty stored text takes the
    // text whole; otherwise every space-separated piece holding "_" and not starting with
    // "version" (any case) is appended after one space. With `skipPresent`, pieces the
    // stored text already holds are not appended again.
    void AddShaderCombinations(const std::string& entries, bool skipPresent = false);

    // --- project file -----------------------------------------------------------------------
    // Writes the Settings element, one line per setting, texts with the five XML
    // characters escaped. ProgRes lists the resource references used by the first scene
    // of the current document whose progress flag is set. False (reported) without a
    // context or stream.
    bool Save(SaveContext* context) const;
    // Reads the children of the context's current Settings element (parsed tree): Title,
    // EndBehavior, ShowSetup, FadeLoader, LoopMusic, ProgRes, PingPong, WidescreenMode
    // and PresetResolution. False (reported) at the first element that lacks its value.
    bool Load(LoadContext* context);

    // One element as the streaming project reader meets it. `insideSettings`: between the
    // Settings start and end tags. `allValues`: the pass reads every settings child
    // (referenced-document, settings-only and fragment passes); otherwise only
    // ShaderCombinations (inside Settings; pieces already held are skipped, since the
    // record then already holds the project's own pieces) and Author (anywhere) are
    // taken. Element and
    // attribute names are compared without regard to case; texts are decoded. Answers
    // whether the element was taken here; malformed attributes leave values unchanged.
    // Settings, AuthorData and ExportVideoProfile are not taken here.
    bool ReadElement(const char* name, int argc, const char* const* argv, bool insideSettings, bool allValues);

    // After a load: LoadingScreenResource, LoadingScreenResource2 and ExeIconResource
    // follow the renumbering of the resources (0 stays 0; an id the load did not renumber
    // keeps its value with the load's offset added).
    void TranslateResourceIds(const LoadContext& context);

    // Settings texts as written and as read: & < > " ' to and from their entities.
    static std::string EncodeText(const std::string& text);
    static std::string DecodeText(const char* text);

private:
    // Everything SetDefaults resets.
    struct Values {
#define ORV_SETTINGS_MEMBER(Type, Name, Default) Type m_##Name = Default;
        ORV_SETTINGS_VALUES(ORV_SETTINGS_MEMBER)
#undef ORV_SETTINGS_MEMBER
        GridGuideSettings m_gridGuide;
        ArtnetSettings m_artnet;
        VideoInSettings m_videoIn;
        VrSettings m_vr;
        AudioSettings m_audio;
        TrackerSettings m_tracker;
        std::vector<std::string> m_authors;
    };

    Values m_values;
    KinectSettings m_kinect;
    Kinect2Settings m_kinect2;
    Kinect4Settings m_kinect4;
    RealsenseSettings m_realsense;
    SpoutSettings m_spout;
    std::vector<int32_t> m_progRes;
    ExportVideoProfile m_exportProfile;
    ExportVideoProfile m_secondExportProfile;
};

} // namespace Orvane::FXBase
