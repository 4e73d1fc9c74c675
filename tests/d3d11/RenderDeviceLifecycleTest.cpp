// Loss and reset, output size changes, full screen, shutdown and the extra swap chains.
#include "LogCapture.h"
#include "RenderDeviceTestSupport.h"

#include "Core/Math/Colour.h"
#include "Core/Renderer/RenderDeviceListener.h"
#include "d3d11/DepthStencil.h"
#include "d3d11/RenderTargetStack.h"

namespace Orvane::Test {

namespace {

// A display of a given render size whose runtime starts; it counts the device's calls.
class FakeHMD : public Core::BaseHMD {
public:
    FakeHMD(int32_t width, int32_t height, int* counters) : m_counters(counters)
    {
        m_renderWidth = width;
        m_renderHeight = height;
    }
    void BeginFrame() override { ++m_counters[0]; }
    bool Initialise() override { return true; }
    bool Open() override { return true; }
    void Shutdown() override { ++m_counters[1]; }
    bool SubmitFrame(Core::BaseTexture* frame) override
    {
        ++m_counters[2];
        return frame != nullptr;
    }
    void EndFrame() override { ++m_counters[3]; }

private:
    int* m_counters;
};

class FailingListener : public Core::RenderDeviceListener {
public:
    explicit FailingListener(bool fail) : m_fail(fail) {}
    bool OnLostDevice() override { return !m_fail; }
    bool OnResetDevice() override { return !m_fail; }

private:
    bool m_fail;
};

} // namespace

using RenderDeviceLifecycleTest = CreatedDeviceTest;

TEST_F(RenderDeviceLifecycleTest, ResetClampsAndResizesTheBackBuffers)
{
    ASSERT_TRUE(CreateDevice(1, 32, 32));
    LogCapture cap;
    EXPECT_FALSE(m_device->Reset(0, 768, nullptr));
    ASSERT_EQ(cap.Records().size(), 1u);
    EXPECT_EQ(cap.Records()[0].text, "Reset of D3D11 Device to size 0 x 768 requested, ignored.");
    EXPECT_EQ(m_device->GetSettings().width, 32);

    cap.Clear();
    EXPECT_TRUE(m_device->Reset(100000, 3, nullptr));
    EXPECT_TRUE(cap.Contains("Resetting D3D11 Device to size 16384 x 4"));
    EXPECT_EQ(m_device->GetSettings().width, 16384);
    EXPECT_EQ(m_device->GetSettings().height, 4);
    EXPECT_EQ(SwapChainAt(0)->GetBackBuffer()->GetWidth(), 16384u);
    EXPECT_EQ(SwapChainAt(0)->GetBackBuffer()->GetHeight(), 4u);
    EXPECT_EQ(m_device->GetOutputTarget()->GetWidth(), 16384u);

    // Back buffers are let go of around the resize, so a reset of a live swap chain works.
    cap.Clear();
    EXPECT_TRUE(m_device->Reset(48, 40, nullptr));
    EXPECT_FALSE(cap.Contains("unable to reset d3d-device"));
    EXPECT_EQ(SwapChainAt(0)->GetBackBuffer()->GetWidth(), 48u);
    EXPECT_EQ(SwapChainAt(0)->GetDesc().BufferDesc.Height, 40u);
    EXPECT_EQ(m_device->GetOutputDepth()->GetWidth(), 48u);
    int32_t x, y, w, h;
    m_device->GetViewportRect(x, y, w, h);
    EXPECT_EQ(w, 48);
    EXPECT_EQ(h, 40);
}

TEST_F(RenderDeviceLifecycleTest, ResetFromWindowTakesTheWindowSize)
{
    Core::RenderDeviceSettings settings;
    settings.resetFromWindow = 1;
    ASSERT_TRUE(CreateDevice(1, 24, 20, settings));
    EXPECT_TRUE(m_device->Reset(100, 50, m_windows[0]->GetHandle()));
    EXPECT_EQ(SwapChainAt(0)->GetBackBuffer()->GetWidth(), 24u);
    EXPECT_EQ(SwapChainAt(0)->GetBackBuffer()->GetHeight(), 20u);
    EXPECT_EQ(m_device->GetOutputTarget()->GetWidth(), 100u);
}

TEST_F(RenderDeviceLifecycleTest, HeadMountedDisplaySetsTheRenderSize)
{
    int counters[4] = {};
    D3D11::GetRenderDeviceServices().makeHMD = [&counters](int32_t) -> Core::BaseHMD* {
        return new FakeHMD(2160, 1200, counters);
    };
    ASSERT_TRUE(CreateDevice(1, 64, 32));
    ASSERT_EQ(m_device->CreateHMD(0), 0);
    EXPECT_EQ(m_device->GetOutputTarget()->GetWidth(), 2160u);
    EXPECT_TRUE(m_device->Reset(1920, 1080, nullptr));
    EXPECT_EQ(SwapChainAt(0)->GetBackBuffer()->GetWidth(), 1920u);
    EXPECT_EQ(SwapChainAt(0)->GetBackBuffer()->GetHeight(), 1080u);
    EXPECT_EQ(m_device->GetOutputTarget()->GetWidth(), 2160u);
    EXPECT_EQ(m_device->GetOutputTarget()->GetHeight(), 1200u);
    EXPECT_EQ(m_device->GetSettings().width, 2160);
    int32_t x, y, w, h;
    m_device->GetViewportRect(x, y, w, h);
    EXPECT_EQ(w, 2160);
    EXPECT_EQ(h, 1200);

    // The frame goes to the display, which is stepped and told of the frame's end.
    ASSERT_TRUE(m_device->BeginFrame());
    ASSERT_TRUE(m_device->EndFrame());
    ASSERT_TRUE(m_device->Present(0));
    EXPECT_EQ(counters[0], 1);
    EXPECT_EQ(counters[2], 1);
    EXPECT_EQ(counters[3], 1);

    EXPECT_EQ(m_device->CreateHMD(1), 0) << "a display exists already";
    EXPECT_TRUE(m_device->DestroyHMD());
    EXPECT_EQ(counters[1], 1);
    EXPECT_EQ(m_device->GetHMD(), nullptr);
    EXPECT_EQ(m_device->GetOutputTarget()->GetWidth(), 2160u) << "the reset keeps the settings size";
}

TEST_F(RenderDeviceLifecycleTest, ToggleFullscreenTwiceRestoresWindowsAndSwapChains)
{
    ASSERT_TRUE(CreateDevice(1, 32, 32));
    Gpu::SwapChain* swapChain = SwapChainAt(0)->GetSwapChain();
    bool fullscreen = true;
    swapChain->GetFullscreenState(&fullscreen, nullptr);
    ASSERT_FALSE(fullscreen);
    LogCapture cap;
    ASSERT_TRUE(m_device->ToggleFullscreen());
    EXPECT_TRUE(cap.Contains("toggle fullscreen"));
    EXPECT_TRUE(m_windows[0]->IsFullscreen());
    swapChain->GetFullscreenState(&fullscreen, nullptr);
    EXPECT_TRUE(fullscreen);
    EXPECT_NE(SwapChainAt(0)->GetBackBuffer(), nullptr);
    ASSERT_TRUE(m_device->ToggleFullscreen());
    EXPECT_FALSE(m_windows[0]->IsFullscreen());
    swapChain->GetFullscreenState(&fullscreen, nullptr);
    EXPECT_FALSE(fullscreen);
    EXPECT_NE(SwapChainAt(0)->GetBackBuffer(), nullptr);
}

TEST_F(RenderDeviceLifecycleTest, FullscreenSettingAndASecondCreate)
{
    Core::RenderDeviceSettings settings;
    settings.fullscreen = 1;
    ASSERT_TRUE(CreateDevice(1, 16, 16, settings));
    EXPECT_TRUE(m_windows[0]->IsFullscreen());
    bool fullscreen = false;
    SwapChainAt(0)->GetSwapChain()->GetFullscreenState(&fullscreen, nullptr);
    EXPECT_TRUE(fullscreen);

    // A second Create takes the new windows, adds their swap chains and rebuilds the
    // drawing objects and output targets at the new size.
    ASSERT_TRUE(CreateDevice(1, 24, 24));
    EXPECT_EQ(m_device->GetWindows().GetCount(), 1u);
    EXPECT_EQ(m_device->GetSwapChains().GetCount(), 2u);
    EXPECT_EQ(m_device->GetOutputTarget()->GetWidth(), 24u);
    ASSERT_TRUE(m_device->BeginFrame());
    ASSERT_TRUE(m_device->EndFrame());
}

TEST_F(RenderDeviceLifecycleTest, LossAndResetTellListenersAndRebuildBackBuffers)
{
    ASSERT_TRUE(CreateDevice(1, 16, 16));
    ASSERT_TRUE(m_device->BeginFrame());
    ASSERT_TRUE(m_device->EndFrame());
    ASSERT_TRUE(m_device->OnLostDevice());
    EXPECT_EQ(SwapChainAt(0)->GetBackBuffer(), nullptr);
    ASSERT_TRUE(m_device->OnResetDevice());
    EXPECT_NE(SwapChainAt(0)->GetBackBuffer(), nullptr);
    EXPECT_EQ(m_device->GetFrameQueryCount(), 0);

    FailingListener failing(true);
    m_device->AddListener(&failing);
    EXPECT_FALSE(m_device->OnLostDevice());
    EXPECT_NE(SwapChainAt(0)->GetBackBuffer(), nullptr) << "back buffers kept when a listener fails";
    EXPECT_FALSE(m_device->OnResetDevice());
    LogCapture cap;
    EXPECT_FALSE(m_device->ToggleFullscreen());
    EXPECT_TRUE(cap.Contains("unable to release device resources"));
    m_device->RemoveListener(&failing);
}

TEST_F(RenderDeviceLifecycleTest, DestroyingTheDeviceWithALiveTextureWarnsAndCompletes)
{
    ASSERT_TRUE(CreateDevice(1, 16, 16));
    auto* texture = new D3D11::Texture();
    ASSERT_TRUE(texture->Create(4, 4, 1, 28, false, nullptr, 0, 0, false, 0));
    LogCapture cap;
    delete m_device;
    m_device = nullptr;
    const std::vector<LogRecord> records = cap.Records();
    int warning = -1;
    int assertion = -1;
    int completed = -1;
    for (size_t i = 0; i < records.size(); ++i) {
        if (records[i].text == "Not all render device listeners were removed." && records[i].level == 1)
            warning = static_cast<int>(i);
        if (records[i].expression == "m_listeners.size() == 0" &&
            records[i].text == "not all listeners removed (possible memleak)" && records[i].level == 2)
            assertion = static_cast<int>(i);
        if (records[i].text == "RenderDevice.Close Completed.")
            completed = static_cast<int>(i);
    }
    EXPECT_GE(warning, 0);
    EXPECT_GT(assertion, warning);
    EXPECT_GT(completed, assertion);
    EXPECT_EQ(D3D11::RenderDevice::GetD3D11Instance(), nullptr);
    texture->Release();
}

// ---- swap chains ----------------------------------------------------------------------------

TEST_F(RenderDeviceLifecycleTest, SecondarySwapChainFollowsTheClientArea)
{
    ASSERT_TRUE(CreateDevice(1, 16, 16));
    LogCapture cap;
    Core::BaseSwapChain* made = m_device->CreateSwapChain(MakeWindow(10, 2000));
    ASSERT_NE(made, nullptr);
    auto* swapChain = static_cast<D3D11::SwapChain*>(made);
    EXPECT_TRUE(swapChain->IsSecondary());
    EXPECT_EQ(swapChain->GetDesc().BufferDesc.Width, 16u);
    EXPECT_EQ(swapChain->GetDesc().BufferDesc.Height, 2000u);
    EXPECT_EQ(swapChain->GetDesc().SampleDesc.Count, 4u);
    EXPECT_EQ(swapChain->GetDesc().BufferCount, 3u);
    EXPECT_EQ(swapChain->GetBackBuffer()->GetHeight(), 2000u);
    for (const char* text : {"Creating swap chain: 16 x 2000", "Swap chain create result: 0", "Swap chain created.",
                             "Swap chain back buffer created."})
        EXPECT_TRUE(cap.Contains(text)) << text;
    EXPECT_EQ(m_device->GetSwapChains().GetCount(), 2u);
    EXPECT_EQ(m_device->CreateSwapChain(nullptr), nullptr);
}

TEST_F(RenderDeviceLifecycleTest, SwapChainResizeClampsAndSkipsTheCurrentSize)
{
    ASSERT_TRUE(CreateDevice(1, 32, 32));
    D3D11::SwapChain* swapChain = SwapChainAt(0);
    LogCapture cap;
    EXPECT_FALSE(swapChain->ResizeBuffers(32, 32));
    EXPECT_TRUE(cap.Records().empty());
    EXPECT_TRUE(swapChain->ResizeBuffers(8, 40));
    EXPECT_TRUE(cap.Contains("SwapChain : Resize to 16 x 40"));
    EXPECT_EQ(swapChain->GetBackBuffer()->GetWidth(), 16u);
    EXPECT_EQ(swapChain->GetBackBuffer()->GetHeight(), 40u);
}

TEST_F(RenderDeviceLifecycleTest, PresentResultsAreNamedOrPassedOn)
{
    ASSERT_TRUE(CreateDevice(1, 16, 16));
    D3D11::SwapChain* swapChain = SwapChainAt(0);
    struct Case {
        Gpu::Result result;
        bool presented;
        const char* logged;
    };
    const Case cases[] = {
        {Gpu::DXGI_ERROR_DEVICE_HUNG, false, "device lost: result=-2005270522 (DXGI_ERROR_DEVICE_HUNG)"},
        {Gpu::DXGI_ERROR_DEVICE_REMOVED, false, "device lost: result=-2005270523 (DXGI_ERROR_DEVICE_REMOVED)"},
        {Gpu::DXGI_ERROR_INVALID_CALL, false, "device lost: result=-2005270527 (DXGI_ERROR_INVALID_CALL)"},
        {Gpu::DXGI_STATUS_OCCLUDED, true, nullptr},
        {Gpu::E_FAIL, true, "present result=-2147467259"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.result);
        swapChain->GetSwapChain()->ForcePresentResult(c.result);
        LogCapture cap;
        EXPECT_EQ(swapChain->Present(0), c.presented);
        if (c.logged) {
            ASSERT_EQ(cap.Records().size(), 1u);
            EXPECT_EQ(cap.Records()[0].text, c.logged);
        } else {
            EXPECT_TRUE(cap.Records().empty());
        }
    }
    EXPECT_STREQ(D3D11::GetDXGIErrorName(Gpu::DXGI_ERROR_DEVICE_RESET), "DXGI_ERROR_DEVICE_RESET");
    EXPECT_STREQ(D3D11::GetDXGIErrorName(Gpu::DXGI_ERROR_DRIVER_INTERNAL_ERROR), "DXGI_ERROR_DRIVER_INTERNAL_ERROR");
    EXPECT_STREQ(D3D11::GetDXGIErrorName(Gpu::E_FAIL), "Unknown");

    // A failed present loses the device: the frame cycle stops until it is rebuilt.
    swapChain->GetSwapChain()->ForcePresentResult(Gpu::DXGI_ERROR_DEVICE_HUNG);
    ASSERT_TRUE(m_device->BeginFrame());
    ASSERT_TRUE(m_device->EndFrame());
    LogCapture cap;
    EXPECT_FALSE(m_device->Present(0));
    EXPECT_TRUE(cap.Contains("device lost"));
    EXPECT_TRUE(m_device->IsDeviceLost());
    m_device->BeginFrame();
    EXPECT_FALSE(m_device->EndFrame());
    EXPECT_TRUE(m_device->IsInFrame());
    cap.Clear();
    m_device->BeginFrame();
    EXPECT_TRUE(cap.Contains("Already began frame."));
    swapChain->GetSwapChain()->ForcePresentResult(Gpu::S_OK);
}

TEST_F(RenderDeviceLifecycleTest, SwapChainFramesRunOutsideTheMainFrame)
{
    ASSERT_TRUE(CreateDevice(1, 16, 16));
    Core::BaseSwapChain* secondary = m_device->CreateSwapChain(MakeWindow(20, 20));
    ASSERT_NE(secondary, nullptr);
    ASSERT_TRUE(m_device->BeginFrame());
    LogCapture cap;
    EXPECT_FALSE(m_device->BeginSwapChainFrame(secondary));
    EXPECT_TRUE(cap.Contains("Already began frame"));
    ASSERT_TRUE(m_device->EndFrame());

    ASSERT_TRUE(m_device->BeginSwapChainFrame(secondary));
    EXPECT_TRUE(m_device->IsInFrame());
    auto* swapChain = static_cast<D3D11::SwapChain*>(secondary);
    EXPECT_EQ(m_device->GetRenderTargetStack().GetRenderTarget(0), swapChain->GetBackBuffer());
    m_device->ClearRenderTarget(Core::Colour(0.0f, 0.0f, 1.0f, 1.0f));
    m_device->EndSwapChainFrame(secondary);
    EXPECT_FALSE(m_device->IsInFrame());
    EXPECT_EQ(m_device->GetRenderTargetStack().GetDepth(), 0u);
    EXPECT_FALSE(m_device->BeginSwapChainFrame(nullptr));
}

TEST_F(RenderDeviceLifecycleTest, DestroySwapChainReleasesOnlyTheListReference)
{
    ASSERT_TRUE(CreateDevice(1, 16, 16));
    Gpu::SwapChainDesc desc;
    auto* stranger = new D3D11::SwapChain(nullptr, desc, nullptr, nullptr, true);
    m_device->DestroySwapChain(stranger);
    EXPECT_EQ(m_device->GetSwapChains().GetCount(), 1u);
    stranger->Release();

    Core::BaseSwapChain* first = m_device->CreateSwapChain(MakeWindow(16, 16));
    Core::BaseSwapChain* second = m_device->CreateSwapChain(MakeWindow(16, 16));
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    first->AddRef(); // a holder of its own
    m_device->DestroySwapChain(first);
    ASSERT_EQ(m_device->GetSwapChains().GetCount(), 2u);
    EXPECT_EQ(*m_device->GetSwapChains().At(1), second) << "the others keep their order";
    EXPECT_EQ(first->GetRefCount(), 1u);
    m_device->DestroySwapChain(first); // no longer listed: nothing
    EXPECT_EQ(first->GetRefCount(), 1u);
    first->Release();
}

} // namespace Orvane::Test
