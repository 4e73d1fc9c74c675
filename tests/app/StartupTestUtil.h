#pragma once
// Helpers of the start-up tests: project texts, archives (plain and appended to a copy of
// an executable), a render device that draws nothing and records what it is asked, fake
// sound lists, and a client that exposes its state and adds the test factory.
#include "Core/Math/Colour.h"
#include "Core/Math/Vector.h"
#include "Core/Renderer/BaseDrawContext.h"
#include "Core/Renderer/BaseRenderDevice.h"
#include "Core/Renderer/BaseTexture.h"
#include "FXBase/Application/FactoryManager.h"
#include "FXBase/Sound/SoundDevice.h"
#include "app/Client.h"

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace Orvane::FXApplication::Testing {

// The test's own archive password; never the build's.
constexpr const char* kPassword = "tiger-lantern-42";
// The name under which the test factory offers its render device.
constexpr const char* kTestPluginName = "Test Render Plug-in";
// A node class of the test factory that records the layer-change events it receives.
constexpr const char* kLayerEventNode = "7E57C0DE-0000-4000-8000-0000000000A5";

struct ProjectOptions {
    std::string title = "Start-up Test";
    std::string pluginName = kTestPluginName;
    bool fadeLoader = false;
    std::string shaderCombinations;
    std::string tableFile = "table.csv";
    // Scene and layer names; every layer holds one recording node, the first layer also a
    // parent with a child node.
    std::vector<std::vector<std::string>> scenes = {{"A", "B"}, {"C"}};
};

std::string MakeProject(const ProjectOptions& options);

// A zip with the script (and a NUL) as "Orvane.script" and the extra entries; encrypted
// with the password when it is not empty.
struct ArchiveEntry {
    std::string name;
    std::string data;
};
bool WriteArchive(const std::string& path, const std::string& password, const std::string& script,
                  const std::vector<ArchiveEntry>& extra);

std::string ReadFile(const std::string& path);
// The "executable" of a test run, in the system's path form: SetTestOwnPath chooses it and
// TestOwnPath, installed with SetOwnPathFunction, answers it.
void SetTestOwnPath(const std::string& path);
std::string TestOwnPath();
bool WriteFile(const std::string& path, const std::string& data);

// ---- a render device without a GPU -----------------------------------------------------------

class FakeTexture : public Core::BaseTexture {
public:
    int32_t GetTextureType() const override { return kTexture2D; }
    bool OnLostDevice() override { return true; }
    bool OnResetDevice() override { return true; }
};

struct DrawCall {
    enum Kind { kRect, kTexture } kind;
    Core::Vector2 min;
    Core::Vector2 max;
    Core::Colour colour;
    Core::BaseTexture* texture = nullptr;
};

class RecordingDrawContext : public Core::BaseDrawContext {
public:
    ~RecordingDrawContext() override;
    void RenderRect(const Core::Vector2& min, const Core::Vector2& max, const Core::Colour& colour) override
    {
        m_calls.push_back({DrawCall::kRect, min, max, colour, nullptr});
    }
    void RenderRectAtDepth(const Core::Vector3&, const Core::Vector2&, const Core::Colour&) override {}
    void RenderLines(const Core::Vector2*, uint32_t, const Core::Colour&) override {}
    void RenderThickPolyline(const Core::Vector2*, uint32_t, const Core::Colour&, float) override {}
    void RenderPolygon(const Core::Vector2*, uint32_t, const Core::Colour&) override {}
    void RenderText(const char*, float, const char*, const Core::Vector2&, float, const Core::Colour&,
                    float) override
    {
    }
    int32_t GetTextWidth(const char*, float, const char*) override { return 0; }
    void RenderLines3D(const Core::Vector3*, uint32_t, const Core::Colour&) override {}
    Core::BaseTexture* FindTexture(const char*) override { return nullptr; }
    Core::BaseTexture* FindTextureById(int32_t) override { return nullptr; }
    Core::BaseTexture* CreateTexture(int32_t id, const char* name, const uint8_t* pixels, uint32_t width,
                                     uint32_t height, uint32_t bitsPerPixel) override;
    void RenderTextureRegion(Core::BaseTexture* texture, const Core::Vector2& min, const Core::Vector2& max,
                             const Core::Vector2&, const Core::Vector2&, const Core::Colour& colour, int32_t) override
    {
        m_calls.push_back({DrawCall::kTexture, min, max, colour, texture});
    }
    void RenderTextureRegionMasked(Core::BaseTexture*, Core::BaseTexture*, const Core::Vector2&, const Core::Vector2&,
                                   const Core::Vector2&, const Core::Vector2&, const Core::Colour&, int32_t) override
    {
    }

    std::vector<DrawCall> m_calls;
    // Name, size and bits of every texture made; the context keeps one reference of each.
    struct Made {
        std::string name;
        uint32_t width;
        uint32_t height;
        uint32_t bits;
    };
    std::vector<Made> m_made;
    std::vector<Core::BaseTexture*> m_textures;
};

class FakeDevice : public Core::BaseRenderDevice {
public:
    FakeDevice();
    ~FakeDevice() override;

    bool Create(const Core::RenderDeviceSettings& settings, const Core::DynamicArray<Core::Window*>& windows) override;
    bool BeginFrame() override
    {
        ++m_begins;
        return true;
    }
    bool EndFrame() override
    {
        ++m_ends;
        return true;
    }
    bool Present(int32_t) override
    {
        ++m_presents;
        return true;
    }
    void ClearRenderTargetCache() override { ++m_cacheClears; }
    // Records the vertical-blank count and the time of each present.
    bool PresentFeeds(Core::OutputFeedManager* feeds, int32_t syncInterval) override;
    // Switches the first window between its style and full screen, as the real device does.
    bool ToggleFullscreen() override;
    void DrawStatistics(const char* const*, int32_t) override {}
    void UpdateFrameTiming() override {}
    void EnableReadback(uint32_t, uint32_t) override {}
    void DisableReadback() override {}
    void SetViewportRect(uint32_t x, uint32_t y, uint32_t width, uint32_t height) override;
    void GetViewportRect(int32_t& x, int32_t& y, int32_t& width, int32_t& height) override;
    bool EnumDevices(Core::DynamicArray<Core::AdapterInfo>* adapters) override;
    Core::BaseDrawContext* GetDrawContext() override { return m_context; }
    void ResizeOutputTargets(uint32_t width, uint32_t height) override;
    void PrecompileShaderVariants(const char* text) override { m_variantTexts.push_back(text ? text : ""); }

    // What the next device made by the test factory does.
    static bool s_createSucceeds;
    static FakeDevice* s_last;

    RecordingDrawContext* m_context = nullptr;
    int32_t m_viewport[4] = {0, 0, 1920, 1080};
    uint32_t m_renderSize[2] = {0, 0};
    int32_t m_begins = 0;
    int32_t m_ends = 0;
    int32_t m_presents = 0;
    bool m_createSucceeds = true;
    int32_t m_creates = 0;
    Core::RenderDeviceSettings m_created;
    std::vector<std::string> m_variantTexts;
    Core::OutputFeedManager* m_lastFeeds = nullptr;
    int32_t m_cacheClears = 0;
    // Of every fake device, so that a test can read them after the shutdown; tests reset
    // them.
    static std::vector<int32_t> s_presentIntervals;
    static std::vector<std::chrono::steady_clock::time_point> s_presentTimes;
    static int32_t s_toggles;
};

Core::BaseRenderDevice* CreateFakeDevice();

// ---- sound lists of the test's choosing -------------------------------------------------------

class FakeSoundDevice : public FXBase::SoundDevice {
public:
    bool EnumDevices(std::vector<DeviceEntry>& devices) override;
    bool EnumAsioDevices(std::vector<DeviceEntry>& devices) override;
    std::vector<std::string> EnumCaptureEndpoints() override { return s_captures; }

    static std::vector<std::string> s_outputs;
    static std::vector<std::string> s_asio;
    static std::vector<std::string> s_captures;
    // The arguments of the last opening.
    static int32_t s_output;
    static int32_t s_asioDevice;
    static int32_t s_capture;

protected:
    bool OpenOutput(int32_t device, int32_t frequency, uint32_t flags, Platform::WindowHandle window,
                    int32_t asioDevice, int32_t captureDevice, std::string& name, float& latency) override;
};

// ---- the client ---------------------------------------------------------------------------------

class TestClient : public Ryllic::Client {
public:
    TestClient();
    ~TestClient() override;

    // The base's opening, then the test factory: a render-device creator named
    // kTestPluginName (when asked for) and the recording node class.
    bool OpenProject() override;
    int32_t Run() override { return 0; }

    bool m_addTestFactory = true;
    bool m_fakeSound = true;

    using Application::m_factoryManager;
    using Application::m_launchSettings;
    using Application::m_loaderOverlays;
    using Application::m_renderDevice;
    using Application::m_settings;

    // "node:layer" of every layer-change event the recording nodes received, in order.
    static std::vector<std::string> s_layerEvents;
    // The input events the first layer's recording node received, in order: "key <code>",
    // "mouse <x> <y> <left> <right> <wheel> <px> <py> <dx> <dy>", "touch <w> <h> <mods>",
    // "time <frame>", "state <state>".
    static std::vector<std::string> s_inputEvents;

protected:
    FXBase::SoundDevice* MakeSoundDevice() override;
};

} // namespace Orvane::FXApplication::Testing
