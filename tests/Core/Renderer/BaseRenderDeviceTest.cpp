#include "Core/Renderer/BaseRenderDevice.h"

#include "Core/Renderer/BaseSwapChain.h"
#include "Core/Renderer/RenderDeviceListener.h"
#include "Core/System/Window.h"

#include "LogCapture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Orvane::Core {
namespace {

struct Viewport {
    uint32_t x, y, width, height;
    bool operator==(const Viewport& o) const
    {
        return x == o.x && y == o.y && width == o.width && height == o.height;
    }
};

// The base with its pure slots filled in; records the viewports it is given.
class TestDevice : public BaseRenderDevice {
public:
    void ClearRenderTargetCache() override {}
    void DrawStatistics(const char* const*, int32_t) override {}
    void UpdateFrameTiming() override {}
    void EnableReadback(uint32_t, uint32_t) override {}
    void DisableReadback() override {}
    void SetViewportRect(uint32_t x, uint32_t y, uint32_t width, uint32_t height) override
    {
        viewports.push_back({x, y, width, height});
    }
    bool Present(int32_t syncInterval) override
    {
        presented.push_back(syncInterval);
        return presentAnswer;
    }

    void SetRenderSize(int32_t width, int32_t height, int32_t preset)
    {
        m_settings.width = width;
        m_settings.height = height;
        m_settings.aspectPreset = preset;
    }

    std::vector<Viewport> viewports;
    std::vector<int32_t> presented;
    bool presentAnswer = true;
};

std::string g_calls;

struct NamedListener : RenderDeviceListener {
    NamedListener(char name, bool failLoss = false) : m_name(name), m_failLoss(failLoss) {}
    bool OnLostDevice() override
    {
        g_calls += m_name;
        return !m_failLoss;
    }
    bool OnResetDevice() override
    {
        g_calls += static_cast<char>(m_name - 'A' + 'a');
        return true;
    }
    char m_name;
    bool m_failLoss;
};

TEST(BaseRenderDeviceTest, IsTheSingletonForItsLifetime)
{
    EXPECT_EQ(BaseRenderDevice::GetInstance(), nullptr);
    {
        TestDevice device;
        EXPECT_EQ(BaseRenderDevice::GetInstance(), &device);
        const RenderDeviceSettings& s = device.GetSettings();
        EXPECT_EQ(s.width, 640);
        EXPECT_EQ(s.height, 480);
        EXPECT_EQ(s.reserved3, 3);
        int32_t x = -1, y = -1, w = 0, h = 0;
        device.GetViewportRect(x, y, w, h);
        EXPECT_EQ(x, 0);
        EXPECT_EQ(y, 0);
        EXPECT_EQ(w, 640);
        EXPECT_EQ(h, 480);
    }
    EXPECT_EQ(BaseRenderDevice::GetInstance(), nullptr);
}

TEST(BaseRenderDeviceTest, ShaderCacheFolderIsEmptyUntilSet)
{
    TestDevice device;
    EXPECT_EQ(device.GetShaderCacheFolder(), "");
    device.SetShaderCacheFolder("C:\\cache");
    EXPECT_EQ(device.GetShaderCacheFolder(), "C:\\cache");
}

TEST(BaseRenderDeviceTest, LossRunsBackwardsAndResetForwardsStoppingAtAFailure)
{
    TestDevice device;
    NamedListener a('A'), b('B'), c('C');
    ASSERT_TRUE(device.AddListener(&a));
    ASSERT_TRUE(device.AddListener(&b));
    ASSERT_TRUE(device.AddListener(&c));

    g_calls.clear();
    Orvane::Test::LogCapture cap;
    EXPECT_TRUE(device.OnLostDevice());
    EXPECT_TRUE(cap.Contains("lost renderdevice"));
    EXPECT_TRUE(device.OnResetDevice());
    EXPECT_EQ(g_calls, "CBAabc");

    // B fails on loss: A is spared.
    b.m_failLoss = true;
    g_calls.clear();
    EXPECT_FALSE(device.OnLostDevice());
    EXPECT_EQ(g_calls, "CB");
}

TEST(BaseRenderDeviceTest, EmptyListStillLogsLossAndNullListenersAreRefused)
{
    TestDevice device;
    Orvane::Test::LogCapture cap;
    EXPECT_TRUE(device.OnLostDevice());
    EXPECT_TRUE(device.OnResetDevice());
    EXPECT_FALSE(device.AddListener(nullptr));
    const auto records = cap.Records();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].text, "lost renderdevice");
    EXPECT_EQ(records[1].level, 2);
    EXPECT_EQ(records[1].expression, "listener != 0");
    EXPECT_EQ(records[1].text, "invalid listener ptr");
    EXPECT_TRUE(device.GetListeners().empty());
}

