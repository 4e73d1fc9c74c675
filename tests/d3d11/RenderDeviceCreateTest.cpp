// Device creation: adapter listing and choice, swap chains per window, host mode.
#include "D3D11Fixture.h"
#include "LogCapture.h"
#include "RenderDeviceTestSupport.h"

#include "Core/Math/Colour.h"
#include "d3d11/DepthStencil.h"
#include "platform/window/GLContext.h"
#include "d3d11/RenderTargetCache.h"
#include "platform/gpu/View.h"

#include <algorithm>

namespace Orvane::Test {

namespace {

// Index of the first record whose text starts with the fragment, or -1.
int IndexOf(const std::vector<LogRecord>& records, const std::string& prefix, int from = 0)
{
    for (size_t i = static_cast<size_t>(from); i < records.size(); ++i)
        if (records[i].text.rfind(prefix, 0) == 0)
            return static_cast<int>(i);
    return -1;
}

} // namespace

using RenderDeviceCreateTest = CreatedDeviceTest;

TEST_F(RenderDeviceCreateTest, HeadlessCreateWithOneWindowSucceedsAndLogsItsSequence)
{
    LogCapture cap;
    ASSERT_TRUE(CreateDevice(1, 64, 48));
    const std::vector<LogRecord> records = cap.Records();
    // The creation's messages in their order.
    int at = 0;
    for (const char* step : {"Adapters:", "Found adapter: ", "Using adapter: ", "Creating DirectX device.",
                             "Creating Swap Chain : 64 x 48", "Swap Chain creation successful",
                             "Renderdevice creation completed successfully."}) {
        const int found = IndexOf(records, step, at);
        EXPECT_GE(found, at) << step;
        at = std::max(found, at);
    }
    for (const LogRecord& record : records)
        EXPECT_NE(record.level, 2) << record.expression << ": " << record.text;

    EXPECT_EQ(m_device->GetFeatureLevel(), Gpu::FEATURE_LEVEL_11_0);
    EXPECT_EQ(m_device->GetSettings().multisample, 1);
    EXPECT_FALSE(m_device->GetAdapterDisplayName().empty());
    EXPECT_EQ(m_device->GetAdapterDisplayName().substr(m_device->GetAdapterDisplayName().size() - 4), " (0)");
    ASSERT_EQ(m_device->GetSwapChains().GetCount(), 1u);
    D3D11::SwapChain* swapChain = SwapChainAt(0);
    EXPECT_FALSE(swapChain->IsSecondary());
    ASSERT_NE(swapChain->GetBackBuffer(), nullptr);
    EXPECT_EQ(swapChain->GetBackBuffer()->GetWidth(), 64u);
    EXPECT_EQ(swapChain->GetBackBuffer()->GetHeight(), 48u);
    EXPECT_EQ(swapChain->GetDesc().BufferCount, 4u);
    EXPECT_EQ(swapChain->GetDesc().BufferUsage, Gpu::DXGI_USAGE_RENDER_TARGET_OUTPUT | Gpu::DXGI_USAGE_SHADER_INPUT);
    ASSERT_NE(m_device->GetOutputTarget(), nullptr);
    ASSERT_NE(m_device->GetPresentTarget(), nullptr);
    ASSERT_NE(m_device->GetOutputDepth(), nullptr);
    EXPECT_EQ(m_device->GetOutputTarget()->GetDesc().Format, 10u);
    EXPECT_EQ(m_device->GetPresentTarget()->GetDesc().Format, 28u);
    EXPECT_EQ(m_device->GetOutputDepth()->GetWidth(), 64u);
    EXPECT_NE(m_device->GetQuad(), nullptr);
    EXPECT_NE(m_device->GetStatisticsText(), nullptr);
    EXPECT_NE(m_device->GetDrawContext(), nullptr);
    for (uint32_t i = 0; i < 8; ++i)
        EXPECT_NE(m_device->GetFrameQuery(i), nullptr);
    int32_t x, y, w, h;
    m_device->GetViewportRect(x, y, w, h);
    EXPECT_EQ(w, 64);
    EXPECT_EQ(h, 48);
    // No frame measured yet.
    EXPECT_EQ(m_device->GetFramesPerSecond(), 0.0);
    EXPECT_DOUBLE_EQ(m_device->GetFrameTime(), 100000.0);
}

TEST_F(RenderDeviceCreateTest, DriverVersionIsTheTextAfterTheGLVersionNumber)
{
    ASSERT_TRUE(CreateDevice(1, 32, 32));
    const std::string& version = Platform::GLContext::GetVersionString();
    const size_t afterNumber = version.find_first_not_of("0123456789.");
    ASSERT_NE(afterNumber, std::string::npos);
    EXPECT_EQ(m_device->GetDriverVersion(), version.substr(version.find_first_not_of(' ', afterNumber)));
}

TEST_F(RenderDeviceCreateTest, OnlyTheBasicRenderDriverListsNothingAndCreateFails)
{
    m_fake.Add("Microsoft Basic Render Driver", Gpu::FEATURE_LEVEL_11_0, 1);
    UseFakeAdapters();
    m_device = new TestRenderDevice();
    Core::DynamicArray<Core::AdapterInfo> adapters;
    EXPECT_TRUE(m_device->EnumDevices(&adapters));
    EXPECT_EQ(adapters.GetCount(), 0u);
    LogCapture cap;
    EXPECT_FALSE(CreateDevice(1, 32, 32));
    ASSERT_TRUE(cap.Contains("No DX11-compatible DirectX device found."));
    for (const LogRecord& record : cap.Records()) {
        if (record.text == "No DX11-compatible DirectX device found.") {
            EXPECT_EQ(record.level, 1);
        }
    }
    EXPECT_EQ(m_device->GetSwapChains().GetCount(), 0u);
}

TEST_F(RenderDeviceCreateTest, VendorPreferenceAndListedNamesChooseTheAdapter)
{
    m_fake.Add("NVIDIA GeForce A");
    m_fake.Add("NVIDIA Quadro B");
    m_fake.Add("AMD Radeon C");
    UseFakeAdapters();
    struct Case {
        const char* adapterName;
        const char* used;
    };
    const Case cases[] = {
        {"", "NVIDIA GeForce A (0)"},
        {"amd RADEON c (2)", "AMD Radeon C (2)"},
        {"NVIDIA QUADRO B (1)", "NVIDIA Quadro B (1)"},
        {"no such adapter (7)", "NVIDIA GeForce A (0)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.adapterName);
        delete m_device;
        m_device = nullptr;
        Core::RenderDeviceSettings settings;
        settings.adapterName = c.adapterName;
        ASSERT_TRUE(CreateDevice(1, 32, 32, settings));
        EXPECT_EQ(m_device->GetAdapterDisplayName(), c.used);
    }
}

TEST_F(RenderDeviceCreateTest, CreateNumbersAdaptersAsEnumDevicesListsThem)
{
    m_fake.Add("Old Adapter", Gpu::FEATURE_LEVEL_10_1, 1);
    m_fake.Add("Intel Graphics", Gpu::FEATURE_LEVEL_11_0, 2);
    m_fake.Add("NVIDIA GeForce", Gpu::FEATURE_LEVEL_11_0, 1);
    UseFakeAdapters();
    m_device = new TestRenderDevice();
    Core::DynamicArray<Core::AdapterInfo> adapters;
    ASSERT_TRUE(m_device->EnumDevices(&adapters));
    ASSERT_EQ(adapters.GetCount(), 2u);
    EXPECT_EQ(adapters.At(0)->name, "Intel Graphics (0)");
    EXPECT_EQ(adapters.At(0)->description, "Intel Graphics (0)");
    EXPECT_EQ(adapters.At(0)->index, 0);
    ASSERT_EQ(adapters.At(0)->outputs.GetCount(), 2u);
    EXPECT_EQ(adapters.At(0)->outputs.At(1)->deviceName, "\\\\.\\DISPLAY2");
    EXPECT_EQ(adapters.At(0)->outputs.At(1)->index, 1);
    EXPECT_EQ(adapters.At(0)->outputs.At(1)->left, 1920);
    EXPECT_EQ(adapters.At(0)->outputs.At(1)->right, 3840);
    EXPECT_EQ(adapters.At(1)->name, "NVIDIA GeForce (1)");

    // The listed name finds the listed adapter, ahead of the vendor preference.
    Core::RenderDeviceSettings settings;
    settings.adapterName = adapters.At(0)->name;
    ASSERT_TRUE(CreateDevice(1, 32, 32, settings));
    EXPECT_EQ(m_device->GetAdapterDisplayName(), "Intel Graphics (0)");
}

TEST_F(RenderDeviceCreateTest, SizesAreClampedToTheSwapChainLimits)
{
    Core::RenderDeviceSettings settings;
    settings.width = 2;
    settings.height = 100000;
    ASSERT_TRUE(CreateDevice(1, 16, 16, settings, false));
    ASSERT_EQ(m_device->GetSwapChains().GetCount(), 1u);
    EXPECT_EQ(SwapChainAt(0)->GetDesc().BufferDesc.Width, 4u);
    EXPECT_EQ(SwapChainAt(0)->GetDesc().BufferDesc.Height, 16384u);
    EXPECT_EQ(SwapChainAt(0)->GetBackBuffer()->GetHeight(), 16384u);
    EXPECT_EQ(m_device->GetOutputTarget()->GetWidth(), 4u);
}

TEST_F(RenderDeviceCreateTest, ThreeWindowsOnTwoOutputsGetTwoSwapChains)
{
    m_fake.Add("NVIDIA GeForce", Gpu::FEATURE_LEVEL_11_0, 2);
    UseFakeAdapters();
    ASSERT_TRUE(CreateDevice(3, 32, 32));
    ASSERT_EQ(m_device->GetSwapChains().GetCount(), 2u);
    for (uint32_t i = 0; i < 2; ++i) {
        Gpu::OutputDesc desc;
        ASSERT_NE(SwapChainAt(i)->GetOutput(), nullptr);
        SwapChainAt(i)->GetOutput()->GetDesc(&desc);
        EXPECT_EQ(desc.DeviceName, "\\\\.\\DISPLAY" + std::to_string(i + 1));
        EXPECT_EQ(SwapChainAt(i)->GetWindow(), m_windows[i]);
    }
}

TEST_F(RenderDeviceCreateTest, OutputNameChoosesTheMonitorOfASingleWindow)
{
    m_fake.Add("NVIDIA GeForce", Gpu::FEATURE_LEVEL_11_0, 2);
    UseFakeAdapters();
    struct Case {
        const char* outputName;
        const char* used;
    };
    const Case cases[] = {{"\\\\.\\DISPLAY2", "\\\\.\\DISPLAY2"},
                          {"\\\\.\\display2", "\\\\.\\DISPLAY1"},
                          {"nothing", "\\\\.\\DISPLAY1"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.outputName);
        delete m_device;
        m_device = nullptr;
        Core::RenderDeviceSettings settings;
        settings.outputName = c.outputName;
        ASSERT_TRUE(CreateDevice(1, 32, 32, settings));
        ASSERT_EQ(m_device->GetSwapChains().GetCount(), 1u);
        Gpu::OutputDesc desc;
        ASSERT_NE(SwapChainAt(0)->GetOutput(), nullptr);
        SwapChainAt(0)->GetOutput()->GetDesc(&desc);
        EXPECT_EQ(desc.DeviceName, c.used);
    }
}

TEST_F(RenderDeviceCreateTest, AdapterWithoutOutputsAndWarpAreValid)
{
    // Headless adapters have no monitor: the window gets its swap chain without an output.
    m_fake.Add("NVIDIA GeForce", Gpu::FEATURE_LEVEL_11_0, 0);
    UseFakeAdapters();
    ASSERT_TRUE(CreateDevice(1, 32, 32));
    ASSERT_EQ(m_device->GetSwapChains().GetCount(), 1u);
    EXPECT_EQ(SwapChainAt(0)->GetOutput(), nullptr);

    delete m_device;
    m_device = nullptr;
    Gpu::SetAdapterProvider(nullptr);
    Core::RenderDeviceSettings settings;
    settings.adapterName = "Microsoft WARP Driver";
    LogCapture cap;
    ASSERT_TRUE(CreateDevice(1, 32, 32, settings));
    EXPECT_TRUE(cap.Contains("Using WARP adapter."));
    EXPECT_EQ(m_device->GetAdapterDisplayName(), "Microsoft WARP Driver");
    EXPECT_EQ(m_device->GetSwapChains().GetCount(), 1u);
}

TEST_F(RenderDeviceCreateTest, NoWindowsIsRefused)
{
    m_device = new TestRenderDevice();
    LogCapture cap;
    Core::DynamicArray<Core::Window*> none;
    EXPECT_FALSE(m_device->Create(Core::RenderDeviceSettings(), none));
    ASSERT_FALSE(cap.Records().empty());
    EXPECT_EQ(cap.Records()[0].expression, "windows.size()");
    EXPECT_EQ(cap.Records()[0].text, "invalid window");
}

using RenderDeviceHostTest = D3D11Test;

TEST_F(RenderDeviceHostTest, SetHostRenderTargetKeepsOrDropsTheWrapper)
{
    Gpu::Texture2DDesc desc;
    desc.Width = 40;
    desc.Height = 20;
    desc.Format = 28;
    desc.BindFlags = Gpu::BIND_RENDER_TARGET | Gpu::BIND_SHADER_RESOURCE;
    Gpu::Texture2D* texture = nullptr;
    ASSERT_EQ(Dev()->CreateTexture2D(desc, nullptr, 0, &texture), Gpu::S_OK);
    Own(texture);

    ASSERT_TRUE(m_device->SetHostRenderTarget(texture, nullptr));
    D3D11::RenderTarget* first = m_device->GetHostTarget();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(m_device->GetSettings().width, 40);
    EXPECT_EQ(m_device->GetSettings().height, 20);
    int32_t x, y, w, h;
    m_device->GetViewportRect(x, y, w, h);
    EXPECT_EQ(w, 40);
    // Without the view the wrapper made for the texture holds, it is made anew.
    ASSERT_TRUE(m_device->SetHostRenderTarget(texture, nullptr));
    ASSERT_NE(m_device->GetHostTarget(), nullptr);
    EXPECT_EQ(m_device->GetHostTarget()->GetWidth(), 40u);
    ASSERT_TRUE(m_device->SetHostRenderTarget(nullptr, nullptr));
    EXPECT_EQ(m_device->GetHostTarget(), nullptr);

    // The host's own view of its texture, handed over twice.
    Gpu::RenderTargetView* view = nullptr;
    ASSERT_EQ(Dev()->CreateRenderTargetView(texture, nullptr, &view), Gpu::S_OK);
    Own(view);
    ASSERT_TRUE(m_device->SetHostRenderTarget(texture, view));
    D3D11::RenderTarget* wrapped = m_device->GetHostTarget();
    ASSERT_NE(wrapped, nullptr);
    EXPECT_EQ(wrapped->GetView(), view);
    EXPECT_EQ(wrapped->GetWidth(), 40u);
    ASSERT_TRUE(m_device->SetHostRenderTarget(texture, view));
    EXPECT_EQ(m_device->GetHostTarget(), wrapped);
    ASSERT_TRUE(m_device->SetHostRenderTarget(nullptr, nullptr));
    EXPECT_EQ(m_device->GetHostTarget(), nullptr);
}

TEST_F(RenderDeviceHostTest, HostFrameDrawsIntoTheHostTarget)
{
    m_device->CreateDeviceObjects();
    Gpu::Texture2DDesc desc;
    desc.Width = 16;
    desc.Height = 16;
    desc.Format = 28;
    desc.BindFlags = Gpu::BIND_RENDER_TARGET | Gpu::BIND_SHADER_RESOURCE;
    Gpu::Texture2D* texture = nullptr;
    ASSERT_EQ(Dev()->CreateTexture2D(desc, nullptr, 0, &texture), Gpu::S_OK);
    Own(texture);
    ASSERT_TRUE(m_device->SetHostRenderTarget(texture, nullptr));
    m_device->SaveRenderTargets();
    ASSERT_TRUE(m_device->BeginFrame());
    EXPECT_EQ(m_device->GetRenderTargetStack().GetDepth(), 1u);
    EXPECT_EQ(m_device->GetFrameQueryCount(), 0) << "no frame timing in host mode";
    m_device->ClearRenderTarget(Core::Colour(0.0f, 1.0f, 0.0f, 1.0f));
    ASSERT_TRUE(m_device->EndFrame());
    EXPECT_EQ(m_device->GetRenderTargetStack().GetDepth(), 0u);
    m_device->RestoreRenderTargets();
    EXPECT_EQ(m_device->GetHostTarget(), nullptr);
    const std::vector<uint8_t> pixels = ReadSubresource(texture, 0);
    EXPECT_EQ(PixelAt(pixels, 16, 8, 8), (std::array<uint8_t, 4>{0, 255, 0, 255}));
    m_device->ReleaseResources();
}

TEST_F(RenderDeviceHostTest, CloseInHostModeLogsEveryStep)
{
    // A device started the way a host starts it, with its drawing objects built.
    delete m_device;
    m_device = new D3D11::RenderDevice();
    ASSERT_TRUE(m_device->InitFromHostDevice(Dev(), Ctx()));
    m_baseListeners = m_device->GetListeners().size();
    ASSERT_NE(m_device->GetRenderTargetCache(), nullptr);
    LogCapture cap;
    m_device->Close();
    std::vector<std::string> texts;
    for (const LogRecord& record : cap.Records())
        texts.push_back(record.text);
    const std::vector<std::string> expected = {
        "RenderDevice.Close",       "Clearing Device Context", "Releasing Device Context",
        "Releasing Swap Chains",    "Releasing Factory",       "Releasing D3D",
        "Deleting DirectShow Handler", "Destroying Render Windows", "RenderDevice.Close Completed."};
    EXPECT_EQ(texts, expected);
    EXPECT_EQ(m_device->GetDevice(), nullptr);
    EXPECT_EQ(m_device->GetDeviceContext(), nullptr);
}

TEST_F(RenderDeviceHostTest, NineRenderTargetsBindNothing)
{
    auto* bound = new D3D11::RenderTarget();
    ASSERT_TRUE(bound->Create(8, 8, 28, 1));
    ASSERT_TRUE(m_device->SetRenderTargets(&bound, 1, nullptr, false));
    LogCapture cap;
    D3D11::RenderTarget* targets[9] = {bound, bound, bound, bound, bound, bound, bound, bound, bound};
    EXPECT_FALSE(m_device->SetRenderTargets(targets, 9, nullptr, false));
    ASSERT_EQ(cap.Records().size(), 1u);
    EXPECT_EQ(cap.Records()[0].level, 1);
    EXPECT_EQ(cap.Records()[0].text,
              "Error: number of render targets exceeds max simultaneous render target count.");
    // The earlier binding is untouched.
    Gpu::RenderTargetView* views[2] = {};
    Ctx()->OMGetRenderTargets(2, views, nullptr);
    EXPECT_EQ(views[0], bound->GetView());
    EXPECT_EQ(views[1], nullptr);
    for (Gpu::RenderTargetView* view : views)
        Gpu::SafeRelease(view);
    Ctx()->ClearState();
    bound->Release();
}

} // namespace Orvane::Test