TEST(BaseRenderDeviceTest, RemoveListenerTakesTheFirstEqualEntry)
{
    TestDevice device;
    NamedListener a('A'), b('B');
    device.AddListener(&a);
    device.AddListener(&b);
    device.AddListener(&a);
    EXPECT_TRUE(device.RemoveListener(&a));
    ASSERT_EQ(device.GetListeners().size(), 2u);
    EXPECT_EQ(device.GetListeners()[0], &b);
    EXPECT_EQ(device.GetListeners()[1], &a);
    EXPECT_TRUE(device.RemoveListener(&a));
    EXPECT_FALSE(device.RemoveListener(&a));
}

TEST(BaseRenderDeviceTest, AspectViewportsFitThePresetIntoTheRenderSize)
{
    struct Case {
        int32_t width, height, preset;
        Viewport expected;
    };
    const Case cases[] = {
        {1920, 1080, 0, {240, 0, 1440, 1080}},
        {1920, 1200, 1, {0, 60, 1920, 1080}},
        {1920, 1080, 12, {0, 0, 1920, 1080}},
        {1920, 1080, 11, {420, 0, 1080, 1080}},
        {1920, 1080, 99, {0, 0, 1920, 1080}},    // unknown presets are 16:9
        {1000, 1000, -1, {0, 219, 1000, 562}},   // 16:9, heights truncated
        {1920, 1080, 6, {656, 0, 607, 1080}},     // 9:16 portrait
        {0, 1080, 12, {0, 0, 0, 0}},             // no width: an empty viewport
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + " preset " + std::to_string(c.preset));
        TestDevice device;
        device.SetRenderSize(c.width, c.height, c.preset);
        device.SetAspectViewport();
        ASSERT_EQ(device.viewports.size(), 1u);
        const Viewport& v = device.viewports[0];
        EXPECT_EQ(v.width, c.expected.width);
        EXPECT_EQ(v.height, c.expected.height);
        EXPECT_EQ(v.x, c.expected.x);
        EXPECT_EQ(v.y, c.expected.y);
    }
}

TEST(BaseRenderDeviceTest, ViewportFromRectClampsNegativeValues)
{
    TestDevice device;
    device.SetViewportFromRect(-10, 5, 100, 50);
    device.SetViewportFromRect(30, 40, 20, 10);
    ASSERT_EQ(device.viewports.size(), 2u);
    EXPECT_TRUE((device.viewports[0] == Viewport{0, 5, 110, 45}));
    EXPECT_TRUE((device.viewports[1] == Viewport{30, 40, 0, 0}));
}

TEST(BaseRenderDeviceTest, PresentFeedsWarnsAndPresents)
{
    TestDevice device;
    device.presentAnswer = false;
    for (int i = 0; i < 2; ++i) {
        Orvane::Test::LogCapture cap;
        EXPECT_FALSE(device.PresentFeeds(nullptr, 1));
        const auto records = cap.Records();
        ASSERT_EQ(records.size(), 1u);
        EXPECT_EQ(records[0].level, 1);
        EXPECT_EQ(records[0].text, "No implementation of PresentFeeds() - falling back to Present()");
    }
    EXPECT_EQ(device.presented, (std::vector<int32_t>{1, 1}));
}

TEST(BaseRenderDeviceTest, CreateHoldsTheWindowsUntilClose)
{
    TestDevice device;
    DynamicArray<Window*> none;
    {
        Orvane::Test::LogCapture cap;
        EXPECT_FALSE(device.Create(RenderDeviceSettings(), none));
        const auto records = cap.Records();
        ASSERT_EQ(records.size(), 1u);
        EXPECT_EQ(records[0].level, 2);
        EXPECT_EQ(records[0].expression, "windows.size()");
        EXPECT_EQ(records[0].text, "invalid window");
    }

    auto* window = new Window();
    ASSERT_TRUE(window->Create(64, 48, "out", 1, 0, 0));
    window->SetPosition(10, 20);
    DynamicArray<Window*> windows;
    windows.PushBack(window);
    RenderDeviceSettings settings;
    settings.width = 320;
    settings.fullscreen = 1;
    ASSERT_TRUE(device.Create(settings, windows));
    EXPECT_EQ(window->GetRefCount(), 2u);
    EXPECT_EQ(device.GetSettings().width, 320);
    EXPECT_TRUE(window->IsFullscreen());
    // A second creation replaces the windows rather than adding to them.
    ASSERT_TRUE(device.Create(settings, windows));
    EXPECT_EQ(window->GetRefCount(), 2u);
    EXPECT_EQ(device.GetWindows().GetCount(), 1u);

    Orvane::Test::LogCapture cap;
    device.Close();
    EXPECT_TRUE(cap.Contains("BaseRenderDevice.Close"));
    EXPECT_EQ(window->GetRefCount(), 1u);
    EXPECT_EQ(device.GetWindows().GetCount(), 0u);
    window->Release();
}

TEST(BaseRenderDeviceTest, SlotsAnswerTheirDefaults)
{
    TestDevice device;
    EXPECT_TRUE(device.Reset(1, 1, nullptr));
    EXPECT_FALSE(device.InitFromHostDevice(nullptr, nullptr));
    EXPECT_FALSE(device.SetHostRenderTarget(nullptr, nullptr));
    EXPECT_TRUE(device.ToggleFullscreen());
    EXPECT_TRUE(device.BeginFrame());
    EXPECT_TRUE(device.EndFrame());
    EXPECT_FALSE(device.ReadbackFrame());
    EXPECT_FALSE(device.ReadbackFrameCompressed(true));
    EXPECT_FALSE(device.SaveFrameImage("x.png", false));
    EXPECT_FALSE(device.SaveThumbnail("x.png"));
    EXPECT_FALSE(device.EnumDevices(nullptr));
    EXPECT_FALSE(device.StartKinect1());
    EXPECT_FALSE(device.StopRealsense2());
    EXPECT_FALSE(device.CreateNDIHandler());
    EXPECT_EQ(device.GetRendererType(), 0);
    EXPECT_EQ(device.GetFrameTime(), 0.0);
    EXPECT_FALSE(device.CaptureWindow(nullptr));
    EXPECT_EQ(device.CreateSwapChain(nullptr), nullptr);
    EXPECT_FALSE(device.BeginSwapChainFrame(nullptr));
    EXPECT_EQ(device.GetDrawContext(), nullptr);
    EXPECT_EQ(device.CreateHMD(0), 3);
    EXPECT_FALSE(device.DestroyHMD());
    EXPECT_FALSE(device.GetGPUTimings(nullptr));
    EXPECT_FALSE(device.IsGPUTimerEnabled());
    EXPECT_FALSE(device.HasAuxiliaryRecord());
    EXPECT_FALSE(device.HasAuxiliaryRecord2());
    EXPECT_FALSE(device.IsDeviceLost());
    EXPECT_EQ(device.GetVideoMemoryUsed(), 0u);
    EXPECT_EQ(device.GetShaderVariantList(), "");
    EXPECT_EQ(device.CreateBenchmark(), nullptr);

    BaseSwapChain* swapChain = new BaseSwapChain();
    EXPECT_EQ(swapChain->m_window, nullptr);
    EXPECT_FALSE(swapChain->IsSecondary());
    EXPECT_TRUE(swapChain->Present(1));
    swapChain->Release();
}

} // namespace
} // namespace Orvane::Core
